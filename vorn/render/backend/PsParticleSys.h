#pragma once

// The particle system as the console draws it. Inside a frame only sprites are drawn, in batches for the
// microprogram, once for every material pass; outside one, points, streaks and sprites are projected here and sent
// straight to the GS with the first pass.

#include "vorn/render/objects/particles/ParticleSys.h"

namespace Rnd {

class PsParticleSys : public ParticleSys {
 public:
  static constexpr int kMaxBatch = 162;
  /// The direct path has room for two records a particle of a pool this large.
  static constexpr int kMaxDirectPool = 1250;

  explicit PsParticleSys(const ZuStr& name) : Object(name), ParticleSys(name) {}

  /// Makes every particle system created by class from now on a console one.
  static void Init();

  bool DrawShowing() override;

 private:
  void SendSprites();
  void DrawDirect();
};

}  // namespace Rnd
