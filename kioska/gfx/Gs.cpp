/*
 * Sets up the double-buffered display, flips it, and sends the small register and sprite packets
 * that the menu draws with; it also loads and shows full-screen backgrounds. GsInit must come
 * first, as it fills the geometry and the buffer record that the rest reads. Most packets are
 * built at the start of the scratchpad, so each must be sent before the next is begun. Direct
 * changes to the first context's registers last until GsPutDrawEnv writes the environment again,
 * as each flip does.
 */
#include "kioska/gfx/Gs.h"

#include "host/base/ByteReader.h"
#include "host/gfx/Dma.h"
#include "host/gfx/Graphics.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "kioska/app/FfArchive.h"
#include "kioska/gfx/Scratchpad.h"

namespace kioska {

using namespace host::gfx;

namespace {

// The side of the coordinate space that primitives are placed in. GsInit centres the screen in it:
// a width of 640 gives (4096 - 640) / 2 = 1728 pixels, or 27648 in sixteenths.
constexpr int kWindowSize = 4096;
constexpr int kVramSide = 1024;
constexpr int kTgaHeader = 18;
constexpr int kBgRowsBetweenYields = 64;

struct Geometry {
  int width = 0;
  int height = 0;
  // 0 lets every pixel pass and masks depth writes; other values are taken as DepthTest numbers.
  int depthMethod = 2;
  bool merge = true;
  int offsetX = 0;
  int offsetY = 0;
  // After a flip, the buffer on display; the other one is being drawn.
  int flipIndex = 0;
} gGs;

GsDoubleBuffer gRecord;
BgImage gDefaultBg;

DepthTest MethodTest(int method) { return method == 0 ? DepthTest::Always : static_cast<DepthTest>(method); }

Xyz ScreenPoint(int x, int y, uint32_t z) { return {x * kSubpixels + gGs.offsetX, y * kSubpixels + gGs.offsetY, z}; }

/// One writer over the scratchpad's start.
PacketWriter ScratchWriter() { return PacketWriter(Scratchpad()); }

}  // namespace

// The members not named here go back to their defaults, so an earlier GsSetMerge or GsSetZTest
// does not survive. The buffers must be allocated before the environments, which take their page
// numbers.
void GsInit(int width, int height) {
  gGs = {.width = width,
         .height = height,
         .offsetX = (kWindowSize - width) / 2 * kSubpixels,
         .offsetY = (kWindowSize - height) / 2 * kSubpixels};
  ResetGraphics();
  gRecord.width = width;
  gRecord.height = height;
  gRecord.frame[0] = VramAlloc(width, height, VramType::Ct32);
  gRecord.frame[1] = VramAlloc(width, height, VramType::Ct32);
  gRecord.depth = VramAlloc(width, height, VramType::Ct24);
  GsDefDispEnvs(gRecord, gRecord.frame[0].Page(), gRecord.frame[1].Page());
  GsDefDrawEnvs(gRecord, gRecord.frame[0].Page(), gRecord.frame[1].Page(), gRecord.depth.Page(), gGs.depthMethod);
  ResetPaths();
  host::gfx::ResetDma();
  GsClearVram(20, 20, 20, 20);
  while (host::WaitVBlank() != 1) {
  }
  // With 1 here, the first GsFlip shows buffer 0 and draws into buffer 1.
  gGs.flipIndex = 1;
}

void GsShutdown() { GsClearVram(0, 0, 0, 0); }

// Both read circuits show the same frame, the second one line further down, and are mixed about
// evenly, which blends neighbouring lines and calms the flicker of an interlaced picture.
void GsDefDispEnvs(GsDoubleBuffer& record, int page0, int page1) {
  const int pages[2] = {page0, page1};
  for (int k = 0; k < 2; ++k) {
    DisplayEnvironment& env = record.display[k] =
        DisplayEnvironment::Default(Scan::InterlacedField, Psm::Ct32, record.width, record.height);
    env.dispfb2.fbp = pages[k];
    // Copied before the changes below, so that only the second circuit is shifted.
    env.dispfb1 = env.dispfb2;
    env.display1 = env.display2;
    env.dispfb2.dby = 1;
    env.display2.dh = env.display1.dh - 1;
    env.display2.dx = env.display1.dx + 2;
    env.pmode.alp = 128;
    env.pmode.en1 = env.pmode.en2 = true;
    env.bgcolor = 0;
  }
}

// Only fills the record; nothing reaches the graphics synthesiser until GsPutDrawEnv.
void GsDefDrawEnvs(GsDoubleBuffer& record, int page0, int page1, int depthPage, int method) {
  const int pages[2] = {page0, page1};
  for (int k = 0; k < 2; ++k) {
    DrawEnvironment& env = record.draw[k] = DrawEnvironment::Default(
        {.width = record.width, .height = record.height, .depthTest = MethodTest(method), .depthPsm = Psm::Z24});
    env.frame.fbp = pages[k];
    // The register's format field is four bits wide, so just the low four bits of the format are
    // kept.
    env.zbuf = {.zbp = depthPage, .psm = static_cast<Psm>(static_cast<int>(Psm::Z24) & 15), .zmsk = method == 0};
    env.test = {.zte = true, .ztst = MethodTest(method)};
  }
}

// Without merging, the first circuit is off and the second alone shows the frame.
void GsPutDispEnv(GsDoubleBuffer& record, int buffer, bool merge) {
  record.display[buffer].pmode.en1 = merge;
  record.display[buffer].pmode.en2 = true;
  PutDisplay(record.display[buffer]);
}

// Writes both contexts, which also undoes what GsClearZ and GsSetRenderTarget changed in them. The
// clear must follow the first context's registers, as it is drawn with them.
void GsPutDrawEnv(GsDoubleBuffer& record, int buffer, bool withClear) {
  const DrawEnvironment& env = record.draw[buffer];
  const auto second = env.Writes(Context::Second);
  const auto first = env.Writes(Context::First);
  const auto clear = env.ClearWrites(record.clearColour);
  // Built in ordinary memory: the flip runs in the vertical-blank interrupt, between other senders' packets.
  std::array<Quadword, 1 + 8 + 1 + 8 + 6> packet;
  size_t n = 0;
  packet[n++] = GifTag::Writes(8, true).Encode();
  for (const Quadword& q : second) packet[n++] = q;
  // The count must match what follows: 8 environment writes, and 6 more for the clear.
  packet[n++] = GifTag::Writes(withClear ? 14 : 8, true).Encode();
  for (const Quadword& q : first) packet[n++] = q;
  if (withClear) {
    for (const Quadword& q : clear) packet[n++] = q;
  }
  SendToGif(std::span(packet).first(n));
}

// With flipIndex 1, it shows buffer 0, sets up and clears buffer 1 for drawing, and returns 0. The
// next call swaps the roles and returns 1.
int GsFlip() {
  GsPutDispEnv(gRecord, 1 - gGs.flipIndex, gGs.merge);
  GsSync();
  GsPutDrawEnv(gRecord, gGs.flipIndex, true);
  GsSync();
  gGs.flipIndex = 1 - gGs.flipIndex;
  return gGs.flipIndex;
}

int GsScreenWidth() { return gGs.width; }
int GsScreenHeight() { return gGs.height; }
int GsOffsetX() { return gGs.offsetX; }
int GsOffsetY() { return gGs.offsetY; }
int GsFlipIndex() { return gGs.flipIndex; }
int GsFrontTBP() { return gRecord.frame[GsFrontIndex()].tbp; }
int GsBackTBP() { return gRecord.frame[GsBackIndex()].tbp; }
int GsZBufTBP() { return gRecord.depth.tbp; }
const GsDoubleBuffer& GsRecord() { return gRecord; }

int GsSetMerge(bool on) {
  gGs.merge = on;
  return 0;
}

// Rebuilds the stored environments only, so the new test takes effect with the next flip or
// GsRestoreTarget. Returns the former method, for the caller to put back.
int GsSetZTest(int method) {
  const int previous = gGs.depthMethod;
  gGs.depthMethod = method;
  GsDefDrawEnvs(gRecord, gRecord.frame[0].Page(), gRecord.frame[1].Page(), gRecord.depth.Page(), method);
  return previous;
}

// Used from the next clear on; the picture being drawn keeps its background.
void GsSetClearColor(int red, int green, int blue) { gRecord.clearColour = {red, green, blue, 0, 1.0f}; }

void GsSync() {}

// Treats the memory as a single frame of 1024 by 1024 pixels at 4 bytes, which is all 4 MB, so the
// frames, the depth buffer and the textures are wiped together. The frame, offset, scissor and
// test of the first context stay changed until the next GsPutDrawEnv.
void GsClearVram(int red, int green, int blue, int alpha) {
  PacketWriter packet = ScratchWriter();
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::PrModeCont, 1)
      .Set(Reg::Frame_1, Frame{.fbp = 0, .fbw = kVramSide / kWidthUnit, .psm = Psm::Ct32})
      .Set(Reg::XyOffset_1, XyOffset{})
      .Set(Reg::Scissor_1, Scissor{0, kVramSide, 0, kVramSide})
      .Set(Reg::Test_1, 0)
      .Set(Reg::Prim, Prim{PrimType::Sprite})
      .Set(Reg::Rgbaq, Rgbaq{red, green, blue, alpha})
      .Set(Reg::Xyzf2, Xyzf{})
      .Set(Reg::Xyzf2, Xyzf{kVramSide * kSubpixels, kVramSide * kSubpixels})
      .CloseGif();
  SendScratchpad(packet);
  GsSync();
}

