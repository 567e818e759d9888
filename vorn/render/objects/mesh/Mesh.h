#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vorn/render/core/Collideable.h"
#include "vorn/render/core/Composite.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Transformable.h"

namespace Rnd {

class Mat;
class MeshAnim;

/// Triangles and lines with a material, a bounding sphere and a chain of coarser versions. The back end draws it.
///
/// A mesh may use the vertices, the faces and edges, or the placement of another, and keeps a copy of them when that
/// owner is deleted. Indices come from files and the owner may change, so whoever follows them asks `Fits` first.
class Mesh : public Composite<Transformable, Drawable, Collideable> {
 public:
  RND_OBJECT_CLASS(Mesh);

  static constexpr size_t kMaxVerts = 1 << 16;

  struct Vert {
    Vector3 p;
    Vector3 n;
    Vector4 c{1, 1, 1, 1};
    Vector2 t1;  ///< The texture coordinates that are drawn and animated.
    Vector2 t2;
  };

  struct Face {
    uint16_t v1 = 0, v2 = 0, v3 = 0;

    std::array<uint16_t, 3> Corners() const { return {v1, v2, v3}; }
    bool Fits(size_t numVerts) const { return v1 < numVerts && v2 < numVerts && v3 < numVerts; }
    bool operator==(const Face&) const = default;
  };

  struct Edge {
    uint16_t v1 = 0, v2 = 0;

    bool Fits(size_t numVerts) const { return v1 < numVerts && v2 < numVerts; }
    bool operator==(const Edge&) const = default;
  };

  enum class ZMode : int32_t { Disable, ZReadOnly, ZReadWrite, WReadOnly, WReadWrite };
  enum class ZFunc : int32_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

  /// What `Sync` is told has changed in the vertices.
  static constexpr int kSyncPoints = 1;
  static constexpr int kSyncNormals = 8;
  static constexpr int kSyncColors = 16;
  static constexpr int kSyncTexs = 32;
  static constexpr int kSyncAll = 127;

  /// Flags of `Copy`.
  static constexpr int kCopyShareVerts = 0x08;
  static constexpr int kCopyShareFaces = 0x10;
  static constexpr int kCopyShareTrans = 0x20;

  explicit Mesh(const ZuStr& name);
  ~Mesh() override;

  /// The mesh "[NAME_mesh]" that an object builds for itself. It is never saved.
  static std::unique_ptr<Mesh> MakeInternal(const Object& owner);

  /// The owners' arrays. Call `Sync` after changing vertices, and `FacesChanged` after changing faces or edges.
  std::vector<Vert>& Verts() { return VertsOwner()->mVerts; }
  const std::vector<Vert>& Verts() const { return VertsOwner()->mVerts; }
  std::vector<Face>& Faces() { return FacesOwner()->mFaces; }
  const std::vector<Face>& Faces() const { return FacesOwner()->mFaces; }
  std::vector<Edge>& Edges() { return FacesOwner()->mEdges; }
  const std::vector<Edge>& Edges() const { return FacesOwner()->mEdges; }
  void AddFace(int v1, int v2, int v3);
  void SetVertColors(const Vector4& color);

  virtual void FacesChanged() {}
  virtual void Sync(int /*what*/) {}
  virtual void SyncAll() { Sync(kSyncAll); }
  /// Ends every load and copy.
  virtual void LinksChanged();

  /// How many vertices are drawn: all, unless `MaxVerts` is lower and not negative.
  int NumVerts() const;
  int MaxVerts() const { return mMaxVerts; }
  void SetMaxVerts(int count) { mMaxVerts = count; }

  Mat* GetMat() const { return mMat; }
  void SetMat(Mat* mat);
  ZMode GetZMode() const { return mZMode; }
  ZFunc GetZFunc() const { return mZFunc; }
  void SetZMode(ZMode mode, ZFunc func);

