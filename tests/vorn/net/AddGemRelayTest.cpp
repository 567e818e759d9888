/*
 * Checks how gems are sent to other players and how repeated copies are filtered on arrival. The
 * relay collects added gems, sends them on a flush and repeats them once after a fixed number of
 * flushes. The dedup passes a received packet's gems on as messages unless that sender's slot
 * already holds the id. Two sinks record what comes out, so each test compares plain lists.
 */
#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/MsgSource.h"
#include "vorn/net/AddGemRelay.h"
#include "vorn/net/Packets.h"

namespace {

class Packets : public MsgSink {
 public:
  void OnMsg(Message& message) override {
    if (const auto* packet = message.As<AddGemPacket>()) {
      std::vector<int> values;
      for (const Gem& gem : packet->gems) values.push_back(gem.gem);
      sent.push_back(values);
      last = *packet;
    }
  }
  std::vector<std::vector<int>> sent;
  AddGemPacket last;
};

class Gems : public MsgSink {
 public:
  void OnMsg(Message& message) override {
    if (const auto* added = message.As<AddGemMsg>()) ids.push_back(added->gem.id);
  }
  std::vector<int> ids;
};

TEST(AddGemRelay, SendsAnUpdatesGemsNewestFirstAndAgainOldestFirstSixtyOneFlushesLater) {
  Packets out;
  {
    AddGemRelay relay(&out);
    EXPECT_EQ(AddGemRelay::Get(), &relay);
    // An empty flush sends no packet at all, not one without gems.
    relay.Flush();  // nothing to send, but it counts
    EXPECT_TRUE(out.sent.empty());
    for (int value : {1, 2, 3}) relay.Add({.gem = value});
    relay.Flush();
    ASSERT_EQ(out.sent, (std::vector<std::vector<int>>{{3, 2, 1}}));
    EXPECT_EQ(std::tuple(out.last.routing, out.last.recipient, out.last.mode),
              std::tuple(Packet::Routing::ToOthers, Packet::Recipient::World, GameDelivery::Unreliable));
    EXPECT_EQ(out.last.gems.back().id, 1);
    // Stops one flush short of the repeat, so the single flush after the check pins the exact
    // count.
    for (int flush = 0; flush < AddGemRelay::kResendAfter - 1; ++flush) relay.Flush();
    EXPECT_EQ(out.sent.size(), 1u);
    relay.Flush();
    EXPECT_EQ(out.sent.back(), (std::vector<int>{1, 2, 3}));
    relay.Flush();
    EXPECT_EQ(out.sent.size(), 2u);
  }
  EXPECT_EQ(AddGemRelay::Get(), nullptr);
}

TEST(AddGemDedup, ForwardsEachGemOnceUnlessItsSlotWasReused) {
  MsgSource source;
  Gems gems;
  source.AddSink(&gems);
  AddGemDedup dedup(&source);
  AddGemPacket packet;
  packet.from = 1;
  // Id 0 is included so that an unused slot cannot pass for one that has already seen it.
  for (uint16_t id : {0, 5, 6}) packet.Add({.id = id});
  dedup.Forward(packet);
  dedup.Forward(packet);  // the second copy
  EXPECT_EQ(gems.ids, (std::vector<int>{0, 5, 6}));

  // Another sender's ids are its own; 261 shares slot 5 and lets a late 5 through again.
  packet.from = 2;
  dedup.Forward(packet);
  AddGemPacket reuse;
  reuse.from = 1;
  reuse.Add({.id = 261});
  reuse.Add({.id = 5});
  dedup.Forward(reuse);
  // Sender 1 gives 0, 5, 6, sender 2 the same again, then 261 overwrites the 5 in their slot, so 5
  // counts as new.
  EXPECT_EQ(gems.ids, (std::vector<int>{0, 5, 6, 0, 5, 6, 261, 5}));

  // A sender that is no client index is dropped.
  for (int from : {-1, 32}) {
    packet.from = from;
    dedup.Forward(packet);
  }
  EXPECT_EQ(gems.ids.size(), 8u);
}

}  // namespace
