/*
 * Stores, copies and links the triangle data of a mesh, while drawing is left to subclasses
 * through the virtual sync hooks. Vertices, faces with edges, and placement each have an owner
 * link, and the accessors go through it, so an edit on a borrowing mesh lands in its owner's
 * arrays. A mesh's own arrays are kept empty while another owns them. Whatever changes an owner
 * therefore settles the arrays first and calls the hooks afterwards. Loading accepts revisions 0
 * to 10 and reads past fields that are no longer kept.
 */
#include "vorn/render/objects/mesh/Mesh.h"

#include <algorithm>

#include "vorn/render/objects/EnumNames.h"
#include "vorn/render/objects/material/Mat.h"

namespace Rnd {
namespace {

constexpr int kRevision = 10;
// Position 3, normal 3, colour 4 and two texture coordinates of 2 each make 14 floats, or 56
// bytes. Vertices before revision 10 take more.
constexpr int kStoredVertBytes = 14 * sizeof(float);

// Both name tables follow the order of their enums in the header, so a new enumerator needs its
// name at the same place.
constexpr const char* kZModeNames[] = {"Disable", "ZReadOnly", "ZReadWrite", "WReadOnly", "WReadWrite"};
constexpr const char* kZFuncNames[] = {"Never",   "Less",     "Equal",        "LessEqual",
                                       "Greater", "NotEqual", "GreaterEqual", "Always"};

/// What revisions 0 to 3 kept after the arrays.
void SkipRetiredTail(Stream& in, int revision) {
  if (revision == 0) {
    ReadValue<bool>(in);
    ReadValue<Sphere>(in);
  } else if (revision <= 3) {
    std::vector<uint16_t> indices;
    for (int lists = ReadCount(in, sizeof(int32_t)); lists > 0; --lists) ReadList(in, indices, sizeof(uint16_t));
  }
}

}  // namespace

Mesh::Mesh(const ZuStr& name) : Object(name) {}

Mesh::~Mesh() { NotifyDeleted(); }

std::unique_ptr<Mesh> Mesh::MakeInternal(const Object& owner) {
  return CreateInternal<Mesh>("[" + owner.Name() + "_mesh]");
}

void Mesh::Print(Debug& out) const {
  Composite::Print(out);
  if (out.DetailLevel() < 1) return;
  out << "[Mesh]\nzMode:" << NameIn(kZModeNames, mZMode) << " zFunc:" << NameIn(kZFuncNames, mZFunc) << " mat:" << mMat;
  out << "\nvertsOwner:" << VertsOwner() << " facesOwner:" << FacesOwner();
  out << "\ntransOwner:" << TransOwner() << " trans1Owner:" << mTrans1Owner;
  out << "\ntrans2Owner:" << mTrans2Owner << " sphere:" << mSphere.centre << " radius:" << mSphere.radius;
  out << "\nnext:" << mNext << " minScreen:" << mMinScreen << " maxVerts:" << mMaxVerts;
  PrintList(out << "\nverts:", mVerts, [&](const Vert& vert) {
    out << "\n\tp:" << vert.p << "\n\tn:" << vert.n << "\n\tc:" << AsColor{vert.c} << "\n\tt1:" << vert.t1
        << " t2:" << vert.t2;
  });
  PrintList(out << "\nfaces:", mFaces,
            [&](const Face& face) { out << "(v1:" << face.v1 << " v2:" << face.v2 << " v3:" << face.v3 << ")"; });
  PrintList(out << "\nedges:", mEdges, [&](const Edge& edge) { out << "(v1:" << edge.v1 << " v2:" << edge.v2 << ")"; });
  out << "\n";
}

void Mesh::Save(Stream& out) const {
  Composite::Save(out << kRevision);
  out << mZMode << mZFunc << mMat << VertsOwner() << FacesOwner() << TransOwner() << mTrans1Owner << mTrans2Owner;
  out << mSphere << mNext << mMinScreen << mMaxVerts;
  // The mesh's own arrays are written, not the owners', so a borrowing mesh stores counts of 0 and
  // relies on its links.
  WriteCount(out, mVerts.size());
  for (const Vert& vert : mVerts) out << vert.p << vert.n << vert.c << vert.t1 << vert.t2;
  WriteCount(out, mFaces.size());
  for (const Face& face : mFaces) out << face.v1 << face.v2 << face.v3;
  WriteCount(out, mEdges.size());
  for (const Edge& edge : mEdges) out << edge.v1 << edge.v2;
}

void Mesh::Load(Stream& in) {
  const auto revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  Composite::Load(in);
  in >> mZMode >> mZFunc;
  LoadLinks(in, *revision);
  in >> mSphere;
  // Revisions 5 to 7 alone store this flag, and the short circuit keeps other revisions from
  // consuming a byte that is not there. Revision 4 has no flag, revision 6 reads it, revision 8
  // skips it.
  const bool keepEdges = *revision < 5 || *revision > 7 || ReadValue<bool>(in);
  if (*revision >= 6) in >> mNext >> mMinScreen;
  if (*revision == 7) ReadValue<bool>(in);
  if (*revision >= 9) in >> mMaxVerts;
  LoadArrays(in, *revision);
  // The edges had to be read even when unwanted, to bring the stream to what follows them.
  if (!keepEdges) mEdges.clear();
  SkipRetiredTail(in, *revision);
  ClearUnownedArrays();
  LinksChanged();
}

void Mesh::LoadLinks(Stream& in, int revision) {
  // Up to revision 2 the constraint stands before the links and the origin after them, so these
  // two reads cannot be merged.
  if (revision <= 2) SetTransConstraint(ReadValue<Constraint>(in));
  in >> mMat >> mVertsOwner >> mFacesOwner >> mTransOwner >> mTrans1Owner >> mTrans2Owner;
  if (revision <= 2) SetOrigin(ReadValue<Vector3>(in));
}

void Mesh::LoadArrays(Stream& in, int revision) {
  mVerts.resize(ReadCount(in, kStoredVertBytes));
  for (Vert& vert : mVerts) {
    in >> vert.p;
    // Older vertices have two more floats between position and normal, which are dropped.
    if (revision < 10) ReadValue<Vector2>(in);
    in >> vert.n >> vert.c >> vert.t1 >> vert.t2;
  }
  mFaces.resize(ReadCount(in, sizeof(Face)));
  for (Face& face : mFaces) {
    in >> face.v1 >> face.v2 >> face.v3;
    if (revision == 0) ReadValue<Vector3>(in);
  }
  // Files before revision 5 hold no edges, not even a count.
  if (revision < 5) return;
  mEdges.resize(ReadCount(in, sizeof(Edge)));
  for (Edge& edge : mEdges) in >> edge.v1 >> edge.v2;
}

// Throws `std::bad_cast` when the source is not a mesh.
void Mesh::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const Mesh&>(*source);
  Composite::Copy(source, flags);
  SetZMode(from.mZMode, from.mZFunc);
  SetNext(from.mNext, from.mMinScreen);
  mMat = from.mMat;
  mSphere = from.mSphere;
  mMaxVerts = from.mMaxVerts;