void GsSetRegister(Reg reg, uint64_t value) {
  PacketWriter packet = ScratchWriter();
  packet.OpenGif(GifTag::Writes()).Set(reg, value).CloseGif();
  GsSync();
  SendScratchpad(packet);
  GsSync();
}

void GsSetBlend(uint64_t alpha, uint64_t pabe, uint64_t fba, uint64_t texa) {
  PacketWriter packet = ScratchWriter();
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::Alpha_1, alpha)
      .Set(Reg::Pabe, pabe)
      .Set(Reg::Fba_1, fba)
      .Set(Reg::TexA, texa)
      .CloseGif();
  GsSync();
  SendScratchpad(packet);
  GsSync();
}

// Returns the mask just set, not the former one as GsSetZTest does.
uint64_t GsSetZMask(bool mask) {
  GsSetRegister(Reg::Zbuf_1, Pack(Zbuf{.zbp = gRecord.depth.Page(), .psm = Psm::Z24, .zmsk = mask}));
  return mask;
}

// The frame register counts in pages and the texture base in blocks, hence the division. Sizes are
// powers of two: a tw of 8 gives a scissor from 0 to 255. GsRestoreTarget leads back to the
// screen.
void GsSetRenderTarget(const Tex0& target) {
  PacketWriter packet = ScratchWriter();
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::Frame_1, Frame{.fbp = target.tbp0 / kBlocksPerPage, .fbw = target.tbw, .psm = target.psm})
      .Set(Reg::Zbuf_1, 0)
      .Set(Reg::Test_1, 0)
      .Set(Reg::Scissor_1, Scissor{0, (1 << target.tw) - 1, 0, (1 << target.th) - 1})
      .CloseGif();
  SendScratchpad(packet);
  GsSync();
}

