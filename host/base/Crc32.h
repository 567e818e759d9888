#pragma once

#include <array>

#include "host/base/Bytes.h"

namespace host {

/// The CRC-32 of gzip and PNG. Pass the result of the bytes before to go on over more of the same stream, and 0 to
/// begin one.
constexpr uint32_t Crc32(ByteView bytes, uint32_t before = 0) {
  constexpr auto kTable = [] {
    constexpr uint32_t kPolynomial = 0xEDB88320;
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < table.size(); ++i) {
      uint32_t value = i;
      for (int bit = 0; bit < 8; ++bit) value = value & 1 ? kPolynomial ^ value >> 1 : value >> 1;
      table[i] = value;
    }
    return table;
  }();
  uint32_t crc = ~before;
  for (const uint8_t byte : bytes) crc = kTable[(crc ^ byte) & 0xFF] ^ crc >> 8;
  return ~crc;
}

}  // namespace host
