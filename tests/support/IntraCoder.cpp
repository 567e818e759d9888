/*
 * Encodes raw macroblocks as an MPEG intra bit stream, in MPEG-1 or MPEG-2 form.
 * EncodeIntraMacroblocks splits each macroblock into six blocks of 8 by 8 samples, and PutBlock
 * transforms, quantises and writes them through one shared Bits. The DC predictors live in
 * EncodeIntraMacroblocks and are updated by PutBlock, so blocks must be coded in stream order.
 */
#include "tests/support/IntraCoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace test {
namespace {

// Maps a position in the scan to an index in the row-by-row block. Low frequencies come first,
// which gathers the zeros at the end.
constexpr std::array<int, 64> kZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// The quantiser step for each frequency, row by row. The first entry goes unused, since PutBlock
// divides the DC value by 8 itself.
constexpr std::array<int, 64> kIntraMatrix = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                              19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                              22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                              26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};
/// The size codes of a DC difference, by size: the luminance code and its length, then the chrominance code and its.
struct DcSizeCode {
  int luma, lumaLength, chroma, chromaLength;
};
constexpr std::array<DcSizeCode, 12> kDcSizes = {{
    {0b100, 3, 0b00, 2},
    {0b00, 2, 0b01, 2},
    {0b01, 2, 0b10, 2},
    {0b101, 3, 0b110, 3},
    {0b110, 3, 0b1110, 4},
    {0b1110, 4, 0b11110, 5},
    {0b11110, 5, 0b111110, 6},
    {0b111110, 6, 0b1111110, 7},
    {0b1111110, 7, 0b11111110, 8},
    {0b11111110, 8, 0b111111110, 9},
    {0b111111110, 9, 0b1111111110, 10},
    {0b111111111, 9, 0b1111111111, 10},
}};

class Bits {
 public:
  // Writes the lowest `bits` bits of `value`, highest first: Put(0b101, 3) into an empty stream
  // makes the byte 0xA0. A byte is added when its first bit is due, so the unused end of the last
  // one is zero.
  void Put(uint32_t value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) {
      if (mUsed == 0) mBytes.push_back(0);
      if ((value >> bit) & 1) mBytes.back() |= static_cast<uint8_t>(0x80 >> mUsed);
      mUsed = (mUsed + 1) % 8;
    }
  }
  host::Bytes Take() { return std::move(mBytes); }

 private:
  host::Bytes mBytes;
  int mUsed = 0;
};

using Block = std::array<double, 64>;

// A direct two-dimensional DCT, slow but plain. Its scaling makes the first coefficient eight
// times the block's mean: 64 samples of 200 give 1600.
Block ForwardDct(const std::array<int, 64>& samples) {
  Block out{};
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          sum += samples[y * 8 + x] * std::cos((2 * x + 1) * u * std::numbers::pi / 16) *
                 std::cos((2 * y + 1) * v * std::numbers::pi / 16);
        }
      }
      const double cu = u ? 1 : std::numbers::sqrt2 / 2, cv = v ? 1 : std::numbers::sqrt2 / 2;
      out[v * 8 + u] = sum * cu * cv / 4;
    }
  }
  return out;
}

