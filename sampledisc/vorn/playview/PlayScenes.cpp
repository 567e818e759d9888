#include "sampledisc/vorn/playview/PlayScenes.h"

#include <string>
#include <vector>

#include "sampledisc/vorn/music/Levels.h"
#include "sampledisc/vorn/scene/Scene.h"

namespace sampledisc {
namespace {

/// The arenas of the scripts' arena list.
constexpr const char* kArenas[] = {"grid", "reactor", "aurora", "void"};

}  // namespace

void AddLevelScenes(VornFiles& files) {
  for (const Level& level : Levels()) {
    Scene images("levels/" + std::string(level.name) + "/images/", "images.rnd");
    images.AddTo(files);
  }
  for (const char* arena : kArenas) {
    // TODO(arena): the arenas' screens and scenery.
    Scene scene("arenas/" + std::string(arena) + "/", std::string(arena) + ".rnd");
    scene.AddTo(files);
  }
}

}  // namespace sampledisc
