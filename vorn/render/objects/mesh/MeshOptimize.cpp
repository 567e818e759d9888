// Mesh::Optimize: welding, and the removal of what is unused, degenerate or repeated.

#include <algorithm>
#include <array>
#include <set>

#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MeshAnim.h"

namespace Rnd {
namespace {

// The two uses are kept apart because colour matters only to vertices of faces; one that only
// edges use can be welded to a vertex of another colour.
struct VertUse {
  bool byFace = false;
  bool byEdge = false;

  bool Any() const { return byFace || byEdge; }
};

// An anim that borrows its keys is left out, since renumbering them is a matter for the anim that
// owns them.
std::vector<MeshAnim*> AnimsWithOwnKeys(const Mesh& mesh) {
  std::vector<MeshAnim*> anims;
  for (Object* referrer : mesh.References()) {
    auto* anim = dynamic_cast<MeshAnim*>(referrer);
    if (anim && anim->KeysOwner() == anim) anims.push_back(anim);
  }
  return anims;
}

// Indices are used unchecked, so `Optimize` must first remove the faces and edges that do not fit.
std::vector<VertUse> UsesOfVerts(const Mesh& mesh) {
  std::vector<VertUse> uses(mesh.Verts().size());
  for (const Mesh::Face& face : mesh.Faces()) {
    for (const int index : face.Corners()) uses[index].byFace = true;
  }
  for (const Mesh::Edge& edge : mesh.Edges()) uses[edge.v1].byEdge = uses[edge.v2].byEdge = true;
  return uses;
}

// Gives one colour per face, in face order: that of the first corner or the mean of all three, so
// that reds of 0, 0.3 and 0.6 average 0.3.
std::vector<Vector4> FaceColors(const Mesh& mesh, bool average) {
  const auto& verts = mesh.Verts();
  std::vector<Vector4> colors;
  for (const Mesh::Face& face : mesh.Faces()) {
    const Vector4& first = verts[face.v1].c;
    colors.push_back(average ? (first + verts[face.v2].c + verts[face.v3].c) * (1.0f / 3) : first);
  }
  return colors;
}

/// Keeps one of each set of equal vertices that are in use, and returns the new index of every old one.
std::vector<uint16_t> WeldVerts(Mesh& mesh, bool flat, bool textured, std::span<MeshAnim* const> anims) {
  const std::vector<VertUse> uses = UsesOfVerts(mesh);
  auto& verts = mesh.Verts();
  std::vector<uint16_t> newIndex(verts.size());
  int kept = 0;
  for (int index = 0; index < std::ssize(verts); ++index) {
    if (!uses[index].Any()) continue;
    // This is a copy because the list is packed in place. `kept` never passes `index`, so no
    // vertex is overwritten before it has been read.
    const Mesh::Vert vert = verts[index];
    const bool colorMatters = !flat && uses[index].byFace;
    // Only the kept vertices are searched, and normals are not compared. For A, unused, A, B the
    // new indices are 0, 0, 0, 1 and two vertices remain; the unused one's 0 means nothing, as no
    // face or edge refers to it.
    const auto twin = std::find_if(verts.begin(), verts.begin() + kept, [&](const Mesh::Vert& other) {
      return other.p == vert.p && (!textured || other.t1 == vert.t1) && (!colorMatters || other.c == vert.c);
    });
    newIndex[index] = static_cast<uint16_t>(twin - verts.begin());
    // A failed search ends at `kept`, which is exactly the slot the vertex is about to take, so a
    // smaller index means that a twin was found.
    if (newIndex[index] < kept) continue;
    // The keys must follow the vertex to its new slot, or the anim would move the wrong one.
    for (MeshAnim* anim : anims) anim->MoveVert(index, kept);
    verts[kept++] = vert;
  }
  for (MeshAnim* anim : anims) anim->TruncateVerts(kept);
  verts.resize(kept);
  return newIndex;
}

/// Renumbers the faces and keeps, with their colours, those that have three corners and are the first to have them.
void CleanFaces(std::vector<Mesh::Face>& faces, std::vector<Vector4>& colors, std::span<const uint16_t> newIndex) {
  std::set<std::array<uint16_t, 3>> seen;
  size_t kept = 0;
  for (size_t index = 0; index < faces.size(); ++index) {
    const Mesh::Face face = {newIndex[faces[index].v1], newIndex[faces[index].v2], newIndex[faces[index].v3]};
    auto corners = face.Corners();
    // Sorting is for comparison only and makes the order of corners irrelevant: {0, 1, 2} and {2,
    // 1, 0} count as the same face though they look opposite ways, and the first one stays with
    // its own winding.
    std::ranges::sort(corners);
    if (std::ranges::adjacent_find(corners) != corners.end() || !seen.insert(corners).second) continue;
    // Colours are packed in step with the faces, so that one index still serves both lists.
    colors[kept] = colors[index];
    faces[kept++] = face;
  }
  faces.resize(kept);
  colors.resize(kept);
}

void CleanEdges(std::vector<Mesh::Edge>& edges, std::span<const uint16_t> newIndex) {
  for (Mesh::Edge& edge : edges) edge = {newIndex[edge.v1], newIndex[edge.v2]};
  std::set<std::pair<uint16_t, uint16_t>> seen;
  // Direction is ignored, so 2-5 and 5-2 are one edge and the first is kept. An edge whose ends
  // were welded together goes too.
  std::erase_if(edges, [&](const Mesh::Edge& edge) {
    return edge.v1 == edge.v2 || !seen.insert(std::minmax(edge.v1, edge.v2)).second;
  });
}

}  // namespace

// The order of steps matters. Misfits go first because the later steps index without checks, and
// face colours are read before welding because under a flat material welding merges vertices of
// different colours. Faces and edges are renumbered only once the new indices are complete.
void Mesh::Optimize(bool averageFaceColors) {
  if (Verts().empty()) return;
  std::erase_if(Faces(), [&](const Face& face) { return !face.Fits(Verts().size()); });
  std::erase_if(Edges(), [&](const Edge& edge) { return !edge.Fits(Verts().size()); });

  const std::vector<MeshAnim*> anims = AnimsWithOwnKeys(*this);
  // With a flat material colour belongs to the face, and without texture stages `t1` has no say,
  // so in either case more vertices can be welded.
  const bool flat = mMat && mMat->Flat();
  const bool textured = mMat && !mMat->Stages().empty();
  std::vector<Vector4> faceColors = FaceColors(*this, averageFaceColors);
  const std::vector<uint16_t> newIndex = WeldVerts(*this, flat, textured, anims);
  CleanFaces(Faces(), faceColors, newIndex);
  CleanEdges(Edges(), newIndex);
  for (MeshAnim* anim : anims) anim->DropConstantKeys();

  if (flat) {
    AssignFlatVerts(anims);
    // Colours go in after `AssignFlatVerts`, once each face's first corner is settled. Entry
    // `face` must still belong to the face at that position.
    for (size_t face = 0; face < faceColors.size(); ++face) Verts()[Faces()[face].v1].c = faceColors[face];
  }
  SyncAll();
  FacesChanged();
}

}  // namespace Rnd
