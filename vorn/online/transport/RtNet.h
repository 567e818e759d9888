#pragma once

// The datagram network layer: one datagram socket that carries the peer traffic of the message client with four
// kinds of delivery (plain, sequenced where newer replaces older, reliable, reliable in order). Small packets to one
// peer share a datagram and wait for a short flush delay; received datagrams queue until read; silent peers are
// reported; a probe server tells the console its public address. One instance, in static storage, allocated once
// at start-up. Not thread-safe: the message client holds its lock.

#include <cstdint>

#include "vorn/online/RtComm.h"

enum RtNetResult : int32_t {
  kRtNetOk = 0,
  kRtNetFailed = 1,
  kRtNetNotQueued = 2,
  kRtNetBadArgument = 3,
  kRtNetQueueDamaged = 5,
  kRtNetNoPeer = 7,
  kRtNetAlreadyStarted = 8,
  kRtNetNotStarted = 9,
  kRtNetTooLong = 10,
};

inline constexpr uint8_t kRtNetUrgent = 128;
inline constexpr uint8_t kRtNetReliable = 64;
inline constexpr uint8_t kRtNetOrdered = 16;
inline constexpr uint32_t kRtNetPayloadLimit = 512;
inline constexpr uint32_t kRtNetDatagramLimit = 520;
inline constexpr int kRtNetPeers = 18;

enum class RtNetProbeStatus : int32_t { Waiting = -1, Resolved = 0, Failed = 1, SendError = 2 };

/// One class's traffic: sends, bytes sent, receives, bytes received, each a count since the last tick, a rate per
/// second over that tick and the highest rate seen.
using RtNetRateCounter = RtRate;
using RtNetClassStats = RtCommStats;

using RtNetTimeoutCallback = void (*)(const char* address, uint16_t port);
using RtNetProbeCallback = void (*)(uint32_t handle, const char* address, uint16_t port, int32_t status);

/// 0 when s is 65534 or 65535, else s + 1.
constexpr uint16_t RtNetSeqNext(uint16_t s) { return s >= 65534 ? 0 : static_cast<uint16_t>(s + 1); }
/// Whether a is newer than b, by their signed difference.
constexpr bool RtNetSeqNewer(uint16_t a, uint16_t b) {
  const int d = static_cast<int>(a) - static_cast<int>(b);
  return (d > 0 && d <= 32767) || d < -32767;
}

int32_t RtNetInit();
int32_t RtNetTerm();
int32_t RtNetStartup(uint32_t* handle, uint16_t port, uint32_t timeout, uint32_t sendSize, uint32_t receiveSize,
                     uint32_t flushDelay, RtNetTimeoutCallback onTimeout);
int32_t RtNetShutdown(uint32_t handle);
int32_t RtNetSetFlushDelay(uint32_t handle, uint32_t ms);
int32_t RtNetUpdate(uint32_t handle);
int32_t RtNetSend(uint32_t handle, uint8_t flags, const char* address, uint16_t port, const uint8_t* payload,
                  uint32_t length, uint16_t* sent);
/// The payloads of one datagram, or held in-order packets, and their sender; length 0 when nothing waits.
int32_t RtNetReceive(uint32_t handle, char* address, uint32_t* port, uint8_t* buffer, uint32_t size, uint16_t* length);
int32_t RtNetDropPeer(uint32_t handle, const char* address, uint16_t port);
int32_t RtNetSendQueueUsage(uint32_t handle, uint32_t* bytes, uint32_t* percent);
int32_t RtNetRecvQueueUsage(uint32_t handle, uint32_t* bytes, uint32_t* percent);
/// Delivery class 1 plain, 2 sequenced, 4 reliable, 5 reliable in order.
int32_t RtNetGetStats(uint32_t deliveryClass, RtNetClassStats* stats);
int32_t RtNetProbeStart(uint32_t handle, const char* address, uint16_t port, RtNetProbeCallback callback);
int32_t RtNetProbeResult(char* address, uint16_t* port);
int32_t RtNetProbeStopKeepAlive();
void RtNetAddrFromText(uint8_t* bytes, const char* text);
void RtNetAddrToText(char* text, const uint8_t* bytes);
int32_t RtNetBuildTime(char* text, int size);
bool RtNetStarted();
