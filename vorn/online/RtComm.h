#pragma once

// Socket handles of four kinds over the socket layer, with one set of traffic statistics for the process, and the
// byte ring that stream connections buffer in. Calls return 0 on success, RtCommResult codes or the socket layer's.

#include <cstdint>
#include <memory>

#include "vorn/online/PsSocketLayer.h"
#include "vorn/online/RtMemory.h"
#include "vorn/online/RtRuntime.h"

enum RtCommResult : int32_t {
  kRtCommClock = 1,  ///< also: a ring with too little data or room
  kRtCommBadArgument = 2,
  kRtCommNoData = 3,
  kRtCommNotUp = 4,  ///< also: tidy mode 1 without a scratch area
  kRtCommNoMemory = 9,
  kRtCommNullHandle = 10,
  kRtCommUnusable = 11,
  kRtCommWrongKind = 12,
};

enum class RtCommKind : uint32_t { Stream = 0, Datagram = 1, Listener = 2, Echo = 3 };

struct RtCommOptions {
  uint32_t kind = 0;
  uint32_t kindOption = 0;  ///< a datagram socket's payload limit
};

/// Positive; 0 is none.
using RtCommHandle = uint32_t;

inline constexpr uint32_t kRtCommStreamHeader = 40;
inline constexpr uint32_t kRtCommDatagramHeader = 28;

struct RtRate {
  uint32_t count = 0;
  float perSecond = 0;
  float highest = 0;
};
struct RtCommStats {
  RtTimeValue start;
  RtRate sends, bytesSent, receives, bytesReceived;
  RtTimeValue printClock;
};

int32_t RtCommInit();
int32_t RtCommTerm();
int32_t RtCommOpen(RtCommHandle* handle, const char* address, uint16_t port, const RtCommOptions* options);
int32_t RtCommClose(RtCommHandle handle);
int32_t RtCommSend(RtCommHandle handle, const uint8_t* data, uint32_t length, uint16_t* sent);
int32_t RtCommSendTo(RtCommHandle handle, const char* address, uint16_t port, const uint8_t* data, uint32_t length,
                     uint16_t* sent);
int32_t RtCommEchoSend(RtCommHandle handle, uint8_t* sent, const char* address, uint16_t value);
int32_t RtCommRecv(RtCommHandle handle, uint8_t* buffer, uint32_t size, uint16_t* received);
int32_t RtCommRecvFrom(RtCommHandle handle, char* address, uint16_t* port, uint8_t* buffer, uint32_t size,
                       uint16_t* received);
int32_t RtCommEchoRecv(RtCommHandle handle, uint8_t* got, char* address, uint16_t* value);
int32_t RtCommPoll(RtCommHandle handle, uint16_t* count);
int32_t RtCommPeerAddress(RtCommHandle handle, char* text);
int32_t RtCommLocalAddress(char* text);
int32_t RtCommInterfaceAddress(char* text);
int32_t RtCommResolve(const char* name, char* text);
int32_t RtCommNotifyService();
int32_t RtCommGetStats(RtCommStats* stats);
int32_t RtCommPrintStats();
int32_t RtCommBuildTime(char* text, int size);

/// A byte ring of fixed capacity; positions wrap at it.
struct RtByteRing {
  uint32_t read = 0;
  uint32_t write = 0;
  uint32_t capacity = 0;
  uint32_t used = 0;
  std::unique_ptr<uint8_t[], RtBlockDeleter> data;
  uint8_t* scratch = nullptr;
};

int32_t RtByteRingCreate(RtByteRing* ring, uint32_t capacity, uint8_t* scratch);
int32_t RtByteRingFree(RtByteRing* ring);
int32_t RtByteRingReset(RtByteRing* ring);
int32_t RtByteRingUsed(const RtByteRing* ring, uint32_t* used);
int32_t RtByteRingFreeSpace(const RtByteRing* ring, uint32_t* space);
int32_t RtByteRingContiguousReadable(const RtByteRing* ring, uint32_t* count);
int32_t RtByteRingContiguousWritable(const RtByteRing* ring, uint32_t* count);
int32_t RtByteRingReadPointer(RtByteRing* ring, uint8_t** pointer);
int32_t RtByteRingWritePointer(RtByteRing* ring, uint8_t** pointer);
int32_t RtByteRingWrite(RtByteRing* ring, const uint8_t* data, uint32_t count);
int32_t RtByteRingPeek(const RtByteRing* ring, uint8_t* out, uint32_t count);
int32_t RtByteRingCommit(RtByteRing* ring, uint32_t count);
int32_t RtByteRingConsume(RtByteRing* ring, uint32_t count);
/// Mode 1 moves the data to the start, through `scratch` or the ring's own scratch area.
int32_t RtByteRingTidy(RtByteRing* ring, int mode, uint8_t* scratch);
int32_t RtByteRingWraps(const RtByteRing* ring, uint8_t* wraps);
