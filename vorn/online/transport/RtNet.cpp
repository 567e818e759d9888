#include "vorn/online/transport/RtNet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/base/Bytes.h"
#include "vorn/online/RtRuntime.h"
#include "vorn/online/transport/RtNetInternal.h"

namespace {

using rtnet::PacketKind;

constexpr uint32_t kDefaultTimeout = 45000;
constexpr uint32_t kMinimumSendQueue = 16384;
constexpr uint32_t kMinimumReceiveQueue = 4096;
constexpr uint32_t kSendEntryHeader = 24;
constexpr uint32_t kReceiveEntryHeader = 20;
constexpr uint32_t kReceiveRoom = 541;
constexpr uint32_t kTickMs = 1001;
constexpr uint32_t kProbeRetryMs = 801;
constexpr uint32_t kProbeKeepAliveMs = 5001;
constexpr int kProbeTries = 5;
constexpr uint8_t kProbeRequestMark = 0xE4;
constexpr uint8_t kProbeKeepAliveMark = 0xD4;
constexpr uint32_t kProbeReply = 6;
constexpr int kClasses = 6;
/// How long the shutdown keeps the layer running so that queued datagrams and resends leave.
constexpr uint32_t kShutdownMs = 500;

struct RtNetActivityEntry {
  char address[16] = {};
  uint16_t port = 0;
  RtTimeValue clock;
  bool Free() const { return address[0] == 0 && port == 0; }
};

struct RtNetSeqEntry {
  uint8_t address[4] = {};
  uint16_t port = 0;
  uint16_t last = 0;
};

struct SeqTable {
  RtNetSeqEntry entries[kRtNetPeers];
  uint32_t count = 0;
};

struct RtNetProbeState {
  char server[16] = {};
  uint16_t serverPort = 0;
  char own[16] = {};
  uint16_t ownPort = 0;
  RtNetProbeStatus state = RtNetProbeStatus::Waiting;
  RtTimeValue clock;
  int tries = 0;
  bool keepAlive = false;
  RtNetProbeCallback callback = nullptr;
};

struct Layer {
  bool initialised = false;
  int users = 0;
  RtCommHandle socket = 0;
  uint16_t port = 0;
  uint32_t timeout = kDefaultTimeout;
  RtNetTimeoutCallback onTimeout = nullptr;
  uint32_t flushDelay = 0;
  RtTimeValue lastFlush;
  uint8_t urgent = 0;
  RtBuffer sendQueue;
  uint32_t sendFill = 0;
  RtBuffer receiveQueue;
  uint32_t receiveFill = 0;
  RtNetActivityEntry activity[kRtNetPeers];
  SeqTable sendSeq, receiveSeq;
  rtnet::Side sendSide, receiveSide;
  RtNetProbeState probe;
  RtCommStats stats[kClasses];
  RtTimeValue lastTick;
};

Layer gLayer;

uint32_t ElapsedMs(const RtTimeValue& since) {
  uint32_t ms = 0;
  RtTimeElapsedMs(&since, &ms);
  return ms;
}

bool SameText(const char* a, const char* b) { return std::strncmp(a, b, kPsSockAddressText) == 0; }

int DeliveryClass(uint8_t flags) {
  if (flags & kRtNetReliable) return flags & kRtNetOrdered ? 5 : 4;
  return flags & kRtNetOrdered ? 2 : 1;
}

int32_t Tick() {
  if (ElapsedMs(gLayer.lastTick) < kTickMs) return 0;
  const float seconds = static_cast<float>(ElapsedMs(gLayer.lastTick)) / 1000.0f;
  for (RtCommStats& stats : gLayer.stats) {
    for (RtRate* rate : {&stats.sends, &stats.bytesSent, &stats.receives, &stats.bytesReceived}) {
      rate->perSecond = static_cast<float>(rate->count) / seconds;
      rate->highest = std::max(rate->highest, rate->perSecond);
      rate->count = 0;
    }
    RtClockRead(&stats.start);
  }
  return RtClockRead(&gLayer.lastTick) == 0 ? 0 : kRtNetFailed;
}

void AddActivity(const char* address, uint16_t port) {
  RtNetActivityEntry* free = nullptr;
  for (RtNetActivityEntry& entry : gLayer.activity) {
    if (!entry.Free() && entry.port == port && SameText(entry.address, address)) return;
    if (!free && entry.Free()) free = &entry;
  }
  if (!free) return;
  RtCopyField(free->address, address, kPsSockAddressText);
  free->port = port;
  RtClockRead(&free->clock);
}

RtNetActivityEntry* FindActivity(const char* address, uint16_t port) {
  for (RtNetActivityEntry& entry : gLayer.activity) {
    if (!entry.Free() && entry.port == port && SameText(entry.address, address)) return &entry;
  }
  return nullptr;
}

RtNetSeqEntry* FindSeq(SeqTable& table, const uint8_t* address, uint16_t port, bool add) {
  for (uint32_t i = 0; i < table.count; ++i) {
    if (std::memcmp(table.entries[i].address, address, 4) == 0 && table.entries[i].port == port) {
      return &table.entries[i];
    }
  }
  if (!add || table.count >= kRtNetPeers) return nullptr;
  RtNetSeqEntry& entry = table.entries[table.count++];
  entry = {};
  std::memcpy(entry.address, address, 4);
  entry.port = port;
  return &entry;
}

void RemoveSeq(SeqTable& table, const uint8_t* address, uint16_t port) {
  for (uint32_t i = 0; i < table.count; ++i) {
    if (std::memcmp(table.entries[i].address, address, 4) == 0 && table.entries[i].port == port) {
      std::move(table.entries + i + 1, table.entries + table.count, table.entries + i);
      --table.count;
      return;
    }
  }
}

void Flush() {
  uint8_t* queue = gLayer.sendQueue.data;
  while (gLayer.sendFill >= kSendEntryHeader) {
    char address[17] = {};
    std::memcpy(address, queue, 16);
    const uint8_t flags = queue[16];
    const uint16_t port = host::LoadScalar<uint16_t>(queue + 18);
    const uint32_t length = host::LoadScalar<uint32_t>(queue + 20);
    const uint32_t entry = kSendEntryHeader + length;
    uint16_t sent = 0;
    if (RtCommSendTo(gLayer.socket, address, port, queue + kSendEntryHeader, length, &sent) != 0 || sent < length) {
      return;
    }
    std::memmove(queue, queue + entry, gLayer.sendFill - entry);
    gLayer.sendFill -= entry;
    if ((flags & kRtNetUrgent) && gLayer.urgent) --gLayer.urgent;
    RtClockRead(&gLayer.lastFlush);
  }
}

bool FlushDue() { return gLayer.urgent > 0 || ElapsedMs(gLayer.lastFlush) > gLayer.flushDelay; }

/// The datagram in the send queue that a packet of `n` bytes may join, as its offset; -1 for none.
int64_t Joinable(const char* address, uint16_t port, uint32_t n) {
  const uint8_t* queue = gLayer.sendQueue.data;
  for (uint32_t at = 0; at + kSendEntryHeader <= gLayer.sendFill;) {
    const uint32_t length = host::LoadScalar<uint32_t>(queue + at + 20);
    if (SameText(reinterpret_cast<const char*>(queue + at), address) &&
        host::LoadScalar<uint16_t>(queue + at + 18) == port && !(queue[at + 16] & kRtNetUrgent) &&
        length + n < kRtNetPayloadLimit) {
      return at;
    }
    at += kSendEntryHeader + length;
  }
  return -1;
}

uint32_t SendFree() { return static_cast<uint32_t>(gLayer.sendQueue.size) - gLayer.sendFill; }

void ProbeSend(uint8_t mark, int position) {
  uint8_t request[4] = {};
  request[position] = mark;
  uint16_t sent = 0;
  const int32_t result = RtCommSendTo(gLayer.socket, gLayer.probe.server, gLayer.probe.serverPort, request, 4, &sent);
  if (mark == kProbeRequestMark && (result != 0 || sent < 4)) gLayer.probe.state = RtNetProbeStatus::SendError;
}

void ProbeTick() {
  RtNetProbeState& probe = gLayer.probe;
  if (probe.server[0] == 0) return;
  if (probe.state == RtNetProbeStatus::Resolved && probe.keepAlive && ElapsedMs(probe.clock) >= kProbeKeepAliveMs) {
    ProbeSend(kProbeKeepAliveMark, 3);
    RtClockRead(&probe.clock);
  } else if (probe.state == RtNetProbeStatus::Waiting && ElapsedMs(probe.clock) >= kProbeRetryMs) {
    if (probe.tries < kProbeTries) {
      ProbeSend(kProbeRequestMark, 2);
      RtClockRead(&probe.clock);
      ++probe.tries;
    } else {
      probe.state = RtNetProbeStatus::Failed;
      if (probe.callback) probe.callback(0, probe.own, probe.ownPort, static_cast<int32_t>(RtNetProbeStatus::Failed));
    }
  }
}

void ProbeReply(const uint8_t* reply) {
  RtNetProbeState& probe = gLayer.probe;
  if (probe.state != RtNetProbeStatus::Waiting) return;
  RtNetAddrToText(probe.own, reply);
  probe.ownPort = host::LoadScalar<uint16_t>(reply + 4, std::endian::big);
  probe.keepAlive = true;
  probe.state = RtNetProbeStatus::Resolved;
  RtClockRead(&probe.clock);
  if (probe.callback) {
    probe.callback(gLayer.socket, probe.own, probe.ownPort, static_cast<int32_t>(RtNetProbeStatus::Resolved));
  }
}

void SilenceCheck() {
  for (RtNetActivityEntry& entry : gLayer.activity) {
    if (entry.Free() || ElapsedMs(entry.clock) <= gLayer.timeout) continue;
    RtClockRead(&entry.clock);
    char address[17] = {};
    std::memcpy(address, entry.address, 16);
    if (gLayer.onTimeout) gLayer.onTimeout(address, entry.port);
  }
}

void ReceiveFromSocket() {
  uint8_t datagram[kRtNetDatagramLimit];
  while (gLayer.receiveQueue.size - gLayer.receiveFill >= kReceiveRoom) {
    char address[kPsSockAddressText] = {};
    uint16_t port = 0, got = 0;
    if (RtCommRecvFrom(gLayer.socket, address, &port, datagram, sizeof datagram, &got) != 0) return;
    if (got == 0 || got > kRtNetDatagramLimit || address[0] == 0 || port == 0) return;
    uint8_t* entry = gLayer.receiveQueue.data + gLayer.receiveFill;
    RtCopyField(reinterpret_cast<char*>(entry), address, kPsSockAddressText);
    host::StoreScalar<uint16_t>(entry + 16, port);
    host::StoreScalar<uint16_t>(entry + 18, got);
    std::memcpy(entry + kReceiveEntryHeader, datagram, got);
    gLayer.receiveFill += kReceiveEntryHeader + got;
    if (RtNetActivityEntry* activity = FindActivity(address, port)) RtClockRead(&activity->clock);
  }
}

/// Walks the packets of one datagram from `from`; payloads go to `output`.
int32_t WalkPackets(const char* address, uint16_t port, const uint8_t* data, uint32_t length, rtnet::Output& output,
                    bool* deliverHeld) {
  uint8_t from[4];
  RtNetAddrFromText(from, address);
  uint32_t at = 0;
  while (at < length) {
    const uint8_t* packet = data + at;
    const uint32_t left = length - at;
    switch (static_cast<PacketKind>(packet[0])) {
      case PacketKind::Plain:
      case PacketKind::Data: {
        const bool sequenced = packet[0] == static_cast<uint8_t>(PacketKind::Data);
        if (sequenced) AddActivity(address, port);
        if (left < rtnet::kHeader + 1) return 0;
        const RtNetPacketHeader header = RtNetPacketHeader::Read(packet);
        const uint32_t n = header.length;
        if (n > left - rtnet::kHeader || n > output.space || n > kRtNetPayloadLimit) return 0;
        const uint8_t* payload = packet + rtnet::kHeader;
        if (!sequenced) {
          output.Append(payload, n);
        } else if (header.flags & kRtNetReliable) {
          bool inOrder = false;
          rtnet::ReliableReceive(from, port, header.sequence, header.flags, payload, n, output, &inOrder);
          if (inOrder) *deliverHeld = true;
        } else {
          const uint16_t number = header.sequence;
          RtNetSeqEntry* entry = FindSeq(gLayer.receiveSeq, from, port, true);
          if (entry && RtNetSeqNewer(number, entry->last)) {
            output.Append(payload, n);
            entry->last = number;
          }
        }
        at += rtnet::kHeader + n;
        break;
      }
      case PacketKind::Poll:
      case PacketKind::Ack: {
        if (left < 4) return 0;
        const uint32_t count = host::LoadScalar<uint16_t>(packet + 2);
        if (4 + 2 * count > left) return 0;
        if (packet[0] == static_cast<uint8_t>(PacketKind::Poll)) {
          // An acknowledgement too long to send leaves the rest of the datagram unread.
          if (const int32_t error = rtnet::AnswerPoll(address, from, port, packet + 4, count)) return error;
        } else {
          rtnet::TakeAck(from, port, packet + 4, count);
        }
        at += 4 + 2 * count;
        break;
      }
      case PacketKind::Resend:
        if (left < 4) return 0;
        rtnet::AnswerResend(address, from, port, host::LoadScalar<uint16_t>(packet + 2));
        at += 4;
        break;
      default:
        return 0;
    }
  }
  return 0;
}

/// Removes every queued datagram of one sender, or all of them.
void DropQueued(const char* address, uint16_t port, bool all) {
  if (all) {
    gLayer.receiveFill = 0;
    return;
  }
  uint8_t* queue = gLayer.receiveQueue.data;
  uint32_t at = 0;
  while (at + kReceiveEntryHeader <= gLayer.receiveFill) {
    const uint32_t entry = kReceiveEntryHeader + host::LoadScalar<uint16_t>(queue + at + 18);
    if (entry > gLayer.receiveFill - at) {
      gLayer.receiveFill = 0;
      return;
    }
    if (SameText(reinterpret_cast<const char*>(queue + at), address) &&
        host::LoadScalar<uint16_t>(queue + at + 16) == port) {
      std::memmove(queue + at, queue + at + entry, gLayer.receiveFill - at - entry);
      gLayer.receiveFill -= entry;
    } else {
      at += entry;
    }
  }
}

}  // namespace

