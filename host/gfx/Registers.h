#pragma once

// The registers of the graphics system (GS): their addresses and their fields. See BitFields.h for Pack and Unpack.
// Window and texel coordinates count sixteenths. A colour factor or alpha of 128 means 1.0. Greater depth is nearer.

#include <cstdint>

#include "host/gfx/BitFields.h"

namespace host::gfx {

inline constexpr int kBlockSize = 256;
inline constexpr int kBlocksPerPage = 32;
inline constexpr int kPageSize = kBlockSize * kBlocksPerPage;
inline constexpr int kVideoMemorySize = 4 << 20;
inline constexpr int kBlockCount = kVideoMemorySize / kBlockSize;
inline constexpr int kPageCount = kVideoMemorySize / kPageSize;
/// Buffer widths count this many pixels.
inline constexpr int kWidthUnit = 64;
inline constexpr int kSubpixels = 16;
/// The middle of the window coordinates, in pixels, where programs put the middle of the screen.
inline constexpr int kWindowCentre = 2048;
inline constexpr int kRegisterCount = 0x80;

/// A name that ends in _1 or _2 belongs to that drawing context. The vertex registers that end in 3 do not draw.
enum class Reg : uint8_t {
  Prim = 0x00,
  Rgbaq = 0x01,
  St = 0x02,
  Uv = 0x03,
  Xyzf2 = 0x04,
  Xyz2 = 0x05,
  Tex0_1 = 0x06,
  Tex0_2 = 0x07,
  Clamp_1 = 0x08,
  Clamp_2 = 0x09,
  Xyzf3 = 0x0C,
  Xyz3 = 0x0D,
  AddressData = 0x0E,  ///< in a packed GIF tag: the quadword names its register. Elsewhere like Nop.
  Nop = 0x0F,
  Tex1_1 = 0x14,
  Tex1_2 = 0x15,
  XyOffset_1 = 0x18,
  XyOffset_2 = 0x19,
  PrModeCont = 0x1A,
  PrMode = 0x1B,
  ScanMsk = 0x22,
  MipTbp1_1 = 0x34,
  MipTbp1_2 = 0x35,
  MipTbp2_1 = 0x36,
  MipTbp2_2 = 0x37,
  TexA = 0x3B,
  FogCol = 0x3D,
  TexFlush = 0x3F,
  Scissor_1 = 0x40,
  Scissor_2 = 0x41,
  Alpha_1 = 0x42,
  Alpha_2 = 0x43,
  Dimx = 0x44,
  Dthe = 0x45,
  ColClamp = 0x46,
  Test_1 = 0x47,
  Test_2 = 0x48,
  Pabe = 0x49,
  Fba_1 = 0x4A,
  Fba_2 = 0x4B,
  Frame_1 = 0x4C,
  Frame_2 = 0x4D,
  Zbuf_1 = 0x4E,
  Zbuf_2 = 0x4F,
  BitBltBuf = 0x50,
  TrxPos = 0x51,
  TrxReg = 0x52,
  TrxDir = 0x53,
  Finish = 0x61,
};

enum class Context : uint8_t { First, Second };

/// The counterpart in `context` of a register of the first context.
constexpr Reg InContext(Reg first, Context context) {
  return static_cast<Reg>(static_cast<int>(first) + static_cast<int>(context));
}

/// Pixel storage formats. The 24-bit ones leave the high byte of each word alone, which is where T8H lives.
enum class Psm : uint8_t {
  Ct32 = 0x00,
  Ct24 = 0x01,
  Ct16 = 0x02,
  T8 = 0x13,
  T4 = 0x14,
  T8H = 0x1B,
  Z32 = 0x30,
  Z24 = 0x31,
  Z16 = 0x32,
  Z16S = 0x3A,
};

enum class PrimType : uint8_t { Point, Line, LineStrip, Triangle, TriangleStrip, TriangleFan, Sprite, None };
enum class TexFunction : uint8_t { Modulate, Decal, Highlight, Highlight2 };
enum class Filter : uint8_t { Nearest, Linear, NearestInNearestLevel = 2, LinearInNearestLevel = 4 };
enum class Wrap : uint8_t { Repeat, Clamp, RegionClamp };
enum class AlphaTest : uint8_t { Never, Always, Less, LessEqual, Equal, GreaterEqual, Greater, NotEqual };
/// What a pixel that fails the alpha test still writes.
enum class AlphaFail : uint8_t { Nothing, ColourOnly, DepthOnly, RgbOnly };
enum class DepthTest : uint8_t { Never, Always, GreaterEqual, Greater };
enum class BlendColour : uint8_t { Source, Frame, Zero };
enum class BlendFactor : uint8_t { SourceAlpha, FrameAlpha, Fixed };
enum class TransferDirection : uint8_t { Upload, ReadBack, Local, None };

/// PRIM, and PRMODE, which has no type. Writing PRIM begins a new strip or fan.
struct Prim {
  PrimType type{};
  bool iip = false;  ///< Gouraud shading; otherwise the last vertex gives the colour
  bool tme = false;  ///< textured
  bool fge = false;  ///< fogged
  bool abe = false;  ///< blended
  bool aa1 = false;  ///< antialiased; drawn plain
  bool fst = false;  ///< texture coordinates come from UV instead of ST and Q
  Context ctxt{};
  bool fix = false;

