"""The tutorials' lessons.

A tutorial waits in each section until its lesson is learnt. A lesson opens the controls it teaches, shows its hints
in turn, a bar each, and counts the play that the game reports; a catching lesson that stands a while says instead
what went wrong in the bar before (a press that missed, a gem that got past). Once the play is done the lesson
praises the player and lets the song go on to the next section, whose lesson follows. After the last lesson the game
ends.
"""

from collections import deque

import zu

from events import set_handlers

__all__ = ['install_lessons']

PAD = 0  # the controller of the tutorial's one player
BAR = 1920  # ticks
HINT_EVERY = BAR  # a lesson's hints come in turn, one each bar, until it is learnt
BARS_BEFORE_ADVICE = 2  # a lesson stands this long before the hints say what went wrong
# Any two clean bars in a row capture a phrase, so three bars of catches without a capture and without a wrong press
# mean that a gem got past.
BARS_OF_CATCHES = 3
BARS_BEFORE_END = 2  # the song plays on this long after the last lesson
PRAISE_TICKS = BAR  # how long the praise stands before the next hint

# What went wrong in a bar of a catching lesson that was not learnt.
WRONG_PRESS = 'THAT PRESS MISSED:\nUSE THE BUTTON OF\nTHE GEM\'S LANE'
GEM_GOT_PAST = 'A GEM GOT PAST!\nCATCH EVERY GEM\nOF THE PHRASE'
TRACK_TAKEN = 'THAT TRACK IS\nYOURS: TURN TO\nANOTHER ONE'


class Lesson:
    """Hints shown in turn, the controls they open, and how much of which play ends the lesson."""

    def __init__(self, hints, praise, opens, event, count=1, new_track=False, catching=False):
        self.hints = hints
        self.praise = praise
        self.opens = opens
        self.event = event
        self.count = count
        self.new_track = new_track  # only play on a track not yet played counts
        self.catching = catching  # the hints say what went wrong once the lesson has stood a while


CATCH = ('rpch',)
TURN = ('rotL', 'rotR')

GAME_LESSONS = [
    Lesson(['CATCH THE GEMS\nAS THEY REACH\nTHE LINE',
            'SQUARE: LEFT LANE\nTRIANGLE: MIDDLE\nCIRCLE: RIGHT LANE',
            'CATCH EVERY GEM\nOF A PHRASE\nTO CAPTURE IT',
            'IN A SONG, ENERGY\nDRAINS EVERY BAR;\nCAPTURES REFILL IT'],
           'WELL CAUGHT!\nTHE TRACK\nIS YOURS', CATCH, 'on_phrase_capture', catching=True),
    Lesson(['TURN LEFT OR RIGHT\nAND CATCH\nANOTHER TRACK',
            'LEFT AND RIGHT\nON THE PAD TURN\nTHE TUNNEL'],
           'TWO TRACKS\nARE YOURS!', TURN, 'on_phrase_capture', new_track=True, catching=True),
    Lesson(['KEEP CATCHING\nTO THE END',
            'EMPTY ENERGY\nLOSES THE SONG:\nKEEP CAPTURING'],
           'LESSON\nCOMPLETE', (), 'on_phrase_capture', catching=True),
]

REMIX_LESSONS = [
    Lesson(['PRESS THE BUTTONS\nTO PLAY\nYOUR OWN NOTES'], 'NICE!', CATCH + TURN, 'on_pitch', count=4),
    Lesson(['PRESS DOWN\nTO LOOP\nTHE SECTION'], 'LOOPED!', ('loop',), 'on_toggle_loop'),
    Lesson(['MOVE THE RIGHT STICK\nTO CHOOSE\nAN EFFECT'], 'LESSON\nCOMPLETE', ('powx', 'powy', 'powb'),
           'on_choose_powerup'),
]

LESSONS = {'tutorial': GAME_LESSONS, 'tutorialrmx': REMIX_LESSONS}


