/*
 * Decodes the variable-length parts of a record, checking each length against the bytes left
 * before memory is taken.
 */
#include "vorn/core/stream/BinStream.h"

IBStream& IBStream::operator>>(bool& value) {
  value = Get<uint8_t>() != 0;
  return *this;
}

IBStream& IBStream::operator>>(ZuStr& text) {
  const int length = ReadCount();
  Read(text.Allocate(length), length);
  return *this;
}

int IBStream::ReadCount(int itemSize) {
  const auto count = Get<int32_t>();
  // Dividing avoids the overflow of count * itemSize: with 10 bytes left and items of 4, 2 passes
  // and 3 fails.
  if (count >= 0 && count <= Remaining() / itemSize) return count;
  SetFail();
  return 0;
}
