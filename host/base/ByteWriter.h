#pragma once

#include <optional>
#include <utility>

#include "host/base/Bytes.h"

namespace host {

/// Writes fields into a growing buffer of its own, or into a fixed one of the caller's.
/// A write that does not fit a fixed buffer is dropped, like all after it, and Ok turns false.
class ByteWriter {
 public:
  explicit ByteWriter(std::endian order = std::endian::little) : mOrder(order) {}
  explicit ByteWriter(ByteSpan target, std::endian order = std::endian::little) : mFixed(target), mOrder(order) {}

  bool Ok() const { return mOk; }
  size_t Position() const { return mPosition; }
  /// Everything written to a growing buffer; the whole of a fixed one.
  ByteView View() const { return mFixed ? ByteView(*mFixed) : ByteView(mOwned); }
  /// Hands over the growing buffer.
  Bytes Release() {
    mPosition = 0;
    return std::exchange(mOwned, {});
  }

  /// Later writes replace what is there; a gap in a growing buffer is filled with zeros.
  ByteWriter& Seek(size_t position) {
    mPosition = position;
    return *this;
  }

  template <Scalar T>
  ByteWriter& Write(T value) {
    if (uint8_t* target = Claim(sizeof(T))) StoreScalar(target, value, mOrder);
    return *this;
  }
  ByteWriter& U8(uint8_t value) { return Write(value); }
  ByteWriter& U16(uint16_t value) { return Write(value); }
  ByteWriter& U32(uint32_t value) { return Write(value); }
  ByteWriter& U64(uint64_t value) { return Write(value); }
  ByteWriter& I8(int8_t value) { return Write(value); }
  ByteWriter& I16(int16_t value) { return Write(value); }
  ByteWriter& I32(int32_t value) { return Write(value); }
  ByteWriter& F32(float value) { return Write(value); }

  ByteWriter& Append(ByteView bytes) {
    if (uint8_t* target = Claim(bytes.size())) std::copy(bytes.begin(), bytes.end(), target);
    return *this;
  }
  ByteWriter& Fill(size_t count, uint8_t value = 0) {
    if (uint8_t* target = Claim(count)) std::fill_n(target, count, value);
    return *this;
  }
  /// Zeros up to the next multiple of `unit`.
  ByteWriter& Align(size_t unit) { return Fill(RoundUp(mPosition, unit) - mPosition); }

  ByteWriter& Text(std::string_view text) { return Append(AsBytes(text)); }
  ByteWriter& TerminatedText(std::string_view text) { return Text(text).U8(0); }
  /// Exactly `width` bytes: the text, cut so that at least one zero follows, and zeros.
  ByteWriter& FixedText(std::string_view text, size_t width) {
    text = text.substr(0, width > 0 ? width - 1 : 0);
    return Text(text).Fill(width - text.size());
  }

 private:
  uint8_t* Claim(size_t count) {
    if (!mFixed) {
      mOwned.resize(std::max(mOwned.size(), mPosition + count));
    } else if (!mOk || mPosition > mFixed->size() || count > mFixed->size() - mPosition) {
      mOk = false;
      return nullptr;
    }
    return (mFixed ? mFixed->data() : mOwned.data()) + std::exchange(mPosition, mPosition + count);
  }

  Bytes mOwned;
  std::optional<ByteSpan> mFixed;
  std::endian mOrder;
  size_t mPosition = 0;
  bool mOk = true;
};

}  // namespace host
