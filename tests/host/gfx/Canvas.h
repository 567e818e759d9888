/*
 * Gives drawing tests a small frame to draw into and read back. The constructor runs Begin, after
 * which Set, Colour and At send single register writes, Fill and Blit build sprites from them, and
 * Pixel and Pixels read the first buffer's memory.
 */
#pragma once

#include <vector>

#include "host/gfx/DoubleBuffer.h"
#include "host/gfx/Graphics.h"
#include "tests/support/TestConsole.h"

namespace host::gfx {

/// A console that draws into a cleared 128 x 64 frame at page 0, in pixel coordinates, with a depth buffer.
class Canvas : public test::ConsoleTest {
 protected:
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 64;
  static constexpr int kTextureBlock = 1024;
  static constexpr int kPaletteBlock = 2048;

  Canvas() { Begin(Psm::Ct32, Psm::Z24); }

  void Begin(Psm psm, Psm depthPsm) {
    mBuffers = DoubleBuffer(Scan::InterlacedField, {kWidth, kHeight, psm, DepthTest::GreaterEqual, depthPsm});
    // With no offset a vertex at 0 is pixel 0. This has to come before BeginDrawing, which puts
    // the environment to use.
    for (DrawEnvironment& environment : mBuffers.draw) environment.xyoffset = {};
    mBuffers.Show(0);
    mBuffers.BeginDrawing(0);
  }

  static void Set(Reg reg, auto value) {
    SendToGif(std::array{GifTag::Writes(1, true).Encode(), AddressData(reg, value)});
  }
  static void Colour(uint32_t abgr, float q = 1) { Set(Reg::Rgbaq, abgr | Pack(Rgbaq{.q = q})); }
  // Positions are cut to sixteenths, so 37.3 becomes 596 / 16 = 37.25. This write also sends the
  // vertex off, so its colour and texture coordinates must be set first.
  static void At(float x, float y, uint32_t z = 0, int fog = 255) {
    Set(Reg::Xyzf2, Xyzf{int(x * 16), int(y * 16), z, fog});
  }

  // Right and bottom are left out: 5 to 6 covers row 5. The type in prim is overwritten, so
  // callers pass just flags.
  static void Fill(int left, int top, int right, int bottom, uint32_t abgr, uint32_t z = 0, Prim prim = {}) {
    prim.type = PrimType::Sprite;
    Set(Reg::Prim, prim);
    Colour(abgr);
    At(left, top, z), At(right, bottom, z);
  }

  /// The current texture from (u, v) on, a texel a pixel.
  static void Blit(int width, int height, float u = 0.5f, float v = 0.5f, uint32_t abgr = 0x8080'8080) {
    Set(Reg::Prim, Prim{.type = PrimType::Sprite, .tme = true, .fst = true});
    Colour(abgr);
    Set(Reg::Uv, Uv{int(u * 16), int(v * 16)}), At(0, 0);
    Set(Reg::Uv, Uv{int((u + width) * 16), int((v + height) * 16)}), At(width, height);
  }

  static void Upload(const ImageArea& area, const std::vector<uint32_t>& words) {
    UploadImage(area, {reinterpret_cast<const uint8_t*>(words.data()), words.size() * sizeof(uint32_t)});
  }
  static std::vector<uint32_t> Read(const ImageArea& area) {
    std::vector<uint32_t> words((area.width * area.height * BitsPerPixel(area.psm) + 31) / 32);
    ReadImage(area, {reinterpret_cast<uint8_t*>(words.data()), words.size() * sizeof(uint32_t)});
    return words;
  }
  // Reads page 0 whichever buffer is being drawn; a 16-bit pixel comes back in the word's low
  // half.
  uint32_t Pixel(int x, int y) const { return Read({0, 2, mBuffers.draw[0].frame.psm, x, y, 1, 1})[0]; }
  static std::vector<uint32_t> Pixels() { return Read({0, 2, Psm::Ct32, 0, 0, kWidth, kHeight}); }

  DoubleBuffer mBuffers;
};

}  // namespace host::gfx