  // A source that borrows its vertices passes on the same owner whatever the flags say. Only a
  // source that owns them leaves a choice: share them with the flag, or take a copy without it.
  // Faces work alike.
  mVertsOwner = flags & kCopyShareVerts || !from.mVertsOwner.IsSelf() ? from.VertsOwner() : this;
  mFacesOwner = flags & kCopyShareFaces || !from.mFacesOwner.IsSelf() ? from.FacesOwner() : this;
  // The link is tested again because the source may borrow from this very mesh, which then stays
  // its own owner.
  if (mVertsOwner.IsSelf()) mVerts = from.Verts();
  if (mFacesOwner.IsSelf()) {
    mFaces = from.Faces();
    mEdges = from.Edges();
  }
  ClearUnownedArrays();

  // A link from the source to itself becomes a link from the copy to itself, unless sharing is
  // asked for. Links to third objects stay as they are.
  const auto copied = [&](Transformable* link) { return link == &from && !(flags & kCopyShareTrans) ? this : link; };
  mTransOwner = copied(from.mTransOwner);
  mTrans1Owner = copied(from.mTrans1Owner);
  mTrans2Owner = copied(from.mTrans2Owner);
  LinksChanged();
}

void Mesh::Replace(Object* from, Object* to) {
  Composite::Replace(from, to);
  ReplaceRefs(from, to, mMat, mNext, mTrans1Owner, mTrans2Owner);
  // A result means that the vertices' owner is going away and this mesh must keep them. The
  // owner's arrays must still be alive at this point, and the sync follows the copy so that it
  // sees the new data.
  if (const Mesh* deleted = mVertsOwner.Replace(from, to)) {
    mVerts = deleted->mVerts;
    SyncAll();
  }
  if (const Mesh* deleted = mFacesOwner.Replace(from, to)) {
    mFaces = deleted->mFaces;
    FacesChanged();
  }
  if (const Transformable* deleted = mTransOwner.Replace(from, to)) TakeOverPlacement(*deleted);
}

