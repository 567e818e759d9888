#include "host/movie/Macroblock.h"

namespace host::movie {
namespace {

constexpr int kChromaSide = kMacroblockSide / 2;
constexpr int kCbAt = kMacroblockSide * kMacroblockSide;
constexpr int kCrAt = kCbAt + kChromaSide * kChromaSide;
constexpr int kBlack = 16, kNoChroma = 128;
constexpr uint8_t kOpaque = 128;

uint8_t From256ths(int value) { return static_cast<uint8_t>(std::clamp((value + 128) >> 8, 0, 255)); }

}  // namespace

void ConvertMacroblock(std::span<const uint8_t, kRawMacroblockBytes> raw,
                       std::span<uint8_t, kRgbaMacroblockBytes> rgba) {
  auto out = rgba.begin();
  for (int y = 0; y < kMacroblockSide; ++y) {
    for (int x = 0; x < kMacroblockSide; ++x) {
      // The matrix of ITU-R BT.601.
      const int chroma = y / 2 * kChromaSide + x / 2;
      const int luma = 298 * (raw[y * kMacroblockSide + x] - kBlack);
      const int cb = raw[kCbAt + chroma] - kNoChroma;
      const int cr = raw[kCrAt + chroma] - kNoChroma;
      *out++ = From256ths(luma + 409 * cr);
      *out++ = From256ths(luma - 100 * cb - 208 * cr);
      *out++ = From256ths(luma + 516 * cb);
      *out++ = kOpaque;
    }
  }
}

bool DecodeStillPicture(ByteView frame, int width, int height, ByteSpan rgba) {
  if (frame.empty() || width < 0 || height < 0) return false;
  const ByteView raw = frame.subspan(1);
  const size_t count = static_cast<size_t>(width / kMacroblockSide) * (height / kMacroblockSide);
  if (raw.size() / kRawMacroblockBytes < count || rgba.size() / kRgbaMacroblockBytes < count) return false;
  for (size_t i = 0; i < count; ++i) {
    ConvertMacroblock(raw.subspan(i * kRawMacroblockBytes).first<kRawMacroblockBytes>(),
                      rgba.subspan(i * kRgbaMacroblockBytes).first<kRgbaMacroblockBytes>());
  }
  return true;
}

}  // namespace host::movie
