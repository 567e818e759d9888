#include <memory>

#include "vorn/core/Console.h"
#include "vorn/core/Zone.h"
#include "vorn/game/GameParams.h"
#include "vorn/playview/Renderer.h"
#include "vorn/render/core/files/RndAsyncLoader.h"

namespace {

struct Loads {
  std::unique_ptr<RndAsyncLoader> tunnel, launch, hud, level, arena;
  ZuStr levelName, arenaName;
  /// The last request named a level or arena that is no folder name: nothing of it loads.
  bool refused = false;
};

Loads& Files() {
  static Loads loads;
  return loads;
}

std::unique_ptr<RndAsyncLoader> StartLoad(const ZuStr& folder, const ZuStr& file, const char* zoneName) {
  const int zone = ZoneFind(zoneName);
  ZoneResetZone(zone);
  auto loader = std::make_unique<RndAsyncLoader>(folder, file, zone);
  loader->Queue();
  return loader;
}

/// A level or arena name comes from the game parameters, which a network host may send: it must stay a folder name.
bool IsFolderName(const ZuStr& name) {
  const std::string_view text(name.c_str());
  return !text.empty() && text.find_first_of("/\\:") == std::string_view::npos &&
         text.find("..") == std::string_view::npos;
}

/// Whoever waits for the play view's files, the menus' loading screen among them, stops at a damaged one.
bool Progress(RndAsyncLoader& loader, float& sum) {
  loader.StopIfFailed();
  float fraction = 0;
  const bool done = loader.GetProgress(fraction);
  sum += fraction;
  return done;
}

/// A refused level ends its load as a file that cannot be read does: whoever waits for it stops.
void StopIfRefused(const Loads& files) {
  if (!files.refused) return;
  Fatal("Renderer: couldn't load level \"%s\" in arena \"%s\": not a folder name\n", files.levelName.c_str(),
        files.arenaName.c_str());
}

}  // namespace

void Renderer::LoadCommon() {
  Loads& files = Files();
  if (files.tunnel) return;
  const int zone = ZoneFind("rndCommon");
  ZoneResetZone(zone);
  files.tunnel = std::make_unique<RndAsyncLoader>("tunnel/", "tunnel_new.rnd", zone);
  files.launch = std::make_unique<RndAsyncLoader>("tunnel/", "launch.rnd", zone);
  files.hud = std::make_unique<RndAsyncLoader>("hud/", "hud.rnd", zone);
  files.tunnel->Queue();
  files.launch->Queue();
  files.hud->Queue();
}

void Renderer::LoadLevel(const GameParams& params) {
  Loads& files = Files();
  const ZuStr level = params.level;
  const ZuStr arena = params.arena;
  if (!IsFolderName(level) || !IsFolderName(arena)) {
    AlertF("Refusing to load level \"%s\" in arena \"%s\"", level.c_str(), arena.c_str());
    // What was loaded before is not this level.
    files.level.reset();
    files.arena.reset();
    files.levelName = level;
    files.arenaName = arena;
    files.refused = true;
    return;
  }
  files.refused = false;
  if (level != files.levelName) {
    files.level.reset();
    files.arena.reset();
  }
  if (arena != files.arenaName) files.arena.reset();
  if (!files.level) {
    files.level = StartLoad("levels/" + level + "/images/", "images.rnd", "rndTnlLevel");
    files.levelName = level;
  }
  if (!files.arena) {
    files.arena = StartLoad("arenas/" + arena + "/", arena + ".rnd", "rndTnlArena");
    files.arenaName = arena;
  }
}

void Renderer::UnloadLevel() {
  Loads& files = Files();
  files.level.reset();
  files.levelName = "";
  files.arena.reset();
  files.arenaName = "";
  files.refused = false;
}

void Renderer::UnloadAll() {
  UnloadLevel();
  Loads& files = Files();
  files.hud.reset();
  files.launch.reset();
  files.tunnel.reset();
}

bool Renderer::CommonLoadProgress(float* progress) {
  Loads& files = Files();
  if (!files.tunnel) return false;
  float sum = 0;
  bool done = Progress(*files.tunnel, sum);
  done = Progress(*files.launch, sum) && done;
  done = Progress(*files.hud, sum) && done;
  if (progress) *progress = sum / 3.0f;
  return done;
}

bool Renderer::LevelLoadProgress(float* progress) {
  Loads& files = Files();
  StopIfRefused(files);
  if (!files.arena) return false;
  float sum = 0;
  bool done = Progress(*files.arena, sum);
  done = files.level && Progress(*files.level, sum) && done;
  if (progress) *progress = sum * 0.5f;
  return done;
}

bool Renderer::IsLevelLoaded(const ZuStr& arena, const ZuStr& level) {
  Loads& files = Files();
  if (files.arenaName != arena || files.levelName != level || !files.arena) return false;
  float progress = 0;
  return LevelLoadProgress(&progress);
}

void Renderer::WaitForFiles() {
  Loads& files = Files();
  if (!files.tunnel) Fatal("The play view's shared render files were never requested");
  // The loader is driven at least once, even when the files are in already.
  do {
    RndAsyncLoader::Poll();
  } while (!CommonLoadProgress(nullptr));
}

void Renderer::WaitForLevel(const ZuStr& arena, const ZuStr& level) {
  Loads& files = Files();
  StopIfRefused(files);
  if (files.arenaName != arena || files.levelName != level || !files.arena || !files.level) {
    Fatal("The game plays level \"%s\" in arena \"%s\", but \"%s\" in \"%s\" was loaded", level.c_str(), arena.c_str(),
          files.levelName.c_str(), files.arenaName.c_str());
  }
  do {
    RndAsyncLoader::Poll();
  } while (!LevelLoadProgress(nullptr));
}
