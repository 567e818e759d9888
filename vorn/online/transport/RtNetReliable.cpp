/*
 * Delivers packets reliably over datagrams that may be lost, in order where flagged. ReliableSend
 * numbers and queues a payload and keeps a copy; PollStep later lists the kept numbers to the
 * peer. There AnswerPoll acknowledges the numbers it has and asks for the rest, which TakeAck and
 * AnswerResend handle back at the sender. ReliableReceive drops duplicates and holds in-order
 * packets that come out of turn until DeliverHeld can hand them out. Each side has packed peer
 * records and one payload store shared by its peers.
 */
#include <algorithm>
#include <cstring>
#include <span>

#include "host/base/Bytes.h"
#include "vorn/online/transport/RtNetInternal.h"

namespace rtnet {
namespace {

constexpr uint32_t kPollMs = 501;

RtNetPeerRecord* FindRecord(Side& side, const uint8_t* address, uint16_t port) {
  for (uint32_t i = 0; i < side.count; ++i) {
    RtNetPeerRecord* record = side.At(i);
    if (std::memcmp(record->address, address, 4) == 0 && record->port == port) return record;
  }
  return nullptr;
}

// A new record starts at number 0 on both sides, so the first packet sent is 1 and the receiver
// expects 1. With 18 peers known, a further one gets null.
RtNetPeerRecord* FindOrCreate(Side& side, const uint8_t* address, uint16_t port) {
  if (RtNetPeerRecord* record = FindRecord(side, address, port)) return record;
  if (side.count >= kRtNetPeers) return nullptr;
  RtNetPeerRecord* record = side.At(side.count++);
  *record = {};
  std::memcpy(record->address, address, 4);
  record->port = port;
  return record;
}

/// Appends to the store; the reference, or 0 when it does not fit.
uint32_t StorePut(Store& store, const uint8_t* data, uint32_t length) {
  if (length == 0 || store.fill + length > store.bytes.size) return 0;
  std::memcpy(store.bytes.data + store.fill, data, length);
  // Offset plus one, so a payload at the very start of the store gets 1 and not the 0 that means
  // nothing is held.
  const uint32_t reference = store.fill + 1;
  store.fill += length;
  return reference;
}

/// Removes a payload and lowers every reference of the side above it.
void StoreRemove(Side& side, uint32_t reference, uint32_t length) {
  if (reference == 0) return;
  const uint32_t at = reference - 1;
  Store& store = side.store;
  if (at + length > store.fill) return;
  std::memmove(store.bytes.data + at, store.bytes.data + at + length, store.fill - at - length);
  store.fill -= length;
  for (uint32_t i = 0; i < side.count; ++i) {
    RtNetPeerRecord* record = side.At(i);
    // Payloads of 100, 50 and 30 bytes have references 1, 101 and 151; removing the second lowers
    // 151 to 101. The removed payload's own reference is left for the caller to clear.
    for (uint32_t& r : record->reference) {
      if (r > reference) r -= length;
    }
  }
}

// Used slots stay 0 to count - 1 in the order of sending. Later slots move down by one, so a slot
// index kept from before is stale.
void RemoveSendEntry(RtNetPeerRecord& record, uint32_t slot) {
  StoreRemove(SendSide(), record.reference[slot], record.length[slot]);
  const auto close = [&](auto& array) { std::move(array + slot + 1, array + record.count, array + slot); };
  close(record.numbers);
  close(record.stored);
  close(record.reference);
  close(record.length);
  close(record.flags);
  --record.count;
  // The last reference was copied down; left here as well, it would name a payload that another
  // slot owns.
  record.reference[record.count] = 0;
}

uint32_t OldestSlot(const RtNetPeerRecord& record) {
  uint32_t oldest = 0;
  for (uint32_t i = 1; i < record.count; ++i) {
    if (record.stored[i] < record.stored[oldest]) oldest = i;
  }
  return oldest;
}

/// Removes the oldest stored entry of all send-side records; false when none is left.
bool EvictOldest() {
  // The search spans all peers, so a send to one can cost another its oldest unacknowledged
  // packet, which can then no longer be resent.
  Side& side = SendSide();
  RtNetPeerRecord* best = nullptr;
  uint32_t bestSlot = 0;
  for (uint32_t i = 0; i < side.count; ++i) {
    RtNetPeerRecord* record = side.At(i);
    for (uint32_t slot = 0; slot < record->count; ++slot) {
      if (record->reference[slot] && (!best || record->stored[slot] < best->stored[bestSlot])) {
        best = record;
        bestSlot = slot;
      }
    }
  }
  if (!best) return false;
  RemoveSendEntry(*best, bestSlot);
  return true;
}

// The number stays in its slot, so a later copy is still known as a duplicate. A slot that holds
// nothing is left as it is.
void ReleaseHeld(RtNetPeerRecord& record, uint32_t slot) {
  StoreRemove(ReceiveSide(), record.reference[slot], record.length[slot]);
  record.reference[slot] = 0;
  record.length[slot] = 0;
}

/// The held slot with the lowest number, counted from the record's number; -1 when nothing is held.
int LowestHeld(const RtNetPeerRecord& record) {
  int best = -1;
  uint16_t bestDistance = 0;
  for (int slot = 0; slot < kWindow; ++slot) {
    if (!record.reference[slot]) continue;
    // The 16-bit difference wraps with the numbers: from sequence 65530, held 65533 is 3 away and
    // held 2 is 8 away, so 65533 counts as the lower.
    const auto distance = static_cast<uint16_t>(record.numbers[slot] - record.sequence);
    if (best < 0 || distance < bestDistance) {
      best = slot;
      bestDistance = distance;
    }
  }
  return best;
}

void AddressText(char* text, const uint8_t* address) { RtNetAddrToText(text, address); }

// With sequence 5, 6 and 8 held and 7 already handed out on arrival, this delivers 6, steps over 7
// and delivers 8. It stops at a number not yet received, or at a payload too big for the space
// left, which the next call tries again.
bool Deliver(RtNetPeerRecord& record, Output& output) {
  bool delivered = false;
  for (;;) {
    const uint16_t next = RtNetSeqNext(record.sequence);
    int found = -1;
    // Unused slots read as number 0, which is also a real number after 65534, so they are left
    // out.
    const uint32_t used = std::min<uint32_t>(record.count, kWindow);
    for (uint32_t slot = 0; slot < used; ++slot) {
      if (record.numbers[slot] == next) {
        found = static_cast<int>(slot);
        break;
      }
    }
    if (found < 0) return delivered;
    if (record.reference[found]) {
      // A payload that fills the whole buffer is delivered too, or a held 512-byte one would wait for ever.
      if (record.length[found] > output.space) return delivered;
      output.Append(ReceiveSide().store.bytes.data + record.reference[found] - 1, record.length[found]);
      ReleaseHeld(record, static_cast<uint32_t>(found));
      delivered = true;
    }
    record.sequence = next;
  }
}

}  // namespace

int32_t ReliableSend(const char* address, uint16_t port, uint8_t flags, const uint8_t* payload, uint32_t length,
                     uint16_t* sent) {
  if (length > kRtNetPayloadLimit) return kRtNetTooLong;
  uint8_t peer[4];
  RtNetAddrFromText(peer, address);
  RtNetPeerRecord* record = FindOrCreate(SendSide(), peer, port);
  if (!record) return kRtNetNoPeer;
  const uint16_t number = RtNetSeqNext(record->sequence);
  uint8_t packet[kRtNetDatagramLimit] = {};
  RtNetPacketHeader{PacketKind::Data, flags, number, length}.Write(packet);
  std::memcpy(packet + kHeader, payload, length);
  // The record's number moves on only further down, so a packet that could not be queued leaves no
  // gap for the receiver.
  if (!QueuePacket(flags, address, port, packet, kHeader + length)) {
    *sent = 0;
    return kRtNetNotQueued;
  }
  Store& store = SendSide().store;
  // With 100 bytes free and a 200-byte payload, the oldest entries go until it fits or none is
  // left. Some may be this record's own, so its slot is taken from count only afterwards.
  while (store.bytes.size - store.fill < length && EvictOldest()) {
  }
  const uint32_t reference = StorePut(store, payload, length);
  if (!reference) {
    *sent = 0;
    return kRtNetNotQueued;
  }
  if (record->count >= kWindow) RemoveSendEntry(*record, OldestSlot(*record));
  record->sequence = number;
  const uint32_t slot = record->count++;
  record->numbers[slot] = number;
  record->stored[slot] = NowMs();
  record->reference[slot] = reference;
  record->length[slot] = length;
  record->flags[slot] = flags;
  *sent = static_cast<uint16_t>(length);
  return 0;
}

// Lists every number the peer has not acknowledged, at most 4 + 2 * 245 = 494 bytes, so it fits
// one datagram. A lost poll or answer is made good by the next poll, which asks again.
void PollStep() {
  Side& side = SendSide();
  const uint32_t now = NowMs();
  for (uint32_t i = 0; i < side.count; ++i) {
    RtNetPeerRecord* record = side.At(i);
    if (record->count == 0 || now - record->lastPoll < kPollMs) continue;
    uint8_t poll[4 + 2 * kWindow] = {static_cast<uint8_t>(PacketKind::Poll), 0};
    host::StoreScalar<uint16_t>(poll + 2, static_cast<uint16_t>(record->count));
    for (uint32_t slot = 0; slot < record->count; ++slot) {
      host::StoreScalar<uint16_t>(poll + 4 + 2 * slot, record->numbers[slot]);
    }
    char text[16];
    AddressText(text, record->address);
    QueuePacket(0, text, record->port, poll, 4 + 2 * record->count);
    record->lastPoll = now;
  }
}

int32_t AnswerPoll(const char* address, const uint8_t* from, uint16_t port, const uint8_t* numbers, uint32_t count) {
  RtNetPeerRecord* record = FindOrCreate(ReceiveSide(), from, port);
  if (!record) return 0;
  uint8_t ack[kRtNetDatagramLimit] = {static_cast<uint8_t>(PacketKind::Ack), 0};
  uint32_t found = 0;
  const uint32_t used = std::min<uint32_t>(record->count, kWindow);
  uint16_t missing[kRtNetDatagramLimit / 2];
  uint32_t missed = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t number = host::LoadScalar<uint16_t>(numbers + 2 * i);
    const bool have = std::find(record->numbers, record->numbers + used, number) != record->numbers + used;
    if (have) {
      // The size is even, so 520 is the largest that passes: 258 numbers give 520, a 259th would
      // give 522. Nothing has been queued yet at this point.
      if (4 + 2 * (found + 1) >= 521) return kRtNetTooLong;
      host::StoreScalar<uint16_t>(ack + 4 + 2 * found++, number);
    } else {
      missing[missed++] = number;
    }
  }
  if (found) {
    host::StoreScalar<uint16_t>(ack + 2, static_cast<uint16_t>(found));
    QueuePacket(0, address, port, ack, 4 + 2 * found);
  }
  for (const uint16_t number : std::span(missing, missed)) {
    uint8_t resend[4] = {static_cast<uint8_t>(PacketKind::Resend), 0};
    host::StoreScalar<uint16_t>(resend + 2, number);
    QueuePacket(0, address, port, resend, 4);
  }
  return 0;
}

