#pragma once

#include "vorn/core/stream/MemStream.h"

/// A file of the file layer, read whole when it is opened. One that cannot be read is at its end and has failed.
/// Reading past the end only sets the end flag, as a file does; a seek outside the file fails the stream.
class IBFileStream : public IBStream {
 public:
  explicit IBFileStream(const ZuStr& name);

  IBStream& Read(void* buffer, int count) override;
  IBStream& Seek(int offset, SeekFrom whence = SeekFrom::Start) override;
  int Tell() const override { return mContents.Tell(); }
  int Remaining() const override { return mContents.Remaining(); }
  bool Eof() const override { return !mOpened || mContents.Eof(); }
  bool Fail() const override { return !mOpened || mFail; }
  void SetFail() override { mFail = true; }

 private:
  IOBMemStream mContents;
  bool mOpened = false;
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
