#pragma once

// A register or tag is a plain structure whose `Layout` names the first bit and the width of each field:
//
//     uint64_t bits = Pack(Frame{.fbp = 70, .fbw = 10});
//     int page = Unpack<Frame>(bits).fbp;
//     uint64_t mask = MaskOf(&Frame::fbp, &Frame::fbw);

#include <bit>
#include <cstdint>
#include <type_traits>

namespace host::gfx {

namespace detail {

constexpr uint64_t LowBits(int count) { return (uint64_t{1} << count) - 1; }

struct FieldPacker {
  uint64_t& bits;

  template <class T>
  constexpr void operator()(T field, int first, int width) const {
    if constexpr (std::is_same_v<T, float>) {
      (*this)(std::bit_cast<uint32_t>(field), first, width);
    } else {
      bits |= (static_cast<uint64_t>(field) & LowBits(width)) << first;
    }
  }
};

struct FieldUnpacker {
  uint64_t bits;

  template <class T>
  constexpr void operator()(T& field, int first, int width) const {
    const auto value = static_cast<uint32_t>(bits >> first & LowBits(width));
    if constexpr (std::is_same_v<T, float>) {
      field = std::bit_cast<float>(value);
    } else {
      field = static_cast<T>(value);
    }
  }
};

}  // namespace detail

template <class T>
concept BitFields = requires(T fields, detail::FieldPacker packer) {
  fields.Layout(packer);
};

/// Each value is cut to the width of its field.
template <BitFields T>
constexpr uint64_t Pack(T fields) {
  uint64_t bits = 0;
  fields.Layout(detail::FieldPacker{bits});
  return bits;
}

/// Bits outside the fields are ignored.
template <BitFields T>
constexpr T Unpack(uint64_t bits) {
  T fields{};
  fields.Layout(detail::FieldUnpacker{bits});
  return fields;
}

/// The bits that the given fields occupy.
template <BitFields T, class... Field>
constexpr uint64_t MaskOf(Field T::*... members) {
  T chosen = Unpack<T>(0);
  const T ones = Unpack<T>(~uint64_t{0});
  ((chosen.*members = ones.*members), ...);
  return Pack(chosen);
}

}  // namespace host::gfx
