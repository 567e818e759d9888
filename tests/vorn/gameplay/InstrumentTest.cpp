/*
 * Checks the tracks that are played rather than caught (riff, voice, axe and scratch) along with
 * the phrase player, the pitch picker, the effectors and the jam's section effects. Most tests
 * build one track of the wanted kind, send presses, releases and stick moves, and compare the
 * stored phrases with what the view and the synth recorded. A jam records what is played; the
 * scored games here record once the player is in freestyle, so tests switch that flag by hand. The
 * effector tests build no graph and listen to a single effector on the clock.
 */
#include "tests/vorn/gameplay/GameplayTest.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/gameplay/Effectors.h"
#include "vorn/gameplay/PitchPicker.h"
#include "vorn/gameplay/phrases/PhrasePlayer.h"
#include "vorn/music/level/Quantizer.h"

namespace {

using sampledisc::MidiTrack;
using test::GameplayTest;

// Supplies small MIDI tracks for the instrument kinds; the name of the gem track decides which
// mode the level gives the track.
class Instruments : public GameplayTest {
 public:
  // These two pass on protected builders to the fixtures further down, which don't derive from
  // this class.
  static std::vector<MidiTrack> RiffTracksForEffects() { return RiffTracks(); }
  static std::vector<MidiTrack> AxeTracksForAxis() { return AxeTracks(); }

 protected:
  /// A riff track that offers the same three one-note riffs in every bar.
  static std::vector<MidiTrack> RiffTracks() {
    constexpr uint8_t kLaneKeys[] = {60, 64, 67};
    MidiTrack gems("t1_s:Synth"), riffs("t1_pitch", kChannel);
    riffs.Program(0, 1);
    for (int bar = 0; bar < 16; ++bar) {
      for (int lane = 0; lane < 3; ++lane) {
        // Lane and beat go together: lane 0 is offered on the first beat, lane 1 on the second,
        // lane 2 on the third. The riff of each sounds key 40, 41 or 42, so a heard key tells the
        // lane.
        gems.Note(bar * kBar + lane * kBeat, 200, kLaneKeys[lane]);
        riffs.Note(bar * kBar + lane * kBeat, 200, kRiffKey + lane);
      }
    }
    return {gems, riffs};
  }
  static std::vector<MidiTrack> VocalTracks() {
    MidiTrack gems("t1_v:Voice"), voice("t1_vocal", kChannel);
    voice.Program(0, 1);
    for (int bar = 0; bar < 16; ++bar) {
      gems.Note(bar * kBar, 100, 60);
      // The note fills the bar but for its last 10 ticks.
      voice.Note(bar * kBar, kBar - 10, 60);
    }
    return {gems, voice};
  }
  /// Two riffs of two beats each, which the axe loops while their buttons are held.
  static std::vector<MidiTrack> AxeTracks() {
    MidiTrack gems("t1_g:Axe"), axe("t1_axe", kChannel), harmony("t1_harmony");
    // Lane 0 owns ticks 0 to 960 and with them notes 50 and 52; lane 1 owns 960 to 1920 and note
    // 55. They stand in bar 0 only, yet tests press in later bars and get the same riffs.
    gems.Note(0, 2 * kBeat, 60).Note(2 * kBeat, 2 * kBeat, 64);
    axe.Program(0, 1).Note(0, kBeat, 50).Note(kBeat, kBeat, 52).Note(2 * kBeat, 2 * kBeat, 55);
    // The chord is repeated in every bar, so notes have something to be bent onto wherever a riff
    // is played.
    for (int bar = 0; bar < 16; ++bar) harmony.Note(bar * kBar, kBeat, 48).Note(bar * kBar, kBeat, 52);
    return {gems, axe, harmony};
  }

  bool HasGem(int bar, Sch::Tick offset, int lane) { return Phrases().HasGemAt(bar, offset, lane); }