void RtNetPacketHeader::Write(uint8_t* at) const {
  at[0] = static_cast<uint8_t>(kind);
  at[1] = kind == PacketKind::Data ? flags : 0;
  host::StoreScalar<uint16_t>(at + 2, kind == PacketKind::Data ? sequence : 0);
  host::StoreScalar<uint32_t>(at + 4, length);
}

RtNetPacketHeader RtNetPacketHeader::Read(const uint8_t* at) {
  return {static_cast<PacketKind>(at[0]), at[1], host::LoadScalar<uint16_t>(at + 2),
          host::LoadScalar<uint32_t>(at + 4)};
}

namespace rtnet {

Side& SendSide() { return gLayer.sendSide; }
Side& ReceiveSide() { return gLayer.receiveSide; }

bool Output::Append(const uint8_t* data, uint32_t length) {
  if (length > space) return false;
  std::memcpy(cursor, data, length);
  cursor += length;
  space -= length;
  return true;
}

uint32_t NowMs() {
  uint32_t ms = 0;
  RtTimeMsSinceStart(&ms);
  return ms;
}

bool QueuePacket(uint8_t flags, const char* address, uint16_t port, const uint8_t* packet, uint32_t n) {
  uint8_t* queue = gLayer.sendQueue.data;
  const int64_t join = SendFree() >= n ? Joinable(address, port, n) : -1;
  if (join >= 0) {
    const auto at = static_cast<uint32_t>(join);
    const uint32_t length = host::LoadScalar<uint32_t>(queue + at + 20);
    const uint32_t end = at + kSendEntryHeader + length;
    std::memmove(queue + end + n, queue + end, gLayer.sendFill - end);
    std::memcpy(queue + end, packet, n);
    host::StoreScalar<uint32_t>(queue + at + 20, length + n);
    queue[at + 16] |= flags;
    gLayer.sendFill += n;
  } else {
    if (SendFree() < n + kSendEntryHeader) Flush();
    if (SendFree() < n + kSendEntryHeader) return false;
    uint8_t* entry = queue + gLayer.sendFill;
    RtCopyField(reinterpret_cast<char*>(entry), address, kPsSockAddressText);
    entry[16] = flags;
    entry[17] = 0;
    host::StoreScalar<uint16_t>(entry + 18, port);
    host::StoreScalar<uint32_t>(entry + 20, n);
    std::memcpy(entry + kSendEntryHeader, packet, n);
    gLayer.sendFill += kSendEntryHeader + n;
  }
  if (FlushDue()) Flush();
  return true;
}

}  // namespace rtnet

