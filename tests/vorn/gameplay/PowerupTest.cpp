/*
 * Deploys power-ups on levels built from generated tracks and checks who owns the bars afterwards
 * and which messages went out. A collection holds what was added and deploys it through the
 * player, whose messages Wire() carries to the track's input and to mView. The placers choose the
 * bar from the running clock, so their test moves time first. The power-bar managers need no
 * player: they are compared pairwise, bar by bar, on equal random seeds.
 */
#include "tests/vorn/gameplay/GameplayTest.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/gameplay/Powerbar.h"
#include "vorn/gameplay/Powerups.h"
#include "vorn/net/Packets.h"

namespace {

using test::GameplayTest;

class Powerups : public GameplayTest {
 protected:
  /// The player's messages reach the track, as the world's input carries them.
  void Wire() {
    // The autocatcher test calls this once per case, so the sinks of the case before are dropped
    // before they are added again.
    mPlayer.RemoveAllSinks();
    mPlayer.AddSink(&mInput);
    mPlayer.AddSink(&mView);
  }
  // This body runs before the base class destroys its members, so the player lets go of the sinks
  // while they still exist.
  ~Powerups() override { mPlayer.RemoveAllSinks(); }
};

TEST_F(Powerups, AnAutocatcherCoversBarsUpToTheEndOfThePlay) {
  const struct {
    PlayContext::Mode mode;
    // The net case starts at bar 14 of 16, so only bars 14 and 15 are left to cover.
    int bar, bars;
  } cases[] = {{PlayContext::Mode::Solo, 3, 1}, {PlayContext::Mode::Local, 3, 4}, {PlayContext::Mode::Net, 14, 2}};
  for (const auto& c : cases) {
    Build(CatchTracks(EveryBeat(16)), c.mode);
    Wire();
    SinglePowerupCollection powerups(mPlayer, mContext);
    powerups.Add(3);
    ASSERT_TRUE(powerups.Deploy(0, c.bar));
    EXPECT_FALSE(powerups.HasPowerup());
    const auto* deployed = mView.Last<DeployedPowerupMsg>();
    ASSERT_TRUE(deployed);
    EXPECT_EQ(std::pair(deployed->bar, deployed->bars), std::pair(c.bar, c.bars));
    // Solo play wins the whole section.
    const int first = c.mode == PlayContext::Mode::Solo ? 0 : c.bar;
    const int end = c.mode == PlayContext::Mode::Solo ? 4 : c.bar + c.bars;
    // Looks one bar beyond each end as well. Local play from bar 3 for 4 bars checks bars 2 to 7,
    // of which 3 to 6 must be the player's.
    for (int bar = std::max(first - 1, 0); bar <= end; ++bar) {
      EXPECT_EQ(Phrases().GetOwner(bar) == &mPlayer, bar >= first && bar < end) << bar;
    }
    EXPECT_TRUE(mView.Last<AutocatchPacket>());
  }
}

TEST_F(Powerups, APowerupThatNothingCarriesOutFailsAndIsKept) {
  Build(CatchTracks(EveryBeat(8)), PlayContext::Mode::Local);
  Wire();
  SinglePowerupCollection powerups(mPlayer, mContext);
  powerups.Add(1);  // no catcher takes a crippler
  EXPECT_FALSE(powerups.Deploy(0, 2));
  const auto* failed = mView.Last<PowerupFailedMsg>();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->type, PowerupType::Crippler);
  EXPECT_TRUE(powerups.HasPowerup());
  powerups.Add(12);  // a new one replaces it
  EXPECT_EQ(powerups.GetType(), 12);
  EXPECT_TRUE(powerups.Deploy(0, 2));
  const auto* multiplier = mPlayer.told.Last<MultiplierMsg>();
  ASSERT_TRUE(multiplier);
  EXPECT_EQ(std::pair(multiplier->bar, multiplier->amount), std::pair(2, 4));
}

