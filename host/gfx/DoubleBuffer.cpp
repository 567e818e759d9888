/*
 * Works out the register settings for a pair of equal colour buffers and sends them to the GIF.
 * The DoubleBuffer constructor gives both indices the same settings, then moves index 1 behind the
 * first buffer by the size that BufferFormat::Pages gives. BeginDrawing must put the environment
 * before the clearing writes, because those draw into whatever target is set.
 */
#include "host/gfx/DoubleBuffer.h"

#include "host/gfx/Graphics.h"
#include "host/gfx/raster/Layout.h"

namespace host::gfx {
namespace {

int BufferWidth(int pixels) { return (pixels + kWidthUnit - 1) / kWidthUnit; }

void SendWrites(std::span<const Quadword> writes) {
  SendToGif(std::array{GifTag::Writes(static_cast<int>(writes.size()), true).Encode()});
  SendToGif(writes);
}

}  // namespace

int BufferFormat::Pages() const {
  const int pageHeight = Layout(0, 1, psm).PageHeight();
  // Both directions round up to whole pages. With a width unit of 64 and pages 32 lines high, 640
  // by 448 takes 10 * 14 = 140 pages.
  return BufferWidth(width) * ((height + pageHeight - 1) / pageHeight);
}

// Without a depth buffer the test becomes Always, as Never would reject every pixel, and the mask
// keeps depth writes out of memory.
DrawEnvironment DrawEnvironment::Default(const BufferFormat& format) {
  const bool hasDepth = format.depthTest != DepthTest::Never;
  return {
      .frame = {.fbw = BufferWidth(format.width), .psm = format.psm},
      .zbuf = {.zbp = 2 * format.Pages(), .psm = format.depthPsm, .zmsk = !hasDepth},
      .xyoffset = {(kWindowCentre - format.width / 2) * kSubpixels, (kWindowCentre - format.height / 2) * kSubpixels},
      .scissor = {.x1 = format.width - 1, .y1 = format.height - 1},
      .dthe = format.psm == Psm::Ct16,
      .test = {.zte = true, .ztst = hasDepth ? format.depthTest : DepthTest::Always},
  };
}

std::array<Quadword, 8> DrawEnvironment::Writes(Context context) const {
  return {AddressData(InContext(Reg::Frame_1, context), frame),
          AddressData(InContext(Reg::Zbuf_1, context), zbuf),
          AddressData(InContext(Reg::XyOffset_1, context), xyoffset),
          AddressData(InContext(Reg::Scissor_1, context), scissor),
          AddressData(Reg::PrModeCont, prmodecont),
          AddressData(Reg::ColClamp, colclamp),
          AddressData(Reg::Dthe, dthe),
          AddressData(InContext(Reg::Test_1, context), test)};
}

std::array<Quadword, 6> DrawEnvironment::ClearWrites(Rgbaq colour) const {
  // An offset that has been moved by part of a line still clears the same pixels.
  const auto corner = [this](int x, int y) {
    return Xyz{xyoffset.ofx + x * kSubpixels, xyoffset.ofy + y * kSubpixels};
  };
  // The depth test is opened for the sprite and put back by the last write. The far corner is one
  // past the scissor's inclusive edge, because a sprite leaves out its right and bottom edges.
  return {AddressData(Reg::Test_1, PixelTest{.zte = true, .ztst = DepthTest::Always}),
          AddressData(Reg::Prim, Prim{PrimType::Sprite}),
          AddressData(Reg::Rgbaq, colour),
          AddressData(Reg::Xyz2, corner(scissor.x0, scissor.y0)),
          AddressData(Reg::Xyz2, corner(scissor.x1 + 1, scissor.y1 + 1)),
          AddressData(Reg::Test_1, test)};
}

void DrawEnvironment::Put(Context context) const { SendWrites(Writes(context)); }

DoubleBuffer::DoubleBuffer(Scan scan, const BufferFormat& format) {
  display.fill(DisplayEnvironment::Default(scan, format.psm, format.width, format.height));
  draw.fill(DrawEnvironment::Default(format));
  display[1].SetPage(format.Pages());
  // Only the colour page moves, so both environments share one depth buffer.
  draw[1].frame.fbp = format.Pages();
}

void DoubleBuffer::BeginDrawing(int index) const {
  draw[index].Put();
  SendWrites(draw[index].ClearWrites(clearColour));
}

void DoubleBuffer::Swap(int shown) const {
  Show(shown);
  BeginDrawing(1 - shown);
}

}  // namespace host::gfx
