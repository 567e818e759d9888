#pragma once

#include "host/base/Bytes.h"

/// A ring of bytes in borrowed memory. Equal read and write positions mean empty. A write that reaches the ring's end
/// while the reader stands at its start leaves the write position waiting at the end until the reader moves on.
class CircBuff {
 public:
  CircBuff(uint8_t* buffer, int size) : mBuffer(buffer), mSize(size) {}

  uint8_t* ReadPointer() const { return mBuffer + mRead; }
  uint8_t* WritePointer() const { return mBuffer + mWrite; }
  uint8_t* WrapPointer() const { return mBuffer + mSize; }

  int BytesUsed() const { return mWrite >= mRead ? mWrite - mRead : mSize - mRead + mWrite; }
  int BytesFree() const { return std::max(mSize - BytesUsed() - 1, 0); }
  /// Whether `count` bytes fit in one piece, at the write position or else at the ring's start. An empty ring takes
  /// any block that fits.
  bool CanWrite(int count) const;
  /// As many of `count` bytes as lie between the write position and the ring's end.
  int ClampToWrap(int count) const { return std::min(count, mSize - mWrite); }
  /// Whether all `count` bytes from `from`, which lies at or after the read position, have been written.
  bool IsFilled(const uint8_t* from, int64_t count) const;

  void AdvanceWrite(int count);
  void AdvanceRead(int count);
  /// Moves a write position at the ring's end to its start, unless the reader still stands there.
  void WrapWrite();
  /// Reads again from the ring's start.
  void Rewind() { mRead = 0; }
  void Clear() { mRead = mWrite = 0; }

  /// The next `count` bytes in one piece. What has wrapped is copied behind the ring's end, where the owner must have
  /// left room for it.
  host::ByteSpan Contiguous(int count);

  /// Both return the bytes written, which are none when `CanWrite` says no.
  int Write(const void* source, int count);
  int WriteFromFile(int fd, int count);

  void Dump(const char* label) const;

 private:
  bool PrepareWrite(int count);

  uint8_t* mBuffer;
  int mSize;
  int mRead = 0;
  int mWrite = 0;
};
