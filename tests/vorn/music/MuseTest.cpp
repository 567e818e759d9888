/*
 * Plays notes, phrases, tasks, fades, sound effects and mixer messages into a recording
 * synthesiser and compares what arrives as tick, status and two data bytes. Where time matters, a
 * test posts actions at exact ticks with At and then lets RunTo poll the scheduler every
 * millisecond, so the expected ticks are those at which commands fire. Take empties the record, so
 * that an expectation after it covers just what has come since. The tests that set the global
 * sound synthesiser or install the note destroyer take them down again before the fixture's clock
 * and synthesiser go.
 */
#include "tests/support/Damage.h"
#include "tests/vorn/music/MusicTest.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/music/level/Riff.h"
#include "vorn/music/muse/ActiveFilter.h"
#include "vorn/music/muse/MidiFilters.h"
#include "vorn/music/muse/MusePlayers.h"
#include "vorn/music/muse/MuseSynth.h"
#include "vorn/music/muse/Periodical.h"
#include "vorn/music/muse/Source.h"
#include "vorn/music/muse/Tasks.h"
#include "vorn/music/synth/SoundEffects.h"

namespace {

using test::Heard;
using testing::ElementsAre;
using testing::IsEmpty;
using Muse = test::MusicTest;

// The second note starts at the tick where the first one's 480 ticks are up. Since a note ends two
// ticks early, a phrase begun at 300 gives on 300, off 778, on 780, off 1258.
RefPtr<MultiMuse> TwoNotes(uint8_t pitch) {
  const auto phrase = MakeRef<MultiMuse>();
  phrase->Add(NoteMsg(pitch, 90, 480, 0), 0);
  phrase->Add(NoteMsg(pitch + 1, 90, 480, 0), 480);
  return phrase;
}

TEST_F(Muse, ANoteEndsTwoTicksEarlyButLastsAtLeastOne) {
  MuseSynth muse(&mClock);
  muse.AddSink(&mSynth);
  At(1000, [&] { muse.Receive(NoteMsg(60, 100, 480, 2)); });
  // A length of 2 less the two ticks would be 0, so the note is held for one tick instead: on at
  // 1100, off at 1101.
  At(1100, [&] { muse.Receive(NoteMsg(61, 100, 2, 2)); });
  RunTo(1600);
  // The offs come by time and not by the order of the notes: the long note, begun first, ends
  // last, at 1000 + 480 - 2 = 1478. The channel, 2, is the low half of the status byte.
  EXPECT_THAT(mSynth.heard, ElementsAre(Heard{1000, 0x92, 60, 100}, Heard{1100, 0x92, 61, 100},
                                        Heard{1101, 0x82, 61, 0}, Heard{1478, 0x82, 60, 0}));
}

TEST_F(Muse, APhraseCutsOffTheOneBeforeAndCleansUpAfterItself) {
  MuseSynth muse(&mClock);
  muse.AddSink(&mSynth);
  // Down an octave, so that 60 and 61 become 48 and 49 and the two phrases can be told apart in
  // the record.
  const RefPtr<MultiMuse> second = ShiftMultiMuse(*TwoNotes(60), -12);
  At(100, [&] { muse.Receive(MultiMuseMsg(TwoNotes(60))); });
  // A message without a phrase cuts nothing off: the note begun at 100 sounds on until the next
  // phrase arrives at 300.
  At(200, [&] { muse.Receive(MultiMuseMsg()); });
  At(300, [&] { muse.Receive(MultiMuseMsg(second)); });
  RunTo(1400);
  EXPECT_THAT(mSynth.Take(), ElementsAre(Heard{100, 0x90, 60, 90}, Heard{300, 0x80, 60, 0}, Heard{300, 0x90, 48, 90},
                                         Heard{778, 0x80, 48, 0}, Heard{780, 0x90, 49, 90}, Heard{1258, 0x80, 49, 0}));
  // With its last note ended the phrase has this test's reference alone, so neither the message
  // nor the player still holds on to it.
  EXPECT_FALSE(second->IsShared());

  // Received outside the scheduler, the phrase sounds its first note at once. The all-notes-off
  // then ends that note and withdraws what was posted for the rest, which leaves one on, one off
  // and an empty scheduler.
  muse.Receive(MultiMuseMsg(second));
  muse.Receive(AllNotesOffMsg());
  EXPECT_EQ(mSynth.heard.size(), 2u);
  EXPECT_EQ(mScheduler.Count(), 0);
}

TEST_F(Muse, PlayersAreNumberedInTheOrderTheyAreMade) {
  const NotePlayer note(NoteMsg(60, 100, 480, 0), nullptr, &mClock);
  const MultiMusePlayer phrase(TwoNotes(60), nullptr, &mClock);
  const NotePlayer last(NoteMsg(61, 100, 480, 0), nullptr, &mClock);
  // The first number is only checked to be positive, and the others relative to it. Note and
  // phrase players draw from one count.
  EXPECT_GT(note.Id(), 0);
  EXPECT_EQ(phrase.Id(), note.Id() + 1);
  EXPECT_EQ(last.Id(), note.Id() + 2);
}

TEST_F(Muse, ARiffPrintsItsEventsInTheOrderTheyAreAddedAtOneTick) {
  Riff riff(1);
  riff.AddNote(2, 60, 90, 10, 3);  // two ticks after the gem plays with it
  riff.AddMidi(0, 0xB0, 7, 100, 3);
  // Added last but with false, this event is printed first. The note and the controller message
  // keep the order in which they were added.
  riff.Add(SustainNoteMsg(Sch::kUnsetTick, 60), 0, false);
  std::ostringstream printed;
  riff.Print(printed);
  EXPECT_EQ(printed.str(),
            "riff[id=1][[1:1:0tk: {SustainNoteMsg [inf]tk <}]\n[1:1:0tk: {NoteMsg [inf]tk 60 90 1:1:10tk n3}]\n"
            "[1:1:0tk: {StdMidiMsg [inf]tk ctl 7 100 n3}]]");
  std::ostringstream empty;
  // The set is given two places but prints four. A null place and one that was not given look
  // alike, while a riff without events still prints its id.
  RiffSet{{nullptr, MakeRef<Riff>(2)}}.Print(empty);
  EXPECT_EQ(empty.str(), "0:[empty]\n1:riff[id=2][empty]\n2:[empty]\n3:[empty]\n");
}

TEST_F(Muse, PhrasesLoadFromTheirStoredFormAndRefuseAnythingElse) {
  const host::Bytes stored = {2,    0, 0, 0,                                   //
                              0,    0, 0, 0, 0x31, 201, 0, 0, 0, 0xC0, 5,  0,  //
                              0xE0, 1, 0, 0, 0x31, 202, 0, 0, 0, 3,    60, 90, 0x70, 0x11};
  MultiMuse phrase;
  // A duration is stored in sixteen bits, so 70000 is saved as 70000 - 65536 = 4464, the value
  // that the load below gives back.
  phrase.Add(NoteMsg(60, 90, 70000, 3), 480);
  // Added after the event at 480, yet saved ahead of it: adding sorts by tick.
  phrase.Add(StdMidiMsg(0xC0, 5, 0), 0);
  IOBMemStream out;
  phrase.Save(out);
  EXPECT_TRUE(std::ranges::equal(out.View(), stored));

  // Every load goes into the same phrase and replaces what it held, so the counts checked below
  // are those of the last load alone. A refusal shows as a failed stream.
  const auto load = [&](host::ByteView bytes) {
    IOBMemStream in(host::Bytes(bytes.begin(), bytes.end()));
    phrase.Load(in);
    return !in.Fail();
  };
  ASSERT_TRUE(load(stored));
  EXPECT_EQ(phrase.Events().at(1).value->As<NoteMsg>()->duration, 4464);
  EXPECT_FALSE(load(host::Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0x31, 166, 1, 0, 0}));
  // An event of a type that nothing registers is left out, and the phrase reads on.
  const host::Bytes unknownInside = {3,    0, 0, 0,                                   //
                                     0,    0, 0, 0, 0x31, 201, 0, 0, 0, 0xC0, 5,  0,  //
                                     0x10, 0, 0, 0, 0x31, 200, 0, 0, 0,               //
                                     0xE0, 1, 0, 0, 0x31, 202, 0, 0, 0, 3,    60, 90, 0x70, 0x11};
  ASSERT_TRUE(load(unknownInside));
  ASSERT_EQ(phrase.GetCount(), 2);
  EXPECT_EQ(phrase.Events().at(1).tick, 480);
  EXPECT_EQ(phrase.Events().at(1).value->As<NoteMsg>()->pitch, 60);
  // Events are taken in the order stored, and not sorted again.
  const host::Bytes backwards = {2,    0, 0, 0,                                   //
                                 0xE0, 1, 0, 0, 0x31, 201, 0, 0, 0, 0xC0, 5,  0,  //
                                 0,    0, 0, 0, 0x31, 202, 0, 0, 0, 3,    60, 90, 0x70, 0x11};
  ASSERT_TRUE(load(backwards));
  ASSERT_EQ(phrase.GetCount(), 2);
  EXPECT_EQ(phrase.Events().at(0).tick, 480);
  EXPECT_EQ(phrase.Events().at(1).tick, 0);
  EXPECT_TRUE(phrase.Events().at(0).value->As<StdMidiMsg>());
  // A count of 2147483647 with no events behind it must fail the stream.
  EXPECT_FALSE(load(host::Bytes{255, 255, 255, 127}));
  test::FeedDamagedCopies(stored, load);