  constexpr void Layout(auto field) {
    field(type, 0, 3), field(iip, 3, 1), field(tme, 4, 1), field(fge, 5, 1), field(abe, 6, 1), field(aa1, 7, 1),
        field(fst, 8, 1), field(ctxt, 9, 1), field(fix, 10, 1);
  }
};

struct Rgbaq {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
  float q = 1.0f;

  constexpr void Layout(auto field) {
    field(r, 0, 8), field(g, 8, 8), field(b, 16, 8), field(a, 24, 8), field(q, 32, 32);
  }
};

struct St {
  float s = 0.0f;
  float t = 0.0f;

  constexpr void Layout(auto field) { field(s, 0, 32), field(t, 32, 32); }
};

struct Uv {
  int u = 0;
  int v = 0;

  constexpr void Layout(auto field) { field(u, 0, 14), field(v, 16, 14); }
};

struct Xyz {
  int x = 0;
  int y = 0;
  uint32_t z = 0;

  constexpr void Layout(auto field) { field(x, 0, 16), field(y, 16, 16), field(z, 32, 32); }
};

struct Xyzf {
  int x = 0;
  int y = 0;
  uint32_t z = 0;
  int f = 0;  ///< 255 is free of fog

  constexpr void Layout(auto field) { field(x, 0, 16), field(y, 16, 16), field(z, 32, 24), field(f, 56, 8); }
};

/// Palettes are 32-bit and are read when drawing: 8 x 2 entries, or 16 x 16 with index bits 3 and 4 exchanged.
struct Tex0 {
  int tbp0 = 0;  ///< first block
  int tbw = 0;   ///< buffer width
  Psm psm{};
  int tw = 0;  ///< log2 of the width
  int th = 0;
  bool tcc = false;  ///< the texture's alpha is used
  TexFunction tfx{};
  int cbp = 0;  ///< the palette's block
  Psm cpsm{};
  int csm = 0;
  int csa = 0;
  int cld = 0;

  constexpr void Layout(auto field) {
    field(tbp0, 0, 14), field(tbw, 14, 6), field(psm, 20, 6), field(tw, 26, 4), field(th, 30, 4), field(tcc, 34, 1),
        field(tfx, 35, 2), field(cbp, 37, 14), field(cpsm, 51, 4), field(csm, 55, 1), field(csa, 56, 5),
        field(cld, 61, 3);
  }
};

/// The mip level is log2(1 / Q) + k / 16, rounded.
struct Tex1 {
  bool lcm = false;  ///< the level is k / 16 alone
  int mxl = 0;       ///< the last level
  Filter mmag{};
  Filter mmin{};
  bool mtba = false;
  int l = 0;
  int k = 0;  ///< two's complement

