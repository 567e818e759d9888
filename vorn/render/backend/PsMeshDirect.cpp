// Drawing a mesh without a frame: its transformed vertices go straight to the GS, with triangles cut at the near plane
// and the window where they cross them.

#include "host/base/Float.h"
#include "host/gfx/Packet.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/PsCam.h"
#include "vorn/render/backend/PsEnviron.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/backend/PsMesh.h"
#include "vorn/render/objects/material/Mat.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
using gfx::GifMode;
using gfx::GifTag;
using gfx::Reg;

constexpr uint64_t kPrimMask = 0x7FF;
// Slots 2500 to 2507 of the transform buffer, behind the mesh's own vertices, so cutting a
// triangle never overwrites a vertex that a later face still needs.
constexpr int kPolygonSlot = PsMesh::kMaxDirectVerts;
/// Any of these on all three corners puts the triangle wholly outside.
constexpr int kAllOutside = 0x2F;

// One pass over this tag takes a whole triangle. The registers must stay in the order in which
// DrawTriangleDirect adds its quadwords.
constexpr GifTag kTexturedTriangles = GifTag::Of(GifMode::Packed, {Reg::St, Reg::Rgbaq, Reg::Xyzf2, Reg::St, Reg::Rgbaq,
                                                                   Reg::Xyzf2, Reg::St, Reg::Rgbaq, Reg::Xyzf2});
constexpr GifTag kTriangles =
    GifTag::Of(GifMode::Packed, {Reg::Rgbaq, Reg::Xyzf2, Reg::Rgbaq, Reg::Xyzf2, Reg::Rgbaq, Reg::Xyzf2});
constexpr GifTag kLines = GifTag::Of(GifMode::Packed, {Reg::Rgbaq, Reg::Xyzf2, Reg::Xyzf2});

}  // namespace

// Expects the first `transformed` slots of the transform buffer to be filled and the material
// selected, since shading, texture and blending come from the current PsMat state.
void PsMesh::DrawFacesDirect(bool clip, int transformed) {
  Ps& ps = Ps::Device();
  const PsMat::State& state = PsMat::GetState();
  const gfx::Prim prim{.type = gfx::PrimType::Triangle,
                       .iip = !state.flat,
                       .tme = state.textured,
                       .fge = PsEnviron::FogOn(),
                       .abe = state.alphaBlend};
  ps.SetReg(Reg::Prim, Pack(prim), kPrimMask);
  ps.OpenGifTag(state.textured ? kTexturedTriangles : kTriangles);
  for (const Face& face : FacesOwner()->Faces()) {
    // Faces that name vertices which were not transformed are not drawn.
    if (!face.Fits(static_cast<size_t>(transformed))) continue;
    DrawTriangleDirect(face.v1, face.v2, face.v3, clip);
    ps.Flush(true, true);
  }
}

// The corners are slots of the transform buffer, not face numbers, which lets a cut polygon's
// pieces come back through here with `clip` off.
void PsMesh::DrawTriangleDirect(int a, int b, int c, bool clip) {
  Ps& ps = Ps::Device();
  const std::span<XformedVert> buffer = TransformBuffer();
  if (clip) {
    // The OR tells whether some corner is out of bounds, the AND further down whether all three
    // share one outside plane.
    const int any = buffer[a].Flags() | buffer[b].Flags() | buffer[c].Flags();
    if (any & PsCam::kVuClipFlags) {
      ++ps.FrameStats().clippedTris;
      // A single corner past the far plane drops the triangle; there is no cutting at that plane.
      if (any & PsCam::kBeyondFar) return;
      if (buffer[a].Flags() & buffer[b].Flags() & buffer[c].Flags() & kAllOutside) return;
      int next = kPolygonSlot;
      PsCam::ClipTriangle(a, b, c, buffer, next);
      // Draws the polygon as a fan around its first corner, with `next` one past the last. Four
      // corners leave it at 2504, giving (2500, 2502, 2503) and then (2500, 2501, 2502); fewer
      // than three corners draw nothing.
      for (int m = next; m >= kPolygonSlot + 3; --m) {
        DrawTriangleDirect(kPolygonSlot, m - 2, m - 1, false);
        ps.Flush(true, true);
      }
      return;
    }
  }
  const bool textured = PsMat::GetState().textured;
  // The GS takes a flat triangle's colour from its last vertex, so `a` goes last. Every piece of a
  // fan has slot 2500 as `a` and thus the same flat colour.
  for (const int slot : {b, c, a}) {
    const XformedVert& vertex = buffer[slot];
    if (textured) ps.Add(vertex.st);
    ps.Add(vertex.rgba);
    ps.Add(vertex.xyzf);
  }
  ++ps.FrameStats().tris;
}

void PsMesh::DrawEdgesDirect(bool clip, int transformed) {
  Ps& ps = Ps::Device();
  const gfx::Prim prim{.type = gfx::PrimType::Line, .fge = PsEnviron::FogOn(), .aa1 = true};
  ps.SetReg(Reg::Prim, Pack(prim), kPrimMask);
  ps.OpenGifTag(kLines);
  const Mat* mat = GetMat();
  const Vector4 colour = mat ? mat->Specular() : Vector4{1, 1, 1, 1};
  // White at full alpha becomes 255, 255, 255, 128, because 128 is the GS's full alpha.
  const gfx::Quadword rgba = gfx::Quadword::OfInts(host::ToInt(colour.x * 255), host::ToInt(colour.y * 255),
                                                   host::ToInt(colour.z * 255), host::ToInt(colour.w * 128));
  const std::span<XformedVert> buffer = TransformBuffer();
  for (const Edge& edge : FacesOwner()->Edges()) {
    if (!edge.Fits(static_cast<size_t>(transformed))) continue;
    // Lines are not cut: one end out of bounds drops the whole edge.
    if (clip && ((buffer[edge.v1].Flags() | buffer[edge.v2].Flags()) & PsCam::kVuClipFlags)) {
      ++ps.FrameStats().clippedLines;
      continue;
    }
    ps.Add(rgba);
    ps.Add(buffer[edge.v1].xyzf);
    ps.Add(buffer[edge.v2].xyzf);
    ++ps.FrameStats().lines;
    ps.Flush(true, true);
  }
}

}  // namespace Rnd
