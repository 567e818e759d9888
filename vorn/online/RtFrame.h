#pragma once

// The frames of a stream connection to a server: kind (with the sealed bit), payload length, a check word when the
// payload is sealed and not empty, and the payload. Every frame is sealed for the server, whatever its destination;
// a kind-3 frame keeps its 2-byte client index in the clear.

#include <cstdint>

#include "vorn/online/RtComm.h"

enum class RtFrameKind : uint8_t {
  Connect = 0,
  Goodbye = 1,
  Broadcast = 2,
  ToClient = 3,
  KeepAlive = 5,
  Refused = 6,
  Accepted = 7,
  PeerWithKey = 8,
  Peer = 9,
  FromServer = 10,
  ToServer = 11,
  Switch = 13,
  Setting = 14,
  FlushAll = 15,
  FlushOne = 16,
  Disconnect = 17,
  KeyRequest = 18,
  KeyAnswer = 19,
  SessionKey = 20,
};

inline constexpr uint8_t kRtFrameSealed = 0x80;
inline constexpr uint32_t kRtFrameHeader = 3;
inline constexpr uint32_t kRtFrameSealedHeader = 7;
/// Room a frame of n bytes may need beyond them.
inline constexpr uint32_t kRtFrameSlack = 72;

enum RtFrameResult : int32_t {
  kRtFrameNeedMore = -1,   ///< not whole yet
  kRtFrameDropped = -2,    ///< did not open; consumed
  kRtFrameTooLong = -3,    ///< can never fit the ring: it is never whole
  kRtFrameNoRoom = 1,      ///< the send ring lacks contiguous room
  kRtFrameNoKeyRead = 27,  ///< a sealed frame arrived without an own key pair
  kRtFrameNoKey = 28,      ///< a frame is to be sealed, or arrived sealed with no check word, without an own key pair
};

/// Appends one frame of `kind` to the ring, sealed when the slot's keys ask for it.
int32_t RtFrameWrite(RtByteRing* ring, int32_t slot, RtFrameKind kind, uint16_t destination, const uint8_t* data,
                     uint32_t length);

struct RtFrame {
  uint8_t kind = 0;
  bool sealed = false;
  uint16_t length = 0;  ///< of the payload
  uint32_t size = 0;    ///< of the whole frame, which Consume takes
  uint8_t* payload = nullptr;
};

/// The frame at the ring's read position, opened in place: 0; or kRtFrameNeedMore, kRtFrameDropped (already
/// consumed), kRtFrameTooLong, kRtFrameNoKeyRead, kRtFrameNoKey. The ring is tidied so that the frame lies in one
/// piece.
int32_t RtFrameRead(RtByteRing* ring, int32_t slot, RtFrame* frame);
