/*
 * Draws a linked list of particles either through the microprogram or as GS primitives built from
 * vertices transformed on the CPU. DrawShowing sets the depth state and selects the material, then
 * takes the path by whether a frame is open. SendSprites walks the whole list again for every
 * pass, while DrawDirect runs once. Both read the PsMat state or registers left by the last
 * selection, so the material must be selected before either runs.
 */
#include "vorn/render/backend/PsParticleSys.h"

#include <algorithm>

#include "host/gfx/Packet.h"
#include "host/gfx/StandardProgram.h"
#include "vorn/core/Debug.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/GfxVector.h"
#include "vorn/render/backend/PsCam.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/backend/PsMesh.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
namespace vif = gfx::vif;
using gfx::GifMode;
using gfx::GifTag;
using gfx::Quadword;
using gfx::Reg;

constexpr uint64_t kDepthWriteMask = 1ull << 32;
constexpr uint64_t kDepthTestMask = 0x60000;
constexpr uint64_t kTestGreater = 0x60000, kTestAlways = 0x20000;
constexpr uint64_t kPrimMask = 0x7FF;
// The point and line values already contain the blend bit, so those modes blend whatever the
// material says; sprites get it from the material state.
constexpr uint64_t kPointPrim = 0x40, kLinePrim = 0x49, kSpritePrim = 0x0E;
constexpr uint64_t kTexturedBit = 0x10, kBlendBit = 0x40;

// Address of the batch's particle count; the particles follow from 10 on.
constexpr int kCountAddress = 9;
/// An unpack that has reached this many quadwords takes no further particle.
constexpr int kUnpackLimit = 254;
constexpr int kMaxWindow = 0xFFFF;

// The register order of these tags must match the order of the Add calls in DrawDirect.
constexpr GifTag kPointTag = GifTag::Of(GifMode::Packed, {Reg::Rgbaq, Reg::Xyzf2});
constexpr GifTag kLineTag = GifTag::Of(GifMode::Packed, {Reg::Rgbaq, Reg::Xyzf2, Reg::Rgbaq, Reg::Xyzf2});
constexpr GifTag kTexturedSpriteTag =
    GifTag::Of(GifMode::Packed, {Reg::St, Reg::Rgbaq, Reg::Xyzf2, Reg::St, Reg::Rgbaq, Reg::Xyzf2});
constexpr GifTag kSpriteTag = GifTag::Of(GifMode::Packed, {Reg::Rgbaq, Reg::Xyzf2, Reg::Xyzf2});

Quadword Codes(uint32_t unpack) { return {{vif::kNop, vif::kNop, vif::kNop, unpack}}; }

}  // namespace

void PsParticleSys::Init() { SetCreateHook<ParticleSys, PsParticleSys>(); }

bool PsParticleSys::DrawShowing() {
  Ps& ps = Ps::Device();
  ++ps.FrameStats().draws;
  if (!FirstParticle()) return true;
  const Mode mode = GetSettings().mode;
  if (mode == Mode::Sprite) ps.ReserveFront(PsMesh::kStateQuadwords);
  // Particles never write depth, so they do not hide one another; the setting below decides only
  // whether they are tested against the scene.
  ps.SetReg(Reg::Zbuf_1, kDepthWriteMask, kDepthWriteMask);
  ps.SetReg(Reg::Test_1, GetSettings().readZ ? kTestGreater : kTestAlways, kDepthTestMask);
  Mat* mat = GetMat();
  bool more = false;
  if (mat) {
    // The answer tells whether another pass follows. The direct path ignores it and draws the
    // first pass alone.
    more = PsMat::Select(*mat);
  } else {
    PsMat::Reset();
  }
  if (!ps.FrameOpen()) {
    DrawDirect();
    return true;
  }
  // Points and streaks stop here inside a frame, after the registers and material have been set.
  if (mode != Mode::Sprite) return true;
  SendSprites();
  while (more) {
    ps.ReserveFront(PsMesh::kStateQuadwords);
    more = PsMat::Select(*mat);
    SendSprites();
  }
  return true;
}