void GsRestoreTarget(bool withClear) {
  PacketWriter packet = ScratchWriter();
  packet.OpenGif(GifTag::Writes()).Set(Reg::ColClamp, 1).Set(Reg::Dthe, 0).Set(Reg::Clamp_1, 0).CloseGif();
  SendScratchpad(packet);
  GsSync();
  // Puts back the frame, depth, test and scissor of the back buffer. With `withClear`, what was
  // drawn there before is lost.
  GsPutDrawEnv(gRecord, GsBackIndex(), withClear);
}

void GsDrawRect(int x0, int y0, int x1, int y1, uint32_t z, int red, int green, int blue, int alpha) {
  {
    // The inner scope sends the blend setting before the second writer starts over the same
    // scratchpad memory.
    PacketWriter packet = ScratchWriter();
    packet.OpenDma(DmaTagId::End).OpenGif(GifTag::Writes()).Set(Reg::Alpha_1, kBlendOver).CloseGif().CloseDma();
    GsSync();
    SendChain(Channel::Gif, host::kScratchpad);
  }
  // Six 64-bit registers fill three quadwords, and the tag makes four. The DIRECT code must
  // announce exactly this many.
  constexpr int kGifQuadwords = 4;  // the REGLIST tag and six registers
  PacketWriter packet = ScratchWriter();
  packet.OpenDma(DmaTagId::End, vif::kNop, vif::Direct(kGifQuadwords))
      .OpenGif(GifTag::Of(GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Xyz2, Reg::Xyz2, Reg::Xyz2, Reg::Xyz2}))
      .List(Prim{.type = PrimType::TriangleStrip, .abe = true})
      .List(Rgbaq{red, green, blue, alpha, 0.0f})
      .List(ScreenPoint(x0, y0, z))
      .List(ScreenPoint(x1, y0, z))
      .List(ScreenPoint(x0, y1, z))
      .List(ScreenPoint(x1, y1, z))
      .CloseGif()
      .CloseDma();
  GsSync();
  // The VIF codes travel in the upper half of the DMA tag, so the tag itself must be transferred
  // as well.
  SendChain(Channel::Vif1, host::kScratchpad, TagTransfer::On);
}

