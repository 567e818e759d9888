"""The tutorials' lessons.

A tutorial waits in each section until its lesson is learnt. A lesson opens the controls it teaches, shows its hint,
and counts the play that the game reports; once the play is done it praises the player and lets the song go on to
the next section, whose lesson follows. After the last lesson the game ends.
"""

import zu

from events import set_handlers

__all__ = ['install_lessons']

PAD = 0  # the controller of the tutorial's one player
BAR = 1920  # ticks
MISSES_BEFORE_HINT = 4  # a hint shows again after this many misses in a row
HINT_EVERY = BAR  # and again each bar until its lesson is learnt
BARS_BEFORE_END = 2  # the song plays on this long after the last lesson
PRAISE_TICKS = BAR  # how long the praise stands before the next hint


class Lesson:
    """A hint, the controls it opens, and how much of which play ends it."""

    def __init__(self, hint, praise, opens, event, count=1, new_track=False):
        self.hint = hint
        self.praise = praise
        self.opens = opens
        self.event = event
        self.count = count
        self.new_track = new_track  # only play on a track not yet played counts


CATCH = ('rpch',)
TURN = ('rotL', 'rotR')

GAME_LESSONS = [
    Lesson('CATCH THE GEMS\nAS THEY REACH\nTHE LINE', 'WELL CAUGHT!', CATCH, 'on_phrase_capture'),
    Lesson('TURN LEFT OR RIGHT\nAND CATCH\nANOTHER TRACK', 'TWO TRACKS\nARE YOURS!', TURN, 'on_phrase_capture',
           new_track=True),
    Lesson('KEEP CATCHING\nTO THE END', 'LESSON\nCOMPLETE', (), 'on_phrase_capture'),
]

REMIX_LESSONS = [
    Lesson('PRESS THE BUTTONS\nTO PLAY\nYOUR OWN NOTES', 'NICE!', CATCH + TURN, 'on_pitch', count=4),
    Lesson('PRESS DOWN\nTO LOOP\nTHE SECTION', 'LOOPED!', ('loop',), 'on_toggle_loop'),
    Lesson('MOVE THE RIGHT STICK\nTO CHOOSE\nAN EFFECT', 'LESSON\nCOMPLETE', ('powx', 'powy', 'powb'),
           'on_choose_powerup'),
]

LESSONS = {'tutorial': GAME_LESSONS, 'tutorialrmx': REMIX_LESSONS}


class Teacher:
    """Walks the player through the lessons of one tutorial game."""

    def __init__(self, lessons):
        self.lessons = lessons
        self.index = -1
        self.done = 0
        self.misses = 0
        self.tracks = set()

    def handlers(self):
        handlers = {'on_game_begin': self.begin, 'on_miss': self.miss, 'on_hit': self.hit,
                    'on_game_over': self.game_over}
        for event in {lesson.event for lesson in self.lessons}:
            handlers.setdefault(event, lambda *args, event=event: self.played(event, *args))
        # Hits both count for a lesson and end a run of misses.
        if any(lesson.event == 'on_hit' for lesson in self.lessons):
            handlers['on_hit'] = lambda: (self.hit(), self.played('on_hit'))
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
        for action in self.lesson.opens:
            zu.input('enable', PAD, action)

    def show_hint(self, index=None):
        """Shows the hint; one posted for a lesson shows only while that lesson stands, and comes back each bar."""
        if self.lesson is None or (index is not None and index != self.index):
            return
        zu.display_text(self.lesson.hint)
        if index is not None:
            self.show_hint_at(zu.clock('tick') + HINT_EVERY)

    def played(self, event, *args):
        lesson = self.lesson
        if lesson is None or event != lesson.event:
            return
        track = args[0] if args else None
        if lesson.new_track and track in self.tracks:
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
        self.misses = 0

    def miss(self):
        self.misses += 1
        if self.misses % MISSES_BEFORE_HINT == 0:
            self.show_hint()

    def game_over(self):
        set_handlers()


teacher = None  # of the tutorial being played


def install_lessons(level_name):
    """The handlers of the level's lessons; a level without lessons has none."""
    global teacher
    lessons = LESSONS.get(level_name)
    teacher = Teacher(lessons) if lessons else None
    set_handlers(**(teacher.handlers() if teacher else {}))
