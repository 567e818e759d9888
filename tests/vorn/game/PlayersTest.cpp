/*
 * Feeds messages straight into local and network players and checks the state they keep and the
 * messages they pass on to a recording sink. The local player's cases follow streaks, misses, the
 * multiplier bonus and the ghost toggle over bars; the network player's turn reported lanes into
 * button messages. A last test, without the fixture, pins the byte forms of two world commands.
 * Many checks build on the state left by the lines before them, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/support/vorn/MessageLog.h"
#include "tests/support/vorn/SavedBytes.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Clock.h"
#include "vorn/game/WorldCommands.h"
#include "vorn/game/players/LocalPlayer.h"
#include "vorn/game/players/NetPlayer.h"
#include "vorn/net/Packets.h"

namespace {

using test::BytesOf;

class Players : public testing::Test {
 protected:
  // Declared before the clock, which is built on a reference to it; the players in turn get the
  // clock's address.
  Sch::Scheduler mScheduler;
  Sch::TickClock mClock{mScheduler};
};

TEST_F(Players, StreaksRaiseTheMultiplierUpToTheLimitAndMissesCountOncePerBar) {
  // Outside a solo game the streak level stays below 2.
  LocalPlayer player(0, 0, "green", "someone", &mClock, 3);
  // The end bar is exclusive: a capture of 4 to 6 covers bars 4 and 5.
  auto capture = [&](int start, int end, bool counts) {
    PhraseCapturedMsg captured(start, end, start, end, 3, &player, 0, 0, counts);
    player.Receive(captured);
  };
  capture(4, 6, true);
  EXPECT_EQ(player.GetStreak(), 1);
  // With bar 5 the last one caught, the streak still counts at bar 5 and gives 1 + 1 = 2. At bar
  // 7, two bars on, it has lapsed and the multiplier is 1 again.
  EXPECT_EQ(player.GetMultiplier(5), 2);
  EXPECT_EQ(player.GetMultiplier(7), 1);
  // Starts at bar 6, exactly where the last capture ended, so the streak goes on to 2. The streak
  // level stays at 1, the limit outside a solo game.
  capture(6, 8, true);
  EXPECT_EQ(player.GetStreak(), 2);
  EXPECT_EQ(player.GetStreakLevel(), 1);
  EXPECT_EQ(player.GetLongestStreak(), 2);
  capture(20, 22, true);
  EXPECT_EQ(player.GetStreak(), 1) << "a gap starts the streak again";

  // Ticks 10 and 900 of bar 9 are one miss, the first tick of bar 10 is another. The message for
  // bar 11, whose last argument is 0, adds none, which leaves 2 misses against 3 captures: 3 / (3
  // + 2).
  for (int tick : {1920 * 9 + 10, 1920 * 9 + 900, 1920 * 10}) player.Receive(PhraseMuffedMsg(&player, 3, tick, 1));
  player.Receive(PhraseMuffedMsg(&player, 3, 1920 * 11, 0));
  EXPECT_EQ(player.GetMisses(), 2);
  EXPECT_FLOAT_EQ(player.GetAccuracy(), 3.0f / 5);
  // A bar can be claimed once; a second claim on it is turned down.
  EXPECT_TRUE(player.ClaimBar(4));
  EXPECT_FALSE(player.ClaimBar(4));
}

TEST_F(Players, TheBarStepDropsTheStreakTwoBarsOnAndTheBonusAfterEightBars) {
  LocalPlayer player(0, 0, "green", "someone", &mClock, 3);
  test::Recorder heard;
  player.AddSink(&heard);
  PhraseCapturedMsg captured(4, 6, 4, 6, 3, &player, 0, 0, true);
  player.Receive(captured);
  player.Receive(MultiplierMsg(nullptr, 5, 0));
  const auto* deployed = heard.Last<DeployedPowerupMsg>();
  ASSERT_NE(deployed, nullptr);
  EXPECT_EQ(std::tuple(deployed->type, deployed->player, deployed->victim),
            std::tuple(PowerupType::Multiplier, static_cast<Player*>(&player), static_cast<Player*>(nullptr)));
  // Base 1, streak level 1 and bonus 2 add up to 4.
  EXPECT_EQ(player.GetMultiplier(5), 4) << "the bonus and the streak level on top of 1";

  // The last caught bar is 5: bar 6 keeps the level, bar 7 drops it; the bonus ends at bar 13.
  const struct {
    int bar;
    bool announced;
    int level;
    int bonus;
  } steps[] = {{6, false, 1, 2}, {7, true, 0, 2}, {12, false, 0, 2}, {13, true, 0, 0}, {14, false, 0, 0}};
  // A state message is expected just at the bars where level or bonus changes, 7 and 13. The steps
  // share one player, so they have to run in rising bar order.
  for (const auto& step : steps) {
    heard.all.clear();
    player.OnBarCommand(step.bar * Sch::kTicksPerBar);
    const auto* state = heard.Last<MultiplierStateMsg>();
    ASSERT_EQ(state != nullptr, step.announced) << step.bar;
    EXPECT_EQ(std::pair(player.GetStreakLevel(), player.GetBonus()), std::pair(step.level, step.bonus)) << step.bar;
    if (state) {
      // The message carries the level plus one: a dropped streak, level 0, is announced as 1.
      EXPECT_EQ(std::pair(state->level, state->bonus), std::pair(step.level + 1, step.bonus)) << step.bar;
    }
  }
}

TEST_F(Players, OutsideAJamLoopsAndGhostRequestsChangeNothingButTheGhostToggleWorks) {
  LocalPlayer player(0, 0, "green", "someone", &mClock, 3);
  test::Recorder heard;
  player.AddSink(&heard);
  // Outside a jam these requests must leave both modes at 0 and send nothing, not even a message
  // that repeats the old state.
  player.SetLoopMode(1, 1920 * 4);
  player.Receive(LoopToolMsg(1920 * 4, &player, 3));
  player.SetGhostMode(1);
  EXPECT_TRUE(heard.all.empty());
  EXPECT_EQ(std::pair(player.GetLoopMode(), player.GetGhostMode()), std::pair(0, 0));

  player.Receive(ToggleGhostMsg(&player));
  const auto* ghost = heard.Last<ToggleGhostMsg>();
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->on);
  EXPECT_EQ(player.GetGhostMode(), 1);
  Player other(1, "purple", "else");
  player.Receive(ToggleGhostMsg(&other));
  EXPECT_EQ(player.GetGhostMode(), 1) << "a request for another player";
}

TEST_F(Players, ANetPlayerTurnsReportedLanesIntoPressesAndReleases) {
  NetPlayer remote(1, 2, "purple", "someone", &mClock);
  test::Recorder heard;
  remote.AddSink(&heard);
  // Each row starts from the lane the row before it left. The same lane again sends nothing, a
  // change from one lane to another sends the release before the press, and a negative lane sends
  // just the release.
  const struct {
    int lane;
    std::vector<int> sent;
  } cases[] = {{1, {PitchRiffMsg::kTypeId}},
               {1, {}},
               {0, {StopRiffMsg::kTypeId, PitchRiffMsg::kTypeId}},
               {-1, {StopRiffMsg::kTypeId}},
               {3, {PitchRiffMsg::kTypeId}},
               {-1, {StopRiffMsg::kTypeId}},
               {2, {PitchRiffMsg::kTypeId}},
               // Any lane reported is taken as it is; the gameplay objects judge it.
               {7, {StopRiffMsg::kTypeId, PitchRiffMsg::kTypeId}},
               {-3, {StopRiffMsg::kTypeId}},
               {0, {PitchRiffMsg::kTypeId}}};
  for (const auto& c : cases) {
    heard.all.clear();
    remote.Receive(PlayerUpdatePacket(true, &remote, c.lane, 2, 0, false, 0.5f));
    std::vector<int> sent;
    for (auto& message : heard.all) sent.push_back(message->TypeId());
    EXPECT_EQ(sent, c.sent) << c.lane;
    if (const auto* press = heard.Last<PitchRiffMsg>()) {
      EXPECT_EQ(press->button, c.lane);
    }
    // The release names the lane that was held, not the one reported: -3 follows 7, so the button
    // is 7.
    if (const auto* release = heard.Last<StopRiffMsg>(); release && c.lane == -3) {
      EXPECT_EQ(release->button, 7);
    }
  }
  // A report for another player changes nothing.
  heard.all.clear();
  Player other(2, "yellow", "else");
  remote.Receive(PlayerUpdatePacket(true, &other, 0, 2, 0, false, 0.5f));
  EXPECT_TRUE(heard.all.empty());

  // 500 points under a limit of 1000. Leaving the track sends a delta of -1000000, far more than
  // the player holds, while the points stop at 0.
  remote.SetPoints(500, 1000);
  remote.Receive(TrackSelectMsg(0, &remote, -1, 0, 1));
  EXPECT_EQ(remote.GetPoints(), 0);
  const auto* score = heard.all.back()->As<UpdateScorePacket>();
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->delta, -1000000);
}

TEST(WorldCommands, HaveTheirStreamForms) {
  // The length is given because the text holds zero bytes; without it the string would end after
  // the first byte.
  EXPECT_EQ(BytesOf(ExitCmd(GrooveWorld::EndReason::Restart, 0, true)), std::string("\3\0\0\0\0\1", 6));
  const ControllerCmd press(ControllerEvent{InputDevice::Joy, 2, 14, 0.99f});
  std::string bytes = BytesOf(press);
  ASSERT_EQ(bytes.size(), 22u);
  // Bytes 0 to 2 and 19 to 21 are overwritten with junk. The event must still come back equal and
  // the stream must end exactly, so Load has to read past these bytes without using them.
  bytes.replace(0, 3, "xyz");
  bytes.replace(19, 3, "abc");
  IOBMemStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.Seek(0);
  ControllerCmd loaded;
  loaded.Load(stream);
  EXPECT_EQ(loaded.GetEvent(), press.GetEvent());
  EXPECT_EQ(stream.Remaining(), 0);
  EXPECT_EQ(NewCommand(0), nullptr) << "function commands are never read back";
  EXPECT_NE(NewCommand(ControllerCmd::kId), nullptr);
}

}  // namespace
