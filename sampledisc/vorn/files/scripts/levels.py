"""The levels: what each song is, how it is played, and which one is current."""

import builtins
import importlib
from itertools import accumulate

import album
import songs
import zu
from songs import COUNT_IN_TICKS
from tutorials import install_lessons

__all__ = [
    'level_list', 'get_levels', 'set_current_level', 'reset_current_level', 'current_level_exists',
    'set_community', 'set_ruleset', 'set_gem_difficulty', 'set_num_players', 'set_remix_playback',
    'points_per_period', 'score_boundaries', 'get_stage_beatval',
    'get_album_num', 'get_album_name', 'init_new_album',
]

NUM_TRACKS = 8

# A gem's weight by where it lies: on the bar line, a half, quarter, eighth or sixteenth of the bar, or elsewhere.
points_per_period = [1, 1, 2, 3, 4, 5]
# A bar is worth a point for each of these that its gems' weights reach.
score_boundaries = [1, 3, 5, 7, 10, 13, 16, 20]


class Energy:
    """How long a solo player lasts: the energy at the start and at most, and what a captured phrase gives back. A
    unit goes in every bar that leaves something to capture."""

    def __init__(self, initial, most, per_capture):
        self.initial = initial
        self.most = most
        self.per_capture = per_capture


# By gem difficulty: EASY, NORMAL, HARD. On EASY a newcomer starts with a full bar, and a phrase of two bars gives back
# more than twice what its bars take: one who catches one phrase in three, as someone who has never played does on
# EASY's four gems to a phrase, sees the song through, while one who lets two gems in five go by runs out.
ENERGY = [Energy(20, 20, 5), Energy(10, 20, 2), Energy(10, 20, 2)]


class Game:
    """What the program has said about the next game."""
    community = 'none'
    ruleset = 'game'
    difficulty = 0
    num_players = 1
    remix_playback = False


