"""The album of this disc: its number, its name and the order in which the menus offer its songs."""

NUMBER = 1
NAME = 'Sample Album'
# Level names, first to last; the disc's other songs follow in the order of the disc.
RUNNING_ORDER = []