int32_t RtNetInit() {
  if (gLayer.users++ == 0) {
    if (RtCommInit() != 0) {
      gLayer.users = 0;
      return kRtNetFailed;
    }
  }
  gLayer.probe = {};
  for (RtCommStats& stats : gLayer.stats) {
    stats = {};
    RtClockRead(&stats.start);
  }
  RtClockRead(&gLayer.lastTick);
  return 0;
}

int32_t RtNetTerm() {
  if (gLayer.users == 0) return kRtNetFailed;
  if (--gLayer.users == 0) RtCommTerm();
  return 0;
}

int32_t RtNetStartup(uint32_t* handle, uint16_t port, uint32_t timeout, uint32_t sendSize, uint32_t receiveSize,
                     uint32_t flushDelay, RtNetTimeoutCallback onTimeout) {
  if (!handle) return kRtNetBadArgument;
  if (gLayer.initialised) return kRtNetAlreadyStarted;
  const RtCommOptions options{static_cast<uint32_t>(RtCommKind::Datagram), kRtNetDatagramLimit};
  RtCommHandle socket = 0;
  if (RtCommOpen(&socket, nullptr, port, &options) != 0) return kRtNetFailed;
  gLayer.socket = socket;
  gLayer.port = port;
  gLayer.timeout = timeout ? timeout : kDefaultTimeout;
  gLayer.onTimeout = onTimeout;
  gLayer.flushDelay = flushDelay;
  gLayer.urgent = 0;
  gLayer.sendQueue = RtBuffer(std::max(sendSize, kMinimumSendQueue));
  gLayer.receiveQueue = RtBuffer(std::max(receiveSize, kMinimumReceiveQueue));
  for (rtnet::Side* side : {&gLayer.sendSide, &gLayer.receiveSide}) {
    side->records = RtBuffer(sizeof(rtnet::RtNetPeerRecord) * kRtNetPeers);
    side->count = 0;
    side->store.fill = 0;
  }
  gLayer.sendSide.store.bytes = RtBuffer(rtnet::kSendStore);
  gLayer.receiveSide.store.bytes = RtBuffer(rtnet::kReceiveStore);
  if (!gLayer.sendQueue || !gLayer.receiveQueue || !gLayer.sendSide.records || !gLayer.receiveSide.records ||
      !gLayer.sendSide.store.bytes || !gLayer.receiveSide.store.bytes) {
    RtCommClose(socket);
    gLayer = Layer{.users = gLayer.users};
    return kRtNetFailed;
  }
  gLayer.sendFill = gLayer.receiveFill = 0;
  gLayer.sendSeq = {};
  gLayer.receiveSeq = {};
  for (RtNetActivityEntry& entry : gLayer.activity) entry = {};
  RtClockRead(&gLayer.lastFlush);
  gLayer.initialised = true;
  *handle = 0;
  return 0;
}

