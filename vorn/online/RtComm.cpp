/*
 * Gives out numeric handles for sockets of the layer below and keeps one set of traffic rates for
 * the process. Opening creates a socket and files its record under a new handle; sends, receives
 * and polls find that record through Check, and successful transfers feed the rates through Count.
 * The first RtCommInit starts the socket layer and the last RtCommTerm stops it. This state sits
 * in one Comm object used without a lock, so callers must serialise their calls. The byte rings at
 * the end work only on the ring passed in.
 */
#include "vorn/online/RtComm.h"

#include <cstring>

#include "host/kernel/System.h"

namespace {

constexpr uint32_t kTickMs = 1001;

struct HandleRecord {
  bool valid = false;
  bool open = false;
  PsSockHandle socket = 0;
  uint32_t kind = 0;
  uint32_t kindOption = 0;
  uint16_t port = 0;
};

struct Comm {
  int users = 0;
  RtCommStats stats;
  // Owns the records: the pointer Check hands out is good until RtCommClose erases the entry.
  RtMap<RtCommHandle, RtUnique<HandleRecord>> handles;
  RtCommHandle lastHandle = 0;
};

Comm& TheComm() {
  static Comm comm;
  return comm;
}

// Closes the rate window once it is old enough. It runs only from Count and RtCommGetStats, so
// after a quiet spell the next packet is averaged over the whole silence.
int32_t Tick() {
  RtCommStats& stats = TheComm().stats;
  uint32_t elapsed = 0;
  if (RtTimeElapsedMs(&stats.start, &elapsed) != 0) return kRtCommClock;
  if (elapsed < kTickMs) return 0;
  for (RtRate* rate : {&stats.sends, &stats.bytesSent, &stats.receives, &stats.bytesReceived}) {
    // Divides by the real length of the window: 30 sends in 1500 ms give 30 / 1.5 = 20 per second.
    rate->perSecond = static_cast<float>(rate->count) / (static_cast<float>(elapsed) / 1000.0f);
    rate->highest = std::max(rate->highest, rate->perSecond);
    rate->count = 0;
  }
  return RtClockRead(&stats.start) == 0 ? 0 : kRtCommClock;
}

// Books one packet and its bytes with the header: a 100-byte stream send adds 140. A clock failure
// in Tick is dropped, so it cannot turn a successful transfer into an error.
void Count(RtRate& packets, RtRate& bytes, uint32_t length, uint32_t header) {
  if (length == 0) return;
  ++packets.count;
  bytes.count += length + header;
  Tick();
}

/// The record of a usable handle of one of the kinds, or the code for why there is none.
int32_t Check(RtCommHandle handle, std::initializer_list<RtCommKind> kinds, HandleRecord*& record) {
  const auto found = TheComm().handles.find(handle);
  if (handle == 0 || found == TheComm().handles.end()) return kRtCommNullHandle;
  record = found->second.get();
  if (!record->valid || !record->open || record->kind >= 4) return kRtCommUnusable;
  for (const RtCommKind kind : kinds) {
    if (record->kind == static_cast<uint32_t>(kind)) return 0;
  }
  return kRtCommWrongKind;
}

}  // namespace

int32_t RtCommInit() {
  Comm& comm = TheComm();
  // Only the first user starts the socket layer and clears the statistics; later calls just raise
  // the count, each to be matched by an RtCommTerm.
  if (comm.users++ > 0) return 0;
  const int32_t result = PsSockInit();
  if (result != kPsSockOk && result != kPsSockAlreadyInitialised) {
    // Takes the increment back, so that the next call tries the start again instead of taking the
    // layer as up.
    comm.users = 0;
    return result;
  }
  comm.stats = {};
  RtClockRead(&comm.stats.start);
  comm.stats.printClock = comm.stats.start;
  return 0;
}

int32_t RtCommTerm() {
  Comm& comm = TheComm();
  if (comm.users == 0) return kRtCommNotUp;
  if (--comm.users > 0) return 0;
  return PsSockTerm();
}

