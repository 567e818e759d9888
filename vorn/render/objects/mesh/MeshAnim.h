#pragma once

#include <vector>

#include "vorn/render/core/anim/Animatable.h"
#include "vorn/render/core/anim/SharedKeys.h"
#include "vorn/render/objects/Keys.h"

namespace Rnd {

class Mesh;

/// Animates the positions, texture coordinates and colours of a mesh's vertices. A key holds one value a vertex.
class MeshAnim : public Animatable {
 public:
  RND_OBJECT_CLASS(MeshAnim);

  static constexpr int kCopyShareKeys = 0x40;

  explicit MeshAnim(const ZuStr& name);
  ~MeshAnim() override;

  float EndFrame() const override;
  void UpdateFrame(float frame) override;

  Mesh* GetMesh() const { return mMesh; }
  void SetMesh(Mesh* mesh);

  /// Whose keys are played and edited. Another owner empties this animation's own.
  MeshAnim* KeysOwner() const { return mKeys.Owner(); }
  void SetKeysOwner(MeshAnim* owner) { mKeys.SetOwner(owner); }

  Keys<std::vector<Vector3>>& PointKeys() { return mKeys.Played().points; }
  Keys<std::vector<Vector2>>& TexKeys() { return mKeys.Played().texs; }
  Keys<std::vector<Vector4>>& ColorKeys() { return mKeys.Played().colors; }

  /// These follow an edit of the mesh's vertices in every key that has the values concerned.
  void MoveVert(size_t from, size_t to);
  void DupVert(size_t index);
  void TruncateVerts(size_t count);
  /// Empties each list whose keys all hold the same values.
  void DropConstantKeys();

 private:
  struct KeyLists {
    Keys<std::vector<Vector3>> points;
    Keys<std::vector<Vector2>> texs;
    Keys<std::vector<Vector4>> colors;
  };

  void ForEachList(auto visit);

  Ref<Mesh> mMesh{this};
  SharedKeys<MeshAnim, KeyLists> mKeys{this, &MeshAnim::mKeys};
};

}  // namespace Rnd
