#include "sampledisc/vorn/playview/PlayScenes.h"

#include <cmath>
#include <string>
#include <vector>

#include "sampledisc/vorn/music/Levels.h"
#include "sampledisc/vorn/playview/Arenas.h"
#include "sampledisc/vorn/scene/Scene.h"

namespace sampledisc {
namespace {

constexpr float kPi = 3.1415927f;

/// The scenery seen behind the tunnel from the static outer cameras, which look along +y from 20 units back: rings
/// of pillars, and four screens above, below and beside the tunnel's mouth.
void AddArena(Scene& scene, const ArenaLook& look) {
  Rnd::View* arena = scene.View("arena.view");
  Rnd::Mat* structure = scene.Material((std::string(look.name) + " structure.mat").c_str(), look.structure);
  structure->SetCull(Rnd::Mat::Cull::NoCull);
  for (int ring = 0; ring < kPillarRings; ++ring) {
    for (int i = 0; i < look.pillars; ++i) {
      const float a = 2 * kPi * (static_cast<float>(i) + 0.5f * static_cast<float>(ring)) / look.pillars;
      const Vector3 at = {std::cos(a) * look.radius, PillarRingDepth(ring), std::sin(a) * look.radius};
      Rnd::Mesh* pillar = scene.Box((std::string(look.name) + " pillar" + std::to_string(ring * 100 + i)).c_str(),
                                    arena, 1, structure, at);
      for (Rnd::Mesh::Vert& vert : pillar->Verts())
        vert.p = {vert.p.x * kPillarHalfWidth, vert.p.y * kPillarHalfWidth, vert.p.z * look.height};
      pillar->SyncAll();
      pillar->SetSphere(pillar->ComputeSphere());
    }
  }
  for (int d = 1; d <= kScreens; ++d) {
    const std::string mat = "screen0" + std::to_string(d) + ".mat";
    Rnd::Mat* own = scene.Material(mat.c_str(), look.screen);
    own->SetCull(Rnd::Mat::Cull::NoCull);
    scene.Quad((std::string(look.name) + " screen" + std::to_string(d)).c_str(), arena, kScreenWidth, kScreenHeight,
               own, kScreenPlaces[d - 1]);
  }
  scene.Material("noise.mat", {0.5f, 0.5f, 0.5f, 1})->SetCull(Rnd::Mat::Cull::NoCull);
}

}  // namespace

void AddLevelScenes(VornFiles& files) {
  for (const Level& level : Levels()) {
    Scene images("levels/" + std::string(level.name) + "/images/", "images.rnd");
    images.AddTo(files);
  }
  for (const ArenaLook& arena : kArenas) {
    Scene scene("arenas/" + std::string(arena.name) + "/", std::string(arena.name) + ".rnd");
    AddArena(scene, arena);
    scene.AddTo(files);
  }
}

}  // namespace sampledisc
