/*
 * Checks the smaller game records without a running game: their saved bytes, what comes back when
 * those bytes are read again, and how points and player ids behave at their limits. The stream
 * tests write a record with BytesOf, sometimes alter or cut the bytes, and read them back with
 * Reload. Player tests watch the messages sent or look players up by id.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/vorn/SavedBytes.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/players/Player.h"
#include "vorn/game/stats/GameStats.h"
#include "vorn/net/Packets.h"
#include "vorn/profile/avatar/VornAppearance.h"

namespace {

using test::BytesOf;
using test::Reload;

struct Announcements : MsgSink {
  void OnMsg(Message& message) override { ids.push_back(message.TypeId()); }
  std::vector<int> ids;
};

TEST(GameParams, DefaultsAreFortyFourBytesAndFlagsReadAsOne) {
  const std::string bytes = BytesOf(GameParams());
  ASSERT_EQ(bytes.size(), 44u);
  // The last int is 4, written with its low byte first.
  EXPECT_EQ(bytes.substr(40), std::string("\x04\0\0\0", 4));

  GameParams params;
  params.level = "groove";
  params.arena = "cave";
  params.kind = 2;
  params.powerupseed = 7;
  std::string form = BytesOf(params);
  // netgame is the first int after the custom text, which is empty.
  const size_t netgame = 4 + 6 + 4 + 4 + 4 * 3 + 4;
  // The offset is 34: 4 + 6 for \"groove\" with its length, 4 + 4 for \"cave\", three ints, and
  // the length of the empty text. Setting its low byte to 7 must read back as 1, while the seed of
  // 7 stays 7.
  form[netgame] = 7;
  const GameParams loaded = Reload<GameParams>(form);
  EXPECT_EQ(loaded.netgame, 1);
  EXPECT_EQ(loaded.powerupseed, 7);
  EXPECT_EQ(loaded.level, "groove");

  bool failed = false;
  // The two names end at byte 18, so 20 bytes break off in the middle of the next int.
  Reload<GameParams>(form.substr(0, 20), &failed);
  EXPECT_TRUE(failed);
}

TEST(Player, ClampsPointsAndAnnouncesOnlyChanges) {
  Player player(1, "purple", "someone");
  Announcements heard;
  player.AddSink(&heard);
  player.SetPoints(90, 100);
  // 90 + 50 is held at the limit of 100. Adding 0 afterwards is no change and sends nothing, and
  // 100 - 500 stops at 0.
  player.AddPoints(50, true);
  EXPECT_EQ(player.GetPoints(), 100);
  player.AddPoints(0, true);
  player.AddPoints(-500, false);
  EXPECT_EQ(player.GetPoints(), 0);
  EXPECT_EQ(heard.ids,
            (std::vector<int>{PointAmountMsg::kTypeId, UpdateScorePacket::kTypeId, PointAmountMsg::kTypeId}));
}

TEST(Player, IdTableGivesNullPlayerAndNothingForStrangers) {
  EXPECT_TRUE(Player::FindById(Player::kNullId)->IsNull());
  {
    // The inner block matters: the constructor enters the player under its id and the destructor
    // takes it out, so the same lookup gives null afterwards.
    Player player(3, "red", "someone");
    EXPECT_EQ(Player::FindById(3), &player);
  }
  EXPECT_EQ(Player::FindById(3), nullptr);
  for (int id : {-1, 4, 7, 1 << 20}) EXPECT_EQ(Player::FindById(id), nullptr) << id;
}

TEST(PlayerInfo, RoundTripsAllButTheStartTrack) {
  VornAppearance look;
  look.SetUsername("vorn player 1");
  PlayerInfo info(2, "yellow", look, 5);
  info.value = 9;
  info.flag = true;
  info.startTrack = 6;
  const PlayerInfo loaded = Reload<PlayerInfo>(BytesOf(info));
  EXPECT_EQ(loaded.id, 2);
  EXPECT_EQ(loaded.name, "yellow");
  EXPECT_EQ(loaded.appearance.GetUsername(), "vorn player 1");
  EXPECT_EQ(loaded.console, 5);
  EXPECT_EQ(loaded.value, 9);
  EXPECT_TRUE(loaded.flag);
  // Was set to 6 above; the form leaves it out, so the reloaded record has the default.
  EXPECT_EQ(loaded.startTrack, 0);
}

TEST(Packet, HeaderPacksIntoTwoBytes) {
  EXPECT_EQ(BytesOf(SCGameAbortedPacket()), "\xF2\xFF");
  SPJoinDenyPacket one;
  one.from = 0;
  one.to = 3;
  // Read as one little-endian number the bytes are 0x0C01: the receiver sits from bit 10 up, and 3
  // << 10 is 0x0C00.
  EXPECT_EQ(BytesOf(one).substr(0, 2), std::string("\x01\x0C", 2));
  // The sender has six signed bits, which reach from -32 to 31, so 32 comes back as -32.
  one.from = 32;
  EXPECT_EQ(Reload<SPJoinDenyPacket>(BytesOf(one)).from, -32);
}

TEST(GameStats, ResetGivesZerosForEveryPlayer) {
  GameStats stats;
  stats.Reset(2);
  stats.SetPoints(1, 40);
  // Player 7 is outside the two that were set up; the write must leave nothing behind, and reading
  // it gives 0.
  stats.SetPoints(7, 1);
  stats.Reset(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stats.GetPoints(i), 0);
  EXPECT_EQ(stats.GetPoints(7), 0);
}

}  // namespace
