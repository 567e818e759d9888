#pragma once

// Small hand-made images, fonts and a console with the menu's display up, for the menu's tests.

#include <memory>
#include <string>
#include <vector>

#include "host/base/ByteWriter.h"
#include "host/gfx/Graphics.h"
#include "kioska/gfx/Gs.h"
#include "kioska/gfx/Vram.h"
#include "kioska/res/ResMan.h"
#include "kioska/vu/Commands.h"
#include "kioska/vu/Vu1.h"
#include "tests/support/TestConsole.h"

namespace test::kioska {

/// A bottom-up TGA: `pixels` are the file's bytes after the header, rows from the bottom.
inline host::Bytes Tga(int type, int mapType, int width, int height, int bits, host::ByteView body,
                       int descriptor = 0) {
  host::ByteWriter out;
  out.U8(0).U8(static_cast<uint8_t>(mapType)).U8(static_cast<uint8_t>(type)).Fill(5).U16(0).U16(0);
  out.U16(static_cast<uint16_t>(width)).U16(static_cast<uint16_t>(height)).U8(static_cast<uint8_t>(bits));
  out.U8(static_cast<uint8_t>(descriptor)).Append(body);
  return out.Release();
}

/// A true-colour image of one colour (blue, green, red, alpha bytes as a TGA stores them).
inline host::Bytes SolidTga(int width, int height, std::array<uint8_t, 4> bgra, bool alpha = true) {
  host::Bytes body;
  for (int i = 0; i < width * height; ++i) body.insert(body.end(), bgra.begin(), bgra.begin() + (alpha ? 4 : 3));
  return Tga(2, 0, width, height, alpha ? 32 : 24, body);
}

/// Uploads the matrices that take screen pixels to the GS window whose top left pixel is (`windowX`, `windowY`), and
/// pixels to a clip volume of the 640 x 448 screen.
inline void UploadScreenMatrices(float windowX, float windowY) {
  host::gfx::Matrix screen;
  screen[2] = {0, 0, 0, 0};
  screen[3] = {windowX, windowY, 1000, 1};
  host::gfx::Matrix clip;
  clip[0] = {1.0f / 320, 0, 0, 0};
  clip[1] = {0, 1.0f / 224, 0, 0};
  clip[2] = {0, 0, 0, 0};
  clip[3] = {-1, -1, 0, 1};
  ::kioska::Vu1UploadMatrix(screen, ::kioska::vu1::kScreenMatrix);
  ::kioska::Vu1UploadMatrix(clip, ::kioska::vu1::kClipMatrix);
}

/// The menu's display and a resource manager on a fresh console.
class MenuDisplay : public ConsoleTest {
 protected:
  void SetUp() override {
    ::kioska::VramReset();
    ::kioska::GsInit(640, 448);
    resources = std::make_unique<::kioska::ResMan>(::kioska::ResMan::kMenuSlots);
    ::kioska::SetResMan(resources.get());
    // The first flip points drawing at a cleared buffer.
    ::kioska::GsFlip();
    TakeText();
  }
  void TearDown() override {
    ::kioska::SetResMan(nullptr);
    resources.reset();
  }

  /// One 32-bit pixel of the buffer being drawn, as 0xAABBGGRR.
  uint32_t DrawnPixel(int x, int y) {
    std::array<uint8_t, 4> pixel{};
    host::gfx::ReadImage({.block = ::kioska::GsBackTBP(), .bufferWidth = 10, .x = x, .y = y, .width = 1, .height = 1},
                         pixel);
    return host::LoadScalar<uint32_t>(pixel.data());
  }

  std::unique_ptr<::kioska::ResMan> resources;
};

}  // namespace test::kioska
