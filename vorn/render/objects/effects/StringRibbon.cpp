// The geometry of a string. Its edges are found in the projected picture but laid out in view space, so the ribbon
// faces the camera and is equally wide at every depth.

#include <algorithm>
#include <cmath>

#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace Rnd {
namespace {

using Points = std::span<String::Point>;

constexpr float kNearMargin = 0.01f;
constexpr float kCosOneDegree = 0.99985f;

constexpr float kStartCapU = 0;
constexpr float kBodyU = 0.5f;
constexpr float kEndCapU = 1;

Vector2 TurnedLeft(const Vector2& v) { return {-v.y, v.x}; }

/// Pulls points that lie behind the plane at `depth` onto it, along the ribbon towards a neighbour in front.
void ClipToDepth(Points points, float depth) {
  const auto inFront = [&](size_t index) { return index < points.size() && !points[index].behind; };
  for (size_t index = 0; index < points.size(); ++index) {
    String::Point& point = points[index];
    const size_t neighbour = inFront(index + 1) ? index + 1 : index - 1;
    if (!point.behind || !inFront(neighbour)) continue;
    const Vector3& towards = points[neighbour].view;
    const float t = towards.y == point.view.y ? 1 : (depth - point.view.y) / (towards.y - point.view.y);
    point.view = towards * t + point.view * (1 - t);
    point.behind = false;
  }
}

void FindDirections(Points strip, float width) {
  for (size_t index = 0; index + 1 < strip.size(); ++index) {
    const Vector2 step = strip[index + 1].screen - strip[index].screen;
    const float length = std::sqrt(step.x * step.x + step.y * step.y);
    strip[index].dir = length == 0 ? Vector2{} : step * (1 / length);
    strip[index].offset = TurnedLeft(strip[index].dir) * width;
  }
  strip.back().dir = strip[strip.size() - 2].dir;
  strip.back().offset = strip[strip.size() - 2].offset;
}

/// Returns whether the strip ends folded over.
bool MitreCorners(Points strip, float cosFoldAngle) {
  bool folded = false;
  Line2 previousEdge = {strip.front().screen + strip.front().offset, strip.front().dir};
  for (String::Point& point : strip.subspan(1, strip.size() - 2)) {
    const float cosTurn = point.dir.x * previousEdge.direction.x + point.dir.y * previousEdge.direction.y;
    if (cosTurn < cosFoldAngle) folded = !folded;
    if (folded) point.offset = point.offset * -1;
    const Line2 edge = {point.screen + point.offset, point.dir};
    if (cosTurn < kCosOneDegree) point.offset = Line2::Intersect(edge, previousEdge) - point.screen;
    previousEdge = edge;
  }
  if (folded) strip.back().offset = strip.back().offset * -1;
  return folded;
}

/// Places the column at `vert` across a point, moved by `shift`, and returns the next column.
Mesh::Vert* PlaceColumn(Mesh::Vert* vert, const String::Point& point, const Vector2& shift = {}) {
  const Vector3& view = point.view;
  vert[0].p = {view.x - point.offset.x + shift.x, view.y, view.z - point.offset.y + shift.y};
  vert[1].p = {view.x + point.offset.x + shift.x, view.y, view.z + point.offset.y + shift.y};
  return vert + 2;
}

}  // namespace

int String::DrawnPoints() const { return std::min(NumPoints(), MaxPoints()); }

int String::NumStrips() const { return mLinePairs ? DrawnPoints() / 2 : DrawnPoints() >= 2 ? 1 : 0; }

int String::PointsPerStrip() const { return mLinePairs ? 2 : DrawnPoints(); }

int String::VertsPerStrip() const { return 2 * (PointsPerStrip() + (mHasCaps ? 2 : 0)); }

int String::NumColumns() const {
  if (mLinePairs) return mHasCaps ? 4 * (DrawnPoints() / 2) : DrawnPoints();
  return DrawnPoints() + (mHasCaps ? 2 : 0);
}

String::VertBlock String::PointVerts(int index) const {
  if (!mHasCaps) return {Cap::None, 2 * index, 2};
  if (mLinePairs) {
    // Only whole pairs have caps, so an odd last point has no vertices.
    if (index >= 2 * (DrawnPoints() / 2)) return {};
    return {index % 2 == 0 ? Cap::Start : Cap::End, 4 * index, 4};
  }
  if (index == 0) return {Cap::Start, 0, 4};
  return index == DrawnPoints() - 1 ? VertBlock{Cap::End, 2 * index + 2, 4} : VertBlock{Cap::None, 2 * index + 2, 2};
}