  // A phrase in a phrase loads, to a depth that no song needs; deeper ones fail instead of using up the stack.
  const auto nested = [](int depth) {
    // The depth counts the innermost phrase too: nested(1) is a phrase of one note, and nested(16)
    // wraps it fifteen times.
    auto inner = MakeRef<MultiMuse>();
    inner->Add(NoteMsg(60, 90, 480, 0), 0);
    for (int level = 1; level < depth; ++level) {
      auto outer = MakeRef<MultiMuse>();
      outer->Add(MultiMuseMsg(inner), 0);
      inner = outer;
    }
    IOBMemStream bytes;
    inner->Save(bytes);
    return host::Bytes(bytes.View().begin(), bytes.View().end());
  };
  EXPECT_TRUE(load(nested(16)));
  EXPECT_FALSE(load(nested(17)));
  // The load of sixteen levels had filled the phrase, so it is the refused load that emptied it.
  EXPECT_TRUE(phrase.IsEmpty());
  EXPECT_TRUE(load(nested(3))) << "a refused nesting leaves nothing behind";
}

TEST_F(Muse, TickTasksKeepTheirGrid) {
  struct Counter : TickTask {
    using TickTask::TickTask;
    bool OnTick(Sch::Tick tick) override {
      ticks.push_back(tick);
      // False ends the task after its third step. The plain task would otherwise go on every 120
      // ticks until the run stops at 2000.
      return ticks.size() < 3;
    }
    std::vector<int> ticks;
  };
  const auto plain = MakeRef<Counter>(&mClock, 120, false);
  const auto local = MakeRef<Counter>(&mClock, 120, false);
  const auto aligned = MakeRef<Counter>(&mClock, 120, true);
  // 960 lies on the grid of 120 itself, but an aligned task takes its first step at the grid tick
  // after it, 1080.
  At(960, [&] { aligned->Start(); });
  At(1000, [&] { plain->Start(); });
  // A start tick changes the ticks handed to the steps: they count from 0, although the clock
  // stands at 1000.
  At(1000, [&] { local->Start(0); });
  RunTo(2000);
  EXPECT_THAT(plain->ticks, ElementsAre(1000, 1120, 1240));
  EXPECT_THAT(local->ticks, ElementsAre(0, 120, 240));
  EXPECT_THAT(aligned->ticks, ElementsAre(1080, 1200, 1320));
}

