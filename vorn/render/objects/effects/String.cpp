/*
 * Holds the points and settings of a ribbon and owns the mesh that shows it. The constructor, Load
 * and Copy all end in MakeMesh, which replaces the mesh and has SetNumPoints lay out its vertices
 * and faces. The material lives in the mesh alone, so it has to be carried over at each
 * replacement. A new colour is sent to the mesh at once, while a new position or width waits for
 * the next draw.
 */
#include "vorn/render/objects/effects/String.h"

#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace Rnd {
namespace {

constexpr int kRevision = 2;

}  // namespace

String::String(const ZuStr& name) : Object(name) { MakeMesh(nullptr); }

String::~String() {
  mMesh.reset();
  NotifyDeleted();
}

void String::Print(Debug& out) const {
  Composite::Print(out);
  if (out.DetailLevel() < 1) return;
  PrintList(out << "[String]\npoints:", mPoints,
            [&](const Point& point) { out << "\n\tv:" << point.pos << "\n\tc:" << AsColor{point.color}; });
  out << "\nwidth:" << mWidth << " foldAngle:" << mFoldAngle << " hasCaps:" << mHasCaps << "\nlinePairs:" << mLinePairs
      << "\n";
  if (out.DetailLevel() >= 2) out << "mesh:" << mMesh.get() << "\n";
}

void String::Save(Stream& out) const {
  Composite::Save(out << kRevision);
  WriteCount(out << GetMat(), mPoints.size());
  // The remaining fields of a point are worked out by each draw, so they are not stored.
  for (const Point& point : mPoints) out << point.pos << point.color;
  out << mWidth << mFoldAngle << mHasCaps << mLinePairs;
}

void String::Load(Stream& in) {
  const auto revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  Composite::Load(in);
  // Kept in a local until the new mesh exists to hold it.
  Mat* mat = ReadObject<Mat>(in);
  mPoints.resize(ReadCount(in, sizeof(Vector3) + sizeof(Vector4)));
  for (Point& point : mPoints) in >> point.pos >> point.color;
  in >> mWidth;
  if (*revision >= 1) in >> mFoldAngle >> mHasCaps;
  if (*revision >= 2) in >> mLinePairs;
  // Comes last because the layout depends on the point count, caps and pairing, and the threshold
  // on the fold angle.
  MakeMesh(mat);
}

void String::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const String&>(*source);
  Composite::Copy(source, flags);
  mPoints = from.mPoints;
  mWidth = from.mWidth;
  mFoldAngle = from.mFoldAngle;
  mHasCaps = from.mHasCaps;
  mLinePairs = from.mLinePairs;
  MakeMesh(from.GetMat());
}

void String::MakeMesh(Mat* mat) {
  mMesh.reset();  // The new one takes its name.
  mMesh = Mesh::MakeInternal(*this);
  mMesh->SetMat(mat);
  mMesh->SetZMode(Mesh::ZMode::ZReadOnly, Mesh::ZFunc::Less);
  // A turn folds when its cosine is below this. A fold angle of 45 degrees gives about 0.71, so a
  // turn of 60 degrees (0.5) folds and one of 30 (0.87) does not.
  mFoldThreshold = std::cos(mFoldAngle);
  // The count stays the same; the call is made for the rebuilding of vertices and faces.
  SetNumPoints(NumPoints());
}

void String::SetHighlight(bool highlight) { mMesh->SetHighlight(highlight); }

void String::Collide(const Segment& segment, HitList& hits) {
  if (!Showing()) return;
  mMesh->CollideAs(*this, segment, hits);
  Collideable::Collide(segment, hits);
}

void String::SetPointColor(int index, const Vector4& color) {
  mPoints[index].color = color;
  // Does nothing for a point beyond DrawnPoints, which has no vertices; its colour is still kept
  // in the list.
  DressPoint(index);
  mMesh->Sync(Mesh::kSyncColors);
}

Mat* String::GetMat() const { return mMesh->GetMat(); }

void String::SetMat(Mat* mat) { mMesh->SetMat(mat); }

void String::SetHasCaps(bool hasCaps) {
  mHasCaps = hasCaps;
  SetNumPoints(NumPoints());
}

void String::SetLinePairs(bool linePairs) {
  mLinePairs = linePairs;
  SetNumPoints(NumPoints());
}

// The ribbon weighs turns by this sine until its mesh is made again, which weighs them by the angle's cosine.
void String::SetFoldAngle(float angle) {
  mFoldAngle = angle;
  mFoldThreshold = std::sin(angle);
}

}  // namespace Rnd
