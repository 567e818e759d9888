#pragma once

// The bottom of the online library: sockets of the network stack on the I/O processor. Set-up goes through the
// stack's calls; data goes through two rings a socket, in main memory, that the stack's service mirrors. Every
// operation returns a PsSockResult and checks first that the layer is initialised, then its arguments. Not
// thread-safe: callers hold the library's lock.

#include <cstdint>

#include "host/base/Bytes.h"

enum PsSockResult : int32_t {
  kPsSockOk = 0,
  kPsSockFailed = 1,  ///< the stack or its service failed, or an address text did not parse
  kPsSockBadArgument = 2,
  kPsSockUnknownKind = 3,
  kPsSockAlreadyInitialised = 4,
  kPsSockNotInitialised = 5,
  kPsSockClosed = 13,
};

enum class PsSockKind : int32_t { Stream = 0, Datagram = 1, Listener = 2, Echo = 3 };

/// What PsSockCreate is asked for: a kind, and for a datagram socket its payload limit (at least 1).
struct PsSockParams {
  int32_t kind = 0;
  int32_t datagramLimit = 0;
};

/// A socket: positive, and 0 for none. Handles are compared as signed numbers.
using PsSockHandle = uint32_t;

inline constexpr uint32_t kPsSockRingData = 4096;
inline constexpr uint32_t kPsSockAddressText = 16;
inline constexpr uint32_t kPsSockLocalAddressText = 24;
inline constexpr uint32_t kPsSockInterfaceAddressText = 20;

int32_t PsSockInit();
int32_t PsSockTerm();
/// `hostName` is needed for a stream that connects and refused for the others; `port` is the remote port of a
/// stream that connects and the local port of the others (an echo socket ignores it).
int32_t PsSockCreate(PsSockHandle* handle, const char* hostName, uint16_t port, const PsSockParams* params);
int32_t PsSockClose(PsSockHandle handle);
int32_t PsSockSend(PsSockHandle handle, const uint8_t* data, uint16_t length, uint16_t* sent);
int32_t PsSockSendTo(PsSockHandle handle, const char* address, uint16_t port, const uint8_t* data, uint16_t length,
                     uint16_t* sent);
int32_t PsSockEchoSend(PsSockHandle handle, uint8_t* queued, const char* address, uint16_t value);
int32_t PsSockRecv(PsSockHandle handle, uint8_t* buffer, uint16_t capacity, uint16_t* received);
/// `address` takes kPsSockAddressText characters.
int32_t PsSockRecvFrom(PsSockHandle handle, char* address, uint16_t* port, uint8_t* buffer, uint16_t capacity,
                       uint16_t* received);
int32_t PsSockEchoRecv(PsSockHandle handle, uint8_t* got, char* address, uint16_t* value);
int32_t PsSockPoll(PsSockHandle handle, uint16_t* count);
int32_t PsSockLocalAddress(char* text);
int32_t PsSockInterfaceAddress(char* text);
int32_t PsSockResolve(const char* hostName, char* text);
int32_t PsSockPeerAddress(PsSockHandle handle, char* text);
int32_t PsSockNotifyService();
/// The time of the build, "MM.DD.YYYY.hh.mm.ss" in UTC, cut to `maximum` characters with its terminator.
int32_t PsSockBuildStamp(char* text, int maximum);
/// What a library's version call answers: 0, with `version` copied into `text` when it is given.
int32_t PsSockCopyVersion(char* text, const char* version);
/// What a library's build-time call answers: 0, with the stamp in `text`'s 32 bytes when it is given.
int32_t PsSockCopyBuildStamp(char* text);

// ---- The OS layer, which the socket handles call

int32_t RtOsSockInit();
int32_t RtOsSockTerm();
int32_t RtOsSockCreate(PsSockHandle* handle, const char* hostName, uint32_t port, const PsSockParams* params);
int32_t RtOsSockClose(PsSockHandle handle);
int32_t RtOsSockSend(PsSockHandle handle, const uint8_t* data, uint32_t length, uint16_t* sent);
int32_t RtOsSockSendTo(PsSockHandle handle, const char* address, uint32_t port, const uint8_t* data, uint32_t length,
                       uint16_t* sent);
int32_t RtOsSockEchoSend(PsSockHandle handle, uint8_t* queued, const char* address, uint32_t value);
int32_t RtOsSockRecv(PsSockHandle handle, uint8_t* buffer, uint32_t capacity, uint16_t* received);
int32_t RtOsSockRecvFrom(PsSockHandle handle, char* address, uint16_t* port, uint8_t* buffer, uint32_t capacity,
                         uint16_t* received);
int32_t RtOsSockEchoRecv(PsSockHandle handle, uint8_t* got, char* address, uint16_t* value);
int32_t RtOsSockLocalAddress(char* text);
int32_t RtOsSockInterfaceAddress(char* text);
int32_t RtOsSockResolve(const char* hostName, char* text);
int32_t RtOsSockPoll(PsSockHandle handle, uint16_t* count);
int32_t RtOsSockPeerAddress(PsSockHandle handle, char* text);
int32_t RtOsSockNotifyService();
int32_t RtOsSockBuildStamp(char* text, int maximum);

/// The library lock's record, of which the semaphore calls use the created flag and the semaphore.
struct RtOsLockRecord {
  bool created = false;
  int semaphore = 0;
  uint32_t owner = 0;
};
int32_t RtOsSemaCreate(RtOsLockRecord* lock);
int32_t RtOsSemaDelete(RtOsLockRecord* lock);
int32_t RtOsSemaWait(RtOsLockRecord* lock);
/// Sets `taken` when the semaphore was free; 0 either way, 2 without a created lock or a flag.
int32_t RtOsSemaPoll(RtOsLockRecord* lock, uint8_t* taken);
int32_t RtOsSemaSignal(RtOsLockRecord* lock);
int32_t RtOsThreadId(int32_t* id);
