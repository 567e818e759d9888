/*
 * Checks how presses on a drum track are judged and what a captured bar, phrase or section does to
 * ownership, points and the seeker. A test builds one track from gems, sends presses on a clock
 * that it runs forward by hand, and then reads the messages kept by the view and the player and
 * the notes kept by the synth. Build winds the clock back and empties the view's log, but leaves
 * the synth's alone. Between two builds the pressed ticks have to rise, because Press runs the
 * clock past its tick. The last two groups cover the graph's timing and the scoring of a
 * LocalPlayer.
 */
#include "tests/vorn/gameplay/GameplayTest.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/LocalPlayer.h"
#include "vorn/gameplay/Catcher.h"

namespace {

using test::GameplayTest;

// Named like the class under test, which code in this unnamed namespace therefore has to write as
// ::Catcher.
class Catcher : public GameplayTest {
 protected:
  /// Whether the synth heard the lane's riff start at a tick.
  bool Sounded(Sch::Tick tick, int lane = 0) {
    return std::ranges::any_of(mSynth.heard, [&](const test::Heard& heard) {
      // 0x90 | kChannel is the status byte of a note-on, 0x92 for channel 2. A note-on of velocity
      // 0 means note-off in MIDI, hence the last condition.
      return heard[0] == tick && heard[1] == (0x90 | kChannel) && heard[2] == kRiffKey + lane && heard[3] > 0;
    });
  }
  // An unowned bar answers with a player whose IsNull() is true, so tests ask that instead of
  // comparing with nullptr.
  Player* OwnerOf(int bar) { return Phrases().GetOwner(bar); }
};

TEST_F(Catcher, JudgesPressesAgainstTheWindow) {
  // At 120 beats a minute the level's 100 ms are 97 ticks.
  const struct {
    int ticksLate;
    bool caught;
  } cases[] = {{0, true}, {97, true}, {98, false}, {-97, true}, {-98, false}};
  for (const auto& c : cases) {
    // The single gem keeps a press from being matched with a neighbour. Rebuilding also sets the
    // clock back to 0, which the early presses need after the late ones.
    Build(CatchTracks({{2 * kBar, 0}}));
    const Sch::Tick press = 2 * kBar + c.ticksLate;
    EXPECT_EQ(Press(press), c.caught) << c.ticksLate;
    // The synth's log still holds the earlier cases, but no two cases press at the same tick, so
    // an old note can't answer for a new one.
    EXPECT_EQ(Sounded(press), c.caught) << c.ticksLate;
  }
}

TEST_F(Catcher, TakesTheNearerGemAndNeverTheSameOneTwice) {
  Build(CatchTracks({{kBar, 0}, {kBar + 100, 1}}));
  // The press is 50 ticks from both gems. It is judged against the one in lane 1, so lane 0 is
  // wrong even though its own gem is inside the window.
  EXPECT_FALSE(Press(kBar + 50, 0));  // a tie goes to the later gem, of the other lane
  EXPECT_TRUE(Press(kBar + 60, 1));
  EXPECT_FALSE(Press(kBar + 62, 1));
  // Press accepts a hit up to 100 ticks old, so the catch at kBar + 60 would still pass for one
  // here. The false result above and this time show that the third press sent a CatchMsg of its
  // own, a miss.
  EXPECT_EQ(mView.Last<CatchMsg>()->time, kBar + 62);
}

// In solo, two clean bars in a row win the whole section: presses in bars 0 and 1 give the player
// bars 0 to 3. The phrase and its points cover just the two bars played.
TEST_F(Catcher, SoloCapturesTheSectionAfterTwoCleanBarsAndThenPlaysIt) {
  Build(CatchTracks(EveryBeat(8)));
  const auto* seeker = mView.Last<SeekerMsg>();
  ASSERT_TRUE(seeker && seeker->on);
  EXPECT_EQ(std::pair(seeker->firstBar, seeker->bars), std::pair(0, 2));

  for (int tick = 0; tick < 2 * kBar; tick += kBeat) ASSERT_TRUE(Press(tick)) << tick;
  const auto* section = mView.Last<SectionCapturedMsg>();
  ASSERT_TRUE(section);
  EXPECT_EQ(std::tuple(section->sectionStart, section->sectionEnd, section->player), std::tuple(0, 4, &mPlayer));
  const auto* phrase = mView.Last<PhraseCapturedMsg>();
  ASSERT_TRUE(phrase);
  EXPECT_EQ(std::pair(phrase->phraseStart, phrase->phraseEnd), std::pair(0, 2));
  EXPECT_EQ(phrase->points, mTrack->Points(0) + mTrack->Points(1));
  EXPECT_EQ(mPlayer.told.Of<CaughtBarMsg>().size(), 2u);
  for (int bar = 0; bar < 4; ++bar) EXPECT_EQ(OwnerOf(bar), &mPlayer) << bar;
  EXPECT_TRUE(OwnerOf(4)->IsNull());
  EXPECT_EQ(mView.Last<SeekerMsg>()->firstBar, 4);

  // Bars 2 and 3 now play by themselves.
  mSynth.heard.clear();
  // No press is sent from here on, and the log was emptied, so a note found on a beat comes from
  // the captured bars themselves.
  RunTo(4 * kBar);
  for (int tick = 2 * kBar; tick < 4 * kBar; tick += kBeat) EXPECT_TRUE(Sounded(tick)) << tick;
}

TEST_F(Catcher, AMissOrAPassedGemSpoilsTheBar) {
  Build(CatchTracks(EveryBeat(8)));
  EXPECT_TRUE(Press(0));
  // The gem at 0 is already taken and 100 ticks is outside the window of 97 anyway; the next gem
  // is at 480. The press hits nothing and spoils bar 0.
  EXPECT_FALSE(Press(100));
  const auto* muffed = mPlayer.told.Last<PhraseMuffedMsg>();
  ASSERT_TRUE(muffed);
  EXPECT_EQ(muffed->time, 100);
  EXPECT_EQ(muffed->tries, 1);  // still catchable
  // The rest of bar 0 is caught in vain; the seeker moves on to bars 1 and 2.
  for (int tick = kBeat; tick < 2 * kBar; tick += kBeat) ASSERT_TRUE(Press(tick)) << tick;
  EXPECT_EQ(std::pair(mView.Last<SeekerMsg>()->firstBar, mView.Last<SeekerMsg>()->bars), std::pair(1, 2));
  EXPECT_FALSE(mView.Last<SectionCapturedMsg>());

  // A gem that passes uncaught spoils bar 2 as well, and with it the section's last chance.
  for (int tick = 2 * kBar; tick < 3 * kBar; tick += kBeat) {
    // The third beat, tick 4800, is left out. Bar 0 is spoiled, bar 1 is clean and bar 2 is now
    // spoiled, so bars 0 to 3 can't yield two clean neighbours any more.
    if (tick != 2 * kBar + 2 * kBeat) Press(tick);
  }
  RunTo(4 * kBar);
  EXPECT_FALSE(mView.Last<SectionCapturedMsg>());
  EXPECT_TRUE(OwnerOf(1)->IsNull() && OwnerOf(2)->IsNull());
  EXPECT_EQ(mView.Last<SeekerMsg>()->firstBar, 4);
}

// Outside solo one clean bar is enough. It is reported as a section of its own, from 0 to 1, and
// the player's multiplier applies to both the message and the points stored for the bar.
TEST_F(Catcher, MultiplayerCapturesEachCleanBar) {
  Build(CatchTracks(EveryBeat(8)), PlayContext::Mode::Local);
  mPlayer.multiplier = 2;
  for (int tick = 0; tick < kBar; tick += kBeat) ASSERT_TRUE(Press(tick)) << tick;
  const auto* phrase = mView.Last<PhraseCapturedMsg>();
  ASSERT_TRUE(phrase);
  EXPECT_EQ(std::tuple(phrase->sectionStart, phrase->sectionEnd, phrase->points),
            std::tuple(0, 1, 2 * mTrack->Points(0)));
  EXPECT_EQ(OwnerOf(0), &mPlayer);
  EXPECT_TRUE(OwnerOf(1)->IsNull());
  EXPECT_EQ(Phrases().GetPoints(0), 2 * mTrack->Points(0));
}

// Whatever bar changed hands, the track reports the change at the song's first bar, with the owner before it.
TEST_F(Catcher, AChangeOfOwnerIsReportedAtTheFirstBarWithTheOwnerBefore) {
  Build(CatchTracks(EveryBeat(8)), PlayContext::Mode::Local);
  test::TestPlayer other(1);
  Player* nobody = OwnerOf(3);
  Phrases().SetOwner(&mPlayer, 3, 20, true);
  // Giving the bar to the player who has it already is no change: four calls lead to three
  // updates.
  Phrases().SetOwner(&mPlayer, 3, 20, true);
  Phrases().SetOwner(&other, 3, 20, true);
  Phrases().DeletePhrase(3, false, true);
  EXPECT_THAT(mOwner.updates,
              testing::ElementsAre(std::tuple(0, 0, nobody), std::tuple(0, 0, &mPlayer), std::tuple(0, 0, &other)));
}

TEST_F(Catcher, ANeutralizerTakesBackTheNextFiveBarsAndTheirPoints) {
  Build(CatchTracks(EveryBeat(8)), PlayContext::Mode::Local);
  test::TestPlayer attacker(1);
  Phrases().SetOwner(&mPlayer, 2, 10, true);
  Phrases().SetOwner(&mPlayer, 3, 20, true);
  Phrases().SetOwner(&mPlayer, 8, 40, true);

  NeutralizeMsg neutralize(2, &attacker, 0);
  mInput.Send(neutralize);
  EXPECT_TRUE(neutralize.handled);
  const auto losses = mView.Of<PlayersTrackNeutralizedMsg>();
  ASSERT_EQ(losses.size(), 1u);
  EXPECT_EQ(losses[0]->player, &mPlayer);
  // Bars 2 to 6 are hit, which costs the 10 and 20 points of bars 2 and 3; bar 8 with its 40 lies
  // beyond. SetOwner didn't add to the player's score, so the 100 that a TestPlayer starts with
  // becomes 70.
  EXPECT_EQ(losses[0]->points, -30);
  EXPECT_EQ(mPlayer.GetPoints(), 70);
  EXPECT_TRUE(OwnerOf(2)->IsNull() && OwnerOf(3)->IsNull());
  EXPECT_EQ(OwnerOf(8), &mPlayer);
  const auto* deployed = mView.Last<DeployedPowerupMsg>();
  ASSERT_TRUE(deployed);
  EXPECT_EQ(std::tuple(deployed->player, deployed->bar, deployed->bars), std::tuple(&attacker, 2, 5));

  // Nothing left to take: nothing happens.
  NeutralizeMsg again(2, &attacker, 0);
  mInput.Send(again);
  EXPECT_FALSE(again.handled);
}

TEST_F(Catcher, AnAutocatchCapturesABarForItsDeployer) {
  Build(CatchTracks(EveryBeat(8)), PlayContext::Mode::Local);
  AutoCatchMsg autoCatch(5, &mPlayer, 0);
  mInput.Send(autoCatch);
  EXPECT_TRUE(autoCatch.handled);
  EXPECT_EQ(OwnerOf(5), &mPlayer);
  const auto* phrase = mView.Last<PhraseCapturedMsg>();
  ASSERT_TRUE(phrase);
  // No gem was pressed for this bar, so the capture must not add to a streak.
  EXPECT_FALSE(phrase->countsForStreak);

  AutoCatchMsg owned(5, &mPlayer, 0);
  mInput.Send(owned);
  EXPECT_FALSE(owned.handled);
}

TEST_F(Catcher, PressesOfAnotherPlayerOrOnOwnedBarsNeverCount) {
  Build(CatchTracks(EveryBeat(8)), PlayContext::Mode::Local);
  test::TestPlayer other(1);
  // Build put mPlayer on the track. The same press from him would hit the gem at tick 0; from
  // another player it isn't even judged.
  mInput.Send(PitchRiffMsg(0, 0, &other, 0));
  EXPECT_FALSE(mView.Last<CatchMsg>());
  Phrases().SetOwner(&other, 1, 0, true);
  EXPECT_FALSE(Press(kBar));
  EXPECT_EQ(mView.Last<CatchMsg>()->time, kBar);
  // A press in a bar that somebody owns is reported as a miss but must not muff a phrase. Bar 0's
  // gems went by uncaught and can cause muffs of their own, so just this tick is ruled out.
  for (const auto* muffed : mPlayer.told.Of<PhraseMuffedMsg>()) EXPECT_NE(muffed->time, kBar);
}

}  // namespace