// Draws the front buffer as a texture over the current target, for a screen of 640 by 448. The
// blend equation is not set here, so it is whatever Alpha_1 last held.
void GsDrawFrontOverlay(int alpha) {
  constexpr uint32_t kOverlayDepth = 2000000;
  const Tex0 front{.tbp0 = GsFrontTBP(), .tbw = 10, .psm = Psm::Ct24, .tw = 10, .th = 10};
  PacketWriter packet = ScratchWriter();
  packet
      .OpenGif(
          GifTag::Of(GifMode::RegList, {Reg::Tex0_1, Reg::Prim, Reg::Rgbaq, Reg::Uv, Reg::Xyz2, Reg::Uv, Reg::Xyz2}))
      .List(front)
      .List(Prim{.type = PrimType::Sprite, .tme = true, .abe = true, .fst = true})
      .List(Rgbaq{0x7F, 0x7F, 0x7F, alpha, 0.0f})
      .List(Uv{2 * kSubpixels, 2 * kSubpixels})
      .List(ScreenPoint(0, 0, kOverlayDepth))
      .List(Uv{639 * kSubpixels, 447 * kSubpixels})
      .List(ScreenPoint(639, 447, kOverlayDepth))
      .CloseGif();
  SendScratchpad(packet);
  GsSync();
}

// Writes zeros to the depth buffer by drawing a black sprite into it as if it were a frame. The
// second context is used so that the first, which the menu draws with, keeps its frame and
// scissor.
void GsClearZ() {
  PacketWriter packet = ScratchWriter();
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::Frame_2, Frame{.fbp = gRecord.depth.Page(), .fbw = 10, .psm = Psm::Z24})
      .Set(Reg::Zbuf_2, Zbuf{.psm = Psm::Z24, .zmsk = true})
      .Set(Reg::Test_2, PixelTest{.zte = true, .ztst = DepthTest::Always})
      .Set(Reg::XyOffset_2, XyOffset{})
      .Set(Reg::Scissor_2, Scissor{0, 639, 0, 447})
      .Set(Reg::Alpha_2, kBlendOver)
      .Set(Reg::Prim, Prim{.type = PrimType::Sprite, .abe = true, .ctxt = Context::Second})
      .Set(Reg::Rgbaq, Rgbaq{0, 0, 0, 255})
      .Set(Reg::Xyz2, Xyz{})
      .Set(Reg::Xyz2, Xyz{640 * kSubpixels, 448 * kSubpixels})
      .CloseGif();
  GsSync();
  SendScratchpad(packet);
  GsSync();
}