TEST_F(Muse, OnlyAStepThatAnswersFalseOrAStopBetweenStepsEndsAChain) {
  /// Notes the clock's tick at each firing.
  struct Counter : TickTask {
    using TickTask::TickTask;
    bool OnTick(Sch::Tick) override {
      fired.push_back(GetClock().GetTick());
      // Inside its step nothing of the task is pending, so this stops nothing.
      if (fired.size() == 1) Stop();
      return true;
    }
    std::vector<int> fired;
  };
  const auto task = MakeRef<Counter>(&mClock, 120, false);
  // Started again while a firing is pending, the task runs a second chain beside the first; the two share its next
  // tick, so that each posts a period after the other's last. One stop ends one chain.
  At(1000, [&] { task->Start(); });
  At(1000, [&] { task->Start(); });
  At(1500, [&] { task->Stop(); });
  At(1800, [&] { task->Stop(); });
  RunTo(2400);
  // From 1120 on the chains take turns, each 240 ticks apart: one fires at 1240, 1480 and 1720,
  // the other at 1360 with its next firing due at 1600. The stop at 1500 takes away the firing at
  // 1600, and the stop at 1800 the one that 1720 had posted.
  EXPECT_THAT(task->fired, ElementsAre(1000, 1000, 1120, 1120, 1240, 1360, 1480, 1720));
}

