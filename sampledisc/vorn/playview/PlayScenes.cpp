#include "sampledisc/vorn/playview/PlayScenes.h"

#include <string>
#include <vector>

#include "sampledisc/vorn/music/Levels.h"
#include "sampledisc/vorn/scene/Scene.h"
#include "vorn/render/core/Light.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"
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

/// The screen rectangle of the first of `views` local views; the play view moves each player's copy to its quarter.
Rnd::Cam::Rect LayoutRect(int views) {
  if (views == 1) return {0, 0, 1, 1};
  if (views == 2) return {0, 0, 0.5f, 1};
  return {0, 0, 0.5f, 0.5f};
}

Vector3 PathPoint(float tick) { return {0, tick * kUnitsPerTick, 0}; }

void AddTunnelScene(VornFiles& files);

/// A hue for each track, so that the eight sides tell apart at a glance.
constexpr Vector4 kTrackHues[kTunnelSides] = {
    {0.05f, 0.10f, 0.30f, 1}, {0.18f, 0.05f, 0.28f, 1}, {0.05f, 0.20f, 0.22f, 1}, {0.25f, 0.08f, 0.12f, 1},
    {0.06f, 0.14f, 0.32f, 1}, {0.22f, 0.06f, 0.30f, 1}, {0.04f, 0.22f, 0.16f, 1}, {0.28f, 0.12f, 0.06f, 1}};

/// A gem kind drawn through a chain of multimeshes: a plain box far off, a larger one near the now line.
struct GemLook {
  const char* name;
  Vector4 color;
};
constexpr GemLook kMeshGems[] = {
    {"gem_hex_b", {0.4f, 0.8f, 1, 1}},     {"gem_hex_g", {0.2f, 1, 0.3f, 1}},   {"gem_hex_r", {1, 0.25f, 0.2f, 1}},
    {"gem_hex_y", {1, 0.9f, 0.2f, 1}},     {"gem_hex_p", {0.75f, 0.3f, 1, 1}},  {"gem_crate", {0.7f, 0.5f, 0.3f, 1}},
    {"gem_bump", {1, 0.5f, 0.1f, 1}},      {"gem_free", {0.3f, 1, 1, 1}},       {"gem_crip", {1, 0.1f, 0.6f, 1}},
    {"gem_auto", {0.6f, 1, 0.6f, 1}},      {"gem_neut", {0.9f, 0.9f, 0.9f, 1}}, {"gem_mult", {1, 1, 0.5f, 1}},
    {"gem_miss", {0.45f, 0.05f, 0.05f, 1}}};
/// Gems this many ticks ahead and more use the far level.
constexpr float kGemFarTicks = 3840;
constexpr float kGemNearTicks = -100000;
constexpr float kGemHalfSize = 0.7f;
/// The instrument gems and the flashes are particles placed by hand.
constexpr const char* kParticleGems[] = {"gem_drum", "gem_bass", "gem_synth",  "gem_guitar",
                                         "gem_vox",  "gem_fx",   "gem_scratch"};
constexpr int kGemParticles = 256;
constexpr int kFlashParticles = 30;

/// The views in which every gem shows.
void AddGems(Scene& scene, const std::vector<Rnd::View*>& views) {
  const auto show = [&](Rnd::Drawable* drawable) {
    for (Rnd::View* view : views) view->AddDraw(drawable);
  };
  for (const GemLook& gem : kMeshGems) {
    const std::string name = gem.name;
    Rnd::Mat* mat = scene.Material((name + ".mat").c_str(), gem.color);
    const float sizes[] = {kGemHalfSize * 0.8f, kGemHalfSize};
    const float thresholds[] = {kGemFarTicks, kGemNearTicks};
    for (int level = 0; level < 2; ++level) {
      const std::string levelName = name + std::to_string(level);
      Rnd::Mesh* mesh = scene.Box((levelName + ".mesh").c_str(), nullptr, sizes[level], mat);
      mesh->SetNext(nullptr, thresholds[level]);
      auto* multi = Rnd::Create<Rnd::MultiMesh>((levelName + ".mm").c_str()).release();
      multi->SetMesh(mesh);
      show(multi);
    }
  }
  for (int track = 0; track < kTunnelSides; ++track) {
    const std::string name = "gem_ghost" + std::to_string(track);
    Rnd::Mat* mat = scene.Material((name + ".mat").c_str(), {0.8f, 0.8f, 1, 0.5f});
    Rnd::Mesh* mesh = scene.Box((name + ".mesh").c_str(), nullptr, kGemHalfSize, mat);
    auto* multi = Rnd::Create<Rnd::MultiMesh>((name + "0.mm").c_str()).release();
    multi->SetMesh(mesh);
    show(multi);
  }
  const auto particles = [&](const std::string& name, int count, float size) {
    auto* system = Rnd::Create<Rnd::ParticleSys>((name + ".ps").c_str()).release();
    system->SetMat(scene.Material((name + ".mat").c_str(), {1, 1, 1, 1}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd));
    system->SetNumParticles(count);
    system->SetEmitRate(0, 0);
    system->SetSize(size, size);
    show(system);
  };
  for (const char* name : kParticleGems) particles(name, kGemParticles, 1.6f);
  particles("gem_flash", kFlashParticles, 1);
}