void PsParticleSys::SendSprites() {
  Ps& ps = Ps::Device();
  ps.CloseGifTag(true);
  ps.SwapReserved();
  PsCam::WriteSpriteBlock();
  bool first = true;
  for (Particle* particle = FirstParticle(); particle;) {
    // Both quadwords are filled in after the loop, when the counts are known. The count word is
    // data of the first unpack, hence `counted` starts at 1.
    Quadword* code = &ps.Append(1)[0];
    Quadword* countWord = &ps.Append(1)[0];
    int address = kCountAddress, counted = 1, n = 0;
    for (; particle && n < kMaxBatch; particle = particle->next, ++n) {
      // Keeps an unpack's count within eight bits. A full batch of 162 puts 127 particles in the
      // first unpack, 1 + 254 = 255 quadwords from address 9, and the other 35 in a second one of
      // 70 from 264, ending at 333.
      if (counted >= kUnpackLimit) {
        *code = Codes(vif::Unpack(vif::Format::V4_32, counted, address, {.relative = true}));
        address += counted;
        counted = 0;
        code = &ps.Append(1)[0];
      }
      const Vector4& colour = particle->col;
      const Vector3& pos = particle->pos;
      ps.Add(ToQuadword(colour));
      // The fourth component carries half the size, the distance from the centre to a side.
      ps.Add(Quadword::OfFloats(pos.x, pos.y, pos.z, particle->size * 0.5f));
      counted += 2;
    }
    *countWord = Quadword::OfInts(n, 0, 0, 0);
    *code = Codes(vif::Unpack(vif::Format::V4_32, counted, address, {.relative = true}));
    ps.FrameStats().sprites += n;
    ps.CommitReserved();
    // Later batches resume the program, and any batch after the first holds its own count again at
    // the same address.
    ps.Add({{first ? vif::MsCal(gfx::program::kSprites) : vif::kMsCnt, vif::kNop, vif::kNop, vif::kNop}});
    ps.Flush();
    first = false;
  }
}

void PsParticleSys::DrawDirect() {
  Ps& ps = Ps::Device();
  const int pool = ParticlesOwner()->NumParticles();
  // Lines and sprites need two records a particle, and 2 * 1250 is the 2500 that the transform
  // buffer holds for vertices.
  if (pool > kMaxDirectPool) {
    DebugNotify(TheDebug, "DrawShowing particle buffer overflow... %d\n", pool);
    DebugFail();
  }
  const std::span<XformedVert> buffer = PsMesh::TransformBuffer();
  const Mode mode = GetSettings().mode;
  const int trail = std::clamp(LineLength(), 0, 1);
  // The answer counts buffer records, not particles; lines and sprites below use them in pairs.
  const int n = PsCam::TransformParticles(buffer, static_cast<int>(mode), FirstParticle(), trail);
  PsFrameStats& stats = ps.FrameStats();
  if (mode == Mode::Point) {
    stats.points += n;
    ps.SetReg(Reg::Prim, kPointPrim, kPrimMask);
    ps.OpenGifTag(kPointTag);
    for (int i = 0; i < n; ++i) {
      ps.Add(buffer[i].rgba);
      ps.Add(buffer[i].xyzf);
      ps.Flush(true, true);
    }
  } else if (mode == Mode::Line) {
    stats.lines += n;
    ps.SetReg(Reg::Prim, kLinePrim, kPrimMask);
    ps.OpenGifTag(kLineTag);
    // Two neighbouring records are the ends of one streak. The bound leaves an unpaired last
    // record undrawn.
    for (int i = 0; i + 1 < n; i += 2) {
      for (const XformedVert* end : {&buffer[i], &buffer[i + 1]}) {
        ps.Add(end->rgba);
        ps.Add(end->xyzf);
      }
      ps.Flush(true, true);
    }
  } else {
    const PsMat::State& state = PsMat::GetState();
    ps.SetReg(Reg::Prim, kSpritePrim | (state.textured ? kTexturedBit : 0) | (state.alphaBlend ? kBlendBit : 0),
              kPrimMask);
    ps.OpenGifTag(state.textured ? kTexturedSpriteTag : kSpriteTag);
    for (int i = 0; i + 1 < n; i += 2) {
      const XformedVert &a = buffer[i], &b = buffer[i + 1];
      // GS window coordinates are unsigned sixteen-bit values, so one outside 0 to 65535 would
      // wrap round. Such a sprite is dropped whole rather than cut.
      if (a.xyzf.Int(0) < 0 || a.xyzf.Int(1) < 0 || b.xyzf.Int(0) > kMaxWindow || b.xyzf.Int(1) > kMaxWindow) {
        ++stats.clippedSprites;
        continue;
      }
      ++stats.sprites;
      if (state.textured) {
        for (const XformedVert* corner : {&a, &b}) {
          ps.Add(corner->st);
          ps.Add(corner->rgba);
          ps.Add(corner->xyzf);
        }
      } else {
        // One colour is enough for an untextured sprite, as the GS keeps it for the second corner.
        ps.Add(a.rgba);
        ps.Add(a.xyzf);
        ps.Add(b.xyzf);
      }
      ps.Flush(true, true);
    }
  }
}

}  // namespace Rnd