int32_t RtNetShutdown(uint32_t handle) {
  if (!gLayer.initialised) return kRtNetNotStarted;
  RtTimeValue start;
  RtClockRead(&start);
  while (ElapsedMs(start) < kShutdownMs) {
    RtNetUpdate(handle);
    RtTimeWaitMs(1);
  }
  RtCommClose(gLayer.socket);
  const int users = gLayer.users;
  gLayer.sendQueue = {};
  gLayer.receiveQueue = {};
  gLayer.sendSide.records = {};
  gLayer.receiveSide.records = {};
  gLayer.sendSide.store.bytes = {};
  gLayer.receiveSide.store.bytes = {};
  gLayer.initialised = false;
  gLayer.users = users;
  return 0;
}

int32_t RtNetSetFlushDelay(uint32_t, uint32_t ms) {
  if (!gLayer.initialised) return kRtNetNotStarted;
  gLayer.flushDelay = ms;
  return 0;
}

int32_t RtNetUpdate(uint32_t) {
  if (!gLayer.initialised) return kRtNetNotStarted;
  if (Tick() != 0) return kRtNetFailed;
  ProbeTick();
  if (FlushDue()) Flush();
  rtnet::PollStep();
  SilenceCheck();
  ReceiveFromSocket();
  return 0;
}

