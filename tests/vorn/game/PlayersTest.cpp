#include <gtest/gtest.h>

#include <string>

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
  Sch::Scheduler mScheduler;
  Sch::TickClock mClock{mScheduler};
};

TEST_F(Players, StreaksRaiseTheMultiplierUpToTheLimitAndMissesCountOncePerBar) {
  // Outside a solo game the streak level stays below 2.
  LocalPlayer player(0, 0, "green", "someone", &mClock, 3);
  auto capture = [&](int start, int end, bool counts) {
    PhraseCapturedMsg captured(start, end, start, end, 3, &player, 0, 0, counts);
    player.Receive(captured);
  };
  capture(4, 6, true);
  EXPECT_EQ(player.GetStreak(), 1);
  EXPECT_EQ(player.GetMultiplier(5), 2);
  EXPECT_EQ(player.GetMultiplier(7), 1);
  capture(6, 8, true);
  EXPECT_EQ(player.GetStreak(), 2);
  EXPECT_EQ(player.GetStreakLevel(), 1);
  EXPECT_EQ(player.GetLongestStreak(), 2);
  capture(20, 22, true);
  EXPECT_EQ(player.GetStreak(), 1) << "a gap starts the streak again";

  for (int tick : {1920 * 9 + 10, 1920 * 9 + 900, 1920 * 10}) player.Receive(PhraseMuffedMsg(&player, 3, tick, 1));
  player.Receive(PhraseMuffedMsg(&player, 3, 1920 * 11, 0));
  EXPECT_EQ(player.GetMisses(), 2);
  EXPECT_FLOAT_EQ(player.GetAccuracy(), 3.0f / 5);
  EXPECT_TRUE(player.ClaimBar(4));
  EXPECT_FALSE(player.ClaimBar(4));
}

TEST_F(Players, ANetPlayerTurnsReportedLanesIntoPressesAndReleases) {
  NetPlayer remote(1, 2, "purple", "someone", &mClock);
  test::Recorder heard;
  remote.AddSink(&heard);
  const struct {
    int lane;
    std::vector<int> sent;
  } cases[] = {{1, {PitchRiffMsg::kTypeId}},
               {1, {}},
               {0, {StopRiffMsg::kTypeId, PitchRiffMsg::kTypeId}},
               {-1, {StopRiffMsg::kTypeId}},
               {3, {PitchRiffMsg::kTypeId}},
               {-1, {StopRiffMsg::kTypeId}},
               {2, {PitchRiffMsg::kTypeId}}};
  for (const auto& c : cases) {
    heard.all.clear();
    remote.Receive(PlayerUpdatePacket(true, &remote, c.lane, 2, 0, false, 0.5f));
    std::vector<int> sent;
    for (auto& message : heard.all) sent.push_back(message->TypeId());
    EXPECT_EQ(sent, c.sent) << c.lane;
  }
  // A report for another player changes nothing.
  heard.all.clear();
  Player other(2, "yellow", "else");
  remote.Receive(PlayerUpdatePacket(true, &other, 0, 2, 0, false, 0.5f));
  EXPECT_TRUE(heard.all.empty());

  remote.SetPoints(500, 1000);
  remote.Receive(TrackSelectMsg(0, &remote, -1, 0, 1));
  EXPECT_EQ(remote.GetPoints(), 0);
  const auto* score = heard.all.back()->As<UpdateScorePacket>();
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->delta, -1000000);
}

TEST(WorldCommands, HaveTheirStreamForms) {
  EXPECT_EQ(BytesOf(ExitCmd(GrooveWorld::EndReason::Restart, 0, true)), std::string("\3\0\0\0\0\1", 6));
  const ControllerCmd press(ControllerEvent{InputDevice::Joy, 2, 14, 0.99f});
  std::string bytes = BytesOf(press);
  ASSERT_EQ(bytes.size(), 22u);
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