/// Dark panels in the track's hue, framed by a bright lattice.
void PaintTunnel(Scene& scene, Rnd::Tunnel& tunnel) {
  for (int side = 0; side < kTunnelSides; ++side) {
    Rnd::Mat* mat = scene.Material(("tnl panel" + std::to_string(side) + ".mat").c_str(), kTrackHues[side]);
    mat->SetCull(Rnd::Mat::Cull::NoCull);
    for (int ring = 0; ring < kBarRows; ++ring) tunnel.GridCell(side, ring)->SetMatChain(mat);
  }
  Rnd::Mat* lattice = scene.Material("tnl lattice.mat", {0.15f, 0.4f, 0.8f, 1});
  lattice->SetCull(Rnd::Mat::Cull::NoCull);
  for (int ring = 0; ring < kBarRows; ++ring) tunnel.LatticeMesh(ring)->SetMatChain(lattice);
}

/// The player colours, by the first letter of their names, and how their catchers look.
constexpr struct {
  char letter;
  Vector4 color;
} kPlayerColours[] = {
    {'g', {0.2f, 1, 0.3f, 1}}, {'r', {1, 0.25f, 0.2f, 1}}, {'y', {1, 0.9f, 0.2f, 1}}, {'p', {0.75f, 0.3f, 1, 1}}};
constexpr float kActivatorWidth = 0.25f;
/// The eye rides the axis behind the now line and looks at the player's track further on, which so runs up the
/// screen into the distance.
constexpr float kEyeBehindTicks = -1200;
constexpr float kAimAheadTicks = 3000;

/// The band around the tunnel that marks the now line, just inside the panels.
Rnd::Mesh* ActivatorRing(Scene& scene, const Rnd::Tunnel& tunnel, const char* name, Rnd::Mat* mat) {
  Rnd::Mesh* mesh = scene.Box(name, nullptr, 1, mat);
  std::vector<Rnd::Mesh::Vert> verts;
  std::vector<Rnd::Mesh::Face> faces;
  for (int side = 0; side < kTunnelSides; ++side) {
    const auto base = static_cast<uint16_t>(verts.size());
    for (float t : {0.0f, 1.0f}) {
      const Vector3 p = tunnel.SidePoint(side, t) * 0.97f;
      verts.push_back({.p = {p.x, -kActivatorWidth, p.z}});
      verts.push_back({.p = {p.x, kActivatorWidth, p.z}});
    }
    faces.push_back({base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
    faces.push_back(
        {static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2)});
  }
  mesh->Verts() = verts;
  mesh->Faces() = faces;
  mesh->Edges().clear();
  mesh->SyncAll();
  mesh->FacesChanged();
  mesh->SetSphere(mesh->ComputeSphere());
  return mesh;
}

/// The beat and half-beat lines across a track, which each player's grid copies into "grid<n>.view" of its view.
void AddGridLines(Scene& scene, const Rnd::Tunnel& tunnel, const std::vector<Rnd::View*>& views) {
  const float halfWidth = 0.5f * Length(tunnel.SidePoint(0, 1) - tunnel.SidePoint(0, 0));
  const struct {
    const char* name;
    Vector4 color;
    float thickness;
  } lines[] = {{"grid4", {0.7f, 0.9f, 1, 0.7f}, 0.08f}, {"grid8", {0.5f, 0.7f, 1, 0.45f}, 0.04f}};
  for (const auto& line : lines) {
    Rnd::Mesh* mesh =
        scene.Box(line.name, nullptr, 1, scene.Material((std::string(line.name) + ".mat").c_str(), line.color));
    for (Rnd::Mesh::Vert& vert : mesh->Verts())
      vert.p = {vert.p.x * halfWidth * 0.9f, vert.p.y * line.thickness, vert.p.z * 0.02f};
    mesh->SyncAll();
    mesh->SetSphere(mesh->ComputeSphere());
  }
  for (size_t i = 0; i < views.size(); ++i) scene.View(("grid" + std::to_string(i + 1) + ".view").c_str(), views[i]);
}

/// The section boundary: a ring around the tunnel, with its message on the axis, drawn in every local view.
void AddBoundary(Scene& scene, const Rnd::Tunnel& tunnel, const std::vector<Rnd::View*>& views) {
  Rnd::View* boundary = scene.View("boundary.view");
  Rnd::Mat* mat = scene.Material("boundary.mat", {1, 0.8f, 0.3f, 0.9f});
  mat->SetCull(Rnd::Mat::Cull::NoCull);
  Rnd::Mesh* ring = ActivatorRing(scene, tunnel, "boundary ring", mat);
  boundary->AddDraw(ring);
  boundary->AddTrans(ring);
  const std::string chars = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!.-";
  Rnd::Font* font = scene.GlyphFont("boundary.font", "boundary.bmp", "DejaVuSans-Bold.ttf", chars, 8, 8, 32, 2.5f);
  scene.Text("boundary msg", boundary, font, "", {0, 0, 0});
  for (Rnd::View* view : views) view->AddDraw(boundary);
}

/// The now-line marker that each player's panel group carries, and the camera that it flies.
void AddActivators(Scene& scene, Rnd::Tunnel& tunnel, const std::vector<Rnd::Cam*>& cams,
                   const std::vector<Rnd::View*>& views) {
  Rnd::Mat* ring = scene.Material("activator.mat", {0.9f, 0.95f, 1, 0.85f});
  ring->SetCull(Rnd::Mat::Cull::NoCull);
  for (int i = 0; i < kLocalViews; ++i) {
    Rnd::Tunnel::PanelGroup* group = tunnel.GetPanelGroup(i);
    group->SetTrans(cams[i]);
    group->SetTransOffset(kEyeBehindTicks);
    group->SetAimOffset(kAimAheadTicks);
    group->SetMesh(ActivatorRing(scene, tunnel, ("activator" + std::to_string(i)).c_str(), ring));
  }
  for (const auto& colour : kPlayerColours) {
    const std::string act = std::string("act_") + colour.letter;
    Rnd::Mat* up = scene.Material((act + " tar up.mat").c_str(),
                                  {colour.color.x * 0.6f, colour.color.y * 0.6f, colour.color.z * 0.6f, 1});
    Rnd::Mat* down = scene.Material((act + " tar dn.mat").c_str(), {1, 1, 1, 1});
    up->SetCull(Rnd::Mat::Cull::NoCull);
    down->SetCull(Rnd::Mat::Cull::NoCull);
    for (int lane = 0; lane < 3; ++lane) {
      Rnd::Mesh* target = scene.Box((act + "tar" + std::to_string(lane) + ".mesh").c_str(), nullptr, 1, up);
      // A flat plate across the lane, standing just off the panel.
      for (Rnd::Mesh::Vert& vert : target->Verts()) vert.p = {vert.p.x * 1.0f, vert.p.y * 0.25f, vert.p.z * 0.1f};
      target->SyncAll();
      target->SetSphere(target->ComputeSphere());
      for (Rnd::View* view : views) view->AddDraw(target);
    }
  }
}

}  // namespace