TEST_F(Muse, PeriodicalsAndFiltersStepUntilTheyAreDestroyed) {
  struct Owner : PeriodicalOwner, FilterLover {
    Sch::Tick StartTick() const override { return 6; }
    void OnBar(int periods) override { bars.push_back(periods); }
    void OnFilteredValue(float value) override { values.push_back(value); }
    std::vector<int> bars;
    std::vector<float> values;
  } owner;
  {
    // Both are destroyed at the end of this block while their owner lives on. The run to 2000
    // after it must therefore add nothing to the lists.
    Periodical periodical(&mClock, &owner, 240);
    ActiveFilter filter(&mClock, &owner, 200 * Sch::kMillisecond);
    periodical.Start();
    // The first target is taken over at once. Each later step goes half of the way that is left:
    // from 5 towards 7 by way of 6, 6.5 and 6.75.
    filter.SetTarget(5);
    filter.SetTarget(7);
    // Stops two ticks short of the third bar, which would come at 6 + 3 * 240 = 726.
    RunTo(724);
  }
  RunTo(2000);
  EXPECT_THAT(owner.bars, ElementsAre(1, 2));
  EXPECT_THAT(owner.values, ElementsAre(5, 6, 6.5, 6.75));
}

// Periodic shapes wrap around: a ramp of period 4 sampled at 5 stands at 1/4. The ends differ: a
// fade-out of 10 still goes on at exactly 10, whereas a hold of 100 with a fade of 50 is over at
// exactly 150. A source that has ended still writes its value.
TEST(Source, HasItsShape) {
  const struct {
    RefPtr<Source> source;
    float time, value;
    bool goesOn = true;
  } cases[] = {{MakeSquare(240), 480, 1},
               {MakeSquare(240), 1, 0},
               {MakeTri(4, 0), 3, 0.5f},
               {MakeTri(4, 0.5f), 0, 1},
               {MakeRamp(4, 0), 5, 0.25f},
               {MakeSine(4, 0), 1, 1},
               {MakeFadeIn(false, 10), 20, 1},
               {MakeFadeOut(true, 10), 10, 0},
               {MakeFadeOut(true, 10), 11, 0, false},
               {MakeHoldAndFadeDown(true, 100, 50), 125, 0.5f},
               {MakeHoldAndFadeDown(true, 100, 50), 150, 0, false}};
  for (const auto& c : cases) {
    // No row expects -1, so a source that writes no value is noticed.
    float value = -1;
    EXPECT_EQ(c.source->Sample(c.time, value), c.goesOn) << &c - cases;
    EXPECT_NEAR(value, c.value, 1e-6) << &c - cases;
  }
}

TEST_F(Muse, AFadeTruncatesItsVolumesAndThenEndsTheNotes) {
  SynthFade::Start(mSynth, mClock, 2000);
  RunTo(2400);
  std::vector<int> steps;
  for (const Heard& event : mSynth.heard) {
    // Channel 15 is looked at alone. A volume is noted as its value and another controller as its
    // negated number, so -123 is an all-notes-off.
    if (event[1] == 0xBF) steps.push_back(event[2] == 7 ? event[3] : -event[2]);
  }
  // Volumes are truncated: the levels 0.4, 0.2 and 0.15 come out of a float a shade less, and give 39, 19 and 14.
  const std::vector<int> expected = {100, 95, 90, 85, 80, 75, 70, 65, 60, 55,   50, 45,
                                     39,  35, 30, 25, 19, 14, 10, 5,  0,  -123, 0,  -123};
  EXPECT_EQ(steps, expected);
}