  constexpr void Layout(auto field) {
    field(lcm, 0, 1), field(mxl, 2, 3), field(mmag, 5, 1), field(mmin, 6, 3), field(mtba, 9, 1), field(l, 19, 2),
        field(k, 32, 12);
  }
};

/// First block and buffer width of levels 1 to 3 (MIPTBP1) or 4 to 6 (MIPTBP2).
struct MipTbp {
  int tbp1 = 0;
  int tbw1 = 0;
  int tbp2 = 0;
  int tbw2 = 0;
  int tbp3 = 0;
  int tbw3 = 0;

  constexpr void Layout(auto field) {
    field(tbp1, 0, 14), field(tbw1, 14, 6), field(tbp2, 20, 14), field(tbw2, 34, 6), field(tbp3, 40, 14),
        field(tbw3, 54, 6);
  }
};

struct Clamp {
  Wrap wms{};
  Wrap wmt{};
  int minu = 0;
  int maxu = 0;
  int minv = 0;
  int maxv = 0;

  constexpr void Layout(auto field) {
    field(wms, 0, 2), field(wmt, 2, 2), field(minu, 4, 10), field(maxu, 14, 10), field(minv, 24, 10),
        field(maxv, 34, 10);
  }
};

/// The alpha of 16-bit and 24-bit texels. After a reset it is 0 and 128.
struct TexA {
  int ta0 = 0;       ///< without the alpha bit
  bool aem = false;  ///< black texels without it are transparent
  int ta1 = 0;       ///< with it

  constexpr void Layout(auto field) { field(ta0, 0, 8), field(aem, 15, 1), field(ta1, 32, 8); }
};

struct FogCol {
  int r = 0;
  int g = 0;
  int b = 0;

  constexpr void Layout(auto field) { field(r, 0, 8), field(g, 8, 8), field(b, 16, 8); }
};

struct XyOffset {
  int ofx = 0;
  int ofy = 0;

  constexpr void Layout(auto field) { field(ofx, 0, 16), field(ofy, 32, 16); }
};

/// In pixels, both ends included.
struct Scissor {
  int x0 = 0;
  int x1 = 0;
  int y0 = 0;
  int y1 = 0;

  constexpr void Layout(auto field) { field(x0, 0, 11), field(x1, 16, 11), field(y0, 32, 11), field(y1, 48, 11); }
};

/// Blending gives (a - b) * c / 128 + d.
struct Alpha {
  BlendColour a{};
  BlendColour b{};
  BlendFactor c{};
  BlendColour d{};
  int fix = 0;

  constexpr void Layout(auto field) {
    field(a, 0, 2), field(b, 2, 2), field(c, 4, 2), field(d, 6, 2), field(fix, 32, 8);
  }
};

/// TEST.
struct PixelTest {
  bool ate = false;
  AlphaTest atst{};
  int aref = 0;
  AlphaFail afail{};
  bool date = false;
  bool datm = false;
  bool zte = false;  ///< without it the depth buffer is neither read nor written
  DepthTest ztst{};

  constexpr void Layout(auto field) {
    field(ate, 0, 1), field(atst, 1, 3), field(aref, 4, 8), field(afail, 12, 2), field(date, 14, 1), field(datm, 15, 1),
        field(zte, 16, 1), field(ztst, 17, 2);
  }
};

struct Frame {
  int fbp = 0;  ///< first page
  int fbw = 0;  ///< buffer width, of the depth buffer too
  Psm psm{};
  uint32_t fbmsk = 0;  ///< bits of a 32-bit colour that are not written

  constexpr void Layout(auto field) { field(fbp, 0, 9), field(fbw, 16, 6), field(psm, 24, 6), field(fbmsk, 32, 32); }
};

struct Zbuf {
  int zbp = 0;        ///< first page
  Psm psm{};          ///< only the low four bits are kept: see DepthFormat
  bool zmsk = false;  ///< depth is not written

