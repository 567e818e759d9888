/*
 * Batches placed gems into packets, each gem going out twice, and drops repeats on the receiving
 * side by remembering the last id seen in each slot.
 */
#include "vorn/net/AddGemRelay.h"

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/MsgSource.h"
#include "vorn/net/Packets.h"

namespace {

AddGemRelay* gRelay = nullptr;

}  // namespace

AddGemRelay::AddGemRelay(MsgSink* sink) : mSink(sink) { gRelay = this; }

AddGemRelay::~AddGemRelay() {
  if (gRelay == this) gRelay = nullptr;
}

AddGemRelay* AddGemRelay::Get() { return gRelay; }

void AddGemRelay::Add(const Gem& gem) {
  Pending pending{gem, mFlush};
  pending.gem.id = mNextId++;
  mPending.push_front(pending);
}

void AddGemRelay::Flush() {
  AddGemPacket packet;
  packet.routing = Packet::Routing::ToOthers;
  packet.recipient = Packet::Recipient::World;
  packet.mode = GameDelivery::Unreliable;
  for (const Pending& pending : mPending) {
    if (pending.flush != mFlush) break;
    packet.Add(pending.gem);
  }
  // The oldest gems sit at the back. One added before flush 0 goes out then, and again at flush
  // 61, when 0 < 61 - 61 + 1.
  while (!mPending.empty() && mPending.back().flush < mFlush - kResendAfter + 1) {
    packet.Add(mPending.back().gem);
    mPending.pop_back();
  }
  if (!packet.gems.empty() && mSink) mSink->Receive(packet);
  ++mFlush;
}

void AddGemDedup::Forward(const AddGemPacket& packet) {
  if (packet.from < 0 || packet.from >= kSenders) return;
  auto& seen = mSeen[packet.from];
  if (!seen) {
    // A zeroed slot 0 would swallow id 0 after the ids wrap, so it starts at 1, an id that belongs
    // to slot 1.
    seen = std::make_unique<std::array<uint16_t, kSlots>>();
    (*seen)[0] = 1;
  }
  for (const Gem& gem : packet.gems) {
    uint16_t& slot = (*seen)[gem.id % kSlots];
    if (slot != gem.id && mSource) mSource->Send(AddGemMsg(gem));
    slot = gem.id;
  }
}