// Reads an uncompressed 24-bit TGA of exactly the screen's size. The buffer gets its size before
// the file is looked at, so after a failure BgDraw still accepts it and shows the earlier picture,
// or black if the buffer was new.
bool BgLoad(std::string_view name, BgImage* buffer) {
  const std::string text(name);
  BgImage& target = buffer ? *buffer : gDefaultBg;
  const size_t size = size_t(gGs.width) * gGs.height * 3;
  if (target.size() != size) target.assign(size, 0);

  const std::optional<host::Bytes> member = FfLoad(name);
  if (!member) return false;
  host::ByteReader header(*member);
  // In a TGA header, width and height are at 12 and 14 and the bit depth at 16.
  header.Seek(12);
  const int width = header.U16();
  const int height = header.U16();
  const int depth = header.U8();
  if (!header.Ok()) {
    host::Printf("Incorrect width %d for background %s\n", 0, text.c_str());
    return false;
  }
  if (width != gGs.width) {
    host::Printf("Incorrect width %d for background %s\n", width, text.c_str());
    return false;
  }
  if (height != gGs.height) {
    host::Printf("Incorrect height %d for background %s\n", height, text.c_str());
    return false;
  }
  if (depth != 24) {
    host::Printf("Incorrect bit depth %d for background %s\n", depth, text.c_str());
    return false;
  }
  const size_t idLength = (*member)[0];
  // Tested before the copy, which then reads exactly `size` bytes beyond the header and its
  // optional ID text.
  if (member->size() < kTgaHeader + idLength + size) {
    host::Printf("Error: background %s is cut short\n", text.c_str());
    return false;
  }
  const uint8_t* pixels = member->data() + kTgaHeader + idLength;
  const size_t rowBytes = size_t(width) * 3;
  for (int row = 0; row < height; ++row) {
    // A picture of 448 rows yields 7 times, so other threads go on meanwhile and may see the
    // buffer partly filled.
    if (row % kBgRowsBetweenYields == 0) host::Yield();
    // Rows are stored from the bottom up: of 448 rows, output row 0 comes from source row 447.
    const uint8_t* source = pixels + size_t(height - 1 - row) * rowBytes;
    uint8_t* out = target.data() + size_t(row) * rowBytes;
    for (int x = 0; x < width; ++x) {
      // The file holds blue, green, red; the upload takes red first.
      out[3 * x] = source[3 * x + 2];
      out[3 * x + 1] = source[3 * x + 1];
      out[3 * x + 2] = source[3 * x];
    }
  }
  return true;
}

// Swapping with an empty image gives the memory back, which clearing would not.
void BgFree() { BgImage().swap(gDefaultBg); }

void BgDraw(const BgImage* buffer) {
  const BgImage& image = buffer ? *buffer : gDefaultBg;
  const size_t size = size_t(gGs.width) * gGs.height * 3;
  // An image never loaded, freed, or sized for another screen is passed over without drawing.
  if (image.size() != size) return;
  const int half = gGs.height / 2;
  // Goes out as two halves: at 640 by 448 the image has 860160 bytes, so the second starts at byte
  // 430080 and row 224. The height must be even for rows and bytes to agree.
  for (int part = 0; part < 2; ++part) {
    const ImageArea area{.block = GsBackTBP(),
                         .bufferWidth = gGs.width / kWidthUnit,
                         .psm = Psm::Ct24,
                         .y = part * half,
                         .width = gGs.width,
                         .height = half};
    UploadImage(area, host::ByteView(image).subspan(part * size / 2, size / 2));
    GsSync();
  }
}

}  // namespace kioska
