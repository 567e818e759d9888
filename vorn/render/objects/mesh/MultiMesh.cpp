/*
 * Draws a single mesh repeatedly, moving it to each stored transform in turn and drawing it there.
 * For that time the mesh's own minimum screen size is set to 0, and afterwards it is put back. The
 * mesh and the transforms are what gets saved, loaded and copied, in the same order on both sides
 * of the stream.
 */
#include "vorn/render/objects/mesh/MultiMesh.h"

#include "vorn/render/objects/Placement.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace Rnd {
namespace {

constexpr int kRevision = 0;

}  // namespace

MultiMesh::MultiMesh(const ZuStr& name) : Object(name) {}

MultiMesh::~MultiMesh() {
  mMesh = nullptr;
  NotifyDeleted();
}

void MultiMesh::Print(Debug& out) const {
  Object::Print(out);
  Drawable::Print(out);
  if (out.DetailLevel() >= 1) PrintList(out << "[MultiMesh]\nmesh: " << mMesh << " transforms: ", mTransforms) << "\n";
}

void MultiMesh::Save(Stream& out) const {
  Drawable::Save(out << kRevision);
  WriteList(out << mMesh, mTransforms);
}

void MultiMesh::Load(Stream& in) {
  if (!ReadUnsignedRevision(in, kRevision, kClassName)) return;
  Drawable::Load(in);
  ReadList(in >> mMesh, mTransforms, sizeof(Transform));
}

// A source of another class makes the reference cast throw, before anything has been changed.
void MultiMesh::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const MultiMesh&>(*source);
  Drawable::Copy(source, flags);
  mMesh = from.mMesh;
  mTransforms = from.mTransforms;
}

void MultiMesh::Replace(Object* from, Object* to) {
  Drawable::Replace(from, to);
  mMesh.Replace(from, to);
}

bool MultiMesh::DrawShowing() {
  // A file may list this object among the draws of its own mesh.
  if (!mMesh || std::exchange(mDrawing, true)) return true;
  const float minScreen = mMesh->MinScreen();
  // With a minimum of 0, `CullAndLod` returns before it compares sizes, so no copy is swapped for
  // a coarser mesh, while those out of view are still culled.
  mMesh->SetNext(mMesh->Next(), 0);
  Placement placement(*mMesh);
  for (const Transform& xfm : mTransforms) {
    placement.MoveTo(xfm);
    mMesh->Draw();
  }
  mMesh->SetNext(mMesh->Next(), minScreen);
  mDrawing = false;
  return true;
}

void MultiMesh::SetMesh(Mesh* mesh) { mMesh = mesh; }

}  // namespace Rnd