TEST_F(Muse, SomeSoundEffectsAreEndedDuringAGame) {
  SetSoundSynth(&mSynth);
  PlaySound("SND_WIN");
  // A name that is not known plays nothing: the four calls give three notes.
  PlaySound("SND_UNKNOWN");
  PlaySoundByIndex(5);
  PlaySound("SND_MET_MUSIC1");
  EXPECT_THAT(mSynth.Take(), ElementsAre(Heard{0, 0x9F, 35, 127}, Heard{0, 0x9F, 24, 75}, Heard{0, 0x9F, 25, 75}));

  NoteDestroyer::Install(mClock);
  NoteDestroyer::Restart();
  At(1000, [] { PlaySound("SND_WIN"); });
  // This effect is not among those that are ended, so one note-off follows the two notes. It comes
  // on a step of the destroyer and not a fixed time after the note: 560 ticks later here, 520 in
  // the next part.
  At(1000, [] { PlaySound("SND_ERASE"); });
  RunTo(2000);
  EXPECT_THAT(mSynth.Take(),
              ElementsAre(Heard{1000, 0x9F, 35, 127}, Heard{1000, 0x9F, 23, 127}, Heard{1560, 0x8F, 35, 0}));

  // Three ending at one step: each ended note's place goes to the last one pending.
  At(2000, [] {
    // Pending are 22, 31 and 76. Ending 22 moves 76 into its place, so 76 is ended next and 31
    // last.
    for (const char* name : {"SND_ERASE_SECTION", "SND_CAUGHT_POWERUP", "SND_DEPLOY_BUMPER"}) PlaySound(name);
  });
  RunTo(3000);
  NoteDestroyer::Destroy();
  SetSoundSynth(nullptr);
  EXPECT_THAT(mSynth.Take(),
              ElementsAre(Heard{2000, 0x9F, 22, 127}, Heard{2000, 0x9F, 31, 127}, Heard{2000, 0x9F, 76, 127},
                          Heard{2520, 0x8F, 22, 0}, Heard{2520, 0x8F, 76, 0}, Heard{2520, 0x8F, 31, 0}));
}

TEST_F(Muse, ScriptsPlayNotes) {
  ChooseLevel("neon");
  SetSoundSynth(&mSynth);
  // The key is cut to eight bits: 300 - 256 = 44.
  Eval("zu.midi('play', 'other', 300, 100, 0, 0)");
  EXPECT_THAT(mSynth.Take(), ElementsAre(Heard{0, 0x90, 44, 100}));
  Eval("zu.midi('stop', 'fx', 60, 100, 5, 1)");
  EXPECT_EQ(mSynth.heard.size(), 31u);
  EXPECT_EQ(mSynth.heard.back(), (Heard{0, 0x8F, 60, 0}));
  EXPECT_EQ(Eval("zu.midi('play', 'fx', 60, 100, 0)"), "TypeError: requires 6 args");
  EXPECT_EQ(Eval("zu.synth_cmd()"), "TypeError: wrong # args for synth_cmd");
  mSynth.Take();
  EXPECT_EQ(Eval("zu.midi('bank_swap', 'voice', 3, 0, 0, 0)"), "None");
  EXPECT_THAT(mSynth.Take(), IsEmpty()) << "a bank swap moves the bank movie only";
  // Throws away what was printed so far, so that the next comparison sees the answer to synth_cmd
  // alone.
  TakeText();
  EXPECT_EQ(Eval("zu.synth_cmd(7, 'ignored')"), "None");
  EXPECT_EQ(TakeText(), "Unrecognized synth cmd 7\n");
  EXPECT_EQ(Eval("zu.stop_all_midi(1, 2, 3)"), "None");
  const std::vector<Heard> reset = mSynth.Take();
  ASSERT_EQ(reset.size(), 16u);
  // One all-notes-off goes to each of the sixteen channels, and the arguments of the call are
  // accepted without effect on that.
  for (int channel = 0; channel < 16; ++channel) EXPECT_EQ(reset[channel], (Heard{0, 0xB0 + channel, 123, 0}));
  SetSoundSynth(nullptr);

  // The diagnostics answer before the synthesiser and its driver exist, as during the start-up script.
  TakeText();
  EXPECT_EQ(Eval("zu.synth_cmd(5)"), "None");
  EXPECT_EQ(Eval("zu.synth_cmd(2)"), "None");
  EXPECT_EQ(TakeText(), "Unrecognized synth cmd 5\n");
}

