#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vorn/render/core/files/Stream.h"

namespace Rnd {

/// A stream over a buffer that it neither owns nor grows. A null buffer fails it from the start.
class BufStream : public Stream {
 public:
  BufStream(void* buffer, int size);
  /// Read-only: every write fails.
  explicit BufStream(std::span<const uint8_t> bytes) : mBytes(bytes) {}

  Stream& Seek(int offset, SeekFrom origin) override;
  int Tell() const override { return mPosition; }
  bool Eof() const override { return Remaining() == 0; }
  int Remaining() const override { return static_cast<int>(mBytes.size()) - mPosition; }

  std::span<const uint8_t> Bytes() const { return mBytes; }

 protected:
  BufStream() = default;
  int ReadImpl(void* buffer, int count) override;
  int WriteImpl(const void* buffer, int count) override;
  /// Keeps the position.
  void SetBuffer(std::span<uint8_t> buffer) { mBytes = mWritable = buffer; }

 private:
  std::span<const uint8_t> mBytes;
  std::span<uint8_t> mWritable;
  int mPosition = 0;
};

/// A stream over bytes of its own, which grow as they are written.
class MemStream : public BufStream {
 public:
  /// Small records never grow the bytes.
  MemStream() { mStorage.reserve(kReservedBytes); }

  /// Only a read that came up short counts as the end.
  bool Eof() const override { return mEnded; }
  /// Forgets the bytes before the position, which becomes 0.
  void Compact();

 protected:
  int ReadImpl(void* buffer, int count) override;
  int WriteImpl(const void* buffer, int count) override;

 private:
  static constexpr size_t kReservedBytes = 4096;

  std::vector<uint8_t> mStorage;
  bool mEnded = false;
};

/// A file, fetched whole on opening and stored whole by `Flush` or the destructor. One that cannot be opened fails.
class FileStream : public MemStream {
 public:
  FileStream(ZuStr name, bool write);
  ~FileStream() override;

  Stream& Flush() override;

 private:
  int WriteImpl(const void* buffer, int count) override;

  ZuStr mName;
  bool mWriting;
  bool mUnsaved = false;
};

/// Reads blocks that a tool outside the program puts into its mailbox, and waits for each.
class ToolStream : public Stream {
 public:
  /// The tool fills `block` and `length` whenever the two counters are equal, then increments `delivered`.
  struct Mailbox {
    std::array<uint8_t, 16384> block{};
    int32_t length = 0;
    int32_t delivered = 0;
    int32_t consumed = 0;
  };

  /// Prints where the tool finds the mailbox.
  ToolStream();

  Mailbox& GetMailbox() { return mMailbox; }

  Stream& Seek(int, SeekFrom) override { return *this; }
  int Tell() const override { return 0; }
  bool Eof() const override { return mMailbox.delivered == mMailbox.consumed; }
  int Remaining() const override { return INT32_MAX; }

 private:
  int ReadImpl(void* buffer, int count) override;
  int WriteImpl(const void* buffer, int count) override;

  Mailbox mMailbox;
  int mPosition = 0;
};

}  // namespace Rnd
