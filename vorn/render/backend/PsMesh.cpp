/*
 * Draws a mesh by one of two paths, chosen by whether a frame is open. In an open frame it sends
 * batches of vertices and indices that were built when the faces changed; otherwise it transforms
 * the vertices into one shared buffer and draws from there. Faces, edges and their batches belong
 * to the faces owner, while the vertices drawn are the mesh's own. Faces run once for each
 * material pass and edges follow, reusing the material state and transformed vertices that the
 * faces left behind.
 */
#include "vorn/render/backend/PsMesh.h"

#include <algorithm>

#include "vorn/core/Debug.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/PsCam.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/objects/material/Mat.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
using gfx::Quadword;
using gfx::Reg;

constexpr int kEntriesPerQuadword = 8;
// Budget units taken by each distinct vertex in a batch; every face or edge takes one more.
constexpr int kFaceVertexCost = 4, kEdgeVertexCost = 2;

// Setting this bit turns depth writing off.
constexpr uint64_t kDepthWriteMask = 1ull << 32;
constexpr uint64_t kDepthTestMask = 0x60000;
constexpr int kDepthTestShift = 17;

uint64_t DepthTest(gfx::DepthTest test) { return static_cast<uint64_t>(test) << kDepthTestShift; }

/// Gathers corners into batches within a budget, so that no face or edge is split between two.
class BatchBuilder {
 public:
  BatchBuilder(PsMesh::BatchList& list, int budget, int vertexCost)
      : mList(list), mBudget(budget), mVertexCost(vertexCost) {}

  /// Adds one face or edge by its corners, opening a new batch when it does not fit.
  void Add(std::initializer_list<uint16_t> corners) {
    // The second try starts from an empty batch, so the budget must hold at least one primitive: 3
    // * 4 + 1 = 13 units for a face, 2 * 2 + 1 = 5 for an edge.
    if (!TryAdd(corners)) {
      Close();
      TryAdd(corners);
    }
    // Shared vertices are paid for once. From a budget of 20, a first face leaves 20 - 12 - 1 = 7,
    // and a second that shares two of its corners leaves 7 - 4 - 1 = 2.
    mLeft -= 1;
    if (mLeft <= 0 || ++mPrimitives == PsMesh::kMaxBatchPrimitives) Close();
  }

  void Close() {
    // A batch may have closed itself just before the final call, so an empty one adds nothing to
    // the list.
    if (mEntries.empty()) return Reset();
    PsMesh::Batch& batch = mList.emplace_back();
    batch.vertIndices = mVerts;
    batch.numIndices = static_cast<int>(mEntries.size());
    // Rounds up, so 9 entries take 2 quadwords. The zero fill matters because the loop below ORs
    // the entries in.
    batch.indices.assign((mEntries.size() + kEntriesPerQuadword - 1) / kEntriesPerQuadword, Quadword{});
    // Two entries a word, the first in the low half, as the unpack reads them.
    for (size_t i = 0; i < mEntries.size(); ++i) {
      // Entry 5 goes into quadword 0, word 2, high half.
      uint32_t& word = batch.indices[i / kEntriesPerQuadword].word[i % kEntriesPerQuadword / 2];
      word |= uint32_t{mEntries[i]} << (i % 2 * 16);
    }
    Reset();
  }

 private:
  // Adds all the corners or none: on failure, vertices, entries and budget go back to what they
  // were, so the batch can be closed as it stood.
  bool TryAdd(std::initializer_list<uint16_t> corners) {
    const size_t vertsBefore = mVerts.size(), entriesBefore = mEntries.size();
    const int leftBefore = mLeft;
    for (const uint16_t vertex : corners) {
      auto found = std::ranges::find(mVerts, vertex);
      if (found == mVerts.end()) {
        // The extra unit is kept for the primitive itself.
        if (mLeft < mVertexCost + 1) {
          mVerts.resize(vertsBefore);
          mEntries.resize(entriesBefore);
          mLeft = leftBefore;
          return false;
        }
        mVerts.push_back(vertex);
        mLeft -= mVertexCost;
        found = mVerts.end() - 1;
      }
      // An entry is the vertex's offset in budget units, not its index: the third vertex of a face
      // batch gets 4 * 2 = 8.
      mEntries.push_back(static_cast<uint16_t>(mVertexCost * (found - mVerts.begin())));
    }
    return true;
  }

  void Reset() {
    mVerts.clear();
    mEntries.clear();
    mLeft = mBudget;
    mPrimitives = 0;
  }

  PsMesh::BatchList& mList;
  int mBudget, mVertexCost;
  int mLeft = mBudget;
  int mPrimitives = 0;
  std::vector<uint16_t> mVerts;
  std::vector<uint16_t> mEntries;
};

}  // namespace