void TakeAck(const uint8_t* from, uint16_t port, const uint8_t* numbers, uint32_t count) {
  RtNetPeerRecord* record = FindRecord(SendSide(), from, port);
  if (!record) return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t number = host::LoadScalar<uint16_t>(numbers + 2 * i);
    for (uint32_t slot = 0; slot < record->count; ++slot) {
      if (record->numbers[slot] == number) {
        RemoveSendEntry(*record, slot);
        // The removal moved the later slots down, and a number is kept only once, so the scan ends
        // here.
        break;
      }
    }
  }
}

void AnswerResend(const char* address, const uint8_t* from, uint16_t port, uint16_t number) {
  RtNetPeerRecord* record = FindRecord(SendSide(), from, port);
  if (!record) return;
  for (uint32_t slot = 0; slot < record->count; ++slot) {
    if (record->numbers[slot] != number) continue;
    const uint32_t length = record->length[slot];
    // A full 512-byte payload is resent too: otherwise it would never arrive once lost.
    if (length < 1 || length > kRtNetPayloadLimit || !record->reference[slot]) return;
    uint8_t packet[kRtNetDatagramLimit] = {};
    // The flags of the first send go in again, so the receiver still keeps the order. The entry
    // stays until it is acknowledged or evicted.
    RtNetPacketHeader{PacketKind::Data, record->flags[slot], number, length}.Write(packet);
    std::memcpy(packet + kHeader, SendSide().store.bytes.data + record->reference[slot] - 1, length);
    QueuePacket(0, address, port, packet, kHeader + length);
    return;
  }
}