void AddTunnelScenes(VornFiles& files) {
  AddTunnelScene(files);
  Scene launch("tunnel/", "launch.rnd");
  launch.AddTo(files);
}

namespace {

void AddTunnelScene(VornFiles& files) {
  // TODO(tunnel): the activators, strings, arms, fires and the other effects of the playing tunnel.
  Scene scene("tunnel/", "tunnel_new.rnd");
  Rnd::View* outer = scene.View("outer.view");
  auto* env = Rnd::Create<Rnd::Environ>("outer.env").release();
  Rnd::Environ::Fog fog;
  fog.color = {0.02f, 0.02f, 0.06f, 1};
  env->SetFog(fog);
  outer->AddDraw(env);
  for (int n = 1; n <= kLocalViews; ++n) {
    scene.Camera(("outer cam" + std::to_string(n)).c_str(), outer, {0, -20, 0})->SetScreenRect(LayoutRect(n));
  }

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
  PaintTunnel(scene, *tunnel);
  tunnelView->AddDraw(tunnel);
  tunnelView->AddAnim(tunnel);
  auto* tunnelEnv = Rnd::Create<Rnd::Environ>("tunnel.env").release();
  auto* latLight = Rnd::Create<Rnd::Light>("lat light1").release();
  tunnelEnv->AddLight(latLight);
  tunnelView->AddDraw(tunnelEnv);
  std::vector<Rnd::View*> localViews;
  std::vector<Rnd::Cam*> cams;

  for (int n = 1; n <= kLocalViews; ++n) {
    const std::string local = "tnl local" + std::to_string(n) + ".view";
    Rnd::View* view = scene.View(local.c_str());
    Rnd::Cam* cam = scene.Camera(("tnl cam" + std::to_string(n)).c_str(), view, PathPoint(kFirstTick), 1.0f, 2000);
    cam->SetScreenRect(LayoutRect(n));
    scene.Camera(("tnl cam" + std::to_string(n) + "z").c_str(), nullptr, PathPoint(kFirstTick), 1.0f, 2000)
        ->SetScreenRect(LayoutRect(n));
    view->AddDraw(tunnel);
    localViews.push_back(view);
    cams.push_back(cam);
  }
  AddActivators(scene, *tunnel, cams, localViews);
  AddGridLines(scene, *tunnel, localViews);
  AddBoundary(scene, *tunnel, localViews);
  AddGems(scene, localViews);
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