  constexpr Psm DepthFormat() const { return static_cast<Psm>(static_cast<int>(psm) | static_cast<int>(Psm::Z32)); }
  constexpr void Layout(auto field) { field(zbp, 0, 9), field(psm, 24, 4), field(zmsk, 32, 1); }
};

/// Source (read-back) and destination (upload) of an image transfer: first block, buffer width, format.
struct BitBltBuf {
  int sbp = 0;
  int sbw = 0;
  Psm spsm{};
  int dbp = 0;
  int dbw = 0;
  Psm dpsm{};

  constexpr void Layout(auto field) {
    field(sbp, 0, 14), field(sbw, 16, 6), field(spsm, 24, 6), field(dbp, 32, 14), field(dbw, 48, 6), field(dpsm, 56, 6);
  }
};

struct TrxPos {
  int ssax = 0;
  int ssay = 0;
  int dsax = 0;
  int dsay = 0;
  int dir = 0;

  constexpr void Layout(auto field) {
    field(ssax, 0, 11), field(ssay, 16, 11), field(dsax, 32, 11), field(dsay, 48, 11), field(dir, 59, 2);
  }
};

struct TrxReg {
  int rrw = 0;
  int rrh = 0;

  constexpr void Layout(auto field) { field(rrw, 0, 12), field(rrh, 32, 12); }
};

/// Writing it begins the transfer.
struct TrxDir {
  TransferDirection xdir{};

  constexpr void Layout(auto field) { field(xdir, 0, 2); }
};

/// The ordinary blend: the source over the frame, by the source's alpha.
inline constexpr Alpha kBlendOver{BlendColour::Source, BlendColour::Frame, BlendFactor::SourceAlpha,
                                  BlendColour::Frame};
/// The source, weighted by its alpha, added to the frame.
inline constexpr Alpha kBlendAdd{BlendColour::Source, BlendColour::Zero, BlendFactor::SourceAlpha, BlendColour::Frame};

// The display's registers, which no packet reaches: see Display.h.

/// How the two read circuits are merged.
struct PMode {
  bool en1 = false;
  bool en2 = false;
  int crtmd = 0;
  bool mmod = false;  ///< circuit 1 weighs alp / 255 instead of its pixels' alpha
  bool amod = false;
  bool slbg = false;  ///< circuit 1 lies over the background colour instead of circuit 2
  int alp = 0;

  constexpr void Layout(auto field) {
    field(en1, 0, 1), field(en2, 1, 1), field(crtmd, 2, 3), field(mmod, 5, 1), field(amod, 6, 1), field(slbg, 7, 1),
        field(alp, 8, 8);
  }
};

struct SMode2 {
  bool interlaced = false;
  bool ffmd = false;  ///< frame mode: each field shows every line of a buffer of half the height

  constexpr void Layout(auto field) { field(interlaced, 0, 1), field(ffmd, 1, 1); }
};

/// What a read circuit reads.
struct DispFb {
  int fbp = 0;
  int fbw = 0;
  Psm psm{};
  int dbx = 0;
  int dby = 0;

  constexpr void Layout(auto field) {
    field(fbp, 0, 9), field(fbw, 9, 6), field(psm, 15, 5), field(dbx, 32, 11), field(dby, 43, 11);
  }
};

/// DISPLAY: where a read circuit's picture goes, in video clocks and lines.
struct DisplayArea {
  int dx = 0;
  int dy = 0;
  int magh = 0;  ///< clocks a pixel, less one
  int magv = 0;
  int dw = 0;  ///< width less one
  int dh = 0;  ///< height less one

  constexpr void Layout(auto field) {
    field(dx, 0, 12), field(dy, 12, 11), field(magh, 23, 4), field(magv, 27, 2), field(dw, 32, 12), field(dh, 44, 11);
  }
};

}  // namespace host::gfx