int32_t ReliableReceive(const uint8_t* from, uint16_t port, uint16_t number, uint8_t flags, const uint8_t* payload,
                        uint32_t length, Output& output, bool* inOrder) {
  *inOrder = false;
  RtNetPeerRecord* record = FindOrCreate(ReceiveSide(), from, port);
  if (!record) return kRtNetNoPeer;
  // The expected number moves the record on even when it turns out a duplicate, which is then dropped.
  if (number == RtNetSeqNext(record->sequence)) {
    record->sequence = number;
    *inOrder = true;
  }
  if (std::find(record->numbers, record->numbers + kWindow, number) != record->numbers + kWindow) return 0;
  const uint32_t slot = record->ring;
  record->ring = (record->ring + 1) % kWindow;
  if (record->reference[slot]) {
    // The window has come round to a packet still waiting: give up on everything up to it.
    for (int lowest = LowestHeld(*record); lowest >= 0 && static_cast<uint32_t>(lowest) != slot;
         lowest = LowestHeld(*record)) {
      // With sequence 10 and both 12 and 13 held, dropping 12 sets the sequence to 12: 11 is no
      // longer awaited and 13 becomes next.
      record->sequence = record->numbers[lowest];
      ReleaseHeld(*record, static_cast<uint32_t>(lowest));
    }
    record->sequence = record->numbers[slot];
    ReleaseHeld(*record, slot);
  }
  record->numbers[slot] = number;
  record->stored[slot] = NowMs();
  record->flags[slot] = flags;
  if (record->count < kWindow) ++record->count;
  if ((flags & kRtNetOrdered) && !*inOrder) {
    Store& store = ReceiveSide().store;
    // The store is shared by all peers, but room is made only from this peer's held packets,
    // lowest number first, giving up the gaps before them.
    while (store.fill + length > store.bytes.size) {
      const int lowest = LowestHeld(*record);
      if (lowest < 0) break;
      record->sequence = record->numbers[lowest];
      ReleaseHeld(*record, static_cast<uint32_t>(lowest));
    }
    const uint32_t reference = StorePut(store, payload, length);
    if (!reference) return kRtNetNoPeer;
    record->reference[slot] = reference;
    record->length[slot] = length;
    return 0;
  }
  output.Append(payload, length);
  return 0;
}

