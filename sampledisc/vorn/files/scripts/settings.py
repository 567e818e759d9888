"""Switches for developers."""


def skip_metagame():
    """Whether to start a game at once, without the menus."""
    return False


def show_timers():
    return False


def show_stats():
    return False