TEST_F(Muse, TheMixerOwnsExpression) {
  ChooseLevel("neon");
  ScriptExecString("current_level.track_attenuations = [0, 10, 20]; current_level.wacko_panning = lambda: True");
  Mixer mixer(5, 1, mGame);
  mixer.SetOutput(&mSynth);
  // Takes a temporary and hands it on as the named object that Receive wants, then returns what
  // this one message set off.
  const auto answer = [&](Message&& message) {
    mixer.Receive(message);
    return mSynth.Take();
  };
  const auto control = [](int controller, int value) { return ElementsAre(Heard{0, 0xB1, controller, value}); };

  EXPECT_THAT(answer(StdMidiMsg(0xB1, 11, 3)), IsEmpty());
  EXPECT_THAT(answer(StdMidiMsg(0xB1, 7, 3)), control(7, 3));
  EXPECT_THAT(answer(TracksOnMsg(0, 8)), control(11, 107));
  EXPECT_THAT(answer(StdMidiMsg(0xB1, 46, 1)), control(11, 0));
  // While the channel is muted by controller 46 a new level is kept but not sent. It shows once
  // the mute is lifted: 107 * 64 / 127 = 53.9, cut to 53.
  EXPECT_THAT(answer(StdMidiMsg(0xB1, 48, 64)), IsEmpty());
  EXPECT_THAT(answer(StdMidiMsg(0xB1, 46, 0)), control(11, 53));

  Player* const player = reinterpret_cast<Player*>(&mGame);
  EXPECT_THAT(answer(TrackSelectMsg(0, player, 5, 0, 0)), ElementsAre(Heard{0, 0xB1, 11, 64}, Heard{0, 0xB1, 10, 64}));
  // Leaving track 5 for track 3 pans this mixer's track from the middle, 64, all the way to 127.
  EXPECT_THAT(answer(TrackSelectMsg(0, player, 3, 0, 0)), control(10, 127));
  mGame.won = true;
  EXPECT_THAT(answer(TracksOnMsg(0, 0)), control(11, 57));
}

TEST_F(Muse, FiltersChaseDisableAndSustain) {
  MidiChase chase;
  chase.Receive(StdMidiMsg(0xC2, 5, 0));
  chase.Receive(StdMidiMsg(0x92, 60, 1));
  chase.Receive(StdMidiMsg(0xB2, 7, 100));
  // Lasting state is sent again but the note is not, and the controller goes ahead of the program
  // although it was received after it.
  chase.Chase(&mSynth);
  EXPECT_THAT(mSynth.Take(), ElementsAre(Heard{0, 0xB2, 7, 100}, Heard{0, 0xC2, 5, 0}));

  MuseSynth muse(&mClock);
  muse.AddSink(&mSynth);
  muse.EnableSustain();
  MidiDisabler disabler(true);
  disabler.AddSink(&muse);
  disabler.Receive(NoteMsg(60, 1, 480, 0));
  disabler.Receive(SustainNoteMsg(0, 60));
  disabler.Receive(AllNotesOffMsg());
  // Not heard: once the all-notes-off has passed, neither this note nor the one after Disable
  // reaches the synthesiser.
  disabler.Receive(NoteMsg(60, 2, 480, 0));
  disabler.Disable();
  disabler.Receive(NoteMsg(61, 3, 480, 0));
  // Disabling holds back notes but lets a program change through.
  disabler.Receive(StdMidiMsg(0xC0, 4, 0));
  EXPECT_THAT(mSynth.heard, ElementsAre(Heard{0, 0x90, 60, 1}, Heard{0, 0x80, 60, 0}, Heard{0, 0xC0, 4, 0}));
}

}  // namespace
