#pragma once

#include <memory>
#include <vector>

#include "vorn/render/core/Collideable.h"
#include "vorn/render/core/Composite.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Transformable.h"

namespace Rnd {

class Cam;
class Mat;
class Mesh;

/// A ribbon through a list of points that always faces the camera, drawn through a mesh of its own.
/// The left half of its texture is the start cap, the middle column the body and the right half the end cap.
class String : public Composite<Drawable, Collideable, Transformable> {
 public:
  static constexpr char kClassName[] = "String";
  static String* Find(const ZuStr& name) { return Manager::Find<String>(name); }

  struct Point {
    Vector3 pos;
    Vector4 color{1, 1, 1, 1};

    // Worked out by each draw.
    Vector3 view;
    Vector2 screen;
    Vector2 dir;     ///< Towards the next point on the screen.
    Vector2 offset;  ///< From the point to the ribbon's edge.
    bool behind = false;
  };

  enum class Cap { None, Start, End };

  /// A point's vertices in the mesh: two, four with a cap, and none for the unpaired last point of capped line pairs.
  struct VertBlock {
    Cap cap = Cap::None;
    int first = 0;
    int count = 0;
  };

  explicit String(const ZuStr& name);
  ~String() override;

  ZuStr ClassName() const override { return kClassName; }
  void Print(Debug& out) const override;
  void Save(Stream& out) const override;
  void Load(Stream& in) override;
  void Copy(const Object* source, int flags) override;

  void SetHighlight(bool highlight) override;
  bool DrawShowing() override;
  /// Against the ribbon as it was last drawn.
  void Collide(const Segment& segment, HitList& hits) override;

  int NumPoints() const { return static_cast<int>(mPoints.size()); }
  /// The points that the mesh draws: all of them, up to what its faces can index.
  int DrawnPoints() const;
  void SetNumPoints(int count);
  /// An index must be below `NumPoints`.
  Point& PointAt(int index) { return mPoints[index]; }
  const Vector4& PointColorAt(int index) const { return mPoints[index].color; }
  void SetPointPos(int index, const Vector3& pos) { mPoints[index].pos = pos; }
  void SetPointColor(int index, const Vector4& color);
  VertBlock PointVerts(int index) const;

  Mat* GetMat() const;
  void SetMat(Mat* mat);
  const Mesh* GetMesh() const { return mMesh.get(); }

  /// From a point to either edge.
  float Width() const { return mWidth; }
  void SetWidth(float width) { mWidth = width; }
  bool HasCaps() const { return mHasCaps; }
  void SetHasCaps(bool hasCaps);
  /// Whether every two points make a ribbon of their own.
  bool LinePairs() const { return mLinePairs; }
  void SetLinePairs(bool linePairs);
  /// At a turn sharper than this the ribbon flips over.
  float FoldAngle() const { return mFoldAngle; }
  void SetFoldAngle(float angle);

 private:
  void MakeMesh(Mat* mat);

  /// A strip is one unbroken ribbon.
  int NumStrips() const;
  int PointsPerStrip() const;
  int VertsPerStrip() const;
  /// Two vertices a column; a point has one column, and a cap one more.
  int NumColumns() const;
  /// The most points whose mesh the faces can index.
  int MaxPoints() const;
  /// The first vertex of faces `face` and `face` + 1, the two halves of one quad.
  int FirstVertOfFaces(int face) const;
  /// Gives a point's vertices their colour and texture coordinates.
  void DressPoint(int index);
  /// False when no point is in front of the camera.
  bool ProjectPoints(const Cam& cam);
  void BuildStrip(int index);

  std::vector<Point> mPoints;
  float mWidth = 1;
  bool mHasCaps = true;
  bool mLinePairs = false;
  float mFoldAngle = kHalfPi;  // Just under a right angle, so that a right angle folds.
  float mFoldThreshold = 0;    ///< what the cosine of a turn is compared with
  std::unique_ptr<Mesh> mMesh;
};

}  // namespace Rnd
