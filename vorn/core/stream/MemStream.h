#pragma once

#include "vorn/core/stream/BinStream.h"

/// What the two memory streams share: reading and seeking within the bytes they hold. The flags stay set once set.
class MemStreamBase : public IOBStream {
 public:
  virtual host::ByteView View() const = 0;
  int Size() const { return static_cast<int>(View().size()); }

  IBStream& Read(void* buffer, int count) override;
  IBStream& Seek(int offset, SeekFrom whence = SeekFrom::Start) override;
  int Tell() const override { return mPosition; }
  int Remaining() const override { return std::max(Size() - mPosition, 0); }
  bool Eof() const override { return mEof; }
  bool Fail() const override { return mFail; }
  void SetFail() override { mFail = true; }

 protected:
  /// Fails the stream unless `count` lies from 0 to `limit`.
  bool Accept(int count, int limit);

  int mPosition = 0;
  bool mEof = false;
  bool mFail = false;
};

/// A growing buffer with one position for both reading and writing: seek to 0 before reading back.
class IOBMemStream : public MemStreamBase {
 public:
  /// The room that a new stream has before it must grow.
  static constexpr int kInitialCapacity = 1024;

  IOBMemStream() { mBytes.reserve(kInitialCapacity); }
  /// Writes the data, which leaves the position behind it.
  IOBMemStream(const void* data, int size) : IOBMemStream() { IOBMemStream::Write(data, size); }
  /// Ready to be read from the start.
  explicit IOBMemStream(host::Bytes bytes) : mBytes(std::move(bytes)) {}

  OBStream& Write(const void* buffer, int count) override;
  /// Grows by `count` and copies the data to the position, which stays.
  void Put(const void* data, int count);
  /// Cuts or extends with zeros, rewinds, and returns the bytes for the caller to fill.
  uint8_t* Resize(int size);
  /// Drops the bytes before the position.
  void Compact();

  uint8_t* Data() { return mBytes.data(); }
  host::ByteView View() const override { return mBytes; }

 private:
  host::Bytes mBytes;
};

/// A stream over the caller's buffer. Writes append; one that does not fit writes nothing and fails.
class IOBPreallocMemStream : public MemStreamBase {
 public:
  IOBPreallocMemStream(void* buffer, int capacity) : mBuffer(static_cast<uint8_t*>(buffer), capacity) {}

  OBStream& Write(const void* buffer, int count) override;
  void Flush() override { Reset(); }
  /// Empties the stream and clears its flags.
  void Reset();
  /// For data that the caller has placed in the buffer itself.
  void SetSize(int size);

  uint8_t* Data() { return mBuffer.data(); }
  int Capacity() const { return static_cast<int>(mBuffer.size()); }
  host::ByteView View() const override { return mBuffer.first(mSize); }

 private:
  host::ByteSpan mBuffer;
  int mSize = 0;
};