int32_t RtNetSend(uint32_t, uint8_t flags, const char* address, uint16_t port, const uint8_t* payload, uint32_t length,
                  uint16_t* sent) {
  if (!address || port < 1 || !payload || length == 0 || !sent) return kRtNetBadArgument;
  if (!gLayer.initialised) return kRtNetNotStarted;
  *sent = 0;
  RtCommStats& stats = gLayer.stats[DeliveryClass(flags)];
  ++stats.sends.count;
  stats.bytesSent.count += length;
  if (const int32_t result = Tick(); result != 0) return result;
  if (flags & kRtNetUrgent) ++gLayer.urgent;
  if (flags & kRtNetReliable) {
    AddActivity(address, port);
    return rtnet::ReliableSend(address, port, flags, payload, length, sent);
  }
  // A sequenced peer is watched for silence from its first send, even one too long to go.
  if (flags & kRtNetOrdered) AddActivity(address, port);
  if (length > kRtNetPayloadLimit) return kRtNetTooLong;
  uint8_t packet[kRtNetDatagramLimit] = {};
  RtNetPacketHeader header{PacketKind::Plain, 0, 0, static_cast<uint32_t>(length)};
  if (flags & kRtNetOrdered) {
    uint8_t bytes[4];
    RtNetAddrFromText(bytes, address);
    RtNetSeqEntry* entry = FindSeq(gLayer.sendSeq, bytes, port, true);
    if (!entry) return kRtNetNoPeer;
    entry->last = RtNetSeqNext(entry->last);
    header = {PacketKind::Data, flags, entry->last, static_cast<uint32_t>(length)};
  }
  header.Write(packet);
  std::memcpy(packet + rtnet::kHeader, payload, length);
  if (!rtnet::QueuePacket(flags, address, port, packet, rtnet::kHeader + length)) return kRtNetNotQueued;
  *sent = static_cast<uint16_t>(length);
  return 0;
}

