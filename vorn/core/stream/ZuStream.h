#pragma once

#include <cstdint>

#include "host/base/Bytes.h"
#include "vorn/core/ZuStr.h"
#include "vorn/platform/file/SysFile.h"

/// The byte stream through which chunked files (MIDI, RIFF) are read. The base holds nothing and takes nothing.
class ZuStream {
 public:
  enum class State { Good = 0, End = 1, Failed = 2, Bad = 4 };

  virtual ~ZuStream() = default;

  virtual void Seek(int /*offset*/, SeekFrom /*whence*/ = SeekFrom::Start) {}
  virtual int Tell() const { return 0; }
  virtual int Size() const { return 0; }
  virtual ZuStream& Write(const void* /*buffer*/, int /*count*/) { return *this; }
  /// Takes what there is, and leaves the rest of the buffer alone.
  virtual ZuStream& Read(void* /*buffer*/, int /*count*/) { return *this; }
  /// The stream that this one lies inside.
  virtual ZuStream* Parent() const { return nullptr; }
  ZuStream& Root() { return Parent() ? Parent()->Root() : *this; }

  State GetState() const { return mState; }
  int Remaining() const { return Tell() < 0 ? 0 : std::max(Size() - Tell(), 0); }

  /// With swapping on, values are big-endian.
  bool Swaps() const { return mSwap; }
  void SetSwap(bool swap) { mSwap = swap; }
  /// Makes it fatal for a memory stream to reach its end.
  void SetStopAtEnd(bool stop) { mStopAtEnd = stop; }

  ZuStream& ReadValue(void* buffer, int count);
  ZuStream& WriteValue(const void* buffer, int count);
  /// Missing bytes read as zero.
  template <host::Scalar T>
  T Get() {
    T value{};
    ReadValue(&value, sizeof value);
    return value;
  }

  /// A MIDI variable-length quantity. It ends with the data at the latest.
  uint32_t ReadVarLen();
  ZuStream& WriteVarLen(uint32_t value);

  /// A variable-length count and that many characters, or as many as are left: a damaged count must not ask for
  /// more memory than the data holds.
  ZuStream& ReadString(ZuStr& text);
  /// The same, cut to fit and terminated; a seek passes over what does not fit.
  ZuStream& ReadString(char* buffer, int capacity);

 protected:
  State mState = State::Good;
  bool mSwap = false;
  bool mStopAtEnd = false;
};

/// Reads borrowed bytes. It is in state `End` as soon as a read has taken the last one.
class ZuMemStream : public ZuStream {
 public:
  /// `name` is for messages.
  ZuMemStream(ZuStr name, host::ByteView bytes) : mName(std::move(name)), mBytes(bytes) {}

  /// A target outside the data is moved to the nearer end.
  void Seek(int offset, SeekFrom whence = SeekFrom::Start) override;
  int Tell() const override { return mPosition; }
  int Size() const override { return static_cast<int>(mBytes.size()); }
  /// Fatal.
  ZuStream& Write(const void* buffer, int count) override;
  ZuStream& Read(void* buffer, int count) override;

 private:
  ZuStr mName;
  host::ByteView mBytes;
  int mPosition = 0;
};
