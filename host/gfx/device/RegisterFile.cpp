/*
 * Holds raw register values and translates them into the structures that the rasteriser and the
 * texture cache take. MakeDrawState covers everything but texturing; MakeTextureSource says where
 * the texture lies, and MakeSampler, called once the texture has been fetched, says how to read
 * it. Each picks the context from the attributes in force. Unsupported settings are reported and
 * mostly approximated rather than refused.
 */
#include "host/gfx/device/RegisterFile.h"

#include <cmath>

#include "host/gfx/device/Report.h"

namespace host::gfx {
namespace {

Box Extent(const Layout& layout) { return {0, 0, layout.Width(), layout.Height()}; }

bool CanBeDrawnInto(const Layout& layout, Psm psm) {
  // Unknown formats have 0 bits and are turned away here too.
  if (layout.Bits() < 16) ReportOnce("cannot draw into pixel format 0x%02X", static_cast<int>(psm));
  return layout.Bits() >= 16;
}

/// `available` is how much of the texture's `size` has been read.
TexelRange RangeOf(Wrap wrap, int size, int available, int regionMin, int regionMax) {
  // Sides are powers of two, so a mask wraps: texel 260 on a side of 256 becomes 260 & 255 = 4.
  // The maximum follows what was actually read, which may be less than the full side, so every
  // mode stops at the last texel present. Region repeat is treated as plain repeat.
  const int last = available - 1;
  switch (wrap) {
    case Wrap::Repeat:
      break;
    case Wrap::Clamp:
      return {.max = last};
    case Wrap::RegionClamp:
      return {.min = std::min(regionMin, last), .max = std::min(regionMax, last)};
    default:
      ReportOnce("region repeat is not supported");
  }
  return {.mask = size - 1, .max = last};
}

}  // namespace

// Setting PRMODECONT makes Attributes read PRIM from the start. Registers not named here begin at
// zero.
RegisterFile::RegisterFile() {
  (*this)[Reg::PrModeCont] = 1;
  (*this)[Reg::Rgbaq] = Pack(Rgbaq{});
  (*this)[Reg::TexA] = Pack(TexA{.ta1 = 128});
}

DrawState RegisterFile::MakeDrawState() const {
  const Prim prim = Attributes();
  const auto frame = Get<Frame>(Reg::Frame_1, prim.ctxt);
  const auto zbuf = Get<Zbuf>(Reg::Zbuf_1, prim.ctxt);
  const auto test = Get<PixelTest>(Reg::Test_1, prim.ctxt);
  const auto scissor = Get<Scissor>(Reg::Scissor_1, prim.ctxt);
  const auto isSet = [this](Reg reg) { return ((*this)[reg] & 1) != 0; };
  if (test.date) ReportOnce("the destination alpha test is not supported");

  // Frame and depth addresses count pages while Layout takes blocks, hence the multiplication. The
  // depth buffer has no width of its own and shares the frame's. Disabled tests become Always, and
  // with the depth test off nothing is written to depth either.
  DrawState state{
      .frame = Layout(frame.fbp * kBlocksPerPage, frame.fbw, frame.psm),
      .depth = Layout(zbuf.zbp * kBlocksPerPage, frame.fbw, zbuf.DepthFormat()),
      .fog = prim.fge,
      .fogColour = static_cast<uint32_t>((*this)[Reg::FogCol]),
      .alphaTest = test.ate ? test.atst : AlphaTest::Always,
      .alphaFail = test.afail,
      .alphaReference = test.aref,
      .depthTest = test.zte ? test.ztst : DepthTest::Always,
      .writesDepth = test.zte && !zbuf.zmsk,
      .blend = prim.abe,
      .blendOnlyHighAlpha = isSet(Reg::Pabe),
      .equation = Get<Alpha>(Reg::Alpha_1, prim.ctxt),
      .dither = isSet(Reg::Dthe),
      .ditherMatrix = (*this)[Reg::Dimx],
      .clampColour = isSet(Reg::ColClamp),
      .forcedAlpha = isSet(InContext(Reg::Fba_1, prim.ctxt)) ? 0x8000'0000 : 0,
      .keptBits = frame.fbmsk,
  };
  // The scissor is still empty here, so returning early yields a state that draws nothing.
  if (state.depthTest == DepthTest::Never || !CanBeDrawnInto(state.frame, frame.psm)) return state;
  // Checked only if depth is used, so that an unusable depth format does not stop drawing that
  // ignores it.
  if (state.UsesDepth() && !CanBeDrawnInto(state.depth, zbuf.DepthFormat())) return state;

  // The register's far edges are inclusive and a Box's are not: 0 to 639 becomes 0 to 640.
  // Cropping to the buffers keeps drawing inside their layouts.
  state.scissor = Box{scissor.x0, scissor.y0, scissor.x1 + 1, scissor.y1 + 1}.Within(Extent(state.frame));
  if (state.UsesDepth()) state.scissor = state.scissor.Within(Extent(state.depth));
  return state;
}

int RegisterFile::LastLevel(Context context) const {
  const auto tex1 = Get<Tex1>(Reg::Tex1_1, context);
  // Only the minifying filters beyond Linear use smaller levels. The cap keeps the level within
  // the kMaxLevels places of MakeTextureSource.
  return tex1.mmin > Filter::Linear ? std::min(tex1.mxl, kMaxLevels - 1) : 0;
}

std::optional<TextureSource> RegisterFile::MakeTextureSource() const {
  const Context context = Attributes().ctxt;
  const auto tex0 = Get<Tex0>(Reg::Tex0_1, context);
  const auto low = Get<MipTbp>(Reg::MipTbp1_1, context), high = Get<MipTbp>(Reg::MipTbp2_1, context);
  // Level 0 comes from TEX0, levels 1 to 3 from MIPTBP1 and 4 to 6 from MIPTBP2. All share TEX0's
  // pixel format.
  const std::pair<int, int> places[kMaxLevels] = {{tex0.tbp0, tex0.tbw}, {low.tbp1, low.tbw1},   {low.tbp2, low.tbw2},
                                                  {low.tbp3, low.tbw3},  {high.tbp1, high.tbw1}, {high.tbp2, high.tbw2},
                                                  {high.tbp3, high.tbw3}};

  TextureSource source{
      .levelCount = LastLevel(context) + 1, .width = TextureSize(tex0.tw), .height = TextureSize(tex0.th)};
  for (int level = 0; level < source.levelCount; ++level)
    source.levels[level] = Layout(places[level].first, places[level].second, tex0.psm);

  const int bits = source.levels[0].Bits();
  if (bits == 0) {
    ReportOnce("unknown texture format 0x%02X", static_cast<int>(tex0.psm));
    return std::nullopt;
  }
  // Texels of up to 8 bits are palette indices. Other palette settings are reported, but the
  // palette block is used all the same.
  if (bits <= 8) {
    if (tex0.cpsm != Psm::Ct32 || tex0.csm || tex0.csa) ReportOnce("only whole 32-bit palettes are supported");
    source.paletteBlock = tex0.cbp;
  } else if (bits < 32) {
    // Texels of 16 and 24 bits take their alpha from TEXA; 32-bit ones carry their own, so the
    // register is left out for them.
    source.texa = Pack(Get<TexA>(Reg::TexA));
  }
  return source;
}

Sampler RegisterFile::MakeSampler(std::shared_ptr<const Texture> texture) const {
  const Prim prim = Attributes();
  const auto tex0 = Get<Tex0>(Reg::Tex0_1, prim.ctxt);
  const auto tex1 = Get<Tex1>(Reg::Tex1_1, prim.ctxt);
  const auto clamp = Get<Clamp>(Reg::Clamp_1, prim.ctxt);

  Sampler sampler{
      .u = RangeOf(clamp.wms, TextureSize(tex0.tw), texture->width, clamp.minu, clamp.maxu),
      .v = RangeOf(clamp.wmt, TextureSize(tex0.th), texture->height, clamp.minv, clamp.maxv),
      .linear = tex1.mmag == Filter::Linear,
      .perspective = !prim.fst,
      .lastLevel = LastLevel(prim.ctxt),
      .fixedLevel = tex1.lcm,
      .function = tex0.tfx,
      .hasAlpha = tex0.tcc,
  };
  if (sampler.lastLevel > 0) {
    if (tex1.mtba || tex1.l) ReportOnce("TEX1's fields MTBA and L are not supported");
    // Sign-extends a 12-bit field: 0xFF0 shifted up is 0xFF00, or -256, and shifted back is -16.
    const int bias = static_cast<int16_t>(tex1.k << 4) >> 4;
    // An offset added to a base-2 logarithm becomes a factor here, so a bias of 0 gives exp2(0.5),
    // about 1.41.
    sampler.levelScale = std::exp2(static_cast<float>(bias) / kSubpixels + 0.5f);
  }
  sampler.texture = std::move(texture);
  return sampler;
}

}  // namespace host::gfx