class Level:
    """One song. Tracks count from 1 in criteria, and from 0 elsewhere."""

    stage = 1

    # How much quieter the unattended tracks get, by the number of captured ones.
    track_attenuations = [0, 4, 10, 16, 22, 28, 34, 38, 42]

    fx_volume = 60
    fx_stt = [240, 20]  # period in ticks, and the volume between the pulses
    fx_filt_period = [1920] * NUM_TRACKS
    fx_filt_max = [120] * NUM_TRACKS

    loc_splitscreen = False
    enable_all = False

    def __init__(self, order, song_id, name, title, artist, genre, description, tempo, catch_tracks, swaps_banks, sections):
        self.order = order
        self._song_id = song_id
        self.directory_name = name
        self.section_names = [section_name for section_name, _ in sections]
        self._title = title
        self._artist = artist
        self._genre = genre
        self._description = description
        self._tempo = tempo
        self._catch_tracks = catch_tracks
        self._swaps_banks = swaps_banks
        self._boundaries = list(accumulate(bars for _, bars in sections))

    def _file(self, name):
        return f'levels/{self.directory_name}/{name}'

    # What the menus show

    def get_name(self): return self._title
    def get_abbrev_name(self): return self._title[:10]
    def get_artist(self): return self._artist
    def get_genre(self): return self._genre
    def get_description(self): return self._description
    def get_tempo(self): return str(self._tempo)
    def get_song_id(self): return self._song_id
    def get_version(self, ruleset): return 1
    def is_avail_game(self): return True
    def is_avail_jam(self): return True

    # The song's form

    def get_midi_file(self): return self._file('jam.mid' if Game.ruleset == 'jam' else 'game.mid')
    def get_num_tracks(self): return NUM_TRACKS
    def get_intro_length(self): return COUNT_IN_TICKS
    def get_section_boundaries(self): return self._boundaries
    def get_section_instances(self): return list(range(len(self._boundaries)))
    def get_linked_sections(self, track): return []
    def use_linear_song_form(self): return True
    def get_num_laps(self): return 1

    # The rules

    def get_is_tutorial(self): return self.directory_name.startswith('tutorial')
    def get_gem_difficulty(self): return Game.difficulty
    def get_starting_track(self): return 1
    def get_horizon(self): return 8
    def get_slop(self): return 100
    def get_jam_16ths(self): return True
    def get_initial_points(self): return self._energy().initial
    def get_max_points(self): return self._energy().most
    def get_catch_points(self): return self._energy().per_capture
    def get_freestyle_points(self): return 2
    def get_powerbar(self, track, bar): return -1
    def get_backing_track_criteria(self, track): return []

    def get_track_enablement_criteria(self, track):
        """The free instruments open where drums, bass and chords have all been captured."""
        return [] if track <= self._catch_tracks else [1, 2, 3]

    def get_mfd_powerups(self):
        """A jam's effects: volume, wah, stutter, echo, chorus and ghost notes."""
        return [5, 6, 7, 8, 9, 11]

    def _energy(self): return ENERGY[min(max(Game.difficulty, 0), len(ENERGY) - 1)]

    # The sound

    def use_bank_swapping(self): return self._swaps_banks
    def get_soundbank_movie(self): return self._file('banks.mmv')
    def get_dz2_hard_bank(self, swapping, boot_mode): return self._file('bank.body')
    def get_dz2_hard_bank_header(self, swapping, boot_mode): return self._file('bank.head')
    def wacko_panning(self): return False
    def boost_volume(self): return 0
    def get_axe_fx_ctrl(self): return 74

    def dz2_use_hard_effect(self, core): return True
    def dz2_hard_effect_id(self, core): return 5  # a hall
    def dz2_hard_effect_volumes(self, core): return [32, 32]
    def dz2_hard_delay_time(self, core): return 0
    def dz2_hard_feedback(self, core): return 0
    def dz2_heff_stt(self): return [0, 0, 0, 0]
    def dz2_heff_chorus_rate(self): return [0, 0]
    def dz2_heff_chorus_depth(self): return [0, 0]
    def dz2_heff_chorus_shape(self): return [0, 0]
    def dz2_heff_nopause_channels(self): return 1 << 15  # the sound effects
    def dz2_hsyn_error_file(self): return ''


level_list = {}


def _fill_level_list():
    """The levels in the album's running order. A song keeps its number on every album, since records name it."""
    numbered = list(enumerate(songs.SONGS, 1))
    ranked = sorted(numbered, key=lambda entry: (entry[1]['name'] not in album.RUNNING_ORDER,
                                                 album.RUNNING_ORDER.index(entry[1]['name'])
                                                 if entry[1]['name'] in album.RUNNING_ORDER else entry[0]))
    level_list.clear()
    for order, (song_id, song) in enumerate(ranked, 1):
        level_list[song['name']] = Level(order, song_id, **song)


_fill_level_list()


def get_levels():
    """The levels that the menus offer."""
    return [name for name, level in level_list.items() if not level.get_is_tutorial()]


def set_current_level(name):
    # As a built-in, the name is seen by every module and by the program's own questions.
    builtins.current_level = level_list[name]
    # A tutorial's lessons listen to the game's events; any other level's game has no listeners.
    install_lessons(name)


def reset_current_level():
    builtins.current_level = None


def current_level_exists():
    return builtins.current_level is not None


def set_community(community): Game.community = community
def set_ruleset(ruleset): Game.ruleset = ruleset
def set_gem_difficulty(difficulty): Game.difficulty = difficulty
def set_num_players(count): Game.num_players = count
def set_remix_playback(playing): Game.remix_playback = bool(playing)


def get_stage_beatval(stage_index, difficulty):
    """The total score that earns a stage's bonus song; 0 because this album has none."""
    return 0


def get_album_num(): return album.NUMBER
def get_album_name(): return album.NAME


def init_new_album():
    """Another disc of the game is in the drive: its songs and its album replace this one's."""
    importlib.reload(songs)
    importlib.reload(album)
    _fill_level_list()
    reset_current_level()
    zu.clear_album_cache()


reset_current_level()
