#pragma once

#include <list>

#include "vorn/render/core/Drawable.h"

namespace Rnd {

class Mesh;

/// Draws one mesh, always at full detail, at each of a list of world transforms.
class MultiMesh : public Drawable {
 public:
  RND_OBJECT_CLASS(MultiMesh);

  explicit MultiMesh(const ZuStr& name);
  ~MultiMesh() override;

  bool DrawShowing() override;

  Mesh* GetMesh() const { return mMesh; }
  void SetMesh(Mesh* mesh);

  /// In drawing order. Callers edit the list itself, and may keep iterators into it.
  std::list<Transform>& Transforms() { return mTransforms; }
  /// The index must be in the list.
  Transform& GetTransform(int index) { return *std::next(mTransforms.begin(), index); }
  void RemoveTransform(int index) { mTransforms.erase(std::next(mTransforms.begin(), index)); }

 private:
  Ref<Mesh> mMesh{this};
  std::list<Transform> mTransforms;
  bool mDrawing = false;
};

}  // namespace Rnd
