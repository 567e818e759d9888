#pragma once

// The streams that carry saved and sent records. No operation stops the program: read a whole record, then ask Fail.
//
// On a stream a number takes its own size, little-endian, except that a 64-bit integer keeps only its low 4 bytes
// (`WriteTime` keeps all 8). A bool is one byte, and a string is a 4-byte length and the characters.

#include <bit>
#include <cstdint>
#include <type_traits>

#include "host/base/Bytes.h"
#include "vorn/core/ZuStr.h"
#include "vorn/platform/file/SysFile.h"

static_assert(std::endian::native == std::endian::little, "numbers are streamed as they lie in memory");

/// The type in which a `T` travels.
template <class T>
using StreamedAs = std::conditional_t<std::is_integral_v<T> && sizeof(T) == 8,
                                      std::conditional_t<std::is_signed_v<T>, int32_t, uint32_t>, T>;

class IBStream {
 public:
  virtual ~IBStream() = default;

  /// A read that runs out of data takes what there is and sets both flags.
  virtual IBStream& Read(void* buffer, int count) = 0;
  /// A target outside the data sets the fail flag and leaves the position.
  virtual IBStream& Seek(int offset, SeekFrom whence = SeekFrom::Start) = 0;
  virtual int Tell() const = 0;
  /// The bytes from the read position to the end: the bound for any count that comes from the stream.
  virtual int Remaining() const = 0;
  virtual bool Eof() const = 0;
  virtual bool Fail() const = 0;
  /// For a reader that finds a value which makes no sense.
  virtual void SetFail() = 0;

  IBStream& ReadNumber(void* buffer, int count) { return Read(buffer, count); }
  /// The stream itself.
  virtual IBStream& Ref() { return *this; }

  /// Bytes that are missing read as zero.
  template <host::Scalar T>
  IBStream& operator>>(T& value) {
    StreamedAs<T> streamed{};
    ReadNumber(&streamed, sizeof streamed);
    value = streamed;
    return *this;
  }
  IBStream& operator>>(bool& value);
  /// A length beyond the end of the data fails the stream and gives the empty string, rather than a string as large
  /// as a damaged length. Zero bytes are kept.
  IBStream& operator>>(ZuStr& text);

  template <class T>
  T Get() {
    T value{};
    *this >> value;
    return value;
  }

  int64_t ReadTime() {
    int64_t time = 0;
    ReadNumber(&time, sizeof time);
    return time;
  }

  /// A 4-byte count of items that take at least `itemSize` bytes each. One that cannot be true fails the stream and
  /// gives 0, so that a damaged file or packet cannot make a reader allocate or loop beyond its data.
  int ReadCount(int itemSize = 1);
};

class OBStream {
 public:
  virtual ~OBStream() = default;

  virtual OBStream& Write(const void* buffer, int count) = 0;
  virtual void Flush() {}
  virtual bool Fail() const = 0;

  OBStream& WriteNumber(const void* buffer, int count) { return Write(buffer, count); }

  template <host::Scalar T>
  OBStream& operator<<(T value) {
    const auto streamed = static_cast<StreamedAs<T>>(value);
    return WriteNumber(&streamed, sizeof streamed);
  }
  OBStream& operator<<(std::same_as<bool> auto value) { return *this << static_cast<uint8_t>(value); }
  OBStream& operator<<(const ZuStr& text) { return (*this << text.Length()).Write(text.c_str(), text.Length()); }

  OBStream& WriteTime(int64_t time) { return WriteNumber(&time, sizeof time); }
};

class IOBStream : public IBStream, public OBStream {
 public:
  bool Fail() const override = 0;
};

/// Where a seek leads in data of `size` bytes. It may lie outside them.
constexpr int64_t SeekTarget(int offset, SeekFrom whence, int position, int size) {
  return int64_t{offset} + (whence == SeekFrom::Current ? position : whence == SeekFrom::End ? size : 0);
}
