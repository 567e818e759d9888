#pragma once

#include <memory>
#include <vector>

#include "vorn/render/objects/mesh/Mesh.h"

namespace Rnd {

/// One piece of the tunnel at every level of detail, finest first. The levels share the first one's vertices and
/// transform. Here a mesh's `MinScreen` is the distance in ticks up to which it is drawn, so none may get a sphere.
class LodGroup {
 public:
  /// What a render file keeps of a group.
  struct Look {
    WeakRef<Mat> mat;
    Vector4 color;
  };

  LodGroup(const ZuStr& baseName, int levels, bool internal = true);
  LodGroup(LodGroup&&) = default;
  LodGroup& operator=(LodGroup&&) = delete;
  ~LodGroup();

  int NumLevels() const { return static_cast<int>(mLevels.size()); }
  Mesh& operator[](int level) const { return *mLevels[level]; }
  Mesh& First() const { return *mLevels.front(); }

  /// `source` has as many levels.
  void ShareFaces(const LodGroup& source);
  /// Entries without a level are ignored.
  void SetDistances(const std::vector<float>& distances);
  Look GetLook() const;
  void SetLook(const Look& look);

  /// Draws the level for that distance, unless the first mesh is hidden.
  void Draw(float distance) const;

 private:
  std::vector<std::unique_ptr<Mesh>> mLevels;
};

/// The remainder that is never negative.
inline int Wrap(int64_t index, int count) { return static_cast<int>((index % count + count) % count); }

}  // namespace Rnd