  /// These three are never null: setting null means the mesh itself.
  Mesh* VertsOwner() const { return mVertsOwner; }
  Mesh* FacesOwner() const { return mFacesOwner; }
  Transformable* TransOwner() const { return mTransOwner; }
  void SetVertsOwner(Mesh* owner);
  void SetFacesOwner(Mesh* owner);
  void SetTransOwner(Transformable* owner);

  /// Two further links that are only carried along.
  Transformable* Trans1Owner() const { return mTrans1Owner; }
  Transformable* Trans2Owner() const { return mTrans2Owner; }
  void SetTrans1Owner(Transformable* owner) { mTrans1Owner = owner; }
  void SetTrans2Owner(Transformable* owner) { mTrans2Owner = owner; }

  /// Below a projected size of `minScreen` the chain from `next` on is drawn instead; 0 switches that off.
  void SetNext(Mesh* next, float minScreen);
  Mesh* Next() const { return mNext; }
  float MinScreen() const { return mMinScreen; }
  /// This mesh and the coarser ones, each once even if the chain loops.
  std::vector<Mesh*> Chain();
  void SetMatChain(Mat* mat);
  void SetZModeChain(ZMode mode, ZFunc func);

  /// In the mesh's own space. With radius 0 the mesh is never culled and has no level of detail.
  const Sphere& GetSphere() const { return mSphere; }
  void SetSphere(const Sphere& sphere) { mSphere = sphere; }
  /// A sphere for `SetSphere`, whose radius includes the scale of the world transform.
  Sphere ComputeSphere() const;
  /// Only the centre is transformed.
  Sphere WorldSphere() const;
  Box BoundingBox() const;

  /// Whether the caller is to draw this mesh now; if not, a coarser one may have been drawn.
  /// A mesh without a sphere leaves `worldSphere` alone.
  bool CullAndLod(Sphere& worldSphere);

  /// Adds a hit for every face crossed, in the order of the faces.
  void Collide(const Segment& segment, HitList& hits) override;
  /// The same, with the hits in the name of the object that this mesh is a part of.
  void CollideAs(Collideable& whole, const Segment& segment, HitList& hits);

  /// Becomes a cube about the origin, with its twelve edges.
  void MakeBox(float halfSize);
  /// Of unit length. The face must fit.
  Vector3 FaceNormal(const Face& face) const;
  /// Vertices at one place share a normal; unless `ignoreColors`, only those of one colour.
  void ComputeNormals(bool ignoreColors);
  /// Welds equal vertices and drops what is unused, degenerate or repeated, keeping the mesh's animations in step.
  /// Under a flat material a face keeps the colour of its first corner, or the average of all three.
  void Optimize(bool averageFaceColors);
  /// Gives each group of coplanar faces a first vertex of its own, copying as few vertices as possible.
  void AssignFlatVerts(std::span<MeshAnim* const> anims);

 protected:
  /// Empty while another mesh owns the vertices.
  std::vector<Vert> mVerts;

 private:
  void ClearUnownedArrays();
  void LoadLinks(Stream& in, int revision);
  void LoadArrays(Stream& in, int revision);
  void TakeOverPlacement(const Transformable& owner);

  std::vector<Face> mFaces;
  std::vector<Edge> mEdges;
  ZMode mZMode = ZMode::ZReadWrite;
  ZFunc mZFunc = ZFunc::Less;
  Sphere mSphere;
  int mMaxVerts = -1;
  float mMinScreen = 0;
  bool mDrawingCoarser = false;
  Ref<Mat> mMat{this};
  Ref<Mesh> mNext{this};
  OwnerRef<Mesh> mVertsOwner{this};
  OwnerRef<Mesh> mFacesOwner{this};
  OwnerRef<Transformable> mTransOwner{this};
  Ref<Transformable> mTrans1Owner{this};
  Ref<Transformable> mTrans2Owner{this};
};

}  // namespace Rnd
