/*
 * Builds a chain of full-screen sprites that rework the depth buffer in place until one byte of
 * each depth can be read as a palette index. Build checks for room, fills the Areas that the
 * passes share, and appends the passes in a fixed order: inversion, floor, change of layout, shift
 * of the byte, palette, texture and, when a colour is given, the blend. The passes rely on what
 * earlier ones left in video memory, and the menu's depths are gone afterwards. The reworking uses
 * the GS's second context; the texture selection and the blend use the first.
 */
#include "kioska/vu/DepthFog.h"

#include "host/gfx/Dma.h"
#include "host/gfx/Packet.h"
#include "host/kernel/System.h"
#include "kioska/gfx/Gs.h"
#include "kioska/gfx/Scratchpad.h"
#include "kioska/gfx/Sprite.h"
#include "kioska/gfx/Vram.h"
#include "kioska/res/ResMan.h"
#include "kioska/res/TexRes.h"
#include "kioska/vu/Colour.h"

namespace kioska {

using host::gfx::Alpha;
using host::gfx::Clamp;
using host::gfx::Context;
using host::gfx::DmaTagId;
using host::gfx::Frame;
using host::gfx::GifTag;
using host::gfx::PacketWriter;
using host::gfx::PixelTest;
using host::gfx::Psm;
using host::gfx::Reg;
using host::gfx::Scissor;
using host::gfx::Tex0;
using host::gfx::Zbuf;

namespace {

constexpr int kWidth = 640, kHeight = 448, kHalf = 320;
constexpr int kBufferWidth = kWidth / 64, kHalfBufferWidth = kHalf / 64;
constexpr int kSub = 16;
// Applies to inverted depths: whatever lies below is raised to this, so the byte in bits 8 to 15
// is at least 0x80, index 128, where the default palette's alpha is still 0.
constexpr uint32_t kFloorDepth = 0xFF8000;
// 0x3C00 is 15360 bytes, or 960 quadwords: the chain may grow up to there, and the 1024 bytes of
// the default palette follow.
constexpr size_t kPaletteOffset = 0x3C00;
// Equals the pages of the depth buffer itself, 640 / 64 = 10 across and 448 / 32 = 14 down, so the
// temporary area starts right behind it.
constexpr int kTemporaryOffsetPages = 140;
/// Half a screen of 24-bit pixels.
constexpr int kTemporaryPages = kHalf / 64 * (kHeight / 32);
constexpr int kPaletteQuadwords = 64;
constexpr uint64_t kWhite = 0x3F800000'FFFFFFFF;  ///< RGBAQ: 255 in all four, Q 1.0
constexpr uint64_t kNeutral = 0x3F800000'80808080;

/// A texel at the centre of a pixel, in the UV register's sixteenths.
uint64_t Uv(float u, float v) {
  return host::gfx::Pack(host::gfx::Uv{static_cast<int>(u * kSub), static_cast<int>(v * kSub)});
}
uint64_t Xyz(int x, int y, uint32_t z = 0) { return host::gfx::Pack(host::gfx::Xyz{x * kSub, y * kSub, z}); }

Zbuf DepthOf(int page, bool masked) {
  // The depth register holds just the low four bits of a format's number, hence the mask.
  return {.zbp = page, .psm = static_cast<Psm>(static_cast<int>(Psm::Z24) & 15), .zmsk = masked};
}

constexpr PixelTest kAlways{.zte = true, .ztst = host::gfx::DepthTest::Always};
constexpr uint64_t kInvertBlend = 0x8000000094;  // (Cs - Cd) x 128 / 128
constexpr uint64_t kKeepFrame = 0x40;
constexpr uint64_t kSpriteBlendedSecond = 0x246, kSpriteSecond = 0x206, kSpriteTexturedSecond = 0x316;
constexpr uint64_t kOverBlend = 0x44, kSpriteTexturedBlended = 0x156;

struct Areas {
  int z;     ///< the depth buffer's page
  int zb;    ///< and block
  int t;     ///< the temporary area's page
  int tb;    ///< and block
  int clut;  ///< the palette's block
};

// A pass starts with a Cnt tag and a GIF tag of register writes. ClosePass does not end the GIF
// packet; the empty tag in FogEnd does.
void OpenPass(PacketWriter& packet) { packet.OpenDma(DmaTagId::Cnt).OpenGif(GifTag::Writes()); }
void ClosePass(PacketWriter& packet) { packet.CloseGif(false).CloseDma(); }

void FogInvertZ(PacketWriter& p, const Areas& a) {
  OpenPass(p);
  // The depth buffer is drawn to as if it were the frame. White minus the stored bytes gives
  // 0xFFFFFF - z: 0x006FFF becomes 0xFF9000, so small depths come out large.
  p.Set(Reg::Frame_2, Frame{.fbp = a.z, .fbw = kBufferWidth, .psm = Psm::Z24})
      .Set(Reg::Zbuf_2, DepthOf(a.z, true))
      .Set(Reg::Test_2, kAlways)
      .Set(Reg::XyOffset_2, host::gfx::XyOffset{})
      .Set(Reg::Scissor_2, Scissor{0, kWidth - 1, 0, kHeight - 1})
      .Set(Reg::Alpha_2, kInvertBlend)
      .Set(Reg::Prim, kSpriteBlendedSecond)
      .Set(Reg::Rgbaq, kWhite)
      .Set(Reg::Xyz2, Xyz(0, 0))
      .Set(Reg::Xyz2, Xyz(kWidth, kHeight));
  ClosePass(p);
}

void FogFloorZ(PacketWriter& p, const Areas& a, uint32_t z) {
  OpenPass(p);
  // The colour mask protects every bit of the frame, so the sprite writes depth alone. The Greater
  // test passes where 0xFF8000 exceeds the stored value: 0x123456 is raised to 0xFF8000, while
  // 0xFF9000 stays.
  p.Set(Reg::Frame_2, Frame{.fbp = 0, .fbw = kBufferWidth, .psm = Psm::Ct24, .fbmsk = 0xFFFFFFFF})
      .Set(Reg::Zbuf_2, DepthOf(a.z, false))
      .Set(Reg::Test_2, PixelTest{.zte = true, .ztst = host::gfx::DepthTest::Greater})
      .Set(Reg::XyOffset_2, host::gfx::XyOffset{})
      .Set(Reg::Scissor_2, Scissor{0, kWidth - 1, 0, kHeight - 1})
      .Set(Reg::Alpha_2, kKeepFrame)
      .Set(Reg::Prim, kSpriteSecond)
      .Set(Reg::Rgbaq, kWhite)
      .Set(Reg::Xyz2, Xyz(0, 0, z))
      .Set(Reg::Xyz2, Xyz(kWidth, kHeight, z));
  ClosePass(p);
}

/// One textured sprite of the second context, from a rectangle of texels to one of pixels.
void CopySprite(PacketWriter& p, const Frame& target, const Scissor* scissor, const Tex0& source, float u0, float v0,
                float u1, float v1, int x0, int y0, int x1, int y1) {
  p.Set(Reg::Frame_2, target);
  // Without a scissor, the one set by the previous copy stays in force.
  if (scissor) p.Set(Reg::Scissor_2, *scissor);
  // The source may have been drawn to just before, so the texture cache has to be emptied before
  // it is sampled.
  p.Set(Reg::TexFlush, uint64_t{0})
      .Set(Reg::Tex0_2, source)
      .Set(Reg::Tex1_2, uint64_t{0})
      .Set(Reg::Clamp_2, Clamp{})
      .Set(Reg::Prim, kSpriteTexturedSecond)
      .Set(Reg::Rgbaq, kNeutral)
      .Set(Reg::Uv, Uv(u0, v0))
      .Set(Reg::Xyz2, Xyz(x0, y0))
      .Set(Reg::Uv, Uv(u1, v1))
      .Set(Reg::Xyz2, Xyz(x1, y1));
}

void FogRepackZ(PacketWriter& p, const Areas& a) {
  // Z24 and Ct24 place their pixels differently within a page, and the later passes address the
  // buffer in colour layouts. Reading as Z24 and writing as Ct24 changes the layout; the detour
  // keeps the copy from overwriting depths that it has yet to read. The temporary area is 320
  // pixels wide, so the left half makes the round trip first, then the right.
  const Frame temporary{.fbp = a.t, .fbw = kHalfBufferWidth, .psm = Psm::Ct24};
  const Frame depthAsColour{.fbp = a.z, .fbw = kBufferWidth, .psm = Psm::Ct24};
  const Scissor half{0, kHalf - 1, 0, kHeight - 1}, whole{0, kWidth - 1, 0, kHeight - 1};
  const Tex0 depth{
      .tbp0 = a.zb, .tbw = kBufferWidth, .psm = Psm::Z24, .tw = 10, .th = 10, .tfx = host::gfx::TexFunction::Decal};
  const Tex0 back{
      .tbp0 = a.tb, .tbw = kHalfBufferWidth, .psm = Psm::Ct24, .tw = 9, .th = 10, .tfx = host::gfx::TexFunction::Decal};
  OpenPass(p);
  p.Set(Reg::Zbuf_2, DepthOf(a.z, true)).Set(Reg::Test_2, kAlways);
  CopySprite(p, temporary, &half, depth, 0.5f, 0.5f, 320.5f, 448.5f, 0, 0, kHalf, kHeight);
  CopySprite(p, depthAsColour, nullptr, back, 0.5f, 0.5f, 320.5f, 448.5f, 0, 0, kHalf, kHeight);
  // A second tag inside the first one's loop: the GS takes it as one more pair, to a register it ignores.
  p.Add(GifTag::Writes(24).Encode());
  CopySprite(p, temporary, &half, depth, 320.5f, 0.5f, 640.5f, 448.5f, 0, 0, kHalf, kHeight);
  CopySprite(p, depthAsColour, &whole, back, 0.5f, 0.5f, 320.5f, 448.5f, kHalf, 0, kWidth, kHeight);
  ClosePass(p);
}

void FogShiftZ(PacketWriter& p, const Areas& a) {
  OpenPass(p);
  p.Set(Reg::Zbuf_2, DepthOf(a.z, true)).Set(Reg::Test_2, kAlways);
  // A 16-bit page is 64 rows high against 32 at 24 bits, so the same memory shows up as 2 x 448 =
  // 896 rows.
  const Scissor tall{0, kWidth - 1, 0, 2 * kHeight - 1};
  // Seen as 16-bit pixels, the low and high halves of a 32-bit pixel lie 8 columns apart. Moving
  // everything 8 to the right puts the low half into the high one: 0xFF9000 ends up with 0x90 in
  // its top byte, the byte that T8H samples. The scissor cuts the 8 columns that stick out on the
  // right.
  CopySprite(p, Frame{.fbp = a.z, .fbw = kBufferWidth, .psm = Psm::Ct16}, &tall,
             Tex0{.tbp0 = a.zb,
                  .tbw = kBufferWidth,
                  .psm = Psm::Ct16,
                  .tw = 10,
                  .th = 10,
                  .tfx = host::gfx::TexFunction::Decal},
             0.5f, 0.5f, 640.5f, 896.5f, 8, 0, kWidth + 8, 2 * kHeight);
  ClosePass(p);
}

void FogLoadClut(PacketWriter& p, const Areas& a, host::EeAddress palette) {
  OpenPass(p);
  p.Set(Reg::BitBltBuf, host::gfx::BitBltBuf{.dbp = a.clut, .dbw = 1, .dpsm = Psm::Ct32})
      .Set(Reg::TrxReg, host::gfx::TrxReg{16, 16})
      .Set(Reg::TrxPos, host::gfx::TrxPos{})
      .Set(Reg::TrxDir, host::gfx::TrxDir{host::gfx::TransferDirection::Upload});
  p.CloseGif(false);
  // The 16 x 16 entries of 4 bytes are 1024 bytes, or 64 quadwords. This tag must come last in its
  // block, since the Ref after it delivers the pixels straight from the palette, which has to stay
  // unchanged until the chain has been read.
  p.Add(GifTag::Image(kPaletteQuadwords).Encode());
  p.CloseDma();
  p.Ref(palette, kPaletteQuadwords);
}

void FogSelectTexture(PacketWriter& p, const Areas& a) {
  OpenPass(p);
  // Writing Tex0 with cld set loads the palette, so the upload has to come first. Depth writes are
  // masked and the test lets every pixel pass, so the blend can cover the whole screen.
  p.Set(Reg::Zbuf_1, DepthOf(a.z, true))
      .Set(Reg::Test_1, kAlways)
      .Set(Reg::TexFlush, uint64_t{0})
      .Set(Reg::Tex1_1, uint64_t{0})
      .Set(Reg::Tex0_1, Tex0{.tbp0 = a.zb,
                             .tbw = kBufferWidth,
                             .psm = Psm::T8H,
                             .tw = 10,
                             .th = 10,
                             .tcc = true,
                             .tfx = host::gfx::TexFunction::Modulate,
                             .cbp = a.clut,
                             .cpsm = Psm::Ct32,
                             .cld = 1});
  ClosePass(p);
}

void FogBlend(PacketWriter& p, uint32_t colour) {
  OpenPass(p);
  // The earlier passes set their own offset in the second context; this sprite is drawn in the
  // first, whose offset has to be added to reach the screen's corner.
  const int x = GsOffsetX() / kSub, y = GsOffsetY() / kSub;
  p.Set(Reg::Alpha_1, kOverBlend)
      .Set(Reg::Prim, kSpriteTexturedBlended)
      .Set(Reg::Rgbaq, uint64_t{colour} | uint64_t{0x3F800000} << 32)
      .Set(Reg::Uv, Uv(0.5f, 0.5f))
      .Set(Reg::Xyz2, Xyz(x, y))
      .Set(Reg::Uv, Uv(640.5f, 448.5f))
      .Set(Reg::Xyz2, Xyz(x + kWidth, y + kHeight));
  ClosePass(p);
}

void FogEnd(PacketWriter& p) {
  p.OpenDma(DmaTagId::End);
  p.Add(GifTag{.eop = true}.Encode());
  p.CloseDma();
}

int Build(const uint32_t* palette, std::optional<uint32_t> colour) {
  const ResMan* resources = TheResMan();
  // The repacking passes through the pages behind the depth buffer. Only textures use them, and every texture is
  // uploaded again right before it is drawn.
  const int depthPage = GsZBufTBP() / kBlocksPerPage;
  const int temporaryPage = depthPage + kTemporaryOffsetPages;
  if (!resources || temporaryPage + kTemporaryPages > kVramPages) {
    host::Print("Error: the depth fog needs the menu's display and resources\n");
    return 0;
  }
  const Areas areas{depthPage, GsZBufTBP(), temporaryPage, temporaryPage * kBlocksPerPage, resources->ClutTBP()};

  host::EeAddress source;
  if (palette) {
    source = host::EeMemory().AddressOf(palette);
  } else {
    source = ScratchpadAddress(kPaletteOffset / host::gfx::kQuadwordSize);
    DefaultFogPalette(std::span<uint32_t, 256>(
        reinterpret_cast<uint32_t*>(host::BytesAt(source, kPaletteQuadwords * host::gfx::kQuadwordSize).data()), 256));
  }

  GsSync();
  PacketWriter packet(Scratchpad(0, kPaletteOffset / host::gfx::kQuadwordSize));
  // The floor is measured on inverted depths and the shift needs the colour layout, so these four
  // must stay in this order.
  FogInvertZ(packet, areas);
  FogFloorZ(packet, areas, kFloorDepth);
  FogRepackZ(packet, areas);
  FogShiftZ(packet, areas);
  FogLoadClut(packet, areas, source);
  FogSelectTexture(packet, areas);
  if (colour) FogBlend(packet, *colour);
  FogEnd(packet);
  host::gfx::SendChain(host::gfx::Channel::Gif, ScratchpadAddress(), host::gfx::TagTransfer::Off);
  return static_cast<int>(packet.Size());
}

}  // namespace

void DefaultFogPalette(std::span<uint32_t, 256> palette) {
  for (int i = 0; i < 256; ++i) {
    // Alpha grows by one per index: (127 - 0) x (144 - 128) / (255 - 128) = 16. Taken with the
    // passes, a depth of 0x006FFF gets index 144 and alpha 16. Red, green and blue of 128 leave
    // the modulated colour unchanged.
    const int alpha = i <= 128 ? 0 : i == 255 ? 127 : static_cast<int>(Remap(0, 127, static_cast<float>(i), 128, 255));
    palette[Swizzle(static_cast<uint8_t>(i))] = 0x808080u | static_cast<uint32_t>(alpha) << 24;
  }
}

int DepthFogDraw(const uint32_t* palette, uint32_t colour) { return Build(palette, colour); }

int DepthFogPrepare(const uint32_t* palette) { return Build(palette, std::nullopt); }

}  // namespace kioska
