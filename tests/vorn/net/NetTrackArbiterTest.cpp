/*
 * Hands packets directly to an arbiter for two players and reads the outcome from its selector's
 * records, indexed here by player id. State carries over from step to step, so the order matters:
 * the bump builds on both moves, and the last check on the bump.
 */
#include <gmock/gmock.h>

#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/TrackSelector.h"
#include "vorn/game/players/Player.h"
#include "vorn/net/NetTrackArbiter.h"
#include "vorn/net/Packets.h"

namespace {

struct Remote : Player {
  explicit Remote(int id) : Player(id, "p", "p") {}
};

TEST(NetTrackArbiter, AppliesTheGuestsMovesBumpsAndDepartures) {
  Remote a(0), b(1);
  NetTrackArbiter arbiter({&a, &b});
  const TrackSelector& selector = arbiter.Selector();

  PlayerUpdatePacket moveA(true, &a, -1, 3, 5, false, 0);
  PlayerUpdatePacket moveB(true, &b, -1, 2, 6, false, 0);
  arbiter.Receive(moveA);
  arbiter.Receive(moveB);
  EXPECT_EQ(selector.Records()[0].track, 3);
  EXPECT_EQ(selector.Records()[1].track, 2);

  // A bump moves the victim first, then puts it in front.
  BumpPacket bump(&b, 7, 3);
  // Player 1 comes from track 2 to track 3 with order 0, which pushes player 0, until now alone
  // there, back to order 1.
  arbiter.Receive(bump);
  EXPECT_EQ(selector.Records()[1].track, 3);
  EXPECT_EQ(selector.Records()[1].order, 0);
  EXPECT_EQ(selector.Records()[0].order, 1);

  // The record stays in place with track -1, so the other player's index does not shift.
  arbiter.Receive(PlayerLeftGameMsg(a.GetId()));
  EXPECT_EQ(selector.Records()[0].track, -1);

  // A packet that names no player of the game changes nothing.
  PlayerUpdatePacket stranger;
  stranger.player.SetId(5), stranger.trk = 1;
  arbiter.Receive(stranger);
  EXPECT_EQ(selector.Records()[1].track, 3);
}

}  // namespace