// The caller's handle is zeroed first and set last, so a failure leaves 0 in it and nothing in the
// map. Null options mean kind 0, a stream.
int32_t RtCommOpen(RtCommHandle* handle, const char* address, uint16_t port, const RtCommOptions* options) {
  if (!handle) return kRtCommBadArgument;
  *handle = 0;
  RtUnique<HandleRecord> record = RtMake<HandleRecord>();
  if (!record) return kRtCommNoMemory;
  record->valid = true;
  record->kind = options ? options->kind : 0;
  record->kindOption = options ? options->kindOption : 0;
  record->port = port;
  const PsSockParams params{static_cast<int32_t>(record->kind), static_cast<int32_t>(record->kindOption)};
  if (const int32_t result = RtOsSockCreate(&record->socket, address, port, &params); result != 0) return result;
  record->open = true;
  Comm& comm = TheComm();
  // Clearing the top bit keeps a handle from being negative when it is read as signed.
  const RtCommHandle id = ++comm.lastHandle & 0x7FFF'FFFF;
  comm.handles[id] = std::move(record);
  *handle = id;
  return 0;
}

// The record goes even when closing the socket fails, so the handle is dead either way and a
// second close gives kRtCommNullHandle.
int32_t RtCommClose(RtCommHandle handle) {
  const auto found = TheComm().handles.find(handle);
  if (handle == 0 || found == TheComm().handles.end()) return kRtCommNullHandle;
  const int32_t result = found->second->open ? RtOsSockClose(found->second->socket) : 0;
  TheComm().handles.erase(found);
  return result;
}

int32_t RtCommSend(RtCommHandle handle, const uint8_t* data, uint32_t length, uint16_t* sent) {
  HandleRecord* record = nullptr;
  if (const int32_t result = Check(handle, {RtCommKind::Stream, RtCommKind::Listener}, record); result != 0) {
    return result;
  }
  const int32_t result = RtOsSockSend(record->socket, data, length, sent);
  // Counts what was sent, not what was asked: 60 of 100 bytes adds 60 + 40. With a null `sent`
  // nothing is counted.
  if (result == 0 && sent) Count(TheComm().stats.sends, TheComm().stats.bytesSent, *sent, kRtCommStreamHeader);
  return result;
}

int32_t RtCommSendTo(RtCommHandle handle, const char* address, uint16_t port, const uint8_t* data, uint32_t length,
                     uint16_t* sent) {
  HandleRecord* record = nullptr;
  if (const int32_t result = Check(handle, {RtCommKind::Datagram}, record); result != 0) return result;
  const int32_t result = RtOsSockSendTo(record->socket, address, port, data, length, sent);
  if (result == 0 && sent) Count(TheComm().stats.sends, TheComm().stats.bytesSent, *sent, kRtCommDatagramHeader);
  return result;
}

int32_t RtCommEchoSend(RtCommHandle handle, uint8_t* sent, const char* address, uint16_t value) {
  HandleRecord* record = nullptr;
  if (const int32_t result = Check(handle, {RtCommKind::Echo}, record); result != 0) return result;
  const int32_t result = RtOsSockEchoSend(record->socket, sent, address, value);
  if (result == 0 && sent && *sent) {
    // The 28 header bytes are passed as the length, because Count drops a packet of length 0
    // whatever its header.
    Count(TheComm().stats.sends, TheComm().stats.bytesSent, kRtCommDatagramHeader, 0);
  }
  return result;
}

int32_t RtCommRecv(RtCommHandle handle, uint8_t* buffer, uint32_t size, uint16_t* received) {
  HandleRecord* record = nullptr;
  if (const int32_t result = Check(handle, {RtCommKind::Stream, RtCommKind::Listener}, record); result != 0) {
    return result;
  }
  const int32_t result = RtOsSockRecv(record->socket, buffer, size, received);
  if (result == 0 && received) {
    // A receive of 0 bytes is left out by Count, so reading an idle connection does not raise the
    // rates.
    Count(TheComm().stats.receives, TheComm().stats.bytesReceived, *received, kRtCommStreamHeader);
  }
  return result;
}

int32_t RtCommRecvFrom(RtCommHandle handle, char* address, uint16_t* port, uint8_t* buffer, uint32_t size,
                       uint16_t* received) {
  HandleRecord* record = nullptr;
  if (const int32_t result = Check(handle, {RtCommKind::Datagram}, record); result != 0) return result;
  const int32_t result = RtOsSockRecvFrom(record->socket, address, port, buffer, size, received);
  if (result == 0 && received) {
    Count(TheComm().stats.receives, TheComm().stats.bytesReceived, *received, kRtCommDatagramHeader);
  }
  return result;
}

int32_t RtCommEchoRecv(RtCommHandle handle, uint8_t* got, char* address, uint16_t* value) {
  HandleRecord* record = nullptr;
  if (const int32_t result = Check(handle, {RtCommKind::Echo}, record); result != 0) return result;
  const int32_t result = RtOsSockEchoRecv(record->socket, got, address, value);
  if (result == 0 && got && *got) {
    Count(TheComm().stats.receives, TheComm().stats.bytesReceived, kRtCommDatagramHeader, 0);
  }
  return result;
}

