/*
 * Reading and seeking work on whatever View returns, so each stream only supplies its bytes and
 * its way of writing. Counts and sizes pass through Accept before they are used, and a refused one
 * leaves bytes and position as they were.
 */
#include "vorn/core/stream/MemStream.h"

#include <climits>

bool MemStreamBase::Accept(int count, int limit) {
  if (count >= 0 && count <= limit) return true;
  mFail = true;
  return false;
}

IBStream& MemStreamBase::Read(void* buffer, int count) {
  if (!Accept(count, INT_MAX)) return *this;
  if (count > Remaining()) {
    count = Remaining();
    mEof = mFail = true;
  }
  if (count > 0) std::copy_n(View().begin() + mPosition, count, static_cast<uint8_t*>(buffer));
  mPosition += count;
  return *this;
}

IBStream& MemStreamBase::Seek(int offset, SeekFrom whence) {
  const int64_t target = SeekTarget(offset, whence, mPosition, Size());
  if (target >= 0 && target <= Size()) {
    mPosition = static_cast<int>(target);
  } else {
    mFail = true;
  }
  return *this;
}

OBStream& IOBMemStream::Write(const void* buffer, int count) {
  // Keeps mPosition + count within an int.
  if (!Accept(count, INT_MAX - mPosition)) return *this;
  // Bytes already there are overwritten and only the excess grows the buffer: at position 8 of 10
  // bytes, writing 5 resizes to 13.
  if (count > Remaining()) mBytes.resize(mPosition + count);
  std::copy_n(static_cast<const uint8_t*>(buffer), count, mBytes.begin() + mPosition);
  mPosition += count;
  return *this;
}

void IOBMemStream::Put(const void* data, int count) {
  if (!Accept(count, INT_MAX - Size())) return;
  mBytes.resize(Size() + count);
  std::copy_n(static_cast<const uint8_t*>(data), count, mBytes.begin() + mPosition);
}

uint8_t* IOBMemStream::Resize(int size) {
  if (Accept(size, INT_MAX)) {
    mBytes.resize(size);
    mPosition = 0;
  }
  return Data();
}

void IOBMemStream::Compact() {
  // The next unread byte becomes the first: 10 bytes at position 4 leave 6.
  mBytes.erase(mBytes.begin(), mBytes.begin() + mPosition);
  mPosition = 0;
}

OBStream& IOBPreallocMemStream::Write(const void* buffer, int count) {
  if (!Accept(count, Capacity() - mSize)) return *this;
  std::copy_n(static_cast<const uint8_t*>(buffer), count, mBuffer.begin() + mSize);
  mSize += count;
  return *this;
}

void IOBPreallocMemStream::Reset() {
  // Only the counters go back; the caller's buffer keeps its old bytes until writes replace them.
  mSize = mPosition = 0;
  mEof = mFail = false;
}

void IOBPreallocMemStream::SetSize(int size) {
  if (Accept(size, Capacity())) mSize = size;
}
