#include <gmock/gmock.h>

#include <cmath>
#include <set>

#include "host/gfx/Graphics.h"
#include "kioska/movie/FrameUpload.h"
#include "tests/support/TestConsole.h"

namespace kioska {
namespace {

using FrameUploadTest = test::ConsoleTest;

struct Ycc {
  int y, cb, cr;
};

/// The colour that the conversion should give, by the textbook formula.
uint32_t Expected(int y, int cb, int cr) {
  const double l = 1.164384 * (y - 16);
  const auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); };
  return byte(l - 0.001055 * (cb - 128) + 1.595670 * (cr - 128)) |
         byte(l - 0.391260 * (cb - 128) - 0.813005 * (cr - 128)) << 8 |
         byte(l + 2.017415 * (cb - 128) + 0.001127 * (cr - 128)) << 16;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 1) return false;
  }
  return true;
}

class Picture {
 public:
  /// `columns` x `rows` macroblocks; each is filled by `fill`, which may make the luma depend on the line.
  Picture(int columns, int rows, std::function<Ycc(int x, int y, int line)> fill)
      : columns(columns), rows(rows), slot(columns * rows * 384) {
    uint8_t* bytes = slot.Span().data();
    for (int x = 0; x < columns; ++x) {
      for (int y = 0; y < rows; ++y) {
        uint8_t* block = bytes + (x * rows + y) * 384;
        for (int line = 0; line < 16; ++line) std::fill_n(block + 16 * line, 16, fill(x, y, line).y);
        std::fill_n(block + 256, 64, fill(x, y, 0).cb);
        std::fill_n(block + 320, 64, fill(x, y, 0).cr);
      }
    }
  }

  int columns, rows;
  host::EeBuffer slot;
};

/// Field lines of both buffers, 32 bits a pixel.
std::vector<uint32_t> ReadBuffers(int width) {
  host::gfx::FinishDrawing();
  std::vector<uint32_t> pixels(width * 512);
  host::gfx::ReadImage({.block = 0, .bufferWidth = 12, .width = width, .height = 512},
                       {reinterpret_cast<uint8_t*>(pixels.data()), pixels.size() * 4});
  return pixels;
}

TEST_F(FrameUploadTest, EachPassDrawsItsFieldOfEveryMacroblock) {
  MovieDisplay display;
  MovieGsSetup(display, 720, 240);
  MovieGsClear(display, 0x80000000);
  EXPECT_EQ(display.page[1], 96);
  ConversionChains chains;
  MicrocodeTable microcode{};
  MovieMicrocodeTable(chains, microcode);
  EXPECT_EQ(std::set<host::EeAddress>(microcode.begin(), microcode.end()).size(), microcode.size());

  // White, a luma ramp, red and blue.
  const Ycc red{81, 90, 240}, blue{41, 240, 110};
  Picture picture(2, 2, [&](int x, int y, int line) {
    if (x == 0) return y == 0 ? Ycc{235, 128, 128} : Ycc{16 + 12 * line, 128, 128};
    return y == 0 ? red : blue;
  });
  host::EeBuffer packet(PicturePacketQuadwords(32, 32) * 16);
  const size_t size = BuildPicturePacket(host::gfx::QuadwordsAt(packet.Start(), packet.Size() / 16),
                                         picture.slot.Start(), 32, 32, chains.MicrocodeSetupChain());
  ASSERT_EQ(size, PicturePacketQuadwords(32, 32));

  // The luma line that output line `line` of a field shows: both fields of a frame picture, the second field of a
  // field picture for either pass.
  const struct {
    FieldMode mode;
    int (*luma)(int buffer, int line);
  } modes[] = {{FieldMode::Progressive, [](int buffer, int line) { return 2 * line + buffer; }},
               {FieldMode::Interlaced, [](int buffer, int line) { return 2 * line + buffer; }},
               {FieldMode::FieldPicture, [](int, int line) { return 8 + line; }}};
  for (const auto& [mode, lumaLine] : modes) {
    MovieGsClear(display, 0x80000000);
    MovieSelectMicrocode(chains, microcode, mode, 0, 0, 0);
    MovieKick(packet.Start());
    MovieSelectMicrocode(chains, microcode, mode, 1, 0, 512 * 8);
    MovieKick(packet.Start());
    EXPECT_TRUE(host::gfx::FinishEvent());
    host::gfx::ClearFinishEvent();

    const std::vector<uint32_t> pixels = ReadBuffers(64);
    const auto at = [&](int buffer, int x, int line) { return pixels[(256 * buffer + line) * 64 + x] & 0xFFFFFF; };
    for (int buffer = 0; buffer < 2; ++buffer) {
      // A macroblock row is 8 field lines, one row down from the buffer's top.
      EXPECT_EQ(at(buffer, 3, 8 + 2), 0xFFFFFFu) << "white";
      EXPECT_TRUE(Near(at(buffer, 20, 8 + 5), Expected(red.y, red.cb, red.cr))) << std::hex << at(buffer, 20, 13);
      EXPECT_TRUE(Near(at(buffer, 20, 16 + 5), Expected(blue.y, blue.cb, blue.cr)));
      // The last column is its own right-hand neighbour: its last pixel keeps its colour.
      EXPECT_EQ(at(buffer, 31, 16 + 5), at(buffer, 30, 16 + 5));
      for (int line = 0; line < 8; ++line) {
        const int luma = 16 + 12 * lumaLine(buffer, line);
        EXPECT_TRUE(Near(at(buffer, 5, 16 + line), Expected(luma, 128, 128)))
            << static_cast<int>(mode) << " " << buffer << " " << line;
      }
      EXPECT_EQ(at(buffer, 40, 12), 0u) << "outside the picture";
      EXPECT_EQ(at(buffer, 3, 4), 0u) << "above the picture";
    }
  }
}

TEST_F(FrameUploadTest, PacketsRefusePicturesThatDoNotFit) {
  host::EeBuffer packet(PicturePacketBytes());
  host::EeBuffer slot(kSlotBytes);
  const auto memory = host::gfx::QuadwordsAt(packet.Start(), packet.Size() / 16);
  EXPECT_GT(BuildPicturePacket(memory, slot.Start(), 720, 480, slot.Start()), 0u);
  const struct { int width, height; } refused[] = {{736, 480}, {720, 496}, {0, 16}, {24, 16}};
  for (const auto& c : refused)
    EXPECT_EQ(BuildPicturePacket(memory, slot.Start(), c.width, c.height, slot.Start()), 0u);
  EXPECT_EQ(BuildPicturePacket(memory.first(100), slot.Start(), 64, 64, slot.Start()), 0u);
}

}  // namespace
}  // namespace kioska
