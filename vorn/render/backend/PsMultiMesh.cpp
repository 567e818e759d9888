/*
 * Draws one mesh at many transforms by sending its geometry once a material pass and then packets
 * of transforms. DrawShowing first sorts out the cases for the portable path and the empty ones,
 * then begins each pass and has SendInstances fill it. The packet sizes there rely on the room
 * that CanSendInstances has checked, so SendInstances must not run without that check.
 */
#include "vorn/render/backend/PsMultiMesh.h"

#include <algorithm>

#include "host/gfx/Packet.h"
#include "host/gfx/StandardProgram.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/PsCam.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/backend/PsMesh.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
namespace vif = gfx::vif;
using gfx::Quadword;

// Sizes in quadwords: what lies ahead of the mesh's vertices, and one instance's transform.
constexpr int kBlockSize = 16;
constexpr int kTransformSize = 4;

// The first address behind the mesh data, at four quadwords a vertex and one a triangle: 40
// vertices and 60 triangles give 16 + 160 + 60 = 236.
int InstancesAt(const PsMesh::Batch& batch) {
  return kBlockSize + 4 * static_cast<int>(batch.vertIndices.size()) + batch.numIndices / 3;
}

}  // namespace

void PsMultiMesh::Init() { SetCreateHook<MultiMesh, PsMultiMesh>(); }

bool PsMultiMesh::CanSendInstances() const {
  const Mesh* mesh = GetMesh();
  if (!mesh) return false;
  const PsMesh::BatchList& batches = PsMesh::FaceBatchesOf(*mesh);
  if (batches.empty()) return false;
  const PsMesh::Batch& batch = batches.front();
  const size_t vertCount = mesh->Verts().size();
  // The last free address is 333, and a count and one transform take five quadwords. With 59
  // vertices, 77 triangles end at 329 and just fit, while 78 do not.
  return std::ssize(batch.vertIndices) <= kMaxBatchVerts && batch.numIndices / 3 <= kMaxBatchTriangles &&
         InstancesAt(batch) + 1 + kTransformSize <= kLastAddress + 1 &&
         std::ranges::all_of(batch.vertIndices, [&](uint16_t index) { return index < vertCount; });
}

bool PsMultiMesh::DrawShowing() {
  Ps& ps = Ps::Device();
  ++ps.FrameStats().draws;
  if (!ps.FrameOpen()) return MultiMesh::DrawShowing();
  Mesh* mesh = GetMesh();
  if (Transforms().empty() || !mesh || mesh->FacesOwner()->Faces().empty()) return true;
  // A first batch that the instanced program cannot take is drawn once a transform.
  if (!CanSendInstances()) return MultiMesh::DrawShowing();
  Mat* mat = mesh->GetMat();
  // Runs at least once, since BeginPass also sets up a plain pass for a mesh without a material.
  for (int pass = 0, more = true; more; ++pass) {
    more = PsMesh::BeginPass(*mesh, mat, pass);
    SendInstances();
  }
  return true;
}

void PsMultiMesh::SendInstances() {
  Ps& ps = Ps::Device();
  const Mesh& mesh = *GetMesh();
  const int count = static_cast<int>(Transforms().size());
  ps.FrameStats().tris += count * static_cast<int>(mesh.FacesOwner()->Faces().size());
  ps.CloseGifTag(true);
  ps.SwapReserved();
  const int address = PsCam::WriteMultiMeshBlock(*this);
  // At most 254 / 4 = 63 instances, whose 253 quadwords with the count fit one unpack. An address
  // of 329 leaves (333 - 329) / 4 = 1; zero would keep the loop below from ever advancing.
  const int perPacket = std::min(kMaxInstanceQuadwords, kLastAddress - address) / kTransformSize;

  bool first = true;
  // With 63 a packet, 150 transforms go out as 63, 63 and 24.
  for (auto next = Transforms().begin(); next != Transforms().end();) {
    const int n = static_cast<int>(std::min<ptrdiff_t>(perPacket, std::distance(next, Transforms().end())));
    ps.Add({{vif::kNop, vif::kNop, vif::kNop,
             vif::Unpack(vif::Format::V4_32, kTransformSize * n + 1, address, {.relative = true})}});
    ps.Add(Quadword::OfInts(n, 0, 0, 0));
    for (int j = 0; j < n; ++j, ++next) {
      const Transform& xfm = *next;
      const std::span<Quadword> out = ps.Append(kTransformSize);
      const Matrix3& r = xfm.rot;
      out[0] = Quadword::OfFloats(r.row0.x, r.row0.y, r.row0.z, 0);
      out[1] = Quadword::OfFloats(r.row1.x, r.row1.y, r.row1.z, 0);
      out[2] = Quadword::OfFloats(r.row2.x, r.row2.y, r.row2.z, 0);
      out[3] = Quadword::OfFloats(xfm.pos.x, xfm.pos.y, xfm.pos.z, 1);
    }
    ps.CommitReserved();
    // The first packet starts the program; the others resume it with fresh transforms.
    ps.Add({{first ? vif::MsCal(gfx::program::kInstances) : vif::kMsCnt, vif::kNop, vif::kNop, vif::kNop}});
    ps.Flush();
    first = false;
  }
}

}  // namespace Rnd