int String::FirstVertOfFaces(int face) const {
  if (!mLinePairs) return face;
  if (!mHasCaps) return 2 * face;
  // Three quads a pair, of four columns each.
  constexpr int kFacesPerPair = 6;
  return 8 * (face / kFacesPerPair) + face % kFacesPerPair;
}

int String::MaxPoints() const {
  // The faces index vertices in 16 bits: line pairs with caps take four vertices a point, the other layouts two, and
  // a ribbon's caps four more. The string keeps every point; its mesh draws the first this many.
  constexpr int kVerts = static_cast<int>(Mesh::kMaxVerts);
  if (mLinePairs) return mHasCaps ? kVerts / 4 : kVerts / 2;
  return kVerts / 2 - (mHasCaps ? 2 : 0);
}

void String::SetNumPoints(int count) {
  mPoints.resize(std::max(count, 0));
  if (mPoints.empty()) return;
  const int columns = NumColumns();
  mMesh->Verts().resize(2 * columns);
  for (int index = 0; index < DrawnPoints(); ++index) DressPoint(index);
  mMesh->Sync(Mesh::kSyncColors | Mesh::kSyncTexs);

  // Two faces a quad between neighbouring columns. Line pairs of an odd count without caps leave face 0 empty.
  const int numFaces = mLinePairs ? (mHasCaps ? 3 * columns / 2 : columns) : 2 * (columns - 1);
  std::vector<Mesh::Face>& faces = mMesh->Faces();
  faces.assign(std::max(numFaces, 0), {});
  for (int face = numFaces - 2; face >= 0; face -= 2) {
    const auto first = static_cast<uint16_t>(FirstVertOfFaces(face));
    faces[face] = {first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 1)};
    faces[face + 1] = {static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                       static_cast<uint16_t>(first + 3)};
  }
  mMesh->FacesChanged();
}

void String::DressPoint(int index) {
  if (index >= DrawnPoints()) return;
  const VertBlock block = PointVerts(index);
  for (int offset = 0; offset < block.count; ++offset) {
    const bool firstColumn = offset < 2;
    const float u = block.cap == Cap::Start && firstColumn  ? kStartCapU
                    : block.cap == Cap::End && !firstColumn ? kEndCapU
                                                            : kBodyU;
    Mesh::Vert& vert = mMesh->Verts()[block.first + offset];
    vert.t1 = {u, offset % 2 == 0 ? 1.0f : 0.0f};
    vert.c = mPoints[index].color;
  }
}

bool String::DrawShowing() {
  const Cam* cam = Cam::Current();
  if (!cam || DrawnPoints() < 2 || !ProjectPoints(*cam)) return true;
  for (int strip = 0; strip < NumStrips(); ++strip) BuildStrip(strip);
  mMesh->Sync(Mesh::kSyncPoints);
  mMesh->SetLocalXfm(cam->WorldXfm());
  mMesh->UpdateWorldXfm(nullptr, false);
  mMesh->Draw();
  return true;
}

bool String::ProjectPoints(const Cam& cam) {
  const Transform toView = WorldXfm() * cam.InvWorldXfm();
  const float nearest = cam.NearPlane() + kNearMargin;
  for (Point& point : mPoints) {
    point.view = point.pos * toView;
    point.behind = point.view.y < nearest;
  }
  if (std::ranges::all_of(mPoints, &Point::behind)) return false;

  ClipToDepth(mPoints, nearest);
  for (Point& point : mPoints) {
    const float depth = std::abs(point.view.y);
    if (!point.behind && depth != 0) point.screen = {point.view.x / depth, point.view.z / depth};
  }
  return true;
}

void String::BuildStrip(int index) {
  const Points strip = Points(mPoints).subspan(index * PointsPerStrip(), PointsPerStrip());
  bool folded = false;
  if (mLinePairs && std::ranges::any_of(strip, &Point::behind)) {
    strip.front().offset = strip.back().offset = {};
  } else {
    FindDirections(strip, mWidth);
    folded = MitreCorners(strip, mFoldThreshold);
  }

  Mesh::Vert* vert = &mMesh->Verts()[index * VertsPerStrip()];
  if (mHasCaps) vert = PlaceColumn(vert, strip.front(), TurnedLeft(strip.front().offset));
  for (const Point& point : strip) vert = PlaceColumn(vert, point);
  if (mHasCaps) PlaceColumn(vert, strip.back(), TurnedLeft(strip.back().offset) * (folded ? 1.0f : -1.0f));
}

}  // namespace Rnd
