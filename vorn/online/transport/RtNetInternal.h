#pragma once

// What the datagram layer's framing and its reliable delivery share.

#include <cstdint>

#include "vorn/online/RtMemory.h"
#include "vorn/online/transport/RtNet.h"

namespace rtnet {

inline constexpr int kWindow = 245;
inline constexpr uint32_t kSendStore = 65536;
inline constexpr uint32_t kReceiveStore = 16384;
inline constexpr uint32_t kHeader = 8;

enum class PacketKind : uint8_t { Plain = 0, Data = 1, Poll = 2, Ack = 3, Resend = 4 };

}  // namespace rtnet

/// The header of a plain or a data packet: kind, delivery flags and sequence number (data packets only), length.
struct RtNetPacketHeader {
  rtnet::PacketKind kind = rtnet::PacketKind::Plain;
  uint8_t flags = 0;
  uint16_t sequence = 0;
  uint32_t length = 0;

  void Write(uint8_t* at) const;
  static RtNetPacketHeader Read(const uint8_t* at);
};

namespace rtnet {

/// One peer on one side of reliable delivery.
struct RtNetPeerRecord {
  uint8_t address[4] = {};
  uint16_t port = 0;
  /// Send side: the last number used. Receive side: the last number delivered in order.
  uint16_t sequence = 0;
  uint32_t lastPoll = 0;
  uint32_t count = 0;
  uint32_t ring = 0;
  uint16_t numbers[kWindow] = {};
  uint32_t stored[kWindow] = {};
  /// Offset in the side's store plus one; 0 holds nothing.
  uint32_t reference[kWindow] = {};
  uint32_t length[kWindow] = {};
  uint8_t flags[kWindow] = {};
};

/// Payloads kept back to back; removing one closes the gap.
struct Store {
  RtBuffer bytes;
  uint32_t fill = 0;
};

struct Side {
  RtBuffer records;  ///< kRtNetPeers RtNetPeerRecord
  uint32_t count = 0;
  Store store;
  RtNetPeerRecord* At(uint32_t index) { return reinterpret_cast<RtNetPeerRecord*>(records.data) + index; }
};

Side& SendSide();
Side& ReceiveSide();

/// Where a received packet's payloads go: the caller's buffer, `space` bytes still free.
struct Output {
  uint8_t* cursor = nullptr;
  uint32_t space = 0;
  bool Append(const uint8_t* data, uint32_t length);
};

/// Queues one packet to a peer; false when it could not be queued.
bool QueuePacket(uint8_t flags, const char* address, uint16_t port, const uint8_t* packet, uint32_t length);
uint32_t NowMs();

int32_t ReliableSend(const char* address, uint16_t port, uint8_t flags, const uint8_t* payload, uint32_t length,
                     uint16_t* sent);
/// A kind-1 packet with flag 64. `inOrder` tells whether it was the number expected next.
int32_t ReliableReceive(const uint8_t* from, uint16_t port, uint16_t number, uint8_t flags, const uint8_t* payload,
                        uint32_t length, Output& output, bool* inOrder);
/// `kRtNetTooLong` when the acknowledgement would not fit a datagram: nothing is answered.
int32_t AnswerPoll(const char* address, const uint8_t* from, uint16_t port, const uint8_t* numbers, uint32_t count);
void TakeAck(const uint8_t* from, uint16_t port, const uint8_t* numbers, uint32_t count);
void AnswerResend(const char* address, const uint8_t* from, uint16_t port, uint16_t number);
void PollStep();
/// Delivers what the record of that peer holds in order; with no peer, the first record that can.
bool DeliverHeld(const uint8_t* from, uint16_t port, Output& output, uint8_t* fromOut, uint16_t* portOut);
void RemovePeer(const uint8_t* from, uint16_t port);

}  // namespace rtnet