int32_t RtNetReceive(uint32_t, char* address, uint32_t* port, uint8_t* buffer, uint32_t size, uint16_t* length) {
  if (!address || !port || !buffer || size == 0 || !length) return kRtNetBadArgument;
  if (!gLayer.initialised) return kRtNetNotStarted;
  *length = 0;
  *port = gLayer.port;
  rtnet::Output output{buffer, size};
  uint8_t held[4];
  uint16_t heldPort = 0;
  if (rtnet::DeliverHeld(nullptr, 0, output, held, &heldPort)) {
    RtNetAddrToText(address, held);
    *port = heldPort;
    *length = static_cast<uint16_t>(size - output.space);
    return 0;
  }
  if (gLayer.receiveFill == 0) return 0;
  uint8_t* queue = gLayer.receiveQueue.data;
  const uint32_t datagram = host::LoadScalar<uint16_t>(queue + 18);
  if (gLayer.receiveFill < kReceiveEntryHeader || kReceiveEntryHeader + datagram > gLayer.receiveFill) {
    gLayer.receiveFill = 0;
    return kRtNetQueueDamaged;
  }
  char sender[17] = {};
  std::memcpy(sender, queue, 16);
  const uint16_t senderPort = host::LoadScalar<uint16_t>(queue + 16);
  uint8_t data[kRtNetDatagramLimit];
  const uint32_t n = std::min<uint32_t>(datagram, sizeof data);
  std::memcpy(data, queue + kReceiveEntryHeader, n);
  const uint32_t entry = kReceiveEntryHeader + datagram;
  std::memmove(queue, queue + entry, gLayer.receiveFill - entry);
  gLayer.receiveFill -= entry;

  if (n == kProbeReply && SameText(sender, gLayer.probe.server) && senderPort == gLayer.probe.serverPort &&
      gLayer.probe.server[0]) {
    ProbeReply(data);
    return 0;
  }
  bool deliverHeld = false;
  WalkPackets(sender, senderPort, data, n, output, &deliverHeld);
  if (deliverHeld) {
    uint8_t from[4];
    RtNetAddrFromText(from, sender);
    rtnet::DeliverHeld(from, senderPort, output, nullptr, nullptr);
  }
  std::memcpy(address, sender, 16);
  *port = senderPort;
  *length = static_cast<uint16_t>(size - output.space);
  return 0;
}

