"""The sound banks that belong to no level, and the controllers' vibration."""


def get_dz2_metagame_hard_bank(boot_mode): return 'sound/menu.body'
def get_dz2_metagame_hard_bank_header(boot_mode): return 'sound/menu.head'
def get_effects_bank(): return 'sound/effects.body'
def get_effects_bank_header(): return 'sound/effects.head'


def get_fb_enabled():
    return True


def get_metro_fb_info():
    """Unused, a pulse's milliseconds, and pulses to the bar."""
    return [0, 60, 4]


# Small motor, large motor, a pulse's ticks, and the number of pulses.
def get_autocatch_fb_info(): return [1, 0, 60, 4]
def get_bump_fb_info(): return [0, 255, 240, 1]
def get_crippled_fb_info(): return [1, 200, 240, 4]
def get_neutralized_fb_info(): return [0, 180, 480, 1]
def get_caught_pow_fb_info(): return [1, 0, 120, 2]
def get_kick_fb_info(): return [0, 120, 60, 1]