namespace {

class Graphs : public test::GameplayTest {};

// The window is fixed in milliseconds, so it grows in ticks with the tempo. At 500,000 µs for a
// beat of 480 ticks, 100 ms are 96 ticks, at 250,000 they are 192; the slop is one more in both
// cases.
TEST_F(Graphs, TheCatchWindowFollowsTheTempoAndTracksExportInTurn) {
  const struct {
    uint32_t usPerBeat;
    Sch::Tick slop;
  } cases[] = {{500'000, 97}, {250'000, 193}};
  for (const auto& c : cases) {
    // Build writes the same 120 beats a minute into the MIDI file for both cases, so the
    // difference can only come from the clock's map.
    mClock.SetTempoMap(MakeRef<Sch::TempoMap>(c.usPerBeat));
    Build(CatchTracks(EveryBeat(8)));
    const auto& catcher = dynamic_cast<const ::Catcher&>(dynamic_cast<CatchingSTG&>(*mGraph).GetCatcher());
    EXPECT_EQ(catcher.GetSlop(), c.slop) << c.usPerBeat;
  }
  mClock.SetTempoMap(nullptr);

  // Track 0 shows bar 1 + 8 at 120 ticks into bar 1.
  Build(CatchTracks(EveryBeat(16)));
  RunTo(kBar + 119);
  const auto shown = [&] {
    for (const auto* status : mView.Of<BarStatusMsg>()) {
      if (status->bar == 9) return true;
    }
    return false;
  };
  EXPECT_FALSE(shown());
  RunTo(kBar + 121);
  EXPECT_TRUE(shown());
}

}  // namespace

