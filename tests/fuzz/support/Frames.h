#pragma once

// Frames of a server connection, read as the message client reads them: the bytes arrive in pieces, and every whole
// frame is opened and consumed. The slot's key context is the caller's.

#include <algorithm>

#include "host/base/Bytes.h"
#include "vorn/online/RtComm.h"
#include "vorn/online/RtFrame.h"

namespace fuzz {

inline void ReadFrames(host::ByteView bytes, int32_t slot) {
  constexpr size_t kPiece = 700;
  static uint8_t scratch[4096];
  RtByteRing ring;
  if (RtByteRingCreate(&ring, sizeof scratch, scratch) != 0) return;
  for (size_t offset = 0; offset < bytes.size();) {
    const uint32_t piece = static_cast<uint32_t>(std::min(bytes.size() - offset, kPiece));
    if (RtByteRingWrite(&ring, bytes.data() + offset, piece) != 0) break;
    offset += piece;
    RtFrame frame;
    int32_t result;
    while ((result = RtFrameRead(&ring, slot, &frame)) == 0 || result == kRtFrameDropped) {
      if (result == 0) RtByteRingConsume(&ring, frame.size);
    }
    if (result != kRtFrameNeedMore) break;
  }
  RtByteRingFree(&ring);
}

}  // namespace fuzz