  /// The controller-46 switches of a bar's phrase, as offset and value.
  std::vector<std::pair<int, int>> VoiceSwitches(int bar) {
    std::vector<std::pair<int, int>> switches;
    const Phrase* phrase = Phrases().GetPhrase(bar);
    // A bar without a phrase, or with one that has no recorded music, gives an empty list.
    if (!phrase || !phrase->GetMusic()) return switches;
    for (const auto& [tick, music] : phrase->GetMusic()->Events()) {
      // Value 0 opens the voice and 127 mutes it. As gives null for music that isn't a MIDI
      // message, which is skipped.
      if (const auto* midi = music->As<StdMidiMsg>(); midi && midi->data1 == 46)
        switches.push_back({tick, midi->data2});
    }
    return switches;
  }
};

TEST_F(Instruments, ALoopedNoteGoesIntoEveryMatchingBarOfTheSectionAndIsSaved) {
  Build(RiffTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Jam);
  mPlayer.loopMode = 1;
  const Sch::Tick press = 10 * kBar + kBeat;  // bar 2 of the section of bars 8 to 15
  Press(press, 1);
  const auto* pitched = mView.Last<PitchMsg>();
  ASSERT_TRUE(pitched);
  EXPECT_EQ(pitched->time, press);
  // The loop is two bars long, so a gem in bar 10 repeats in the bars of equal parity of its
  // section, 8, 12 and 14, also backwards from the press. Bar 6 has the same parity but lies in
  // the section before.
  for (int bar = 8; bar < 16; ++bar) EXPECT_EQ(HasGem(bar, kBeat, 1), bar % 2 == 0) << bar;
  EXPECT_FALSE(HasGem(6, kBeat, 1));

  IOBMemStream saved;
  Phrases().GetDatabase().Save(saved);
  // Emptying the database first proves that the gems found after Load come from the stream.
  Phrases().GetDatabase().Reset();
  EXPECT_FALSE(HasGem(12, kBeat, 1));
  // Saving leaves the stream at its end; loading has to start from the beginning.
  saved.Seek(0);
  Phrases().GetDatabase().Load(saved);
  ASSERT_FALSE(saved.Fail());
  for (const int bar : {8, 10, 12, 14}) EXPECT_TRUE(HasGem(bar, kBeat, 1)) << bar;
  // The owner is restored with the gems, also in a bar that was filled by the loop and not pressed
  // itself.
  EXPECT_EQ(Phrases().GetOwner(14), &mPlayer);
}

TEST_F(Instruments, PressingAHeldGemAgainTakesItOutAndAScoredGameNeedsFreestyle) {
  Build(RiffTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Jam);
  Press(kBar, 0);
  EXPECT_TRUE(HasGem(1, 0, 0));
  const size_t pitches = mView.Of<PitchMsg>().size();
  Press(kBar + 30, 0);  // the same grid point: ignored
  Press(kBar + 2 * kBeat - 2, 0);
  Press(kBar + 4 * kBeat, 2);
  Press(kBar + 4 * kBeat + 120, 2);  // lane 2 at the next sixteenth
  // Four presses were sent since the count, but the one 30 ticks after the first is still on the
  // same sixteenth of 120 ticks and sends no PitchMsg.
  EXPECT_EQ(mView.Of<PitchMsg>().size(), pitches + 3);

  Build(RiffTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
  Press(kBar, 0);
  // In a scored game a press outside freestyle leaves no gem. In freestyle the next one does, and
  // it claims its bar for the player as a captured phrase.
  EXPECT_FALSE(HasGem(1, 0, 0));
  mPlayer.freestyle = true;
  Press(2 * kBar, 0);
  EXPECT_TRUE(HasGem(2, 0, 0));
  const auto* claimed = mView.Last<PhraseCapturedMsg>();
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->phraseStart, 2);
  mPlayer.freestyle = false;
}

TEST_F(Instruments, TheSeekerShowsTheNextFreeLoopOnlyInAJamWithLoopsOn) {
  test::TestPlayer other(1);
  // Looks up the newest message at each call, since the seeker is announced anew as the bars go
  // by.
  const auto seeker = [&] { return mView.Last<SeekerMsg>(); };
  mPlayer.loopMode = 1;
  Build(RiffTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Jam);
  ASSERT_TRUE(seeker());
  EXPECT_TRUE(seeker()->on);
  EXPECT_EQ(std::tuple(seeker()->firstBar, seeker()->bars, seeker()->track), std::tuple(0, 2, 0));
  // Bars 2 and 3 are another player's, so from bar 2 on the next free loop starts at bar 4.
  Phrases().AddGem(0, 0, 2, 0, &other, false);
  Phrases().AddGem(0, 0, 3, 0, &other, false);
  RunTo(2 * kBar + 1);
  ASSERT_TRUE(seeker()->on);
  EXPECT_EQ(seeker()->firstBar, 4);
  // Changed in the middle of a bar, so the clock must pass the next bar line before the seeker is
  // expected to be off.
  mPlayer.loopMode = 0;
  RunTo(3 * kBar + 1);
  EXPECT_FALSE(seeker()->on);

  mPlayer.loopMode = 1;
  Build(RiffTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
  RunTo(2 * kBar + 1);
  EXPECT_TRUE(mView.Of<SeekerMsg>().empty());
  mPlayer.loopMode = 0;
}

TEST_F(Instruments, AnAxeTrackSwitchesTheJamEffectOnlyWhileAJamPlays) {
  using Values = std::vector<int>;
  const struct {
    PlayContext::Kind kind;
    Values switches;
  } cases[] = {{PlayContext::Kind::Jam, {127, 0}}, {PlayContext::Kind::Game, {}}};
  for (const auto& c : cases) {
    // Build doesn't empty the synth's log, and the first case's switches would otherwise be
    // counted again.
    mSynth.heard.clear();
    Build(AxeTracks(), PlayContext::Mode::Solo, c.kind);
    ASSERT_EQ(mTrack->GetMode(), TrackMode::Axe);
    RunTo(kBar);
    // The graph is stopped before the log is read, so anything sent on stopping belongs to the
    // expected values: 127 and then 0 in a jam.
    mGraph->Stop();
    Values switches;
    for (const auto& heard : mSynth.heard) {
      // 0xB0 with the channel is a control change; heard[2] is the controller and heard[3] its
      // value.
      if (heard[1] == (0xB0 | mTrack->GetChannel()) && heard[2] == 82) switches.push_back(heard[3]);
    }
    EXPECT_EQ(switches, c.switches) << static_cast<int>(c.kind);
    // With no graph left, the next Build has none to stop, which could otherwise write into the
    // log that was just emptied.
    mGraph.reset();
  }
}

TEST_F(Instruments, AnEraseTakesOutTheErasersBarOrOnASecondPressItsWholeSection) {
  Build(RiffTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Jam);
  test::TestPlayer other(1);
  for (const int bar : {1, 3, 9}) Press(bar * kBar, 0);
  Phrases().AddGem(0, 0, 2, 0, &other, false);
  const auto effects = [&] { return mView.Of<ShowEraseEffectMsg>(); };

  // The clock already stands in bar 9 after the presses. The bar to erase comes from the message's
  // own time, which is in bar 1.
  mInput.Send(EraseMsg(kBar + 10, &mPlayer, 0, false));
  EXPECT_FALSE(HasGem(1, 0, 0));
  EXPECT_TRUE(HasGem(3, 0, 0));
  ASSERT_EQ(effects().size(), 1u);
  EXPECT_EQ(std::tuple(effects()[0]->firstBar, effects()[0]->endBar, effects()[0]->wholeSection),
            std::tuple(1, 2, false));

  // The second press covers the section of bars 0 to 3, but not the other player's bar in it.
  mInput.Send(EraseMsg(3 * kBar + 10, &mPlayer, 0, true));
  EXPECT_FALSE(HasGem(3, 0, 0));
  EXPECT_TRUE(HasGem(2, 0, 0));
  // Bar 9 belongs to the eraser too, but it is in the section of bars 8 to 15.
  EXPECT_TRUE(HasGem(9, 0, 0));
  ASSERT_EQ(effects().size(), 2u);
  EXPECT_EQ(std::tuple(effects()[1]->firstBar, effects()[1]->endBar, effects()[1]->wholeSection),
            std::tuple(0, 4, true));

  // Nothing of the eraser's in the bar, or the press of a player who is not on the track: nothing goes.
  mInput.Send(EraseMsg(2 * kBar, &mPlayer, 0, false));
  mInput.Send(EraseMsg(9 * kBar, &other, 0, false));
  EXPECT_TRUE(HasGem(2, 0, 0));
  EXPECT_TRUE(HasGem(9, 0, 0));
  EXPECT_EQ(effects().size(), 2u);
}

// Each bar's phrase must be complete in itself, because bars are stored and replayed one by one. A
// voice held over the line is therefore muted on the old bar's last tick, 1919, and opened again
// at offset 0 of the new bar.
TEST_F(Instruments, AVoiceHeldAcrossABarLineIsClosedAndOpenedAgain) {
  Build(VocalTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Jam);
  ASSERT_EQ(mTrack->GetMode(), TrackMode::Vocal);
  RunTo(1);  // the first bar tick mutes the voice before anybody sings
  const auto* muted = mView.Last<StdMidiMsg>();
  ASSERT_TRUE(muted);
  EXPECT_EQ(std::tuple(muted->time, int{muted->data1}, int{muted->data2}), std::tuple(Sch::kUnsetTick, 46, 127));
  Press(4 * kBar + 960, 0);
  // Queued before the clock moves on, so the release falls a beat into bar 5 while RunTo is under
  // way.
  At(5 * kBar + 480, [this] { mInput.Send(StopRiffMsg(5 * kBar + 480, 0, &mPlayer, 0)); });
  RunTo(6 * kBar + 10);
  using Switches = std::vector<std::pair<int, int>>;
  EXPECT_EQ(VoiceSwitches(4), (Switches{{960, 0}, {1919, 127}}));
  EXPECT_EQ(VoiceSwitches(5), (Switches{{0, 0}, {480, 127}}));
  EXPECT_EQ(Phrases().GetOwner(5), &mPlayer);
  // The button message follows the real release; being closed at the bar line doesn't end the
  // hold.
  EXPECT_FALSE(mView.Last<AxeButtonMsg>()->pressed);
}

TEST_F(Instruments, AVoiceIsMutedWhereAnotherPlayerOwnsTheBar) {
  Build(VocalTracks(), PlayContext::Mode::Local, PlayContext::Kind::Jam);
  test::TestPlayer other(1);
  // Bar 6 is taken before the singing starts, so the held voice runs into it.
  Phrases().SetOwner(&other, 6, 0, false);
  Press(5 * kBar + 960, 0);
  RunTo(6 * kBar + 10);
  using Switches = std::vector<std::pair<int, int>>;
  EXPECT_EQ(VoiceSwitches(5), (Switches{{960, 0}, {1919, 127}}));
  EXPECT_EQ(Phrases().GetOwner(6), &other);
  // No StopRiffMsg was sent: reaching the other player's bar ends the hold by itself.
  EXPECT_FALSE(mView.Last<AxeButtonMsg>()->pressed);
  const auto* muted = mView.Last<StdMidiMsg>();
  ASSERT_TRUE(muted);
  // The mute comes exactly on the bar line, and this time it carries a real tick instead of the
  // unset one of the opening mute.
  EXPECT_EQ(std::tuple(int{muted->time}, int{muted->data1}, int{muted->data2}), std::tuple(6 * kBar, 46, 127));
  // The other player keeps the bar.
  RunTo(7 * kBar + 10);
  EXPECT_EQ(Phrases().GetOwner(6), &other);
}

TEST_F(Instruments, ThePhrasePlayerSoundsABarOnceAndNothingWhereAGemHasNoRiff) {
  Build(RiffTracks());
  Quantizer quantizer(*mTrack);
  PhrasePlayer player(Phrases(), quantizer, *mTrack);
  test::Recorder heard;
  player.AddSink(&heard);
  Phrases().AddGem(0, 2, 3, 0, &mPlayer, false);
  Phrases().AddGem(1, 0, 3, kBeat, &mPlayer, false);
  Phrases().AddGem(0, 0, 4, 0, &mPlayer, false);
  Phrases().AddGem(9, 0, 4, kBeat, &mPlayer, false);  // no riff in that slot

  player.PlayBar(3);
  player.PlayBar(3);
  // One gem without a riff silences the whole bar: the gem at offset 0 has a riff, but nothing is
  // sent. Together with the repeated bar 3 and the empty bar 5, four calls leave a single message.
  player.PlayBar(4);
  player.PlayBar(5);  // no phrase
  const auto played = heard.Of<MultiMuseMsg>();
  ASSERT_EQ(played.size(), 1u);
  ASSERT_TRUE(played[0]->phrase);
  std::vector<int> offsets;
  for (const auto& [offset, riff] : played[0]->phrase->Events()) offsets.push_back(offset);
  EXPECT_THAT(offsets, testing::ElementsAre(0, kBeat));

  // From inside a bar: the gems from `from` on, sounding as far ahead as the music already is.
  heard.all.clear();
  player.PlayFrom(6, 0, 0);  // no phrase there
  Phrases().AddGem(1, 0, 6, kBeat, &mPlayer, false);
  Phrases().AddGem(2, 0, 6, 2 * kBeat, &mPlayer, false);
  // The gem at 480 lies before the start at 481 and is dropped. The one at 960 is moved forward by
  // the lead of 100 and stands at 860.
  player.PlayFrom(6, kBeat + 1, 100);
  ASSERT_EQ(heard.Of<MultiMuseMsg>().size(), 1u);
  offsets.clear();
  for (const auto& [offset, riff] : heard.Last<MultiMuseMsg>()->phrase->Events()) offsets.push_back(offset);
  EXPECT_THAT(offsets, testing::ElementsAre(2 * kBeat - 100));
}

TEST_F(Instruments, AHeldAxeButtonLoopsItsRiffAndRecordsTheBar) {
  Build(AxeTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
  ASSERT_EQ(mTrack->GetMode(), TrackMode::Axe);
  mPlayer.freestyle = true;
  Press(kBar + 100, 0);
  // The riff is 960 ticks long. It starts at kBar + 100, then on the grid at kBar + 960 and at 2 *
  // kBar; the release 60 ticks later comes before the next start, which makes three.
  At(2 * kBar + 60, [this] { mInput.Send(StopRiffMsg(2 * kBar + 60, 0, &mPlayer, 0)); });
  RunTo(3 * kBar);
  // The riff is two beats long: it starts at the press and again on its grid.
  EXPECT_EQ(mView.Of<MultiMuseMsg>().size(), 3u);
  const auto buttons = mView.Of<AxeButtonMsg>();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_TRUE(buttons[0]->pressed);
  EXPECT_FALSE(buttons[1]->pressed);
  EXPECT_EQ(Phrases().GetOwner(1), &mPlayer);
  ASSERT_TRUE(Phrases().GetPhrase(1)->GetMusic());
  EXPECT_FALSE(mView.Of<DurGemMsg>().empty());
  // The notes were bent onto the chord of 48 and 52.
  int notes = 0;
  for (const auto& heard : mSynth.heard) {
    // The upper four bits of the status say note-on, the lower four give the channel. Velocity 0
    // is left out since it ends a note.
    if ((heard[1] & 0xF0) == 0x90 && (heard[1] & 0x0F) == kChannel && heard[3] > 0) {
      // The riff itself has 50 and 52, and 50 isn't in the chord, so hearing it would mean that
      // the note went out unbent.
      EXPECT_TRUE(heard[2] == 48 || heard[2] == 52) << heard[2];
      ++notes;
    }
  }
  EXPECT_GE(notes, 4);
  mPlayer.freestyle = false;
}

TEST_F(Instruments, ARiffThatRingsIntoTheNextBarRecordsItThereEvenIfThatBarIsAnotherPlayers) {
  Build(AxeTracks(), PlayContext::Mode::Local, PlayContext::Kind::Jam);
  test::TestPlayer other(1);
  Phrases().SetOwner(&other, 2, 0, false);
  mPlayer.freestyle = true;
  // The press is at offset 1520 of bar 1 and the second note comes 480 ticks later, at offset 80
  // of bar 2. Recording it takes that bar away from the other player.
  Press(2 * kBar - 400, 0);  // the riff's second note falls in bar 2
  RunTo(4 * kBar);
  EXPECT_EQ(Phrases().GetOwner(1), &mPlayer);
  EXPECT_EQ(Phrases().GetOwner(2), &mPlayer);
  const auto* captured = mView.Last<PhraseCapturedMsg>();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->phraseStart, 2);
  mPlayer.freestyle = false;
}

TEST_F(Instruments, TheAxePhraseNotesTheStickOnlyWhereItMovedMoreThanATenth) {
  // The last two cases are both a tenth on paper but differ in floating point: 0.1f is slightly
  // more than 0.1, while 0.5f - 0.4f is slightly less. One point is the stick's position as the
  // bar opens; a second is added for the move.
  const struct {
    float from, to;
    size_t points;
  } cases[] = {{0.5f, 0.55f, 1}, {0.5f, 0.65f, 2}, {0.0f, 0.1f, 2}, {0.5f, 0.4f, 1}};
  for (const auto& c : cases) {
    Build(AxeTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
    mPlayer.freestyle = true;
    // Only queues the move. The clock passes it when Press or RunTo runs on, so the first move
    // takes effect before the press at kBar + 100.
    const auto stick = [&](Sch::Tick tick, float value) {
      At(tick, [=, this] { mInput.Send(AxisRegisterMsg(tick, &mPlayer, value, 0)); });
    };
    stick(kBar + 50, c.from);
    Press(kBar + 100, 0);  // opens bar 1 with the stick where it is
    stick(kBar + 200, c.to);
    RunTo(3 * kBar);  // the held riff goes on recording; the bar is stored when it is over
    const Phrase* phrase = Phrases().GetPhrase(1);
    ASSERT_TRUE(phrase) << c.to;
    EXPECT_EQ(phrase->AxisPoints().size(), c.points) << c.from << " to " << c.to;
    mPlayer.freestyle = false;
    mGraph.reset();
  }
}

TEST_F(Instruments, ReleasingOneOfTwoAxeButtonsSwitchesToTheOthersRiff) {
  Build(AxeTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
  Press(kBar + 100, 0);  // not in freestyle: nothing plays
  // The press is ignored for good: turning freestyle on afterwards doesn't start its riff, which
  // is why lane 0 is pressed again.
  EXPECT_TRUE(mView.Of<MultiMuseMsg>().empty());
  mPlayer.freestyle = true;
  Press(kBar + 200, 0);
  Press(kBar + 300, 1);
  At(kBar + 400, [this] { mInput.Send(StopRiffMsg(kBar + 400, 1, &mPlayer, 0)); });
  RunTo(kBar + 401);
  const auto riffs = mView.Of<MultiMuseMsg>();
  // Lane 0 starts, lane 1 takes over, and the release of lane 1 brings lane 0 back because its
  // button is still down. That is also why the last button message stays pressed.
  ASSERT_EQ(riffs.size(), 3u);
  // Compares addresses: the message carries the track's own riff and not an equal one.
  EXPECT_EQ(riffs[1]->phrase.get(), mTrack->RiffAt(kBar, 1));
  EXPECT_EQ(riffs[2]->phrase.get(), mTrack->RiffAt(kBar, 0));
  EXPECT_TRUE(mView.Last<AxeButtonMsg>()->pressed);
  mPlayer.freestyle = false;
}

TEST_F(Instruments, AShortAxeRiffStillMovesOnAndAButtonWithoutARiffStops) {
  MidiTrack gems("t1_g:Axe"), axe("t1_axe", kChannel);
  gems.Note(0, 10, 60);  // a riff of ten ticks, for lane 0 only
  axe.Program(0, 1).Note(0, 8, 50);
  Build({gems, axe}, PlayContext::Mode::Solo, PlayContext::Kind::Game);
  struct Starts : MsgSink {
    explicit Starts(const Sch::TickClock& clock) : clock(clock) {}
    void OnMsg(Message& message) override {
      // Notes the clock's tick on arrival, since the starts have to be compared in the time at
      // which they were sent.
      if (message.Is<MultiMuseMsg>()) ticks.push_back(clock.GetTick());
    }
    const Sch::TickClock& clock;
    std::vector<Sch::Tick> ticks;
  } riffStarts(mClock);
  mGraph->AddListener(riffStarts);
  mPlayer.freestyle = true;
  Press(kBar + 100, 0);
  RunTo(kBar + 200);
  const std::vector<Sch::Tick>& starts = riffStarts.ticks;
  // A hundred ticks hold about ten rounds of a riff of ten ticks; the bound leaves a little room
  // at the ends.
  ASSERT_GE(starts.size(), 9u);
  // Looks for a neighbour that is not later than the one before. A second start on the same tick
  // would mean that the loop didn't advance.
  EXPECT_TRUE(std::ranges::adjacent_find(starts, std::greater_equal<>()) == starts.end());  // always later

  // Lane 1 has no riff: when lane 0 is released while 1 is held, the riffing ends.
  mInput.Send(PitchRiffMsg(kBar + 201, 1, &mPlayer, 0));
  // Lane 0 goes up while lane 1 is down, so the player turns to lane 1 and finds no riff. The
  // button then counts as released although one is still held.
  mInput.Send(StopRiffMsg(kBar + 202, 0, &mPlayer, 0));
  const size_t count = mView.Of<MultiMuseMsg>().size();
  RunTo(kBar + 300);
  EXPECT_EQ(mView.Of<MultiMuseMsg>().size(), count);
  EXPECT_FALSE(mView.Last<AxeButtonMsg>()->pressed);
  mPlayer.freestyle = false;
  // The sink is a local variable and registered with the graph, so the graph must be gone before
  // it is destroyed.
  mGraph->Stop();
  mGraph.reset();
}

TEST_F(Instruments, TheStickSlidesARiffAcrossTheChord) {
  Build(AxeTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
  PitchPicker picker(*mTrack);
  // The chord is 48 and 52, the riff's range 60 to 60 until one is announced: the stick's middle moves 60 by -9.
  EXPECT_EQ(picker.PickPitch(kBar, 60), 52);
  // 56 moved by -9 is 47, and the nearest chord note is 48. In the line above 60 becomes 51, which
  // is one away from 52 and three from 48.
  EXPECT_EQ(picker.PickPitch(kBar, 56), 48);
  int low, high;
  FindRange(*mTrack->RiffAt(kBar, 1), low, high);
  EXPECT_EQ(std::pair(low, high), std::pair(55, 55));
  // A riff without notes gives a low above its high, a range that contains no pitch.
  FindRange(MultiMuse(), low, high);
  EXPECT_EQ(std::pair(low, high), std::pair(127, 0));
}

TEST(PitchPicker, SnapsNotesOntoTheChord) {
  const Harmony chord = {60, 64, 67};
  // 62 is two away from both 60 and 64 and goes to the lower. Notes outside the chord's span go to
  // its end, 80 to 67 and 10 to 60, and are not moved by octaves.
  const struct { int note, snapped; } cases[] = {{62, 60}, {63, 64}, {60, 60}, {66, 67}, {80, 67}, {10, 60}};
  for (const auto& c : cases) EXPECT_EQ(HarmonySnap(chord, c.note), c.snapped) << c.note;
  // With no chord there is nothing to snap to: the note stays as it is, and the range falls back
  // to 20 to 120.
  EXPECT_EQ(HarmonySnap({}, 33), 33);
  int low, high;
  HarmonyRange({}, low, high);
  EXPECT_EQ(std::pair(low, high), std::pair(20, 120));
}

class Effects : public GameplayTest {
 protected:
  // Records controller messages with the clock's tick on arrival, the controller and its value. An
  // effector sends straight to it, so it needs no graph.
  struct Controllers : MsgSink {
    explicit Controllers(const Sch::TickClock& clock) : clock(clock) {}
    void OnMsg(Message& message) override {
      if (const auto* midi = message.As<StdMidiMsg>()) heard.push_back({clock.GetTick(), midi->data1, midi->data2});
    }
    const Sch::TickClock& clock;
    std::vector<std::array<int, 3>> heard;
  };
};

TEST_F(Effects, AStutterGatesTheTrackOnEveryHalfPeriod) {
  ScriptExecString("current_level.fx_stt = [480, 40]");
  const auto stutter = CreateEffector(static_cast<PowerupType>(7), kChannel, 0, mClock);
  Controllers heard(mClock);
  stutter->AddSink(&heard);
  stutter->SetActive(true);
  RunTo(1000);
  stutter->SetActive(false);
  using Heard = std::vector<std::array<int, 3>>;
  // Controller 48 changes every 240 ticks, half of the 480 set above, between 127 and 40.
  // Switching off sends 48 back to 127 even though it is there already, so the track can't be left
  // at the low level; 80 brackets the whole effect.
  EXPECT_EQ(heard.heard, (Heard{{0, 48, 127},
                                {0, 80, 127},
                                {240, 48, 40},
                                {480, 48, 127},
                                {720, 48, 40},
                                {960, 48, 127},
                                {1000, 48, 127},
                                {1000, 80, 0}}));
}

TEST_F(Effects, AWahSweepsTheFilterWhileItIsOn) {
  const auto wah = CreateEffector(static_cast<PowerupType>(6), kChannel, 0, mClock);  // up to 120, over 1920 ticks
  Controllers heard(mClock);
  wah->AddSink(&heard);
  wah->SetActive(true);
  RunTo(1000);
  wah->SetActive(false);
  // Runs on after the effect is off, to show that no further step of the sweep is sent.
  RunTo(1200);
  std::vector<int> ticks, values;
  for (const auto& [tick, controller, value] : heard.heard) {
    if (controller != 74) continue;
    ticks.push_back(tick);
    values.push_back(value);
  }
  // A value is sent every 60 ticks from 0 to 960; the next would be at 1020, after the switch at
  // 1000. That makes 960 / 60 + 1 = 17.
  ASSERT_EQ(ticks.size(), 17u);
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], 60 * static_cast<int>(i));
  EXPECT_TRUE(std::ranges::all_of(values, [](int value) { return value >= 0 && value <= 120; }));
  // The ninth value is at tick 480, a quarter of the way through the sweep, and must have moved
  // from the start.
  EXPECT_NE(values.front(), values[8]);
  EXPECT_EQ(heard.heard.back(), (std::array<int, 3>{1000, 81, 0}));
}

// Three calls (on, on, off) give two messages, because the repeated on changes nothing. Type 5
// differs from the other switches in that 60 is its on value and 127 its off value; type 11 has an
// effector that sends nothing.
TEST_F(Effects, SwitchesSendOnlyChangesButTheFirst) {
  const struct {
    int type;
    std::vector<std::array<int, 2>> sent;  // controller, value: on, on again, off
  } cases[] = {{5, {{47, 60}, {47, 127}}},
               {8, {{82, 127}, {82, 0}}},
               {9, {{83, 127}, {83, 0}}},
               {10, {{81, 127}, {81, 0}}},
               {11, {}}};
  for (const auto& c : cases) {
    const auto effector = CreateEffector(static_cast<PowerupType>(c.type), kChannel, 0, mClock);
    ASSERT_TRUE(effector);
    Controllers heard(mClock);
    effector->AddSink(&heard);
    effector->SetActive(true);
    effector->SetActive(true);
    effector->SetActive(false);
    std::vector<std::array<int, 2>> sent;
    for (const auto& h : heard.heard) sent.push_back({h[1], h[2]});
    EXPECT_EQ(sent, c.sent) << c.type;
  }
  const auto wah = CreateEffector(static_cast<PowerupType>(6), kChannel, 0, mClock);
  Controllers heard(mClock);
  wah->AddSink(&heard);
  // A new effector has no last state to compare with, so even an off as the first call is sent.
  wah->SetActive(false);
  EXPECT_EQ(heard.heard, (std::vector<std::array<int, 3>>{{0, 81, 0}}));
  // A powerup type that isn't a track effect gives a null effector, so callers have to check the
  // result.
  EXPECT_FALSE(CreateEffector(static_cast<PowerupType>(3), kChannel, 0, mClock));
}

class JamEffects : public test::GameplayTest {
 protected:
  // Asks for a control change on the catch instrument's channel at exactly this tick.
  bool HeardController(Sch::Tick tick, int controller, int value) {
    return std::ranges::any_of(mSynth.heard, [&](const test::Heard& heard) {
      return heard[0] == tick && heard[1] == (0xB0 | kChannel) && heard[2] == controller && heard[3] == value;
    });
  }
  void Toggle(int bar, int type, int track = 0) {
    mInput.Send(JamEffectMsg(bar, track, static_cast<PowerupType>(type), &mPlayer));
  }
};

TEST_F(JamEffects, APowerupFlipsTheSectionsEffectAndEachBarAppliesItsOwn) {
  Build(Instruments::RiffTracksForEffects(), PlayContext::Mode::Solo, PlayContext::Kind::Jam);
  int edits = 0;
  // Has to follow Build, which assigns the whole context and would drop the callback. The graph
  // sees the later change, as the count of edits shows.
  mContext.markEdited = [&] { ++edits; };
  Toggle(2, 9);
  ASSERT_EQ(mView.Of<RemixFXMsg>().size(), 1u);
  EXPECT_TRUE(mView.Last<RemixFXMsg>()->on);
  EXPECT_TRUE(HeardController(0, 83, 127));
  EXPECT_EQ(edits, 1);
  Toggle(1, 11);  // ghost notes are no edit, and make no sound
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(mView.Of<RemixFXMsg>().size(), 2u);
  Toggle(1, 10);  // the level offers no such effect
  // The level has one track, number 0, so a toggle for track 3 isn't meant for this graph and
  // leaves the message count as it was.
  Toggle(1, 9, 3);
  EXPECT_EQ(mView.Of<RemixFXMsg>().size(), 2u);

  // The next section has no effect switched on.
  RunTo(4 * kBar + 1);
  // Section 0's effect mustn't carry over: at the first tick of bar 4 the controller is set to
  // what the new section stores, which is off.
  EXPECT_TRUE(HeardController(4 * kBar, 83, 0));
  // A section's effects are a bit mask indexed by powerup type. Types 9 and 11 were toggled in
  // bars 2 and 1, and both land in section 0.
  EXPECT_EQ(Phrases().GetSectionEffect(0), (uint64_t{1} << 9) | (uint64_t{1} << 11));
  // The clock is in section 1 by now, but the message names bar 3, so section 0 is changed. The
  // second toggle clears bit 9 and leaves bit 11.
  Toggle(3, 9);
  EXPECT_FALSE(mView.Last<RemixFXMsg>()->on);
  EXPECT_EQ(Phrases().GetSectionEffect(0), uint64_t{1} << 11);
}

class Scratching : public test::GameplayTest {
 protected:
  static std::vector<MidiTrack> ScratchTracks() {
    MidiTrack gems("t1_f:Scratch"), riffs("t1_scratch", kChannel);
    riffs.Program(0, 1);
    for (int lane = 0; lane < 3; ++lane) {
      // Gives the lane keys 60, 64 and 67: the last lane would come to 68 and is lowered by one.
      gems.Note(lane * kBeat, kBeat, 60 + 4 * lane - (lane == 2));
      riffs.Note(lane * kBeat, kBeat - 8, kRiffKey + lane);
    }
    return {gems, riffs};
  }
  // Sends the stick's position and lets the clock pass it, so successive calls need rising ticks.
  // 0 is fully up, 0.5 the middle and 1 fully down.
  void Stick(Sch::Tick tick, float value) {
    At(tick, [=, this] { mInput.Send(AxisRegisterMsg(tick, &mPlayer, value, 0)); });
    RunTo(tick + 1);
  }
  // The keys in the order heard, without the note-ons of velocity 0 that end a note.
  std::vector<int> HeardKeys() {
    std::vector<int> keys;
    for (const auto& heard : mSynth.heard) {
      if (heard[1] == (0x90 | kChannel) && heard[3] > 0) keys.push_back(heard[2]);
    }
    return keys;
  }
};

TEST_F(Scratching, EachSwingOfTheStickBendsTheHeldLanesRiff) {
  Build(ScratchTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
  ASSERT_EQ(mTrack->GetMode(), TrackMode::Scratch);
  mPlayer.freestyle = true;
  Press(kBar + 10, 0);
  EXPECT_TRUE(mView.Last<PitchMsg>());
  EXPECT_TRUE(mView.Of<DurGemMsg>().empty());  // a plain press draws no line
  Stick(kBar + 100, 0.0f);                     // a long swing up: +3
  Stick(kBar + 150, 0.0f);                     // held there: nothing
  Stick(kBar + 200, 0.5f);                     // back in the middle
  Stick(kBar + 250, 1.0f);                     // a long swing down: -1, which bends the last gem
  const auto lines = mView.Of<DurGemMsg>();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->start, kBar + 100);
  EXPECT_EQ(lines[0]->end, kBar + 160);
  EXPECT_FLOAT_EQ(lines[0]->endHeight, 0.1f);
  EXPECT_EQ(lines[1]->start, kBar + 160);  // starts where the last one ended
  EXPECT_FLOAT_EQ(lines[1]->startHeight, 0.1f);
  EXPECT_FLOAT_EQ(lines[1]->endHeight, 0.9f);
  const Phrase* phrase = Phrases().GetPhrase(1);
  ASSERT_TRUE(phrase);
  // The press makes the first gem and the two swings one each; holding the stick and bringing it
  // back to the middle add none.
  ASSERT_EQ(phrase->GemCount(), 3);
  EXPECT_EQ(phrase->Gems()[1].trans, 3);
  EXPECT_EQ(phrase->Gems()[2].trans, -1);
  // A swing's transposition is added to the held lane's key: 40 for the press, 40 + 3 = 43, then
  // 40 - 1 = 39.
  EXPECT_THAT(HeardKeys(), testing::ElementsAre(kRiffKey, kRiffKey + 3, kRiffKey - 1));
}

TEST_F(Scratching, StoredScratchesCloseTogetherAreDrawnAsOneRunWithOneHead) {
  Build(ScratchTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
  PhraseMgr& phrases = Phrases();
  phrases.AddGem(1, 2, 1, 0, &mPlayer, false);  // back and forth, 300 ticks apart: joined
  phrases.AddGem(1, -2, 1, 300, &mPlayer, false);
  phrases.AddGem(1, 2, 2, 0, &mPlayer, false);  // the same way twice: two runs
  phrases.AddGem(1, 3, 2, 300, &mPlayer, false);
  phrases.AddGem(1, 0, 2, 1200, &mPlayer, false);  // no swing: a head and no line
  // Drops what was sent while the gems were added, so that only the redrawing is looked at.
  mView.all.clear();
  phrases.RefreshAll();
  std::vector<int> heads;
  for (const GemMsg* gem : mView.Of<GemMsg>()) {
    if (gem->track == mTrack->GetNumber()) heads.push_back(gem->time);
  }
  // The gem at kBar + 300 is missing because it is joined to the one before and shares its head.
  EXPECT_THAT(heads, testing::ElementsAre(kBar, 2 * kBar, 2 * kBar + 300, 2 * kBar + 1200));
  const auto lines = mView.Of<DurGemMsg>();
  ASSERT_EQ(lines.size(), 4u);
  const auto line = [](const DurGemMsg* gem) {
    return std::tuple(int{gem->start}, gem->startHeight, int{gem->end}, gem->endHeight);
  };
  // In a run the first line reaches to the next gem, 300 ticks on. A line with nothing joined
  // after it is 120 ticks long, like the other three. Heights here are 0.2 for +2, 0.1 for +3 and
  // 0.8 for -2.
  EXPECT_EQ(line(lines[0]), std::tuple(kBar, 0.5f, kBar + 300, 0.2f));
  EXPECT_EQ(line(lines[1]), std::tuple(kBar + 300, 0.2f, kBar + 420, 0.8f));  // goes on from where it ended
  EXPECT_EQ(line(lines[2]), std::tuple(2 * kBar, 0.5f, 2 * kBar + 120, 0.2f));
  EXPECT_EQ(line(lines[3]), std::tuple(2 * kBar + 300, 0.5f, 2 * kBar + 420, 0.1f));
}

TEST_F(Scratching, AnEraseTakesOutTheErasersBarAndShowsItsWholeRange) {
  Build(ScratchTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
  mPlayer.freestyle = true;
  Press(kBar + 10, 0);
  Press(2 * kBar + 10, 0);
  // Counts 0 when the bar has no phrase at all, so the check after the erase holds whether the
  // phrase was emptied or removed.
  const auto gems = [&](int bar) {
    const Phrase* phrase = Phrases().GetPhrase(bar);
    return phrase ? phrase->GemCount() : 0;
  };
  ASSERT_EQ(gems(1), 1);
  mInput.Send(EraseMsg(kBar + 20, &mPlayer, 0, false));
  EXPECT_EQ(gems(1), 0);
  EXPECT_EQ(gems(2), 1);
  const auto* effect = mView.Last<ShowEraseEffectMsg>();
  ASSERT_TRUE(effect);
  // The erase asked for one bar and the range is one bar, yet the effect is marked as whole. On a
  // riff track the same request is reported with false.
  EXPECT_EQ(std::tuple(effect->firstBar, effect->endBar, effect->wholeSection), std::tuple(1, 2, true));
}

TEST_F(Scratching, WithBankSwappingEachSectionPlaysFromItsOwnBank) {
  // The setting lives in the script and not in the fixture, so it is kept here and put back at the
  // end.
  ScriptExecString("_kept_swaps = current_level._swaps_banks");
  using Banks = std::vector<std::array<int, 3>>;
  const struct {
    const char* swaps;
    Banks banks;  // tick, channel, bank
  } cases[] = {{"True", {{0, kChannel, 0}, {4 * kBar, kChannel, 1}}}, {"False", {}}};
  for (const auto& c : cases) {
    ScriptExecString(std::string("current_level._swaps_banks = ") + c.swaps);
    mSynth.banks.clear();
    Build(ScratchTracks(), PlayContext::Mode::Solo, PlayContext::Kind::Game);
    // Passes the section line at bar 4 but stops short of the one at bar 8, so one change of bank
    // is expected after the opening one.
    RunTo(5 * kBar);
    // A failed EXPECT goes on, unlike an ASSERT, so the setting is still put back below.
    EXPECT_EQ(mSynth.banks, c.banks) << c.swaps;
  }
  ScriptExecString("current_level._swaps_banks = _kept_swaps");
}

TEST_F(Scratching, TheAxisControlRemembersEachPlayersHeight) {
  Build(Instruments::AxeTracksForAxis(), PlayContext::Mode::Local, PlayContext::Kind::Game);
  test::TestPlayer second(1);
  // Build has already put mPlayer on the track; what that announced must not be taken for the
  // second player's height.
  mView.all.clear();
  mInput.Send(AxisRegisterMsg(10, &second, 0.25f, 5));  // on another track: remembered, not shown
  EXPECT_TRUE(mView.Of<NowBarMsg>().empty());
  mInput.Send(TrackSelectMsg(20, &second, 0, 1, 0));
  const auto* shown = mView.Last<NowBarMsg>();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->player, &second);
  // The height was stored while the player was on another track and is shown once he selects this
  // one. It runs against the stick: 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(shown->height, 0.75f);
  mInput.Send(TrackSelectMsg(30, &NullPlayer::Get(), 0, 1, 0));
  // The same logged message is still the newest, so the null player's selection announced nothing.
  EXPECT_EQ(mView.Last<NowBarMsg>(), shown);
}

}  // namespace
