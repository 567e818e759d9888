"""Switches for developers."""

import zu


def skip_metagame():
    """Whether to start games from default_game_params, without the menus."""
    return False


# The game that cross starts when the menus are skipped: level, ruleset, difficulty, players and arena.
default_game_params = ['neon', 'game', 1, 1, 'grid']


# The disc's own demo game, read like every data file. The recorder writes each game played to the host's folder,
# which a console running from the disc does not read.
_DISC_GAME = 'rec.bin'


def _readable(recording):
    try:
        zu.rec_info(recording)
    except RuntimeError:
        return False
    return True


def choose_random_recording():
    """The recording that the idle menus replay."""
    return _DISC_GAME


powerup_cheats_enabled = False


def toggle_powerup_cheats_enabled():
    global powerup_cheats_enabled
    powerup_cheats_enabled = not powerup_cheats_enabled


def _all_access():
    """Opens every stage; a game that is paused under the menus is won as soon as it goes on."""
    zu.activate_all_access_mode()
    zu.cheat_win()


# What each hidden code does. The menus see codes at the title screen and while a game is paused.
_CHEATS = {
    'enableteamvorns': lambda: zu.enable_team_vorns(),
    'activateallaccessmode': _all_access,
    'enablepowerupcheats': lambda: zu.enable_powerup_cheats(),
    'expansionpacktoggle': lambda: zu.do_expansion_pack_toggle_cheat(),
    'activatelistenmode': lambda: zu.activate_listen_mode(),
    'activatepracticemode': lambda: zu.activate_practice_mode(),
}


def do_cheat(name, pad):
    """A hidden code was entered on a pad (0 to 3)."""
    action = _CHEATS.get(name)
    if action:
        action()


def get_screen_config():
    """The menus' screen: width, height, colour depth and the overscan margin in pixels."""
    return [640, 448, 16, 0]


def show_timers():
    return False


def show_stats():
    return False


def use_attract_mode():
    """Whether the title screen replays a game when nobody touches a controller: once there is one to replay."""
    return _readable(choose_random_recording())


def idle_secs_before_attract():
    return 30
