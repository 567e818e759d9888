"""The album of the expansion disc: the same songs as the sample disc's, in a running order of its own."""

NUMBER = 2
NAME = 'Night Shift'
# Level names, first to last; the disc's other songs follow in the order of the disc.
RUNNING_ORDER = ['undertow', 'skyline', 'lowtide', 'neon']
