/*
 * Fills float arrays by interpolation or range mapping, packs colours into three bytes with red
 * lowest, and mixes two pixel arrays with integer weights. HSVtoRGB passes its results through
 * PackRGB, so both share Channel's rule for turning a float into a byte.
 */
#include "kioska/vu/Colour.h"

#include "host/base/Float.h"
#include "host/kernel/System.h"

namespace kioska {
namespace {

constexpr int kVectorFloats = 4;

// The mask wraps instead of saturating: 1.0 gives 255, while 2.0 gives 510 and keeps 254, so
// arguments belong in 0 to 1.
int Channel(float value) { return host::ToInt(value * 255) & 0xFF; }

}  // namespace

void Lerp4(float* out, const float* a, const float* b, float t) {
  for (int k = 0; k < 4; ++k) out[k] = Lerp(a[k], b[k], t);
}

void Remap4(float* out, const float* a, const float* b, float x, float inLow, float inHigh) {
  for (int k = 0; k < 4; ++k) out[k] = Remap(a[k * kVectorFloats], b[k * kVectorFloats], x, inLow, inHigh);
}

uint32_t PackRGB(float red, float green, float blue) {
  return static_cast<uint32_t>(Channel(red) | Channel(green) << 8 | Channel(blue) << 16);
}

uint32_t HSVtoRGB(float hue, float saturation, float value) {
  if (saturation == 0) return PackRGB(value, value, value);
  // Splits the hue into six sectors: hue 0.5 gives h 3, i 3 and f 0, so full saturation and value
  // yield (0, 1, 1), packed as 0xFFFF00.
  const float h = (hue == 1.0f ? 0.0f : hue) * 6;
  const int i = host::ToInt(h);
  const float f = h - static_cast<float>(i);
  const float p = value * (1 - saturation);
  const float q = value * (1 - saturation * f);
  const float r = value * (1 - (1 - f) * saturation);
  switch (i) {
    case 0:
      return PackRGB(value, r, p);
    case 1:
      return PackRGB(q, value, p);
    case 2:
      return PackRGB(p, value, r);
    case 3:
      return PackRGB(p, q, value);
    case 4:
      return PackRGB(r, p, value);
    case 5:
      return PackRGB(value, p, q);
    default:
      host::Print("HSVtoRGB Error: hue out of bounds\n");
      return 0;
  }
}

void BlendPixels(float t, int count, std::span<const uint32_t> a, std::span<const uint32_t> b,
                 std::span<uint32_t> out) {
  const uint32_t weightB = static_cast<uint32_t>(host::ToInt(t * 256));
  // The weights add up to 256, so for t in 0 to 1 no byte passes 255: bytes 200 and 100 at t 0.5
  // give (200 x 128 + 100 x 128) >> 8 = 150.
  const uint32_t weightA = 256 - weightB;
  const size_t pixels = std::min({size_t(count) * 4, a.size(), b.size(), out.size()});
  for (size_t i = 0; i < pixels; ++i) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t byte = ((a[i] >> shift & 0xFF) * weightA + (b[i] >> shift & 0xFF) * weightB) >> 8;
      result |= (byte & 0xFF) << shift;
    }
    out[i] = result;
  }
}

}  // namespace kioska
