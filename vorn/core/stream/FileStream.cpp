#include "vorn/core/stream/FileStream.h"

IBFileStream::IBFileStream(const ZuStr& name) {
  if (std::optional<host::Bytes> bytes = SysLoadFile(name.c_str())) {
    mContents = IOBMemStream(std::move(*bytes));
    mOpened = true;
  }
}

IBStream& IBFileStream::Read(void* buffer, int count) {
  mContents.Read(buffer, count);
  return *this;
}

IBStream& IBFileStream::Seek(int offset, SeekFrom whence) {
  const int64_t target = SeekTarget(offset, whence, mContents.Tell(), mContents.Size());
  if (target < 0 || target > mContents.Size()) {
    mFail = true;
    return *this;
  }
  mContents.Seek(static_cast<int>(target));
  return *this;
}

OBStream& OBFileStream::Write(const void* buffer, int count) {
  if (mFail || count == 0) return *this;
  mFail = count < 0 || SysWrite(mFile.Descriptor(), buffer, count) != count;
  if (!mFail) mPosition += count;
  return *this;
}
