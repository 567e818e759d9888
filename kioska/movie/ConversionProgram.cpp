/*
 * Turns a macroblock of Y, Cb and Cr samples in the vector unit's data memory into 128 coloured
 * points. A start copies weights, matrix and offsets into registers that the routines share. Each
 * continue sends the buffer finished before, converts the current one and takes the next buffer's
 * address from it. The end stub sends the last buffer, so a send has to run the start, the
 * continues and the end stub in that order.
 */
#include "kioska/movie/ConversionProgram.h"

#include <algorithm>
#include <array>

#include "host/base/Float.h"

namespace kioska {

using host::gfx::Quadword;
using host::gfx::VectorUnit;

namespace {

constexpr int kLines = 8;
constexpr int kWidth = 16;
constexpr int kChromaColumns = 8;
constexpr int kFirstChromaRow = -2;
constexpr int kChromaRows = 12;
constexpr int kLumaOffset = 3;
constexpr int kNeighbourChroma = 35;
constexpr int kOwnChroma = 195;
/// Sixteenths of a pixel.
constexpr int kSubpixels = 16;

/// Which luma line an output line shows, which two chroma rows it mixes, and which weight pair it uses.
struct LinePlan {
  int luma;
  int upper;
  int lower;
  int weights;
};

LinePlan PlanOf(FieldMode mode, int pass, int line) {
  const int pair = (line + 1) / 2;
  switch (mode) {
    case FieldMode::Interlaced: {
      const int upper = 2 * pair - 2 + pass;
      return {2 * line + pass, upper, upper + 2, line % 2};
    }
    case FieldMode::FieldPicture:
      return {kLines + line, 3 + pair, 4 + pair, line % 2};
    case FieldMode::Progressive:
      return {2 * line + pass, line - 1 + pass, line + pass, 0};
  }
  return {};
}

}  // namespace

struct ConversionRegisters {
  std::array<std::array<float, 3>, 2> weights{};
  /// The colour matrix's columns for Y, Cb, Cr and the luma quadword's w, and the offsets of Y, Cb and Cr.
  std::array<std::array<float, 4>, 4> columns{};
  std::array<float, 3> offsets{};
  int xOffset = 0, yOffset = 0;
  int x = 0, y = 0;
  // BuildPicturePacket fills the buffer of the same index first; the two must agree.
  int current = kInputBuffers[1];
  int pending = -1;  ///< the buffer whose points wait to be sent
};

std::shared_ptr<ConversionRegisters> MakeConversionRegisters() { return std::make_shared<ConversionRegisters>(); }

namespace {

// Has to run before the input buffers are filled: the constants at 7 to 13 lie where the first
// input buffer begins.
void TakeConstants(VectorUnit& unit, ConversionRegisters& r, FieldMode mode) {
  const int pairs = mode == FieldMode::Progressive ? 1 : 2;
  for (int k = 0; k < 2; ++k) {
    // Progressive sends one weight quadword, so the second turn reads the first address again and
    // both pairs become equal.
    const Quadword& source = unit[kWeightsAddress + std::min(k, pairs - 1)];
    r.weights[k] = {source.Float(0), source.Float(1), source.Float(2)};
  }
  for (int c = 0; c < 4; ++c) {
    const Quadword& column = unit[kConstantsAddress + c];
    r.columns[c] = {column.Float(0), column.Float(1), column.Float(2), column.Float(3)};
  }
  const Quadword& offsets = unit[kConstantsAddress + 4];
  r.offsets = {offsets.Float(0), offsets.Float(1), offsets.Float(2)};
  const Quadword& position = unit[kConstantsAddress + 6];
  r.xOffset = r.x = position.Int(0);
  r.yOffset = r.y = position.Int(1);
  r.current = kInputBuffers[1];
  r.pending = -1;
}

// Half is added for rounding, and the clamp catches matrix results outside a byte: 300 gives 255,
// -20 gives 0.
int ToByte(float value) { return std::clamp(host::ToInt(value + 0.5f), 0, 255); }

void ConvertMacroblock(VectorUnit& unit, ConversionRegisters& r, FieldMode mode, int pass) {
  const int base = r.current;
  const int next = unit[base + 1].Int(0);
  // The buffer holds steps, not positions, so the drawing offset taken at the start carries
  // through every macroblock of the send.
  r.x += unit[base + 2].Int(0);
  r.y += unit[base + 2].Int(1);

  // Everything is read before the points overwrite the buffer.
  std::array<float, kWidth * kWidth> luma;
  float lumaW = 0;
  for (int i = 0; i < kWidth * kWidth; ++i) luma[i] = static_cast<float>(unit[base + kLumaOffset + i].word[0]);
  lumaW = static_cast<float>(unit[base + kLumaOffset].word[3]);
  // Rows -2 to 9; column 8 is the neighbour's first.
  std::array<std::array<std::array<float, kChromaColumns + 1>, kChromaRows>, 2> chroma;
  for (int row = 0; row < kChromaRows; ++row) {
    // Row -2 gives -16, so the macroblock's own chroma spans base + 179 to base + 274. It shares
    // quadwords with the luma but sits in other words of them.
    const int offset = 8 * (row + kFirstChromaRow);
    for (int plane = 0; plane < 2; ++plane) {
      for (int column = 0; column < kChromaColumns; ++column)
        chroma[plane][row][column] = static_cast<float>(unit[base + kOwnChroma + offset + column].word[1 + plane]);
      chroma[plane][row][kChromaColumns] = static_cast<float>(unit[base + kNeighbourChroma + offset].word[1 + plane]);
    }
  }

  const auto& [lumaColumn, cbColumn, crColumn, wColumn] = r.columns;
  for (int line = 0; line < kLines; ++line) {
    const LinePlan plan = PlanOf(mode, pass, line);
    const auto& weights = r.weights[plan.weights];
    std::array<std::array<float, kChromaColumns + 1>, 2> mixed;
    for (int plane = 0; plane < 2; ++plane) {
      for (int column = 0; column <= kChromaColumns; ++column) {
        mixed[plane][column] = weights[0] * chroma[plane][plan.upper - kFirstChromaRow][column] +
                               weights[1] * chroma[plane][plan.lower - kFirstChromaRow][column];
      }
    }
    for (int p = 0; p < kWidth; ++p) {
      const int k = p / 2;
      float cb = mixed[0][k], cr = mixed[1][k];
      // Chroma has half the luma's width: pixel 6 takes column 3 as it is, pixel 7 half the sum of
      // columns 3 and 4, and pixel 15 needs the neighbour's column 8.
      if (p % 2) {
        cb = weights[2] * (mixed[0][k] + mixed[0][k + 1]);
        cr = weights[2] * (mixed[1][k] + mixed[1][k + 1]);
      }
      const float y = luma[plan.luma * kWidth + p] + r.offsets[0];
      cb += r.offsets[1];
      cr += r.offsets[2];
      int rgba[4];
      for (int c = 0; c < 4; ++c) {
        rgba[c] = ToByte(lumaColumn[c] * y + cbColumn[c] * cb + crColumn[c] * cr + wColumn[c] * lumaW);
      }
      // Colour then position, in the register order of the output tag. The last point ends at base
      // + 256, and the tag at base is left whole.
      const int out = base + 1 + 2 * (line * kWidth + p);
      unit[out] = Quadword::OfInts(rgba[0], rgba[1], rgba[2], rgba[3]);
      unit[out + 1] = Quadword::OfInts(r.x + kSubpixels * p, r.y + kSubpixels * line, 0, 0);
    }
  }
  r.pending = base;
  r.current = next;
}

}  // namespace

VectorUnit::Routine ConversionProgram(std::shared_ptr<ConversionRegisters> registers, FieldMode mode, int pass) {
  return [registers, mode, pass](VectorUnit& unit) {
    if (!unit.Continued()) return TakeConstants(unit, *registers, mode);
    // The kick has to come before the conversion, which sets pending to the new buffer and so
    // forgets the old one.
    if (registers->pending >= 0) unit.Kick(registers->pending);
    ConvertMacroblock(unit, *registers, mode, pass);
  };
}

VectorUnit::Routine ConversionEndStub(std::shared_ptr<ConversionRegisters> registers) {
  return [registers](VectorUnit& unit) {
    // Pending is cleared as it is sent, so the same points can't go out a second time.
    if (registers->pending >= 0) unit.Kick(std::exchange(registers->pending, -1));
  };
}

}  // namespace kioska
