/*
 * Turns a Canvas into the bytes of a BMP, a GIF or bare RGB triples, built whole in memory. The
 * GIF writer maps pixels to the palette with PaletteIndex and writes the palette with
 * PaletteColour, so the two must agree on the order of entries. It packs its codes through
 * BitWriter and does not compress: each pixel is a literal code, and regular clear codes keep the
 * code size fixed.
 */
#include "sampledisc/konfigo/ImageFiles.h"

#include <array>
#include <stdexcept>
#include <string>

#include "host/base/ByteWriter.h"

namespace sampledisc {
namespace {

constexpr int kLevels = 6;
constexpr int kMinimumCodeSize = 8;
constexpr int kClearCode = 1 << kMinimumCodeSize, kEndCode = kClearCode + 1;
/// Literal codes between clear codes, so that the reader's table never outgrows 9-bit codes.
constexpr int kLiteralsPerClear = 254;

// Rounds to the nearest of six levels that are 51 apart: 127 gives 762 / 255 = 2, and 128 gives
// 767 / 255 = 3.
int Level(uint8_t value) { return (value * (kLevels - 1) + 127) / 255; }

/// Entry 0 is black; then a 6 x 6 x 6 cube.
uint8_t PaletteIndex(Colour colour) {
  const int r = Level(colour.r), g = Level(colour.g), b = Level(colour.b);
  // Channels up to 25 round to level 0, so very dark colours become entry 0 as well. Entry 1, the
  // cube's own black, is never chosen.
  if (r == 0 && g == 0 && b == 0) return 0;
  return static_cast<uint8_t>(1 + (r * kLevels + g) * kLevels + b);
}

// The inverse of PaletteIndex: pure red is 1 + (5 * 6 + 0) * 6 + 0 = 181, and 181 gives back
// levels 5, 0, 0.
Colour PaletteColour(int index) {
  if (index == 0) return {};
  const int cube = index - 1;
  const auto value = [](int level) { return static_cast<uint8_t>(level * 255 / (kLevels - 1)); };
  return {value(cube / (kLevels * kLevels)), value(cube / kLevels % kLevels), value(cube % kLevels)};
}

// Packs codes from the lowest bit up, as GIF wants them. mBit is the next free bit of the last
// byte, and 0 means that a new byte must be started. The 9-bit code 256 fills one byte with 0 and
// puts a 1 in the lowest bit of the next.
class BitWriter {
 public:
  void Put(int code, int size) {
    for (int i = 0; i < size; ++i) {
      if (mBit == 0) mBytes.push_back(0);
      mBytes.back() |= static_cast<uint8_t>((code >> i & 1) << mBit);
      mBit = (mBit + 1) % 8;
    }
  }
  const Bytes& Data() const { return mBytes; }

 private:
  Bytes mBytes;
  int mBit = 0;
};

}  // namespace

Bytes WriteBmp(const Canvas& canvas) {
  // konfigo's reader takes rows without padding: pad or cut the picture where it is made.
  if (canvas.Width() % 4 != 0) {
    throw std::runtime_error("a BMP for konfigo needs a width that is a multiple of 4, and this picture is " +
                             std::to_string(canvas.Width()) + " wide");
  }
  const uint32_t pixels = static_cast<uint32_t>(canvas.Width() * canvas.Height() * 3);
  host::ByteWriter out;
  // 54 is the 14-byte file header plus the 40-byte picture header, the offset at which the pixels
  // begin.
  out.U8('B').U8('M').U32(54 + pixels).U32(0).U32(54);
  out.U32(40)
      .I32(canvas.Width())
      .I32(canvas.Height())
      .U16(1)
      .U16(24)
      .U32(0)
      .U32(pixels)
      .I32(2835)
      .I32(2835)
      .U32(0)
      .U32(0);
  // The positive height in the header promises the bottom row first.
  for (int y = canvas.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Colour c = canvas.At(x, y);
      out.U8(c.b).U8(c.g).U8(c.r);
    }
  }
  return out.Release();
}

Bytes WriteGif(const Canvas& canvas) {
  host::ByteWriter out;
  for (const char c : std::string_view("GIF87a")) out.U8(static_cast<uint8_t>(c));
  out.U16(static_cast<uint16_t>(canvas.Width())).U16(static_cast<uint16_t>(canvas.Height()));
  out.U8(0xF7).U8(0).U8(0);
  for (int i = 0; i < 256; ++i) {
    // The flags byte announces 256 entries, so the table is filled up with black after the 217 in
    // use.
    const Colour c = PaletteColour(i < 1 + kLevels * kLevels * kLevels ? i : 0);
    out.U8(c.r).U8(c.g).U8(c.b);
  }
  out.U8(0x2C).U16(0).U16(0).U16(static_cast<uint16_t>(canvas.Width())).U16(static_cast<uint16_t>(canvas.Height()));
  out.U8(0).U8(kMinimumCodeSize);

  BitWriter bits;
  const int codeSize = kMinimumCodeSize + 1;
  bits.Put(kClearCode, codeSize);
  int literals = 0;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      // After a clear code 254 literals make the reader add 253 entries, 258 to 510. One more
      // would bring it to 511, where codes grow to 10 bits.
      if (literals == kLiteralsPerClear) {
        bits.Put(kClearCode, codeSize);
        literals = 0;
      }
      bits.Put(PaletteIndex(canvas.At(x, y)), codeSize);
      ++literals;
    }
  }
  bits.Put(kEndCode, codeSize);
  const Bytes& data = bits.Data();
  // GIF data travels in blocks of at most 255 bytes, each after its length; a length of 0 ends
  // them.
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t length = std::min<size_t>(255, data.size() - at);
    out.U8(static_cast<uint8_t>(length));
    for (size_t i = 0; i < length; ++i) out.U8(data[at + i]);
  }
  out.U8(0).U8(0x3B);
  return out.Release();
}

Bytes WriteRaw24(const Canvas& canvas) {
  Bytes bytes;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Colour c = canvas.At(x, y);
      bytes.insert(bytes.end(), {c.r, c.g, c.b});
    }
  }
  return bytes;
}

}  // namespace sampledisc