// Reverses the packing in BatchBuilder::Close. `i` must stay below `numIndices`, since the padding
// reads as 0, which is also the first vertex's offset.
int PsMesh::Batch::Entry(int i) const {
  return static_cast<int>(indices[i / kEntriesPerQuadword].word[i % kEntriesPerQuadword / 2] >> (i % 2 * 16) & 0xFFFF);
}

void PsMesh::Init() { SetCreateHook<Mesh, PsMesh>(); }

// There is one buffer for all meshes, so its contents last only until the next mesh is
// transformed.
std::span<XformedVert, PsMesh::kTransformBufferSize> PsMesh::TransformBuffer() {
  static std::array<XformedVert, kTransformBufferSize> buffer{};
  return buffer;
}

// A mesh that borrows its faces gets the batches of their owner; the list is empty when the owner
// is not a PsMesh.
const PsMesh::BatchList& PsMesh::FaceBatchesOf(const Mesh& mesh) {
  static const BatchList kNone;
  const auto* owner = dynamic_cast<const PsMesh*>(mesh.FacesOwner());
  return owner ? owner->mFaceBatches : kNone;
}

const PsMesh::BatchList& PsMesh::EdgeBatchesOf(const Mesh& mesh) {
  static const BatchList kNone;
  const auto* owner = dynamic_cast<const PsMesh*>(mesh.FacesOwner());
  return owner ? owner->mEdgeBatches : kNone;
}

void PsMesh::FacesChanged() {
  if (auto* owner = dynamic_cast<PsMesh*>(FacesOwner())) {
    // Faces come first, because their build records the vertex count that the edge build checks
    // against and clears `mLeftOut`, which either build may set.
    owner->BuildFaceBatches();
    owner->BuildEdgeBatches();
  }
}

// Faces and edges that name vertices the mesh does not have are left out.
void PsMesh::BuildFaceBatches() {
  mFaceBatches.clear();
  mBatchedVerts = Verts().size();
  mLeftOut = false;
  BatchBuilder builder(mFaceBatches, kFaceBudget, kFaceVertexCost);
  for (const Face& face : Faces()) {
    if (!face.Fits(mBatchedVerts)) {
      mLeftOut = true;
      continue;
    }
    // Starting at v2 keeps the cyclic order, so the winding does not change.
    builder.Add({face.v2, face.v3, face.v1});
  }
  builder.Close();
}

void PsMesh::BuildEdgeBatches() {
  mEdgeBatches.clear();
  BatchBuilder builder(mEdgeBatches, kEdgeBudget, kEdgeVertexCost);
  for (const Edge& edge : Edges()) {
    if (!edge.Fits(mBatchedVerts)) {
      mLeftOut = true;
      continue;
    }
    builder.Add({edge.v1, edge.v2});
  }
  builder.Close();
}

void PsMesh::RefreshBatches() {
  auto* owner = dynamic_cast<PsMesh*>(FacesOwner());
  // A change in the vertex count can let in primitives that were left out: a face naming vertex 10
  // does not fit 8 vertices but fits 12. If nothing was left out, the batches stay.
  if (owner && owner->mLeftOut && owner->mBatchedVerts != owner->Verts().size()) FacesChanged();
}

void PsMesh::LinksChanged() {
  Mesh::LinksChanged();
  const auto unit = [](float& value) { value = std::clamp(value, 0.0f, 1.0f); };
  for (Vert& vert : mVerts) unit(vert.c.x), unit(vert.c.y), unit(vert.c.z), unit(vert.c.w);
}

// `out` needs room for four quadwords. The position has w 1 and the normal w 0.
void PsMesh::WriteVert(std::span<Quadword> out, const Vert& vert) {
  out[0] = Quadword::OfFloats(vert.p.x, vert.p.y, vert.p.z, 1);
  out[1] = Quadword::OfFloats(vert.n.x, vert.n.y, vert.n.z, 0);
  out[2] = Quadword::OfFloats(vert.c.x, vert.c.y, vert.c.z, vert.c.w);
  out[3] = Quadword::OfFloats(vert.t1.x, vert.t1.y, 0, 0);
}

bool PsMesh::CameraDrawsIntoTexture() {
  const Cam* cam = Cam::Current();
  return cam && cam->TargetTex();
}