void PutBlock(Bits& bits, const std::array<int, 64>& samples, bool luma, int& predictor, bool mpeg1, int scale) {
  const Block f = ForwardDct(samples);
  // Dividing by 8 gives back the mean, 200 for that block, which fits the 8-bit DC range.
  const int dc = std::clamp(static_cast<int>(std::lround(f[0] / 8)), 0, 255);
  const int difference = dc - predictor;
  predictor = dc;
  // The size is the number of bits in the difference's magnitude. With values from 0 to 255 it is
  // at most 8, inside the table.
  const int size = difference == 0 ? 0 : static_cast<int>(std::bit_width(static_cast<unsigned>(std::abs(difference))));
  const DcSizeCode& code = kDcSizes[static_cast<size_t>(size)];
  if (luma)
    bits.Put(static_cast<uint32_t>(code.luma), code.lumaLength);
  else
    bits.Put(static_cast<uint32_t>(code.chroma), code.chromaLength);
  // A negative difference is sent with (1 << size) - 1 added, so its first bit is 0: 5 is sent as
  // 101, and -5 becomes 2, sent as 010.
  if (size) bits.Put(static_cast<uint32_t>(difference > 0 ? difference : difference + (1 << size) - 1), size);
  int run = 0;
  for (int i = 1; i < 64; ++i) {
    const int at = kZigzag[static_cast<size_t>(i)];
    // Reconstruction is level x matrix x scale / 8, for both kinds of data.
    const int limit = mpeg1 ? 255 : 2047;
    // The inverse of that reconstruction: a coefficient of 96 with matrix entry 16 and scale 4
    // gives 96 x 8 / 64 = 12, and 12 x 16 x 4 / 8 is 96 again. The clamp keeps the level within
    // what its escape code can hold.
    const int level = std::clamp(
        static_cast<int>(std::lround(f[static_cast<size_t>(at)] * 8 / (kIntraMatrix[static_cast<size_t>(at)] * scale))),
        -limit, limit);
    if (level == 0) {
      // Zeros after the last coded level are not written; the end-of-block code stands for them.
      ++run;
      continue;
    }
    // Every level is sent as an escape code with a 6-bit run, which spares the table of run and
    // level codes at the cost of a longer stream. A run is at most 62, so it fits.
    bits.Put(0b000001, 6);
    bits.Put(static_cast<uint32_t>(run), 6);
    if (!mpeg1) {
      // Twelve bits of two's complement: -3 becomes 0xFFD.
      bits.Put(static_cast<uint32_t>(level) & 0xFFF, 12);
    } else if (level >= -127 && level <= 127) {
      bits.Put(static_cast<uint32_t>(level) & 0xFF, 8);
    } else {
      // Levels beyond 127 take two bytes in MPEG-1: 200 is 0x00 0xC8, and -200 is 0x80 0x38. The
      // one-byte form above yields neither 0x00 nor 0x80, so a reader can tell the two apart.
      bits.Put(level > 0 ? 0x00 : 0x80, 8);
      bits.Put(static_cast<uint32_t>(level > 0 ? level : level + 256), 8);
    }
    run = 0;
  }
  bits.Put(0b10, 2);  // end of block
}

}  // namespace

// `raw` holds 384 bytes per macroblock: 16 by 16 luminance samples, then two chrominance blocks of
// 64. An incomplete macroblock at the end is left out. The scale divides the coefficients and is
// written in five bits, so it must be from 1 to 31.
host::Bytes EncodeIntraMacroblocks(host::ByteView raw, bool mpeg1, int quantiserScale) {
  constexpr size_t kMacroblock = 384;
  Bits bits;
  // One predictor for luminance and one for each chrominance block, starting at mid-grey. They
  // carry on from macroblock to macroblock, as the stream has no slice start that would reset
  // them.
  std::array<int, 3> predictors{128, 128, 128};
  for (size_t mb = 0; mb * kMacroblock + kMacroblock <= raw.size(); ++mb) {
    const uint8_t* pixels = raw.data() + mb * kMacroblock;
    bits.Put(1, 1);  // the next macroblock
    if (mb == 0) {
      // The scale is sent once; the later macroblocks use the type without one and keep it.
      bits.Put(0b01, 2);  // intra, with a quantiser scale
      bits.Put(static_cast<uint32_t>(quantiserScale), 5);
    } else {
      bits.Put(1, 1);  // intra
    }
    for (int block = 0; block < 6; ++block) {
      std::array<int, 64> samples{};
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          // Blocks 0 to 3 are the quarters of the luminance square: block 3 starts at row 8,
          // column 8, which is byte 136. Blocks 4 and 5 start at bytes 256 and 320.
          samples[static_cast<size_t>(y * 8 + x)] = block < 4 ? pixels[(block / 2 * 8 + y) * 16 + block % 2 * 8 + x]
                                                              : pixels[256 + (block - 4) * 64 + y * 8 + x];
        }
      }
      PutBlock(bits, samples, block < 4, predictors[static_cast<size_t>(block < 4 ? 0 : block - 3)], mpeg1,
               quantiserScale);
    }
  }
  return bits.Take();
}

}  // namespace test