namespace {

class WithTheRules : public test::GameplayTest {};

// With sections of 2, 2, 4 and 8 bars, two clean bars win a section exactly. Sixteen presses thus
// make two phrases that touch, and the second one scores double.
TEST_F(WithTheRules, TheNextAdjacentPhraseScoresDouble) {
  ScriptExecString("current_level._boundaries = [2, 4, 8, 16]; current_level.section_names = ['a', 'b', 'c', 'd']");
  Build(CatchTracks(EveryBeat(8)));
  LocalPlayer player(1, 1, "first", "first", &mClock, 0);
  player.SetPoints(0, 1000);
  // The player has to hear the graph's messages to be credited; his score is compared with the sum
  // of both phrases below.
  mGraph->AddListener(player);
  mInput.Send(TrackSelectMsg(0, &player, 0, 0, 0));
  // The press is only queued and runs after this lambda has returned, so tick is captured by copy.
  const auto press = [&](Sch::Tick tick) { At(tick, [&, tick] { mInput.Send(PitchRiffMsg(tick, 0, &player, 0)); }); };
  for (int tick = 0; tick < 4 * kBar; tick += kBeat) press(tick);
  RunTo(4 * kBar);
  const auto captures = mView.Of<SectionCapturedMsg>();
  ASSERT_EQ(captures.size(), 2u);
  const auto phrases = mView.Of<PhraseCapturedMsg>();
  ASSERT_EQ(phrases.size(), 2u);
  EXPECT_EQ(phrases[0]->points, mTrack->Points(0) + mTrack->Points(1));
  EXPECT_EQ(phrases[1]->points, 2 * (mTrack->Points(2) + mTrack->Points(3)));
  EXPECT_EQ(player.GetPoints(), phrases[0]->points + phrases[1]->points);
  // The graph has the local player as a listener, so it has to be gone before he is.
  mGraph->Stop();
  mGraph.reset();
}

}  // namespace