// Only one sender can be reported, so without a given peer the search stops at the first record
// that delivers; later calls reach the others.
bool DeliverHeld(const uint8_t* from, uint16_t port, Output& output, uint8_t* fromOut, uint16_t* portOut) {
  Side& side = ReceiveSide();
  if (from) {
    RtNetPeerRecord* record = FindRecord(side, from, port);
    return record && Deliver(*record, output);
  }
  for (uint32_t i = 0; i < side.count; ++i) {
    RtNetPeerRecord* record = side.At(i);
    if (Deliver(*record, output)) {
      std::memcpy(fromOut, record->address, 4);
      *portOut = record->port;
      return true;
    }
  }
  return false;
}

// Payloads must leave the stores while the record can still name them. Afterwards numbering with
// this peer starts afresh on this side.
void RemovePeer(const uint8_t* from, uint16_t port) {
  Side& send = SendSide();
  if (RtNetPeerRecord* record = FindRecord(send, from, port)) {
    while (record->count) RemoveSendEntry(*record, 0);
    const auto index = static_cast<uint32_t>(record - send.At(0));
    // Closes the gap, since FindRecord scans only the first count records. Pointers to later
    // records are stale after this.
    std::memmove(send.At(index), send.At(index + 1), sizeof(RtNetPeerRecord) * (send.count - index - 1));
    --send.count;
  }
  Side& receive = ReceiveSide();
  if (RtNetPeerRecord* record = FindRecord(receive, from, port)) {
    for (uint32_t slot = 0; slot < kWindow; ++slot) ReleaseHeld(*record, slot);
    const auto index = static_cast<uint32_t>(record - receive.At(0));
    std::memmove(receive.At(index), receive.At(index + 1), sizeof(RtNetPeerRecord) * (receive.count - index - 1));
    --receive.count;
  }
}

}  // namespace rtnet
