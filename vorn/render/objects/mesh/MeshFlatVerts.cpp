// Mesh::AssignFlatVerts. A flat face takes its colour and normal from its first vertex, so only faces that lie in one
// plane may share that vertex.

#include <algorithm>

#include "vorn/render/objects/mesh/Matching.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MeshAnim.h"

namespace Rnd {
namespace {

constexpr float kCosTwoDegrees = 0.99939f;

/// Nearly coplanar faces that all have one vertex in common with the first, the leader.
class FlatGroup {
 public:
  FlatGroup(Mesh::Face& leader, const Vector3& normal) : mFaces{&leader}, mNormal(normal) {
    for (const uint16_t corner : leader.Corners()) mCandidates.push_back(corner);
  }

  /// The vertices that could come first in every face, the preferred one in front.
  const std::vector<uint16_t>& Candidates() const { return mCandidates; }

  bool Join(Mesh::Face& face, const Vector3& normal) {
    const std::vector<uint16_t> shared = SharedWithLeader(face);
    if (shared.empty() || Dot(normal, mNormal) < kCosTwoDegrees) return false;
    if (mFaces.size() == 1) {
      mCandidates = shared;
    } else {
      const auto common = std::ranges::find_first_of(mCandidates, shared);
      if (common == mCandidates.end()) return false;
      mCandidates = {*common};
    }
    mFaces.push_back(&face);
    return true;
  }

  void ReplaceVert(uint16_t from, uint16_t to) {
    for (Mesh::Face* face : mFaces) {
      for (uint16_t* corner : {&face->v1, &face->v2, &face->v3}) {
        if (*corner == from) *corner = to;
      }
    }
  }

  /// Keeps the winding.
  void StartFacesAt(uint16_t vert) {
    for (Mesh::Face* face : mFaces) {
      if (face->v2 == vert) {
        *face = {face->v2, face->v3, face->v1};
      } else if (face->v3 == vert) {
        *face = {face->v3, face->v1, face->v2};
      }
    }
  }

 private:
  /// At most two, the leader's later corner first.
  std::vector<uint16_t> SharedWithLeader(const Mesh::Face& face) const {
    const Mesh::Face& leader = *mFaces.front();
    std::vector<uint16_t> shared;
    for (const uint16_t corner : {leader.v3, leader.v2, leader.v1}) {
      if (shared.size() < 2 && std::ranges::count(face.Corners(), corner) > 0) shared.push_back(corner);
    }
    return shared;
  }

  std::vector<Mesh::Face*> mFaces;
  Vector3 mNormal;
  std::vector<uint16_t> mCandidates;
};

std::vector<FlatGroup> GroupFaces(Mesh& mesh) {
  std::vector<FlatGroup> groups;
  for (Mesh::Face& face : mesh.Faces()) {
    if (!face.Fits(mesh.Verts().size())) continue;
    const Vector3 normal = mesh.FaceNormal(face);
    const bool joined = std::ranges::any_of(groups, [&](FlatGroup& group) { return group.Join(face, normal); });
    if (!joined) groups.emplace_back(face, normal);
  }
  return groups;
}

/// Groups and vertices are numbered from 1 in the result.
MatchGraphU MatchGroupsToVerts(const std::vector<FlatGroup>& groups, size_t numVerts) {
  MatchGraphU graphU;
  MatchGraphV graphV;
  MatchClearU(graphU, static_cast<int>(groups.size()));
  MatchClearV(graphV, static_cast<int>(numVerts));
  for (int group = 0; group < std::ssize(groups); ++group) {
    for (const uint16_t vert : groups[group].Candidates()) MatchAddEdge(group + 1, vert + 1, graphU);
  }
  MatchMaximum(graphU, graphV);
  return graphU;
}

}  // namespace

void Mesh::AssignFlatVerts(std::span<MeshAnim* const> anims) {
  std::vector<Vert>& verts = Verts();
  std::vector<FlatGroup> groups = GroupFaces(*this);
  const MatchGraphU matching = MatchGroupsToVerts(groups, verts.size());
  for (size_t index = 0; index < groups.size(); ++index) {
    FlatGroup& group = groups[index];
    if (const int mate = matching.records[index + 1].mate; mate != kMatchNone) {
      group.StartFacesAt(static_cast<uint16_t>(mate - 1));
    } else if (verts.size() < kMaxVerts) {
      const uint16_t source = group.Candidates().front();
      const auto copy = static_cast<uint16_t>(verts.size());
      verts.push_back(verts[source]);
      for (MeshAnim* anim : anims) anim->DupVert(source);
      group.ReplaceVert(source, copy);
      group.StartFacesAt(copy);
    }
  }
  FacesChanged();
}

}  // namespace Rnd