int32_t RtNetDropPeer(uint32_t, const char* address, uint16_t port) {
  if (!address || port < 1) return kRtNetBadArgument;
  if (!gLayer.initialised) return kRtNetNotStarted;
  uint8_t bytes[4];
  RtNetAddrFromText(bytes, address);
  rtnet::RemovePeer(bytes, port);
  RemoveSeq(gLayer.sendSeq, bytes, port);
  RemoveSeq(gLayer.receiveSeq, bytes, port);
  DropQueued(address, port, gLayer.sendSide.count == 0 && gLayer.receiveSide.count == 0);
  if (RtNetActivityEntry* entry = FindActivity(address, port)) *entry = {};
  return 0;
}

int32_t RtNetSendQueueUsage(uint32_t, uint32_t* bytes, uint32_t* percent) {
  if (!bytes || !percent) return kRtNetBadArgument;
  if (!gLayer.initialised) return kRtNetNotStarted;
  *bytes = gLayer.sendFill;
  *percent = std::min<uint32_t>(100, static_cast<uint32_t>(gLayer.sendFill * 100ull / gLayer.sendQueue.size));
  return 0;
}

int32_t RtNetRecvQueueUsage(uint32_t, uint32_t* bytes, uint32_t* percent) {
  if (!bytes || !percent) return kRtNetBadArgument;
  if (!gLayer.initialised) return kRtNetNotStarted;
  *bytes = gLayer.receiveFill;
  *percent = std::min<uint32_t>(100, static_cast<uint32_t>(gLayer.receiveFill * 100ull / gLayer.receiveQueue.size));
  return 0;
}

int32_t RtNetGetStats(uint32_t deliveryClass, RtNetClassStats* stats) {
  if (!stats || deliveryClass >= kClasses) return kRtNetBadArgument;
  *stats = gLayer.stats[deliveryClass];
  return 0;
}

int32_t RtNetProbeStart(uint32_t, const char* address, uint16_t port, RtNetProbeCallback callback) {
  if (!address || port < 1 || !callback) return kRtNetBadArgument;
  if (!gLayer.initialised) return kRtNetNotStarted;
  RtNetProbeState& probe = gLayer.probe;
  probe = {};
  RtCopyField(probe.server, address, kPsSockAddressText);
  probe.serverPort = port;
  probe.state = RtNetProbeStatus::Waiting;
  probe.callback = callback;
  uint8_t request[4] = {0, 0, kProbeRequestMark, 0};
  uint16_t sent = 0;
  if (RtCommSendTo(gLayer.socket, probe.server, port, request, 4, &sent) != 0 || sent < 4) return kRtNetNotQueued;
  RtClockRead(&probe.clock);
  probe.tries = 1;
  return 0;
}

int32_t RtNetProbeResult(char* address, uint16_t* port) {
  if (!address || !port) return kRtNetBadArgument;
  if (gLayer.probe.state != RtNetProbeStatus::Resolved) return kRtNetFailed;
  std::memcpy(address, gLayer.probe.own, 16);
  *port = gLayer.probe.ownPort;
  return 0;
}

int32_t RtNetProbeStopKeepAlive() {
  if (!gLayer.initialised) return kRtNetNotStarted;
  gLayer.probe.keepAlive = false;
  return 0;
}

void RtNetAddrFromText(uint8_t* bytes, const char* text) {
  std::memset(bytes, 0, 4);
  if (!text) return;
  char copy[17] = {};
  std::strncpy(copy, text, 16);
  const char* p = copy;
  for (int part = 0; part < 4; ++part) {
    unsigned value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<unsigned>(*p++ - '0');
    bytes[part] = static_cast<uint8_t>(value);
    p = std::strchr(p, '.');
    if (!p) return;
    ++p;
  }
}

void RtNetAddrToText(char* text, const uint8_t* bytes) {
  std::snprintf(text, 16, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
}

int32_t RtNetBuildTime(char* text, int size) { return PsSockBuildStamp(text, size); }

bool RtNetStarted() { return gLayer.initialised; }
