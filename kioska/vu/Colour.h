#pragma once

// Interpolation, range mapping and colour conversions of the display layer.

#include <cstdint>
#include <span>

namespace kioska {

inline float Lerp(float a, float b, float t) { return (b - a) * t + a; }
/// Four consecutive floats.
void Lerp4(float* out, const float* a, const float* b, float t);
inline float Remap(float outLow, float outHigh, float x, float inLow, float inHigh) {
  return (outHigh - outLow) * (x - inLow) / (inHigh - inLow) + outLow;
}
/// out[k] = Remap(a[k], b[k], ...) where the k-th value is the first float of the k-th 16-byte vector of a and b.
void Remap4(float* out, const float* a, const float* b, float x, float inLow, float inHigh);

/// Floats from 0 to 1 to 0x00BBGGRR.
uint32_t PackRGB(float red, float green, float blue);
/// Hue, saturation and value from 0 to 1 (hue 1 is hue 0); 0, with a message, for a hue outside that.
uint32_t HSVtoRGB(float hue, float saturation, float value);

/// Every byte of `out` becomes (a x (256 - k) + b x k) >> 8 with k = t x 256: `count` quadwords of four pixels.
void BlendPixels(float t, int count, std::span<const uint32_t> a, std::span<const uint32_t> b, std::span<uint32_t> out);

}  // namespace kioska