void Mesh::TakeOverPlacement(const Transformable& owner) {
  SetLocalXfm(owner.LocalXfm());
  SetTransConstraint(owner.TransConstraint());
  SetOrigin(owner.Origin());
  // Comes last, when the transform, constraint and origin are all in place.
  UpdateWorldXfm();
}

void Mesh::ClearUnownedArrays() {
  if (!mVertsOwner.IsSelf()) mVerts.clear();
  // Faces and edges share one owner link, so they are cleared together.
  if (mFacesOwner.IsSelf()) return;
  mFaces.clear();
  mEdges.clear();
}

void Mesh::LinksChanged() {
  SyncAll();
  FacesChanged();
}

// Indices must be below `kMaxVerts`, as the casts keep only 16 bits. The caller reports the change
// with `FacesChanged`, once after the last face.
void Mesh::AddFace(int v1, int v2, int v3) {
  Faces().push_back({static_cast<uint16_t>(v1), static_cast<uint16_t>(v2), static_cast<uint16_t>(v3)});
}

void Mesh::SetVertColors(const Vector4& color) {
  for (Vert& vert : Verts()) vert.c = color;
  Sync(kSyncColors);
}

int Mesh::NumVerts() const {
  const int all = static_cast<int>(Verts().size());
  // With 100 vertices a limit of -1 gives 100, 40 gives 40, 0 gives 0 and 500 gives 100.
  return mMaxVerts < 0 ? all : std::min(all, mMaxVerts);
}

void Mesh::SetMat(Mat* mat) { mMat = mat; }

void Mesh::SetZMode(ZMode mode, ZFunc func) {
  mZMode = mode;
  mZFunc = func;
}

// Nothing is copied: a mesh that goes from a borrowed array back to its own starts out empty,
// unlike in `Replace`.
void Mesh::SetVertsOwner(Mesh* owner) {
  mVertsOwner = owner;
  ClearUnownedArrays();
  SyncAll();
}

void Mesh::SetFacesOwner(Mesh* owner) {
  mFacesOwner = owner;
  ClearUnownedArrays();
  FacesChanged();
}

void Mesh::SetTransOwner(Transformable* owner) { mTransOwner = owner; }

void Mesh::SetNext(Mesh* next, float minScreen) {
  mNext = next;
  mMinScreen = minScreen;
}

std::vector<Mesh*> Mesh::Chain() {
  std::vector<Mesh*> chain;
  // Ends at null or at the first mesh already listed: A, B, C and back to B gives A, B, C.
  for (Mesh* mesh = this; mesh && std::ranges::count(chain, mesh) == 0; mesh = mesh->mNext) chain.push_back(mesh);
  return chain;
}

void Mesh::SetMatChain(Mat* mat) {
  for (Mesh* mesh : Chain()) mesh->SetMat(mat);
}

void Mesh::SetZModeChain(ZMode mode, ZFunc func) {
  for (Mesh* mesh : Chain()) mesh->SetZMode(mode, func);
}

void Mesh::CollideAs(Collideable& whole, const Segment& segment, HitList& hits) {
  // Hits already in the list may belong to other objects and keep their names. With 3 hits before
  // and 2 added, only those at 3 and 4 are renamed.
  const size_t first = hits.size();
  Collide(segment, hits);
  for (Hit& hit : std::span(hits).subspan(first)) hit.collideable = &whole;
}

}  // namespace Rnd
