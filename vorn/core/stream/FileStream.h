#pragma once

#include "vorn/core/stream/MemStream.h"

/// A file of the file layer, read whole when it is opened. One that cannot be read is at its end and has failed.
/// It behaves as a buffered file does: a short read sets the end flag only, a seek may go past the end, one before
/// the start does nothing, and a seek that is taken clears the end flag.
class IBFileStream : public IBStream {
 public:
  explicit IBFileStream(const ZuStr& name);

  IBStream& Read(void* buffer, int count) override;
  IBStream& Seek(int offset, SeekFrom whence = SeekFrom::Start) override;
  int Tell() const override { return static_cast<int>(mPosition); }
  int Remaining() const override { return static_cast<int>(std::max<int64_t>(Size() - mPosition, 0)); }
  bool Eof() const override { return !mOpened || mEof; }
  bool Fail() const override { return !mOpened || mFail; }
  void SetFail() override { mFail = true; }

 private:
  int64_t Size() const { return static_cast<int64_t>(mContents.size()); }

  host::Bytes mContents;
  int64_t mPosition = 0;
  bool mOpened = false;
  bool mEof = false;
  bool mFail = false;
};

/// A new file on the host. After a failed open or write, nothing more is written.
class OBFileStream : public OBStream {
 public:
  explicit OBFileStream(const ZuStr& name) : mFile(name.c_str(), kOpenReplace), mFail(!mFile.IsOpen()) {}

  OBStream& Write(const void* buffer, int count) override;
  bool Fail() const override { return mFail; }
  int Tell() const { return mPosition; }

 private:
  SysFile mFile;
  bool mFail;
  int mPosition = 0;
};