class Play:
    """What the player did in one bar of a lesson."""

    def __init__(self):
        self.hits = 0
        self.misses = 0  # presses that caught nothing: a wrong button, or off the beat
        self.taken = 0  # captures on a track already played, which a new-track lesson does not count


class Teacher:
    """Walks the player through the lessons of one tutorial game."""

    def __init__(self, lessons):
        self.lessons = lessons
        self.index = -1
        self.done = 0
        self.tracks = set()
        self.bars_shown = 0  # hints shown for the lesson that stands
        self.play = Play()  # since the last of them
        self.past = deque(maxlen=BARS_OF_CATCHES)  # the play of the bars before, the latest last

    def handlers(self):
        handlers = {'on_game_begin': self.begin, 'on_miss': self.miss, 'on_hit': self.hit,
                    'on_game_over': self.game_over}
        for event in {lesson.event for lesson in self.lessons}:
            handlers.setdefault(event, lambda *args, event=event: self.played(event, *args))
        return handlers

    @property
    def lesson(self):
        return self.lessons[self.index] if 0 <= self.index < len(self.lessons) else None

    def begin(self):
        # Only the controls that the lessons have taught work, and the energy lasts while the player learns.
        zu.freeze_juice(1)
        self.start_lesson(0)
        # The game begins with the count-in; the first hint waits for its last bar.
        self.show_hint_at(max(zu.clock('tick'), -BAR))

    def show_hint_at(self, tick):
        zu.post_script(tick, 'import tutorials; tutorials.teacher.show_hint(%d)' % self.index)

    def start_lesson(self, index):
        self.index = index
        self.done = 0
        self.bars_shown = 0
        self.play = Play()
        self.past.clear()
        for action in self.lesson.opens:
            zu.input('enable', PAD, action)

    def show_hint(self, index):
        """One bar's caption while the lesson stands: what went wrong in the bar before, once the lesson has stood a
        while, or else its next hint. A hint posted for an earlier lesson shows nothing."""
        lesson = self.lesson
        if lesson is None or index != self.index:
            return
        self.past.append(self.play)
        self.play = Play()
        zu.display_text(self.advice() or lesson.hints[self.bars_shown % len(lesson.hints)])
        self.bars_shown += 1
        self.show_hint_at(zu.clock('tick') + HINT_EVERY)

    def advice(self):
        if not self.lesson.catching or self.bars_shown < BARS_BEFORE_ADVICE:
            return None
        last = self.past[-1]
        if last.misses:
            return WRONG_PRESS
        if last.taken:
            return TRACK_TAKEN
        if (len(self.past) == BARS_OF_CATCHES and all(bar.hits for bar in self.past)
                and not any(bar.misses for bar in self.past)):
            return GEM_GOT_PAST
        return None

    def played(self, event, *args):
        lesson = self.lesson
        if lesson is None or event != lesson.event:
            return
        track = args[0] if args else None
        if lesson.new_track and track in self.tracks:
            self.play.taken += 1
            return
        if track is not None:
            self.tracks.add(track)
        self.done += 1
        if self.done < lesson.count:
            return
        zu.display_text(lesson.praise)
        tick = zu.clock('tick')
        if self.index + 1 < len(self.lessons):
            zu.advance_section(tick)
            self.start_lesson(self.index + 1)
            self.show_hint_at(tick + PRAISE_TICKS)
        else:
            self.index = len(self.lessons)
            zu.post_script(tick + BARS_BEFORE_END * BAR, 'zu.stop_game()')

    def hit(self):
        self.play.hits += 1

    def miss(self):
        self.play.misses += 1

    def game_over(self):
        set_handlers()


teacher = None  # of the tutorial being played


def install_lessons(level_name):
    """The handlers of the level's lessons; a level without lessons has none."""
    global teacher
    lessons = LESSONS.get(level_name)
    teacher = Teacher(lessons) if lessons else None
    set_handlers(**(teacher.handlers() if teacher else {}))
