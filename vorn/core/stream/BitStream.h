#pragma once

#include <cstdint>

#include "host/base/Bytes.h"

/// Packs fields of up to 32 bits into the caller's bytes, or unpacks them, least significant bit first.
/// Bits beyond the buffer are dropped, and read as 0.
class BitStream {
 public:
  explicit BitStream(host::ByteSpan buffer) : mBuffer(buffer) {}
  BitStream(void* buffer, int size) : mBuffer(static_cast<uint8_t*>(buffer), size) {}

  /// The first write clears the whole buffer.
  void Write(uint32_t value, int bits);
  void WriteSigned(int32_t value, int bits) { Write(static_cast<uint32_t>(value), bits); }

  uint32_t Read(int bits);
  int32_t ReadSigned(int bits);

 private:
  host::ByteSpan mBuffer;
  size_t mBit = 0;
};
