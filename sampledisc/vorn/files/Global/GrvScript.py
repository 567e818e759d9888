"""vorn's start-up script. The program evaluates all its questions in this module's namespace."""

import zu

from arenas import *
from events import *
from levels import *
from settings import *
from sound import *


def autoexec():
    """Runs once, when the program's own objects exist and before the menus are built."""
    # Every local game is recorded, over the last, for the title screen's idle demo.
    zu.capture()
