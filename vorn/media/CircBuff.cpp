#include "vorn/media/CircBuff.h"

#include <cstring>

#include "vorn/core/Console.h"
#include "vorn/platform/file/SysFile.h"

bool CircBuff::CanWrite(int count) const {
  if (count < 0) return false;
  // Where the write position stands once WrapWrite has moved it.
  const int write = mWrite >= mSize && mRead > 0 ? 0 : mWrite;
  if (write < mRead) return count < mRead - write;
  // A block may fill the ring up to its end even while the reader stands at its start: the write position then
  // waits at the end until the reader moves on.
  return count <= mSize - write || count < mRead;
}

bool CircBuff::IsFilled(const uint8_t* from, int64_t count) const {
  const int64_t skipped = (from - ReadPointer() + mSize) % mSize;
  return skipped + count <= BytesUsed();
}

void CircBuff::AdvanceWrite(int count) {
  mWrite += count;
  WrapWrite();
}

void CircBuff::AdvanceRead(int count) {
  mRead += count;
  WrapWrite();
  if (mRead >= mSize) mRead -= mSize;
}

void CircBuff::WrapWrite() {
  if (mWrite >= mSize && mRead > 0) mWrite = 0;
}

host::ByteSpan CircBuff::Contiguous(int count) {
  if (const int wrapped = mRead + count - mSize; wrapped > 0) std::memcpy(WrapPointer(), mBuffer, wrapped);
  return {ReadPointer(), static_cast<size_t>(count)};
}

int CircBuff::Write(const void* source, int count) {
  if (!PrepareWrite(count)) return 0;
  std::copy_n(static_cast<const uint8_t*>(source), count, WritePointer());
  AdvanceWrite(count);
  return count;
}

int CircBuff::WriteFromFile(int fd, int count) {
  if (!PrepareWrite(count)) return 0;
  const int read = std::max(SysRead(fd, WritePointer(), count), 0);
  AdvanceWrite(read);
  return read;
}

bool CircBuff::PrepareWrite(int count) {
  if (!CanWrite(count)) return false;
  if (count > mSize - mWrite) mWrite = 0;
  return true;
}

void CircBuff::Dump(const char* label) const {
  ConsolePrintf("%s: circbuff: pRead: %p, pWrite: %p, pWrap: %p, pBuff: %p, buffsz: %d\n", label, ReadPointer(),
                WritePointer(), WrapPointer(), mBuffer, mSize);
}
