"""Switches for developers."""

import zu


def skip_metagame():
    """Whether to start games from default_game_params, without the menus."""
    return False


# The game that cross starts when the menus are skipped: level, ruleset, difficulty, players and arena.
default_game_params = ['neon', 'game', 1, 1, 'grid']


def choose_random_recording():
    """The recording that the idle menus replay."""
    return 'rec.bin'


def do_cheat(name, pad):
    """A hidden code was entered on a pad (0 to 3). This disc has no codes that change anything."""
    pass


def get_screen_config():
    """The menus' screen: width, height, colour depth and the overscan margin in pixels."""
    return [640, 448, 16, 0]


def show_timers():
    return False


def show_stats():
    return False


def use_attract_mode():
    """Whether the title screen replays the last game played when nobody touches a controller: once there is one."""
    try:
        zu.rec_info('host0:' + choose_random_recording())
    except RuntimeError:
        return False
    return True


def idle_secs_before_attract():
    return 30
