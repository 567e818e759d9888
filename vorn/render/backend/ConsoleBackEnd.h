#pragma once

// What the graphics device runs of the render engine: the console forms of the render classes, the default camera,
// environment and light, and the standard microprogram.

#include "vorn/platform/gfx/Ps.h"

namespace Rnd {

class ConsoleBackEnd : public PsBackEnd {
 public:
  /// From here on render files create the console classes.
  void Start() override;
  /// Deletes the default objects, and lets the portable classes be created again.
  void Stop() override;
  void LoadMicroprogram() override;
  /// Resets the material state and draws the default camera, which leaves it current.
  void StartFrame() override;
};

}  // namespace Rnd
