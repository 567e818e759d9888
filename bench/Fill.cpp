// The fill rate, from GIF packet to video memory: eight layers of 2,240 bilinear, perspective, shaded, fogged, blended
// and depth-tested triangles on a 640 x 448 frame. An argument sets the number of drawing threads.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/gfx/DoubleBuffer.h"
#include "host/gfx/Graphics.h"

namespace {

using namespace host::gfx;

// Width and height must be multiples of kCell, because the grid's cell counts come from integer
// division: 640 / 16 = 40 by 448 / 16 = 28.
constexpr BufferFormat kFormat{640, 448, Psm::Ct32, DepthTest::GreaterEqual, Psm::Z16};
constexpr int kCell = 16;
constexpr int kLayers = 8;
constexpr int kFrames = 120;

void SetUpTexture() {
  constexpr int kLog2Size = 8, kSize = 1 << kLog2Size;
  // The texture starts past three frames' worth of pages, so a change of format moves it too.
  const ImageArea area{.block = 3 * kFormat.Pages() * kBlocksPerPage,
                       .bufferWidth = kSize / kWidthUnit,
                       .width = kSize,
                       .height = kSize};
  host::Bytes texels(kSize * kSize * sizeof(uint32_t));
  // The product wraps at 32 bits; the odd multiplier keeps all 65,536 texels different.
  for (uint32_t i = 0; i < kSize * kSize; ++i) host::StoreScalar(&texels[i * sizeof(uint32_t)], i * 2654435761u);
  UploadImage(area, texels);

  std::array<Quadword, 4> packet;
  PacketWriter(packet)
      .OpenGif(GifTag::Writes())
      .Set(Reg::Tex0_1,
           Tex0{.tbp0 = area.block, .tbw = area.bufferWidth, .tw = kLog2Size, .th = kLog2Size, .tcc = true})
      .Set(Reg::Tex1_1, Tex1{.mmag = Filter::Linear, .mmin = Filter::Linear})
      .Set(Reg::Alpha_1, kBlendOver)
      .CloseGif();
  SendToGif(packet);
}

std::vector<Quadword> MakeLayer(const XyOffset& offset) {
  // The tag announces the count up front, so the loops must push three quadwords for exactly 40 *
  // 28 * 6 = 6,720 vertices.
  constexpr int kVertices = kFormat.width / kCell * (kFormat.height / kCell) * 6;
  constexpr Prim kPrim{.type = PrimType::Triangle, .iip = true, .tme = true, .fge = true, .abe = true};
  std::vector<Quadword> layer{
      GifTag::Of(GifMode::Packed, {Reg::St, Reg::Rgbaq, Reg::Xyzf2}, kVertices, true).WithPrim(kPrim).Encode()};
  for (int top = 0; top < kFormat.height; top += kCell) {
    for (int left = 0; left < kFormat.width; left += kCell) {
      // Bit 0 of a corner picks right, bit 1 bottom; the two triangles share the edge from 1 to 2.
      for (const int corner : {0, 1, 2, 1, 3, 2}) {
        const int x = left + corner % 2 * kCell, y = top + corner / 2 * kCell;
        const float u = static_cast<float>(x) / kFormat.width, v = static_cast<float>(y) / kFormat.height;
        // q falls from 1 at the top to 0.5 at the bottom; dividing s and t by it gives u and v
        // back.
        const float q = 1 / (1 + v);
        // St goes first: in packed mode its q is held and written with the colour, and the
        // position then completes the vertex.
        layer.push_back(PackedSt(u * q, v * q, q));
        layer.push_back(PackedRgba(u * 128, v * 128, 128, 64));
        // Every layer has the same depth, which GreaterEqual lets pass, so earlier layers don't
        // hide later ones.
        layer.push_back(PackedXyzf(offset.ofx + x * kSubpixels, offset.ofy + y * kSubpixels, 0x8000, 255 * q));
      }
    }
  }
  return layer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) SetDrawingThreads(std::atoi(argv[1]));
  const DoubleBuffer buffers(Scan::InterlacedField, kFormat);
  // The offset is built into the vertices, so the layer fits buffer 0, the one drawFrame uses.
  const std::vector<Quadword> layer = MakeLayer(buffers.draw[0].xyoffset);
  SetUpTexture();

  const auto drawFrame = [&] {
    buffers.BeginDrawing(0);
    for (int i = 0; i < kLayers; ++i) SendToGif(layer);
    FinishDrawing();
  };
  // An untimed frame first keeps one-off costs of the first drawing out of the result.
  drawFrame();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) drawFrame();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  // Each layer covers the frame once: 640 * 448 * 8 * 120 is about 275 million pixels, so 2
  // seconds would print 138.
  std::printf("fill %.0f Mpixel/s\n", 1e-6 * kFormat.width * kFormat.height * kLayers * kFrames / seconds.count());
}
