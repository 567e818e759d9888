#pragma once

#include "host/base/Bytes.h"

namespace host {

/// Reads fields from borrowed bytes and never leaves them.
/// A read past the end gives zero or nothing and fails the reader for good: read a whole record, then ask Ok once.
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes, std::endian order = std::endian::little) : mBytes(bytes), mOrder(order) {}

  bool Ok() const { return mOk; }
  size_t Position() const { return mPosition; }
  size_t Remaining() const { return mBytes.size() - mPosition; }
  bool AtEnd() const { return Remaining() == 0; }

  /// Also for the caller, when a value it has read makes no sense.
  void Fail() {
    mOk = false;
    mPosition = mBytes.size();
  }

  ByteReader& Seek(size_t position) {
    if (mOk && position <= mBytes.size()) {
      mPosition = position;
    } else {
      Fail();
    }
    return *this;
  }
  void Skip(size_t count) { Take(count); }

  /// The next `count` bytes; empty when there are fewer.
  ByteView Take(size_t count) {
    if (count > Remaining()) {
      Fail();
      return {};
    }
    mPosition += count;
    return mBytes.subspan(mPosition - count, count);
  }

  template <Scalar T>
  T Read() {
    const ByteView raw = Take(sizeof(T));
    return raw.empty() ? T{} : LoadScalar<T>(raw.data(), mOrder);
  }
  uint8_t U8() { return Read<uint8_t>(); }
  uint16_t U16() { return Read<uint16_t>(); }
  uint32_t U32() { return Read<uint32_t>(); }
  uint64_t U64() { return Read<uint64_t>(); }
  int8_t I8() { return Read<int8_t>(); }
  int16_t I16() { return Read<int16_t>(); }
  int32_t I32() { return Read<int32_t>(); }
  float F32() { return Read<float>(); }

  /// A field of `width` bytes, up to its first zero byte if it has one.
  std::string_view FixedText(size_t width) {
    const std::string_view field = AsText(Take(width));
    return field.substr(0, field.find('\0'));
  }

  /// A text that ends in a zero byte, which is consumed too.
  std::string_view TerminatedText() {
    return FixedText(std::min(AsText(mBytes.subspan(mPosition)).find('\0'), Remaining()) + 1);
  }

 private:
  ByteView mBytes;
  std::endian mOrder;
  size_t mPosition = 0;
  bool mOk = true;
};

}  // namespace host
