/*
 * Supplies the storage behind the streams. BufStream works on a fixed buffer, MemStream on one
 * that grows, and FileStream on a copy of the whole file in memory, while ToolStream waits for
 * blocks in a mailbox. In the first three, reads and writes share one position, and a request
 * beyond the data gives a short count, which Stream turns into a failure.
 */
#include "vorn/render/core/files/Streams.h"

#include <algorithm>
#include <utility>

#include "host/kernel/Clock.h"
#include "vorn/core/Console.h"
#include "vorn/core/Debug.h"

namespace Rnd {

BufStream::BufStream(void* buffer, int size) {
  if (buffer && size >= 0) {
    SetBuffer({static_cast<uint8_t*>(buffer), static_cast<size_t>(size)});
  } else {
    SetFail();
  }
}

Stream& BufStream::Seek(int offset, SeekFrom origin) {
  // Held in 64 bits, so that adding the offset can't overflow before the range check. The position
  // just behind the last byte is allowed.
  int64_t position = mPosition;
  if (origin == SeekFrom::Start) position = offset;
  if (origin == SeekFrom::Current) position += offset;
  if (origin == SeekFrom::End) position = std::ssize(mBytes) + offset;
  if (position < 0 || position > std::ssize(mBytes)) {
    SetFail();
  } else {
    mPosition = static_cast<int>(position);
  }
  return *this;
}

int BufStream::ReadImpl(void* buffer, int count) {
  count = std::min(count, Remaining());
  std::copy_n(mBytes.begin() + mPosition, count, static_cast<uint8_t*>(buffer));
  mPosition += count;
  return count;
}

int BufStream::WriteImpl(const void* buffer, int count) {
  if (mWritable.empty()) return 0;
  count = std::min(count, Remaining());
  std::copy_n(static_cast<const uint8_t*>(buffer), count, mWritable.begin() + mPosition);
  mPosition += count;
  return count;
}

void MemStream::Compact() {
  mStorage.erase(mStorage.begin(), mStorage.begin() + Tell());
  // The buffer must be set again after each change of the storage, whose size and address may
  // differ. With 10 bytes and the position at 4, 6 bytes remain and the position returns to 0.
  SetBuffer(mStorage);
  Seek(0, SeekFrom::Start);
}

int MemStream::ReadImpl(void* buffer, int count) {
  // Set by asking for more than there is, not by reaching the end exactly.
  if (count > Remaining()) mEnded = true;
  return BufStream::ReadImpl(buffer, count);
}

int MemStream::WriteImpl(const void* buffer, int count) {
  if (count > Remaining()) {
    // Grows to just what this write needs: 4 bytes at position 3 of 5 make 7, two replaced and two
    // added.
    mStorage.resize(static_cast<size_t>(Tell()) + count);
    SetBuffer(mStorage);
  }
  return BufStream::WriteImpl(buffer, count);
}

FileStream::FileStream(ZuStr name, bool write) : mName(std::move(name)), mWriting(write) {
  if (write) {
    // Opened and closed at once, to learn early whether it can be written. The contents follow in
    // Flush.
    if (!SysFile(mName.c_str(), kOpenReplace).IsOpen()) SetFail();
  } else if (const auto bytes = SysLoadFile(mName.c_str())) {
    // Calls the base directly, because FileStream's own WriteImpl refuses when the file is open
    // for reading.
    MemStream::WriteImpl(bytes->data(), static_cast<int>(bytes->size()));
    Seek(0, SeekFrom::Start);
  } else {
    SetFail();
  }
}

FileStream::~FileStream() { FileStream::Flush(); }

Stream& FileStream::Flush() {
  // The mark is cleared before saving, so a failed save is not tried again by the destructor
  // unless more was written.
  if (std::exchange(mUnsaved, false) && !SysSaveFile(mName.c_str(), Bytes().data(), Bytes().size())) SetFail();
  return *this;
}

int FileStream::WriteImpl(const void* buffer, int count) {
  if (!mWriting) return 0;
  mUnsaved = true;
  return MemStream::WriteImpl(buffer, count);
}

ToolStream::ToolStream() {
  const auto address = [](const void* field) { return reinterpret_cast<uintptr_t>(field); };
  ConsolePrintf("ToolStream connect: %zu %zu %zu %zu\n", address(&mMailbox.length), address(&mMailbox.delivered),
                address(&mMailbox.consumed), address(&mMailbox.block));
}

int ToolStream::ReadImpl(void* buffer, int count) {
  // A request may span blocks: for 10 bytes with 6 left, it copies 6, gives the block back and
  // waits for the other 4.
  for (int done = 0;;) {
    while (Eof()) host::Idle();
    // Clamped so that the piece is never negative and never runs past the block, whatever length
    // the mailbox states.
    const int length = std::clamp<int>(mMailbox.length, mPosition, mMailbox.block.size());
    const int piece = std::min(count - done, length - mPosition);
    std::copy_n(mMailbox.block.begin() + mPosition, piece, static_cast<uint8_t*>(buffer) + done);
    mPosition += piece;
    done += piece;
    if (done == count) return count;
    // Reached only when the block ran out before the request was filled. The next one is read from
    // its start.
    mPosition = 0;
    mMailbox.consumed = mMailbox.delivered;
  }
}

int ToolStream::WriteImpl(const void*, int) {
  DebugNotify(TheDebug, "Can't write to a DZ ToolStream\n");
  DebugFail();
}

}  // namespace Rnd
