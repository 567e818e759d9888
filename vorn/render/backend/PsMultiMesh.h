#pragma once

// The multi-mesh as the console draws it. Inside a frame the mesh's first face batch goes to the microprogram once a
// pass, followed by packets that carry only the instances' transforms. A mesh whose first batch cannot travel that
// way, and every draw outside a frame, takes the portable path, which draws the mesh at each transform.

#include "vorn/render/objects/mesh/MultiMesh.h"

namespace Rnd {

class PsMultiMesh : public MultiMesh {
 public:
  /// The instanced program's limits on the first batch.
  static constexpr int kMaxBatchVerts = 59;
  static constexpr int kMaxBatchTriangles = 255;
  /// Quadwords of a half of the double buffer that the instances may reach.
  static constexpr int kLastAddress = 333;
  static constexpr int kMaxInstanceQuadwords = 254;

  explicit PsMultiMesh(const ZuStr& name) : Object(name), MultiMesh(name) {}

  /// Makes every multi-mesh created by class from now on a console one.
  static void Init();

  bool DrawShowing() override;
  /// Whether the mesh's first face batch fits the instanced program, with room for one instance a packet.
  bool CanSendInstances() const;

 private:
  void SendInstances();
};

}  // namespace Rnd