int32_t RtCommPoll(RtCommHandle handle, uint16_t* count) {
  HandleRecord* record = nullptr;
  if (const int32_t result = Check(handle, {RtCommKind::Stream, RtCommKind::Listener}, record); result != 0) {
    return result;
  }
  return PsSockPoll(record->socket, count);
}

int32_t RtCommPeerAddress(RtCommHandle handle, char* text) {
  HandleRecord* record = nullptr;
  if (const int32_t result = Check(handle, {RtCommKind::Stream, RtCommKind::Listener}, record); result != 0) {
    return result;
  }
  return PsSockPeerAddress(record->socket, text);
}

int32_t RtCommLocalAddress(char* text) { return RtOsSockLocalAddress(text); }
int32_t RtCommInterfaceAddress(char* text) { return RtOsSockInterfaceAddress(text); }
int32_t RtCommResolve(const char* name, char* text) { return RtOsSockResolve(name, text); }
int32_t RtCommNotifyService() { return PsSockNotifyService(); }

// Ticks first so that an overdue window is closed before the copy. The statistics are copied even
// when the clock fails.
int32_t RtCommGetStats(RtCommStats* stats) {
  if (!stats) return kRtCommBadArgument;
  const int32_t result = Tick();
  *stats = TheComm().stats;
  return result;
}

// Prints only when its own clock has run long enough, so it can be called often. It does not tick:
// the figures are those of the last window closed.
int32_t RtCommPrintStats() {
  RtCommStats& stats = TheComm().stats;
  uint32_t elapsed = 0;
  if (RtTimeElapsedMs(&stats.printClock, &elapsed) != 0) return kRtCommClock;
  if (elapsed < kTickMs) return 0;
  host::Printf("     sends/sec: %9.2f, %9.2f max\n", stats.sends.perSecond, stats.sends.highest);
  host::Printf("bytes sent/sec: %9.2f, %9.2f max\n", stats.bytesSent.perSecond, stats.bytesSent.highest);
  host::Printf("     recvs/sec: %9.2f, %9.2f max\n", stats.receives.perSecond, stats.receives.highest);
  host::Printf("bytes recv/sec: %9.2f, %9.2f max\n", stats.bytesReceived.perSecond, stats.bytesReceived.highest);
  host::Print("\n");
  return RtClockRead(&stats.printClock) == 0 ? 0 : kRtCommClock;
}

int32_t RtCommBuildTime(char* text, int size) { return PsSockBuildStamp(text, size); }

// ---- Byte rings

int32_t RtByteRingCreate(RtByteRing* ring, uint32_t capacity, uint8_t* scratch) {
  if (!ring) return kRtCommBadArgument;
  *ring = {};
  ring->data = RtMakeBytes(capacity);
  if (!ring->data) return kRtCommNoData;
  ring->capacity = capacity;
  // Borrowed, not owned: it must stay alive while the ring may be tidied through it, and
  // RtByteRingFree only forgets it.
  ring->scratch = scratch;
  return 0;
}

int32_t RtByteRingFree(RtByteRing* ring) {
  if (!ring) return kRtCommBadArgument;
  *ring = {};
  return 0;
}

int32_t RtByteRingReset(RtByteRing* ring) {
  if (!ring) return kRtCommBadArgument;
  ring->read = ring->write = ring->used = 0;
  return 0;
}

int32_t RtByteRingUsed(const RtByteRing* ring, uint32_t* used) {
  if (!ring || !used) return kRtCommBadArgument;
  *used = ring->used;
  return 0;
}

int32_t RtByteRingFreeSpace(const RtByteRing* ring, uint32_t* space) {
  if (!ring || !space) return kRtCommBadArgument;
  *space = ring->capacity - ring->used;
  return 0;
}

// The run that can be read without wrapping. With capacity 8, read 6 and write 2 it is 2, though 4
// bytes are used. Equal positions with data mean a full ring, which reads up to the end.
int32_t RtByteRingContiguousReadable(const RtByteRing* ring, uint32_t* count) {
  if (!ring || !count) return kRtCommBadArgument;
  *count = ring->used == 0 ? 0 : ring->read < ring->write ? ring->write - ring->read : ring->capacity - ring->read;
  return 0;
}

