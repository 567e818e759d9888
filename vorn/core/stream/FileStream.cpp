/*
 * Reads come from a copy of the file in memory and move only a position, while writes go straight
 * to the host file and stop at the first failure.
 */
#include "vorn/core/stream/FileStream.h"

#include <algorithm>
#include <climits>

IBFileStream::IBFileStream(const ZuStr& name) {
  if (std::optional<host::Bytes> bytes = SysLoadFile(name.c_str())) {
    mContents = std::move(*bytes);
    mOpened = true;
  }
}

IBStream& IBFileStream::Read(void* buffer, int count) {
  if (count <= 0) return *this;
  const int taken = std::min(count, Remaining());
  // A seek may have left the position past the end, where no iterator may be formed; nothing is
  // taken then.
  if (taken > 0) std::copy_n(mContents.begin() + mPosition, taken, static_cast<uint8_t*>(buffer));
  mPosition += taken;
  if (taken < count) mEof = true;
  return *this;
}

IBStream& IBFileStream::Seek(int offset, SeekFrom whence) {
  const int64_t target = SeekTarget(offset, whence, Tell(), static_cast<int>(Size()));
  if (!mOpened || target < 0 || target > INT32_MAX) return *this;
  mPosition = target;
  mEof = false;
  return *this;
}

OBStream& OBFileStream::Write(const void* buffer, int count) {
  if (mFail || count == 0) return *this;
  // A partial write counts as a failure too, and the position then stays where it was.
  mFail = count < 0 || SysWrite(mFile.Descriptor(), buffer, count) != count;
  if (!mFail) mPosition += count;
  return *this;
}
