#pragma once

// The network stack's service on the I/O processor, as the main processor's stack client (host/net/Inet.h) and the
// socket rings speak to it. Words are little-endian.

#include <cstddef>
#include <cstdint>

namespace host::netring {

inline constexpr uint32_t kService = 0x03C3B682;
inline constexpr size_t kBufferSize = 2048;

enum Function : uint32_t {
  /// Request: flags, time-out in ms, retries, the name (absent when empty). Reply: result, 16-byte address.
  kName2Address = 1,
  /// Request: the 64-byte creation record. Reply: the connection id, or a negative error.
  kCreate = 2,
  /// Request: connection id, wait in ms. Reply: result.
  kOpen = 3,
  /// Request: connection id, code, size, then the value. Reply: result, then what the code gives.
  kControl = 4,
  /// Reply: the count, then the ids.
  kInterfaceList = 5,
  /// Request: interface id, code, size. Reply: result, then size bytes.
  kInterfaceControl = 6,
  kRegisterHandler = 30,
  kUnregisterHandler = 31,
  /// Reply: the id of an interface once one has started, or a time-out.
  kWaitStarted = 36,
  /// Request and reply: the first kAttachSize bytes of a ring.
  kAttachReceive = 100,
  kAttachSend = 101,
  /// Request: connection id, wait in ms (16 bytes).
  kClose = 102,
  /// Moves what waits between the rings and the sockets.
  kNotify = 103,
  /// A stream send that waits, without rings. Request: connection id, wait in ms, count, then the bytes. Reply: the
  /// count taken or a negative error, then the flags (kFlagTimedOut).
  kSendWait = 104,
  /// A stream receive that waits. Request: connection id, wait in ms, count. Reply: the count or a negative error,
  /// the flags (kPeerClosed, kFlagTimedOut), then the bytes.
  kReceiveWait = 105,
};

/// Flags of the waiting calls: the wait ended before the socket took or gave anything.
inline constexpr uint32_t kFlagTimedOut = 8;
/// What one waiting call moves at most.
inline constexpr size_t kWaitCallData = 2032;

/// Socket types of the creation record.
enum SocketType : int32_t { kDatagram = 0, kStream = 1, kListener = 2, kEcho = 3 };

// The creation record.
inline constexpr size_t kCreationSize = 64;
inline constexpr size_t kCreationType = 0;
inline constexpr size_t kCreationLocalPort = 4;
inline constexpr size_t kCreationAddress = 8;  ///< 16-byte address record
inline constexpr size_t kCreationRemotePort = 24;

/// Address record: the IPv4 address as a little-endian word at byte 4, zeros elsewhere.
inline constexpr size_t kAddressSize = 16;
inline constexpr size_t kAddressWord = 4;

/// Socket control codes: the information record (kInfoSize bytes, the remote address at kInfoRemote) and an
/// option that streams set.
inline constexpr int32_t kControlInfo = 1;
inline constexpr int32_t kControlStreamOption = 3;
inline constexpr size_t kInfoSize = 76;
inline constexpr size_t kInfoRemote = 36;

/// Interface control codes: flags (4 bytes), address and second address (address records); the second address is
/// the interface's broadcast address.
inline constexpr int32_t kInterfaceFlags = 8;
inline constexpr int32_t kInterfaceAddress = 9;
inline constexpr int32_t kInterfaceSecondAddress = 11;
/// More interface control codes: the names of the interface's modules ("ppp,pppoe" for a PPP interface, as a text),
/// the state of the Ethernet link (1 up, 0 down), and a PPP interface's last chat message and authentication message.
inline constexpr int32_t kInterfaceModules = 1;
inline constexpr int32_t kInterfaceLinkState = static_cast<int32_t>(0x80030000);
inline constexpr int32_t kInterfaceChatMessage = static_cast<int32_t>(0x90008038);
inline constexpr int32_t kInterfaceAuthMessage = static_cast<int32_t>(0x90008043);

// The rings.
inline constexpr size_t kRingHeaderSize = 64;
inline constexpr size_t kRingDataSize = 4096;
inline constexpr size_t kRingAreaSize = kRingHeaderSize + kRingDataSize;
inline constexpr size_t kAttachSize = 80;
inline constexpr uint32_t kDirectionReceive = 16;
inline constexpr uint32_t kDirectionSend = 1;
/// Receive flags: the peer has closed.
inline constexpr uint32_t kPeerClosed = 4;

/// Ring header words.
enum RingWord : size_t {
  kRingState = 0,
  kRingFlags = 1,
  kRingLimit = 2,
  kRingConnection = 4,
  kRingDirection = 5,
  kRingSize = 6,
  kRingEeData = 7,
  kRingHeaderAddress = 8,  ///< the main processor's header, then the service's
  kRingReadOffset = 9,
  kRingIopData = 11,
  kRingType = 13,
  kRingRemotePort = 14,
  kRingBlockOffset = 15,
};

/// Block header words.
inline constexpr size_t kBlockHeaderSize = 64;
enum BlockWord : size_t {
  kBlockFull = 0,
  kBlockSkip = 1,
  kBlockCapacity = 2,
  kBlockLength = 3,
  kBlockAddress = 4,  ///< 16-byte address record, words 4 to 7
  kBlockPort = 8,
  kBlockFlags = 9,
  kBlockError = 10,
  kBlockWriterAddress = 11,
  kBlockValid = 15,
};
/// Block flags on send: an echo request.
inline constexpr uint32_t kBlockEcho = 1;

inline constexpr int32_t kTimedOut = -500;
inline constexpr int32_t kFailure = -501;
inline constexpr int32_t kInvalid = -512;

}  // namespace host::netring
