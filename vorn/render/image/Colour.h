#pragma once

#include <cstdint>

// The forms of a colour and the exact conversions between them. Channels are truncated, never rounded.
// A 32-bit colour has red in its low byte and alpha in its high one; a 15-bit colour has five bits each of red,
// green and blue from bit 0 up, and an alpha flag in bit 15.

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;

  bool operator==(const Rgb&) const = default;
};

inline constexpr uint32_t kAlphaMask32 = 0xFF000000;
inline constexpr uint16_t kAlphaMask15 = 0x8000;

constexpr uint16_t Colour32To15(uint32_t c) {
  return static_cast<uint16_t>((c >> 3 & 0x1F) | (c >> 11 & 0x1F) << 5 | (c >> 19 & 0x1F) << 10 | (c >> 31) << 15);
}

constexpr uint32_t Colour15To32(uint16_t c) {
  return (c & 0x1Fu) << 3 | (c >> 5 & 0x1Fu) << 11 | (c >> 10 & 0x1Fu) << 19 | (c & kAlphaMask15 ? kAlphaMask32 : 0);
}

constexpr uint32_t RgbTo32(Rgb c) { return c.r | c.g << 8 | c.b << 16 | kAlphaMask32; }

constexpr Rgb Colour32ToRgb(uint32_t c) {
  return {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
}