void PsMesh::SetZState(const Mesh& mesh, int pass) {
  // From the third pass on, the depth state of pass 1 stays in place.
  if (CameraDrawsIntoTexture() || pass >= 2) return;
  const ZMode mode = mesh.GetZMode();
  const ZFunc func = mesh.GetZFunc();
  const bool readOnly = mode == ZMode::Disable || mode == ZMode::ZReadOnly || mode == ZMode::WReadOnly;
  Ps& ps = Ps::Device();
  // The first pass has already laid down the depth, so the second does not write it.
  ps.SetReg(Reg::Zbuf_1, pass == 1 || readOnly ? kDepthWriteMask : 0, kDepthWriteMask);
  // Greater depth is nearer, and the GS has no test for less or equal.
  gfx::DepthTest test = gfx::DepthTest::Never;
  if (mode == ZMode::Disable || func == ZFunc::Always) {
    test = gfx::DepthTest::Always;
  } else if (pass == 1 || func == ZFunc::Equal || func == ZFunc::LessEqual) {
    // The second pass lands at the depth the first wrote, which a strict test would reject.
    test = gfx::DepthTest::GreaterEqual;
  } else if (func == ZFunc::Less) {
    test = gfx::DepthTest::Greater;
  }
  ps.SetReg(Reg::Test_1, DepthTest(test), kDepthTestMask);
}

// Returns true while another pass follows. Without a material there is a single pass.
bool PsMesh::BeginPass(const Mesh& mesh, Mat* mat, int pass) {
  Ps::Device().ReserveFront(kStateQuadwords);
  SetZState(mesh, pass);
  if (mat) return PsMat::Select(*mat);
  PsMat::Reset();
  return false;
}

bool PsMesh::DrawShowing() {
  Ps& ps = Ps::Device();
  ++ps.FrameStats().draws;
  const Mesh& owner = *FacesOwner();
  const bool hasFaces = !owner.Faces().empty(), hasEdges = !owner.Edges().empty();
  Sphere worldSphere;
  // A culled mesh reports true only if it had nothing to draw.
  if (!CullAndLod(worldSphere)) return !hasFaces && !hasEdges;

  const int vertCount = static_cast<int>(Verts().size());
  // The limit concerns the direct path alone, as an open frame does not use the transform buffer.
  if (!ps.FrameOpen() && vertCount > kMaxDirectVerts) {
    DebugNotify(TheDebug, "DrawShowing vert buffer overflow... %d\n", vertCount);
    DebugFail();
  }
  // Clipping is skipped only for a mesh with a bounding sphere that lies inside the guard; radius
  // 0 means no bounds, so it clips.
  const Draw draw{.xfm = TransOwner()->ConstrainedXfm(),
                  .clip = GetSphere().radius == 0 || !PsCam::SphereInsideGuard(worldSphere),
                  .verts = std::span(Verts()).first(std::clamp(NumVerts(), 0, vertCount))};
  // Must precede the drawing, because a rebuild replaces the batch lists.
  if (ps.FrameOpen()) RefreshBatches();
  if (hasFaces) DrawFaces(draw);
  if (hasEdges) DrawEdges(draw, hasFaces);
  return true;
}

void PsMesh::TransformAll(const Draw& draw) {
  PsCam::TransformVerts(TransformBuffer().first(draw.verts.size()), draw.xfm, draw.verts, draw.clip, &GetSphere());
}

void PsMesh::DrawFaces(const Draw& draw) {
  for (int pass = 0, more = true; more; ++pass) {
    // Comes before the vertices are handled, since building them reads the state of the pass
    // selected here.
    more = BeginPass(*this, GetMat(), pass);
    if (Ps::Device().FrameOpen()) {
      SendFaceBatches(draw.xfm, draw.clip);
      continue;
    }
    if (pass == 0) {
      TransformAll(draw);
    } else {
      // Positions do not change between passes, so the vertices transformed in pass 0 are kept.
      PsCam::RetexVerts(TransformBuffer().first(draw.verts.size()), draw.verts, draw.xfm);
    }
    DrawFacesDirect(draw.clip, static_cast<int>(draw.verts.size()));
  }
}

void PsMesh::DrawEdges(const Draw& draw, bool afterFaces) {
  Ps& ps = Ps::Device();
  ps.ReserveFront(kStateQuadwords);
  if (!CameraDrawsIntoTexture()) {
    const bool always = GetZMode() == ZMode::Disable || GetZFunc() == ZFunc::Always;
    ps.SetReg(Reg::Zbuf_1, kDepthWriteMask, kDepthWriteMask);
    // Passing at equal depth lets edges show on the faces they border.
    ps.SetReg(Reg::Test_1, DepthTest(always ? gfx::DepthTest::Always : gfx::DepthTest::GreaterEqual), kDepthTestMask);
  }
  if (Mat* mat = GetMat()) {
    PsMat::ForceAlphaBlend(*mat);
  } else if (!afterFaces) {
    PsMat::Reset();
  }
  if (ps.FrameOpen()) {
    SendEdgeBatches(draw.xfm);
    return;
  }
  // After faces, the buffer still holds this mesh's transformed vertices.
  if (!afterFaces) TransformAll(draw);
  DrawEdgesDirect(draw.clip, static_cast<int>(draw.verts.size()));
}

}  // namespace Rnd
