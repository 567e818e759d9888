// What a mesh derives from its vertices: normals, bounds, visibility and hits.

#include <algorithm>
#include <cmath>

#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace Rnd {
namespace {

/// For each vertex, the first that lies at the same place and, unless colours are ignored, has the same colour.
std::vector<size_t> Representatives(const std::vector<Mesh::Vert>& verts, bool ignoreColors) {
  std::vector<size_t> representatives;
  for (auto vert = verts.begin(); vert != verts.end(); ++vert) {
    // The search stops short of `vert` itself, so a vertex with no earlier equal gives its own
    // index: places A, B, A give 0, 1, 0. Each vertex is compared with those before it, so the
    // cost grows with the square of the count.
    const auto first = std::find_if(verts.begin(), vert, [&](const Mesh::Vert& other) {
      return other.p == vert->p && (ignoreColors || other.c == vert->c);
    });
    representatives.push_back(first - verts.begin());
  }
  return representatives;
}

/// The normal at `corner`, as long as the angle there.
Vector3 WeightedNormal(const Vector3& corner, const Vector3& next, const Vector3& last) {
  const Vector3 edge1 = next - corner, edge2 = last - corner;
  // Rounding can push the dot product of two unit vectors just past 1, where `acos` would give
  // NaN.
  const float cosine = std::clamp(Dot(Normalize(edge1), Normalize(edge2)), -1.0f, 1.0f);
  return Normalize(Cross(edge1, edge2)) * std::acos(cosine);
}

// Adds each face's normal, at each of its corners, to one sum per group of equal vertices.
// Weighting by angle makes a flat side pull equally however it is cut into triangles: a square's
// corner counts 90 degrees whether one face or two of 45 meet there.
void SmoothNormals(Mesh& mesh, bool ignoreColors, float sign) {
  std::vector<Mesh::Vert>& verts = mesh.Verts();
  const std::vector<size_t> representative = Representatives(verts, ignoreColors);
  std::vector<Vector3> sums(verts.size());
  for (const Mesh::Face& face : mesh.Faces()) {
    if (!face.Fits(verts.size())) continue;
    const auto at = face.Corners();
    for (int corner = 0; corner < 3; ++corner) {
      Vector3& sum = sums[representative[at[corner]]];
      sum = sum + WeightedNormal(verts[at[corner]].p, verts[at[(corner + 1) % 3]].p, verts[at[(corner + 2) % 3]].p);
    }
  }
  // All members of a group read the same sum, so no seam shows where vertices coincide.
  for (size_t index = 0; index < verts.size(); ++index) verts[index].n = Normalize(sums[representative[index]]) * sign;
}

/// Unlike the rigid inverse, this undoes scale too. A flattened transform gives all zeros.
Transform FullInverse(const Transform& xfm) {
  const Matrix3& m = xfm.rot;
  // Each product is perpendicular to two of the rows, and its dot product with the third is the
  // determinant. Set as columns and divided by the determinant, they therefore form the inverse.
  const Vector3 a = Cross(m.row1, m.row2), b = Cross(m.row2, m.row0), c = Cross(m.row0, m.row1);
  const float determinant = Dot(m.row0, a);
  const float scale = determinant == 0 ? 0 : 1 / determinant;
  Transform inverse;
  inverse.rot = {Vector3{a.x, b.x, c.x} * scale, Vector3{a.y, b.y, c.y} * scale, Vector3{a.z, b.z, c.z} * scale};
  inverse.pos = -(xfm.pos * inverse.rot);
  return inverse;
}

}  // namespace

// The face must fit the vertex list, as nothing is checked here. Corners (0,0,0), (1,0,0), (0,1,0)
// give +z, so swapping two corners turns the normal round.
Vector3 Mesh::FaceNormal(const Face& face) const {
  const Vector3& first = Verts()[face.v1].p;
  return Normalize(Cross(Verts()[face.v2].p - first, Verts()[face.v3].p - first));
}

void Mesh::ComputeNormals(bool ignoreColors) {
  const Matrix3& rot = WorldXfm().rot;
  // A negative determinant means that the world transform mirrors the mesh, which reverses the
  // winding of its faces. The sign turns the normals back to match.
  const float sign = Dot(Cross(rot.row0, rot.row1), rot.row2) < 0 ? -1 : 1;
  if (mMat && mMat->Flat()) {
    for (const Face& face : Faces()) {
      // A flat face keeps its normal on its first corner alone, the same vertex that `Optimize`
      // gives the face's colour.
      if (face.Fits(Verts().size())) Verts()[face.v1].n = FaceNormal(face) * sign;
    }
    return;
  }
  SmoothNormals(*this, ignoreColors, sign);
  Sync(kSyncNormals);
}

