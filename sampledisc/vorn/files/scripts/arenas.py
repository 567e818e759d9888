"""The arenas, which surround the tunnel."""

import builtins

__all__ = ['arena_list', 'get_arenas']


class Arena:
    def __init__(self, order, directory_name, title):
        self.order = order
        self.directory_name = directory_name
        self._title = title

    def get_name(self):
        return self._title

    def make_current(self):
        builtins.current_arena = self


# The last is the bare one, which games of three or four players always get.
_ARENAS = [('grid', 'The Grid'), ('reactor', 'Reactor'), ('aurora', 'Aurora'), ('void', 'The Void')]

arena_list = {name: Arena(order, name, title) for order, (name, title) in enumerate(_ARENAS, 1)}


def get_arenas(community):
    """The arenas on offer in 'solo' or in 'local' games."""
    return list(arena_list)


arena_list['grid'].make_current()