TEST_F(Powerups, AJamCollectionCountsUpToNineAndSelectsWhatIsLeft) {
  Build(CatchTracks(EveryBeat(8)), PlayContext::Mode::Solo, PlayContext::Kind::Jam);
  Wire();
  PowerupCollection powerups(mPlayer, mContext, false);  // the level offers 5, 6, 7, 8, 9 and 11
  powerups.AddSink(&mView);
  EXPECT_FALSE(powerups.HasPowerup());
  for (int i = 0; i < 11; ++i) powerups.Add(6);
  // Slots follow the order of the offered types, so type 6 is in slot 1. Eleven were added, and
  // the count stops at nine.
  EXPECT_EQ(powerups.GetCount(1), 9);
  EXPECT_EQ(powerups.GetSelection(), 1);
  // Adding another type leaves the selection alone, so the deploy below still uses type 6.
  powerups.Add(11);
  ASSERT_TRUE(powerups.Deploy(0, 3));
  const auto* effect = mView.Last<JamEffectMsg>();
  ASSERT_TRUE(effect);
  EXPECT_EQ(static_cast<int>(effect->type), 6);
  EXPECT_EQ(effect->bar, 3);
  EXPECT_EQ(powerups.GetCount(1), 8);
  // These use up the eight that are left in slot 1. The selection then passes the empty slots 2 to
  // 4 and stops at slot 5, which holds the single type 11.
  for (int i = 0; i < 8; ++i) powerups.Deploy(0, 3);
  EXPECT_EQ(powerups.GetSelection(), 5);  // on to the ghost notes
  const auto* chosen = mView.Last<ChoosePowerupMsg>();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->type, PowerupType::GhostNotes);
  powerups.Deploy(0, 3);
  EXPECT_EQ(powerups.GetSelection(), -1);
  EXPECT_FALSE(powerups.Deploy(0, 3));

  PowerupCollection unlimited(mPlayer, mContext, true);
  EXPECT_EQ(unlimited.GetSelection(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(unlimited.Deploy(0, 1));
  // An unlimited collection does not count down: three deploys leave the count at 1.
  EXPECT_EQ(unlimited.GetCount(0), 1);
}

TEST_F(Powerups, AGamePlacesNothingAfterTheEndOfThePlay) {
  Build(CatchTracks(EveryBeat(16)), PlayContext::Mode::Local);
  Wire();
  SinglePowerupCollection powerups(mPlayer, mContext);
  SimplifiedGamePowerupPlacer placer(mPlayer, powerups, mContext);
  powerups.Add(12);
  RunTo(16 * kBar + 10);
  // The refused power-up stays in the collection, which the jam placer below needs in order to
  // place it.
  EXPECT_FALSE(placer.Place());
  EXPECT_TRUE(powerups.HasPowerup());

  JamPowerupPlacer jam(mPlayer, powerups, mContext);
  EXPECT_TRUE(jam.Place());
  EXPECT_EQ(mPlayer.told.Last<MultiplierMsg>()->bar, 16);
}

TEST_F(Powerups, ThePowerbarDependsOnlyOnTheGeneratorAndTheGems) {
  Build(CatchTracks(EveryBeat(16)), PlayContext::Mode::Local);
  PlayMap& map = *mLevel->GetPlayMap();
  const struct {
    int seed;
    bool solo;
  } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}};
  for (const auto& c : cases) {
    // Each manager has its own generator with the same seed. With a shared one, the second manager
    // would draw different numbers from the first.
    Rand first(c.seed), second(c.seed);
    std::unique_ptr<PowerbarMgr> a, b;
    if (c.solo) {
      a = std::make_unique<SoloPowerbarMgr>(map, *mTrack, first, 1);
      b = std::make_unique<SoloPowerbarMgr>(map, *mTrack, second, 1);
    } else {
      a = std::make_unique<MultiPowerbarMgr>(map, *mTrack, first, 4);
      b = std::make_unique<MultiPowerbarMgr>(map, *mTrack, second, 4);
    }
    int last = -1, carried = 0;
    for (int bar = 0; bar < 16; ++bar) {
      const int type = a->GetPowerupAt(bar);
      EXPECT_EQ(type, b->GetPowerupAt(bar)) << bar;
      EXPECT_EQ(type, a->GetPowerupAt(bar + 16)) << bar;  // a later pass answers for the first
      if (type == -1) continue;
      ++carried;
      EXPECT_FALSE(map.IsSectionStart(bar + 1)) << bar;  // never a section's last bar
      if (c.solo) {
        EXPECT_TRUE(type == 3 || type == 12) << type;
      }
      if (last >= 0) {
        // The least distance between two power-ups: after one at bar 2, solo play may have the
        // next at bar 10 and multiplayer at bar 7.
        EXPECT_GE(bar - last, c.solo ? 8 : 5);
      }
      last = bar;
    }
    // Without this, a bar that carried nothing at all would pass every check above.
    EXPECT_GE(carried, 1) << c.seed;
  }
  // Bars without gems carry nothing.
  Build(CatchTracks({}), PlayContext::Mode::Local);
  Rand random(5);
  MultiPowerbarMgr empty(*mLevel->GetPlayMap(), *mTrack, random, 2);
  for (int bar = 0; bar < 16; ++bar) EXPECT_EQ(empty.GetPowerupAt(bar), -1);
}

}  // namespace
