// A mesh's batches as packets for the microprogram: per material pass a constant block, then a packet a batch, each
// ending in a start or a continue of the program.

#include <algorithm>

#include "host/gfx/Packet.h"
#include "host/gfx/StandardProgram.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/PsCam.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/backend/PsMesh.h"
#include "vorn/render/objects/material/Mat.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
namespace vif = gfx::vif;
namespace program = gfx::program;
using gfx::Quadword;

// Quadword addresses within a half of the double buffer. The header takes one, so the vertices
// begin right behind it.
constexpr int kFaceHeader = 18;
constexpr int kFaceVerts = 19;
constexpr int kEdgeHeader = 8;
constexpr int kEdgeVerts = 9;
/// An unpack that has reached this many quadwords takes no further vertex.
constexpr int kUnpackLimit = 252;

// The unpack has to be the last word of its quadword, because its data is read from the word that
// follows.
Quadword Codes(uint32_t third, uint32_t fourth) { return {{vif::kNop, vif::kNop, third, fourth}}; }
uint32_t RelativeUnpack(vif::Format format, int count, int address) {
  return vif::Unpack(format, count, address, {.relative = true});
}

/// Whether every vertex that the batch names is there to draw.
bool Fits(const PsMesh::Batch& batch, size_t vertCount) {
  // The batches keep the indices they were built with, while the vertex list may have shrunk
  // since. One index past its end refuses the whole batch.
  return std::ranges::all_of(batch.vertIndices, [&](uint16_t index) { return index < vertCount; });
}

// The first batch names the program's entry; later ones resume where the program last stopped.
// Either start also swaps the halves of the double buffer, which is why the unpack addresses are
// relative.
void Start(Ps& ps, bool first, int entry) {
  ps.CommitReserved();
  ps.Add({{first ? vif::MsCal(entry) : vif::kMsCnt, vif::kNop, vif::kNop, vif::kNop}});
  ps.Flush();
}

/// Vertices of four quadwords behind unpacks of at most 253 quadwords, the header counting in the first.
void AddTexturedVerts(Ps& ps, const PsMesh::Batch& batch, const Quadword& header,
                      const std::vector<Mesh::Vert>& verts) {
  // Holds the place of the unpack code, whose count is known only after its vertices. The pointer
  // must stay good while more is appended to the packet.
  Quadword* code = &ps.Append(1)[0];
  int address = kFaceHeader, counted = 1;
  ps.Add(header);
  for (const uint16_t index : batch.vertIndices) {
    // The count field has eight bits, so long batches are split. With the header, 63 vertices make
    // 1 + 4 * 63 = 253 quadwords; a 64th closes that unpack and opens one at address 18 + 253 =
    // 271. Splitting only when a vertex follows keeps an empty unpack from being sent.
    if (counted >= kUnpackLimit) {
      *code = Codes(vif::kNop, RelativeUnpack(vif::Format::V4_32, counted, address));
      address += counted;
      counted = 0;
      code = &ps.Append(1)[0];
    }
    PsMesh::WriteVert(ps.Append(4), verts[index]);
    counted += 4;
  }
  *code = Codes(vif::kNop, RelativeUnpack(vif::Format::V4_32, counted, address));
}

// Leaves out the texture coordinates but keeps the vertices four quadwords apart, so the same
// index entries serve both programs.
void AddUntexturedVerts(Ps& ps, const PsMesh::Batch& batch, const Quadword& header,
                        const std::vector<Mesh::Vert>& verts) {
  const int count = static_cast<int>(batch.vertIndices.size());
  ps.Add(Codes(vif::kNop, RelativeUnpack(vif::Format::V4_32, 1, kFaceHeader)));
  ps.Add(header);
  // Writes three quadwords and skips one. The header needs an unpack of its own, as it would shift
  // this pattern. Within the face budget of 315 a batch has at most 78 vertices, so 3 * 78 = 234
  // still fits one count.
  ps.Add(Codes(vif::StCycl(4, 3), RelativeUnpack(vif::Format::V4_32, 3 * count, kFaceVerts)));
  Quadword vertex[4];
  for (const uint16_t index : batch.vertIndices) {
    PsMesh::WriteVert(vertex, verts[index]);
    std::copy_n(vertex, 3, ps.Append(3).begin());
  }
}