// The free counterpart: capacity 8, read 2 and write 6 give 2 of the 4 free bytes. `used` settles
// the full case, as equal positions also occur in an empty ring.
int32_t RtByteRingContiguousWritable(const RtByteRing* ring, uint32_t* count) {
  if (!ring || !count) return kRtCommBadArgument;
  *count = ring->used == ring->capacity ? 0
           : ring->write < ring->read   ? ring->read - ring->write
                                        : ring->capacity - ring->write;
  return 0;
}

int32_t RtByteRingReadPointer(RtByteRing* ring, uint8_t** pointer) {
  if (!ring || !pointer) return kRtCommBadArgument;
  if (!ring->data) return kRtCommNoData;
  if (ring->used == 0) return kRtCommClock;
  *pointer = ring->data.get() + ring->read;
  return 0;
}

// For filling the ring in place: write no more than RtByteRingContiguousWritable allows, then call
// RtByteRingCommit to make the bytes count.
int32_t RtByteRingWritePointer(RtByteRing* ring, uint8_t** pointer) {
  if (!ring || !pointer) return kRtCommBadArgument;
  if (!ring->data) return kRtCommNoData;
  if (ring->used == ring->capacity) return kRtCommClock;
  *pointer = ring->data.get() + ring->write;
  return 0;
}

int32_t RtByteRingWrite(RtByteRing* ring, const uint8_t* data, uint32_t count) {
  if (!ring || (!data && count)) return kRtCommBadArgument;
  if (!ring->data) return kRtCommNoData;
  if (count > ring->capacity - ring->used) return kRtCommClock;
  // Also keeps a ring of capacity 0 from reaching the modulo below.
  if (count == 0) return 0;
  // Splits at the end of the memory: with capacity 8 and write 6, 5 bytes go 2 at 6 and 3 at 0,
  // leaving write at 3.
  const uint32_t first = std::min(count, ring->capacity - ring->write);
  std::memcpy(ring->data.get() + ring->write, data, first);
  std::memcpy(ring->data.get(), data + first, count - first);
  ring->write = (ring->write + count) % ring->capacity;
  ring->used += count;
  return 0;
}

int32_t RtByteRingPeek(const RtByteRing* ring, uint8_t* out, uint32_t count) {
  if (!ring || (!out && count)) return kRtCommBadArgument;
  if (!ring->data) return kRtCommNoData;
  if (count > ring->used) return kRtCommClock;
  if (count == 0) return 0;
  const uint32_t first = std::min(count, ring->capacity - ring->read);
  std::memcpy(out, ring->data.get() + ring->read, first);
  std::memcpy(out + first, ring->data.get(), count - first);
  return 0;
}

int32_t RtByteRingCommit(RtByteRing* ring, uint32_t count) {
  if (!ring) return kRtCommBadArgument;
  // Checks against all the free space, not the contiguous run; keeping to the run is up to whoever
  // filled the memory.
  if (count > ring->capacity - ring->used) return kRtCommClock;
  if (ring->capacity) ring->write = (ring->write + count) % ring->capacity;
  ring->used += count;
  return RtByteRingTidy(ring, 0, nullptr);
}

int32_t RtByteRingConsume(RtByteRing* ring, uint32_t count) {
  if (!ring) return kRtCommBadArgument;
  if (count > ring->used) return kRtCommClock;
  if (ring->capacity) ring->read = (ring->read + count) % ring->capacity;
  ring->used -= count;
  // Taking the last byte sends both positions back to 0, so the next write has the whole capacity
  // in one run.
  return RtByteRingTidy(ring, 0, nullptr);
}

// An empty ring is rewound in any mode. Mode 1 copies out, resets and writes back: with capacity
// 8, read 6 and write 2 become 0 and 4. The scratch area must hold `used` bytes and lie outside
// the ring's data.
int32_t RtByteRingTidy(RtByteRing* ring, int mode, uint8_t* scratch) {
  if (!ring) return kRtCommBadArgument;
  if (ring->used == 0) {
    ring->read = ring->write = 0;
    return 0;
  }
  if (mode != 1) return 0;
  uint8_t* area = scratch ? scratch : ring->scratch;
  if (!area) return kRtCommNotUp;
  const uint32_t used = ring->used;
  RtByteRingPeek(ring, area, used);
  RtByteRingReset(ring);
  return RtByteRingWrite(ring, area, used);
}

// A full ring that starts at 0 also has read equal to write, yet it is one run; the test for a
// non-zero read keeps it out.
int32_t RtByteRingWraps(const RtByteRing* ring, uint8_t* wraps) {
  if (!ring || !wraps) return kRtCommBadArgument;
  *wraps = ring->used > 0 && ring->read >= ring->write && ring->read != 0;
  return 0;
}
