/*
 * Moves one bit cursor, shared by reading and writing, through the buffer.
 */
#include "vorn/core/stream/BitStream.h"

void BitStream::Write(uint32_t value, int bits) {
  // The loop only ORs bits in, so stale ones would survive without this.
  if (mBit == 0) std::ranges::fill(mBuffer, 0);
  for (int i = 0; i < bits && mBit / 8 < mBuffer.size(); ++i, ++mBit) {
    mBuffer[mBit / 8] |= (value >> i & 1) << mBit % 8;
  }
}

uint32_t BitStream::Read(int bits) {
  uint32_t value = 0;
  for (int i = 0; i < bits && mBit / 8 < mBuffer.size(); ++i, ++mBit) {
    value |= (mBuffer[mBit / 8] >> mBit % 8 & 1u) << i;
  }
  return value;
}

int32_t BitStream::ReadSigned(int bits) {
  if (bits == 0) return 0;
  const uint32_t sign = 1u << (bits - 1);
  // Extends the sign: for 4 bits holding 15, (15 ^ 8) - 8 gives -1.
  return static_cast<int32_t>((Read(bits) ^ sign) - sign);
}
