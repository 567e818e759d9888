#include <string>

#include "sampledisc/vorn/music/Levels.h"
#include "sampledisc/vorn/scene/Scene.h"
#include "sampledisc/vorn/scene/Scenes.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace sampledisc {
namespace {

constexpr int kLocalViews = 4;
constexpr int kTunnelSides = 8;
constexpr int kBarRows = 8;
constexpr float kTunnelRadius = 10;
/// The tunnel runs along +y, this far a tick.
constexpr float kUnitsPerTick = 0.02f;
constexpr float kFirstTick = -20000;
constexpr float kLastTick = 2000000;

/// The arenas of the scripts' arena list.
constexpr const char* kArenas[] = {"grid", "reactor", "aurora", "void"};

/// Where each local view lies on the screen, for one, two and four local players.
Rnd::Cam::Rect ViewRect(int view) {
  constexpr Rnd::Cam::Rect kQuarters[] = {
      {0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
  return kQuarters[view];
}

Vector3 PathPoint(float tick) { return {0, tick * kUnitsPerTick, 0}; }

void AddTunnelScene(VornFiles& files);

}  // namespace

void AddTunnelScenes(VornFiles& files) {
  AddTunnelScene(files);
  Scene launch("tunnel/", "launch.rnd");
  launch.AddTo(files);
}

namespace {

void AddTunnelScene(VornFiles& files) {
  // TODO(tunnel): the playing tunnel's own objects: gems, activators, catchers, the now ring, grids and effects.
  Scene scene("tunnel/", "tunnel_new.rnd");
  Rnd::View* outer = scene.View("outer.view");
  auto* env = Rnd::Create<Rnd::Environ>("outer.env").release();
  Rnd::Environ::Fog fog;
  fog.color = {0.02f, 0.02f, 0.06f, 1};
  env->SetFog(fog);
  outer->AddDraw(env);
  scene.Camera("outer cam1", outer, {0, -20, 0});

  Rnd::View* tunnelView = scene.View("tnl.view");
  auto* path = Rnd::Create<Rnd::TransAnim>("tunnel.path").release();
  path->SetTransInterp(Rnd::TransAnim::Interp::Linear);
  path->TransKeys() = {{PathPoint(kFirstTick), kFirstTick}, {PathPoint(kLastTick), kLastTick}};
  path->SortTransKeys();
  auto* tunnel = Rnd::Create<Rnd::Tunnel>("tunnel").release();
  tunnel->SetShape({.numSides = kTunnelSides, .numRings = kBarRows, .numLods = 2, .radius = kTunnelRadius});
  tunnel->SetPath(path);
  tunnel->SetLodDistances({200, 400, 800});
  tunnel->SetNumPanelGroups(kLocalViews);
  tunnelView->AddDraw(tunnel);
  tunnelView->AddAnim(tunnel);

  for (int n = 1; n <= kLocalViews; ++n) {
    const std::string local = "tnl local" + std::to_string(n) + ".view";
    Rnd::View* view = scene.View(local.c_str());
    Rnd::Cam* cam = scene.Camera(("tnl cam" + std::to_string(n)).c_str(), view, PathPoint(kFirstTick), 1.0f, 2000);
    cam->SetScreenRect(n == 1 ? Rnd::Cam::Rect{} : ViewRect(n - 1));
    view->AddDraw(tunnel);
    // The eye rides the path a bar behind the now line.
    scene.Keys(("tnl cam" + std::to_string(n) + " ride.tnm").c_str(), tunnelView, cam,
               {{kFirstTick, PathPoint(kFirstTick - 1920)}, {kLastTick, PathPoint(kLastTick - 1920)}});
  }
  scene.AddTo(files);
}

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