// Vertices 0 to 3 lie at z = -s and 4 to 7 at z = +s. For a positive size each face is wound so
// that `FaceNormal` points out of the box: {0, 3, 1} gives -z and {4, 5, 7} gives +z. Keep the
// corner order when editing the table.
void Mesh::MakeBox(float halfSize) {
  const float s = halfSize;
  Verts() = {{{-s, s, -s}}, {{-s, -s, -s}}, {{s, -s, -s}}, {{s, s, -s}},
             {{-s, s, s}},  {{-s, -s, s}},  {{s, -s, s}},  {{s, s, s}}};
  SyncAll();
  Faces() = {{0, 3, 1}, {1, 3, 2}, {4, 5, 7}, {5, 6, 7}, {0, 5, 4}, {0, 1, 5},
             {1, 6, 5}, {1, 2, 6}, {7, 6, 2}, {7, 2, 3}, {4, 7, 0}, {0, 7, 3}};
  Edges() = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  FacesChanged();
}

Box Mesh::BoundingBox() const {
  if (Verts().empty()) return {};
  Box box = {Verts().front().p, Verts().front().p};
  for (const Vert& vert : Verts()) box.GrowToContain(vert.p);
  return box;
}

// The centre is that of the box and the radius reaches the farthest vertex, so the sphere holds
// every vertex but need not be the smallest. The centre stays in mesh space while the radius is
// already scaled to the world. Without vertices, or with all at one place, the radius is 0.
Sphere Mesh::ComputeSphere() const {
  const Box box = BoundingBox();
  const Vector3 centre = (box.min + box.max) * 0.5f;
  float squared = 0;
  for (const Vert& vert : Verts()) squared = std::max(squared, Dot(vert.p - centre, vert.p - centre));
  const Vector3 scale = WorldXfm().rot.GetScale();
  return {centre, std::sqrt(squared) * std::max({scale.x, scale.y, std::abs(scale.z)})};
}

// Only the centre is transformed, because `ComputeSphere` has put the world scale into the radius.
Sphere Mesh::WorldSphere() const { return {mSphere.centre * TransOwner()->WorldXfm(), mSphere.radius}; }

// True tells the caller to draw this mesh itself; false means that there is nothing to draw, that
// it is out of view, or that a coarser mesh of the chain has been considered in its place.
bool Mesh::CullAndLod(Sphere& worldSphere) {
  if (Faces().empty() && Edges().empty()) return false;
  // A radius of 0 stands for unknown bounds, so the mesh is neither culled nor swapped, and
  // `worldSphere` keeps what the caller put there.
  if (mSphere.radius == 0) return true;
  worldSphere = WorldSphere();
  const Cam* cam = Cam::Current();
  if (!cam) return true;
  if (cam->SphereOutside(worldSphere)) return false;
  if (mMinScreen == 0) return true;

  const float size = cam->ProjectedSize(worldSphere);
  if (mMinScreen <= size) return true;
  // Each mesh measures its own sphere, so two meshes of a looped chain could pass the drawing back and forth.
  if (std::exchange(mDrawingCoarser, true)) return false;
  const std::vector<Mesh*> chain = Chain();
  // The first mesh in chain order whose threshold the size reaches is drawn. If the size is below
  // all of them, nothing is.
  const auto coarser = std::ranges::find_if(chain, [&](const Mesh* mesh) { return size >= mesh->mMinScreen; });
  if (coarser != chain.end()) (*coarser)->Draw();
  mDrawingCoarser = false;
  return false;
}

void Mesh::Collide(const Segment& segment, HitList& hits) {
  float t = 0;
  // As in `CullAndLod`, a radius of 0 skips the sphere test rather than failing it.
  if (!Showing() || (mSphere.radius != 0 && !segment.IntersectSphere(WorldSphere(), t))) return;

  // Moving the two ends of the segment into mesh space once spares moving three corners for each
  // face. Scale has to be undone as well, or a scaled mesh would be tested at the wrong size.
  const Transform toLocal = FullInverse(TransOwner()->WorldXfm());
  const Segment local = {segment.start * toLocal, segment.end * toLocal};
  const Mat::Cull cull = mMat ? mMat->GetCull() : Mat::Cull::CW;
  const std::vector<Vert>& verts = Verts();
  for (const Face& face : Faces()) {
    if (!face.Fits(verts.size())) continue;
    const Vector3& origin = verts[face.v1].p;
    const Vector3 edge1 = verts[face.v2].p - origin, edge2 = verts[face.v3].p - origin;
    // `t` is reused from the sphere test, but only the value set for a triangle goes into a hit.
    // Every face struck is listed, not just the nearest.
    if (local.IntersectTriangle({origin, edge1, edge2, Cross(edge1, edge2)}, cull, t)) hits.push_back({this, t});
  }
  Collideable::Collide(segment, hits);
}

}  // namespace Rnd