// Sets the cycle back to dense writing, which the vertices before may have changed. Six triangles
// are 36 bytes in three quadwords; the 12 bytes of zero padding read as no-operations.
void AddIndices(Ps& ps, const PsMesh::Batch& batch, vif::Format format, int count, int address) {
  ps.Add(Codes(vif::StCycl(1, 1), RelativeUnpack(format, count, address)));
  std::ranges::copy(batch.indices, ps.Append(batch.indices.size()).begin());
}

}  // namespace

// Sends one material pass and needs BeginPass before it. The statistics count the owner's whole
// face set, including faces of refused batches.
void PsMesh::SendFaceBatches(const Transform& xfm, bool clip) {
  Ps& ps = Ps::Device();
  ps.FrameStats().tris += static_cast<int>(FacesOwner()->Faces().size());
  ps.CloseGifTag(true);
  ps.SwapReserved();
  const int lightEntry = PsCam::WriteMeshBlock(xfm, GetSphere());
  const bool textured = PsMat::GetState().textured;
  const std::vector<Vert>& verts = Verts();

  // Stays true until a batch has really been sent, so a refused first batch cannot leave the next
  // one continuing a program that was never started.
  bool first = true;
  for (const Batch& batch : FaceBatches()) {
    if (!Fits(batch, verts.size())) continue;
    const int count = static_cast<int>(batch.vertIndices.size()), triangles = batch.numIndices / 3;
    const Quadword header = Quadword::OfInts(count, triangles, lightEntry, clip);
    (textured ? AddTexturedVerts : AddUntexturedVerts)(ps, batch, header, verts);
    // The indices follow the vertices at four quadwords each, textured or not: ten vertices put
    // them at 19 + 40 = 59.
    AddIndices(ps, batch, vif::Format::V3_16, triangles, kFaceVerts + 4 * count);
    Start(ps, first, textured ? program::kTextured : program::kUntextured);
    first = false;
  }
  // A pass whose batches were all refused still hands on its registers.
  if (first) ps.CommitReserved();
}

// The edges take one colour from the constant block, the material's specular or white, so their
// vertices carry a position and nothing else.
void PsMesh::SendEdgeBatches(const Transform& xfm) {
  Ps& ps = Ps::Device();
  ps.FrameStats().lines += static_cast<int>(FacesOwner()->Edges().size());
  ps.CloseGifTag(true);
  ps.SwapReserved();
  const Mat* mat = GetMat();
  PsCam::WriteLineBlock(xfm, mat ? mat->Specular() : Vector4{1, 1, 1, 1});
  const std::vector<Vert>& verts = Verts();

  bool first = true;
  for (const Batch& batch : EdgeBatches()) {
    if (!Fits(batch, verts.size())) continue;
    const int count = static_cast<int>(batch.vertIndices.size()), edges = batch.numIndices / 2;
    ps.Add(Codes(vif::kNop, RelativeUnpack(vif::Format::V4_32, 1, kEdgeHeader)));
    ps.Add(Quadword::OfInts(count, edges, 0, 0));
    // Writes one quadword and skips the next, giving a stride of two. Twenty vertices put the
    // indices at 9 + 40 = 49.
    ps.Add(Codes(vif::StCycl(2, 1), RelativeUnpack(vif::Format::V4_32, count, kEdgeVerts)));
    for (const uint16_t index : batch.vertIndices) {
      const Vector3& p = verts[index].p;
      ps.Add(Quadword::OfFloats(p.x, p.y, p.z, 1));
    }
    AddIndices(ps, batch, vif::Format::V2_16, edges, kEdgeVerts + 2 * count);
    Start(ps, first, program::kLines);
    first = false;
  }
  if (first) ps.CommitReserved();
}

}  // namespace Rnd
