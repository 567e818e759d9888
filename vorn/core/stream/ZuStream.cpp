/*
 * Builds swapped values, variable-length numbers and strings on the virtual Read, Write, Seek and
 * Tell, so they work alike on memory and on a chunk nested in another stream. The memory stream
 * below supplies those basics over borrowed bytes.
 */
#include "vorn/core/stream/ZuStream.h"

#include <algorithm>
#include <cstdint>

#include "vorn/core/Console.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/core/stream/VarLen.h"

ZuStream& ZuStream::ReadValue(void* buffer, int count) {
  // Swapping goes through the buffer from its last byte down, so the stream bytes 01 02 become
  // 0x0102 on a little-endian host.
  if (!mSwap) return Read(buffer, count);
  while (count > 0) Read(static_cast<uint8_t*>(buffer) + --count, 1);
  return *this;
}

ZuStream& ZuStream::WriteValue(const void* buffer, int count) {
  if (!mSwap) return Write(buffer, count);
  while (count > 0) Write(static_cast<const uint8_t*>(buffer) + --count, 1);
  return *this;
}

uint32_t ZuStream::ReadVarLen() {
  return ::ReadVarLen([this]() -> std::optional<uint8_t> {
    const int position = Tell();
    uint8_t byte = 0;
    Read(&byte, 1);
    // Read does not report how much it took, so an unmoved position is the sign that no byte came.
    return Tell() == position ? std::nullopt : std::optional(byte);
  });
}

ZuStream& ZuStream::WriteVarLen(uint32_t value) {
  ::WriteVarLen(value, [this](uint8_t byte) { Write(&byte, 1); });
  return *this;
}

ZuStream& ZuStream::ReadString(ZuStr& text) {
  const uint32_t length = ReadVarLen();
  const int kept = static_cast<int>(std::min<uint32_t>(length, Remaining()));
  Read(text.Allocate(kept), kept);
  // Only the bytes present were asked for, which can leave the state Good, so the cut is reported
  // here.
  if (static_cast<uint32_t>(kept) < length && mState == State::Good) mState = State::End;
  return *this;
}

ZuStream& ZuStream::ReadString(char* buffer, int capacity) {
  const uint32_t length = ReadVarLen();
  // One place is kept for the terminator: length 10 with capacity 8 keeps 7 and skips 3.
  const int kept = capacity > 0 ? static_cast<int>(std::min<uint32_t>(length, capacity - 1)) : 0;
  if (capacity > 0) {
    // Zeroing first keeps the text terminated even if the read falls short.
    std::fill_n(buffer, kept + 1, '\0');
    Read(buffer, kept);
  }
  if (const uint32_t skipped = length - kept; skipped > 0)
    Seek(static_cast<int>(std::min<uint32_t>(skipped, INT32_MAX)), SeekFrom::Current);
  return *this;
}

void ZuMemStream::Seek(int offset, SeekFrom whence) {
  const int64_t target = SeekTarget(offset, whence, mPosition, Size());
  mPosition = static_cast<int>(std::clamp<int64_t>(target, 0, Size()));
  // Landing exactly on the end stays Good; the next read, even of 0 bytes, turns it to End.
  mState = target > Size() ? State::End : State::Good;
}

ZuStream& ZuMemStream::Write(const void*, int) {
  Fatal("ZuMemStream: does not support write operations at this time.\n");
}

ZuStream& ZuMemStream::Read(void* buffer, int count) {
  count = std::clamp(count, 0, Remaining());
  std::copy_n(mBytes.begin() + mPosition, count, static_cast<uint8_t*>(buffer));
  mPosition += count;
  if (mPosition == Size()) {
    mState = State::End;
    if (mStopAtEnd) Fatal("End Of buffset %s reached", mName.c_str());
  }
  return *this;
}
