#pragma once

// The arenas of the scripts' arena list, each in its own colours and shapes around the tunnel. The play view builds
// their scenery from this table, and the arena choice paints its pictures of them from it.

#include "vorn/render/core/math/Vector.h"

namespace sampledisc {

struct ArenaLook {
  const char* name;
  Vector4 structure;  ///< the scenery
  Vector4 screen;     ///< what the screens show of their own
  int pillars;        ///< in each of the rings around the tunnel, far off
  float radius;
  float height;
};
inline constexpr ArenaLook kArenas[] = {{"grid", {0.10f, 0.35f, 0.60f, 1}, {0.05f, 0.25f, 0.45f, 1}, 8, 70, 10},
                                        {"reactor", {0.65f, 0.25f, 0.05f, 1}, {0.45f, 0.12f, 0.05f, 1}, 6, 55, 26},
                                        {"aurora", {0.15f, 0.60f, 0.35f, 1}, {0.25f, 0.15f, 0.45f, 1}, 12, 85, 6},
                                        {"void", {0.30f, 0.30f, 0.35f, 1}, {0.10f, 0.10f, 0.14f, 1}, 4, 100, 40}};

/// The rings of pillars: how many, and where each ring stands along the tunnel (+y, away from the outer cameras).
inline constexpr int kPillarRings = 3;
inline constexpr float PillarRingDepth(int ring) { return 60.0f + 90.0f * static_cast<float>(ring); }
/// A pillar's half width and depth; its half height is the arena's `height`.
inline constexpr float kPillarHalfWidth = 3;
/// The four screens above, below and beside the tunnel's mouth, each `kScreenWidth` by `kScreenHeight` in the x-z
/// plane.
inline constexpr int kScreens = 4;
inline constexpr Vector3 kScreenPlaces[kScreens] = {{0, 140, 48}, {0, 140, -48}, {-64, 140, 0}, {64, 140, 0}};
inline constexpr float kScreenWidth = 36, kScreenHeight = 22;

}  // namespace sampledisc
