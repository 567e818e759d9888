// The playing tunnel's shared render file: the tunnel, its views and cameras, the gems, and what each player steers.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sampledisc/vorn/playview/PlayScenes.h"
#include "sampledisc/vorn/scene/Scene.h"
#include "vorn/render/core/Generator.h"
#include "vorn/render/core/Light.h"
#include "vorn/render/core/math/Quat.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/material/MatAnim.h"
#include "vorn/render/objects/mesh/MeshAnim.h"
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
/// Where the play view rides a solo player's eye and aims it, in ticks from the music's position.
constexpr float kEyeOffset = -500;
constexpr float kAimOffset = 0;
/// The count-in starts four bars before the song.
constexpr float kCountIn = -7680;
constexpr float kLastBar = -1920;
/// The boundary's animations run this many ticks ahead of it; its message shrinks over this many once passed.
constexpr float kBoundaryLead = 2000;
constexpr float kBoundaryShrink = 400;
/// How far along the path a bump's pieces run.
constexpr float kBumpReach = 800;

std::string Numbered(const char* prefix, int n, const char* suffix = "") { return prefix + std::to_string(n) + suffix; }

Vector4 Dimmed(const Vector4& color, float factor) {
  return {color.x * factor, color.y * factor, color.z * factor, color.w};
}

/// The screen rectangle of the first of `views` local views; the play view moves each player's copy to its quarter.
Rnd::Cam::Rect LayoutRect(int views) {
  if (views == 1) return {0, 0, 1, 1};
  if (views == 2) return {0, 0, 0.5f, 1};
  return {0, 0, 0.5f, 0.5f};
}

Vector3 PathPoint(float tick) { return {0, tick * kUnitsPerTick, 0}; }

/// `world` seen from `parent`, for rigid transforms.
Transform Relative(const Transform& world, const Transform& parent) {
  const Matrix3 inverse = parent.rot.Transposed();
  return {world.rot * inverse, (world.pos - parent.pos) * inverse};
}

/// Where the play view puts a player's slide when the music stands at 0 on track 0.
Transform SlideAtStart(const Rnd::Tunnel& tunnel) {
  const Vector3 eye = tunnel.PathTransform(kEyeOffset).pos;
  const Transform aim = tunnel.PathTransform(kAimOffset);
  const Vector3 target = Vector3{0, 0, -kTunnelRadius} * aim;
  return {Matrix3::LookAlong(target - eye, aim.rot.row2), eye};
}

/// Each track's own colour, by its place on the tunnel: the songs lay out their parts in the same order (drums,
/// bass, chords, lead, figure, voice, then the axe and the turntable), so a colour names an instrument.
constexpr Vector4 kTrackColours[kTunnelSides] = {{1, 0.55f, 0.15f, 1}, {0.7f, 0.35f, 1, 1},     {0.15f, 0.9f, 0.75f, 1},
                                                 {1, 0.3f, 0.55f, 1},  {0.95f, 0.9f, 0.25f, 1}, {0.35f, 0.65f, 1, 1},
                                                 {1, 0.35f, 0.2f, 1},  {0.45f, 1, 0.4f, 1}};

/// A gem kind drawn through a chain of multimeshes: a plain box far off, a larger one near the now line.
struct GemLook {
  const char* name;
  Vector4 color;
};
constexpr GemLook kMeshGems[] = {
    {"gem_hex_b", {0.55f, 0.9f, 1, 1}},    {"gem_hex_g", {0.2f, 1, 0.3f, 1}},   {"gem_hex_r", {1, 0.25f, 0.2f, 1}},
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
constexpr int kGlowParticles = 64;
constexpr int kFlareParticles = 24;

/// A system whose particles the play view places itself, so it is drawn but never animated.
Rnd::ParticleSys* HandPlaced(Scene& scene, const std::string& name, int count, float size, const Vector4& color) {
  auto* system = Rnd::Create<Rnd::ParticleSys>(name + ".ps").release();
  system->SetMat(scene.Material((name + ".mat").c_str(), color, nullptr, Rnd::Mat::Blend::SrcAlphaAdd));
  system->SetNumParticles(count);
  system->SetEmitRate(0, 0);
  system->SetSize(size, size);
  return system;
}

void DrawIn(const std::vector<Rnd::View*>& views, Rnd::Drawable* drawable) {
  for (Rnd::View* view : views) view->AddDraw(drawable);
}

/// The gems' faces: a bright face with a sheen at its top left inside a dark rim, so that a gem stands out against
/// the tracks and every effect. A white texel leaves the material's colour as it is.
constexpr int kGemTexSize = 32, kGemRim = 3;

ImageDesc GemFaceImage(std::vector<uint8_t>& storage) {
  ImageDesc image;
  image.InitEmpty(ImageFormat::Rgb24, kGemTexSize, kGemTexSize);
  storage.assign(image.size, 0);
  for (int y = 0; y < kGemTexSize; ++y) {
    for (int x = 0; x < kGemTexSize; ++x) {
      const int edge = std::min({x, y, kGemTexSize - 1 - x, kGemTexSize - 1 - y});
      const float sheen = 1 - static_cast<float>(x + y) / (2 * kGemTexSize);
      const int level = edge < kGemRim ? 16 : edge == kGemRim ? 255 : 205 + static_cast<int>(50 * sheen);
      std::fill_n(&storage[static_cast<size_t>(y) * image.rowBytes + x * 3], 3, level);
    }
  }
  image.pixels = storage.data();
  return image;
}

/// A cube of `half` whose six faces each show the whole texture.
Rnd::Mesh* GemMesh(Scene& scene, const std::string& name, float half, Rnd::Mat* mat) {
  Rnd::Mesh* mesh = scene.Box(name.c_str(), nullptr, half, mat);
  std::vector<Rnd::Mesh::Vert> verts;
  std::vector<Rnd::Mesh::Face> faces;
  for (int axis = 0; axis < 3; ++axis) {
    for (const float side : {-1.0f, 1.0f}) {
      const auto base = static_cast<uint16_t>(verts.size());
      for (const auto& [u, v] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        float c[3];
        c[axis] = side * half;
        c[(axis + 1) % 3] = (u ? 1.0f : -1.0f) * half * side;
        c[(axis + 2) % 3] = (v ? -1.0f : 1.0f) * half;
        Vector3 normal;
        (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = side;
        verts.push_back({.p = {c[0], c[1], c[2]}, .n = normal, .t1 = {static_cast<float>(u), static_cast<float>(v)}});
      }
      faces.push_back({base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
      faces.push_back(
          {static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3)});
    }
  }
  mesh->Verts() = verts;
  mesh->Faces() = faces;
  mesh->Edges().clear();
  mesh->SyncAll();
  mesh->FacesChanged();
  mesh->SetSphere(mesh->ComputeSphere());
  return mesh;
}

/// The views in which every gem shows.
void AddGems(Scene& scene, const std::vector<Rnd::View*>& views) {
  std::vector<uint8_t> pixels;
  Rnd::Tex* face = scene.ImageTexture("gem face.tex", "gem_face.bmp", GemFaceImage(pixels));
  for (const GemLook& gem : kMeshGems) {
    const std::string name = gem.name;
    Rnd::Mat* mat = scene.Material((name + ".mat").c_str(), gem.color, face);
    mat->SetCull(Rnd::Mat::Cull::NoCull);
    const float sizes[] = {kGemHalfSize * 0.8f, kGemHalfSize};
    const float thresholds[] = {kGemFarTicks, kGemNearTicks};
    for (int level = 0; level < 2; ++level) {
      const std::string levelName = name + std::to_string(level);
      Rnd::Mesh* mesh = GemMesh(scene, levelName + ".mesh", sizes[level], mat);
      mesh->SetNext(nullptr, thresholds[level]);
      auto* multi = Rnd::Create<Rnd::MultiMesh>((levelName + ".mm").c_str()).release();
      multi->SetMesh(mesh);
      DrawIn(views, multi);
    }
  }
  // The ghost gems are drawn only through a player's "ghost<n>.view", once the player turns them on.
  for (int track = 0; track < kTunnelSides; ++track) {
    const std::string name = "gem_ghost" + std::to_string(track);
    Rnd::Mat* mat = scene.Material((name + ".mat").c_str(), {0.8f, 0.8f, 1, 0.5f}, face);
    Rnd::Mesh* mesh = GemMesh(scene, name + ".mesh", kGemHalfSize, mat);
    auto* multi = Rnd::Create<Rnd::MultiMesh>((name + "0.mm").c_str()).release();
    multi->SetMesh(mesh);
  }
  for (const char* name : kParticleGems) DrawIn(views, HandPlaced(scene, name, kGemParticles, 1.6f, {1, 1, 1, 1}));
  DrawIn(views, HandPlaced(scene, "gem_flash", kFlashParticles, 1, {1, 1, 1, 1}));
}

/// What a panel shows once the play view has heard of its bar: a captured bar glows in its section's colour (the
/// lattice around it takes its owner's), a bar with a powerup in gold, and the instrument tracks in their own hues.
constexpr Vector4 kSectionGlows[] = {
    {0.10f, 0.35f, 0.55f, 1}, {0.35f, 0.15f, 0.55f, 1}, {0.10f, 0.45f, 0.35f, 1}, {0.50f, 0.25f, 0.15f, 1}};
constexpr struct {
  const char* name;
  Vector4 color;
} kInstrumentPanels[] = {{"panel axe mat", {0.28f, 0.10f, 0.10f, 1}},
                         {"panel scratch mat", {0.10f, 0.22f, 0.30f, 1}},
                         {"panel vox mat", {0.25f, 0.12f, 0.30f, 1}}};

void AddPanelLooks(Scene& scene, const Rnd::Tunnel& tunnel) {
  for (int slot = 0; slot < 4; ++slot) {
    scene.Material(Numbered("tunnel mat", slot).c_str(), kSectionGlows[slot])->SetCull(Rnd::Mat::Cull::NoCull);
    scene.Material(Numbered("powerbar mat", slot).c_str(), {0.6f, 0.5f, 0.1f, 1})->SetCull(Rnd::Mat::Cull::NoCull);
  }
  for (const auto& panel : kInstrumentPanels) scene.Material(panel.name, panel.color)->SetCull(Rnd::Mat::Cull::NoCull);
  // The panel animations flash and fade its vertex colours.
  const size_t verts = tunnel.GridCell(0, 0)->Verts().size();
  const auto colours = [&](const Vector4& colour) { return std::vector<Vector4>(verts, colour); };
  auto* show = Rnd::Create<Rnd::MeshAnim>("panel show.msnm").release();
  show->ColorKeys() = {{colours({1, 1, 1, 0}), 0}, {colours({1, 1, 1, 1}), 480}};
  auto* erase = Rnd::Create<Rnd::MeshAnim>("panel erase.msnm").release();
  erase->ColorKeys() = {{colours({1, 1, 1, 1}), 0}, {colours({2, 2, 2, 1}), 120}, {colours({1, 1, 1, 1}), 480}};
}

/// Dark panels in the track's hue, framed by a bright lattice whose glow the lattice animation can swell.
void PaintTunnel(Scene& scene, Rnd::Tunnel& tunnel) {
  for (int side = 0; side < kTunnelSides; ++side) {
    Rnd::Mat* mat = scene.Material(Numbered("tnl panel", side, ".mat").c_str(), Dimmed(kTrackColours[side], 0.3f));
    mat->SetCull(Rnd::Mat::Cull::NoCull);
    for (int ring = 0; ring < kBarRows; ++ring) tunnel.GridCell(side, ring)->SetMatChain(mat);
  }
  const Vector4 glow = {0.15f, 0.4f, 0.8f, 1};
  Rnd::Mat* lattice = scene.Material("tnl lattice.mat", glow);
  lattice->SetCull(Rnd::Mat::Cull::NoCull);
  // The lattice glows in the colours that the play view paints into it: around each panel its owner's.
  Rnd::Mat::Lighting painted;
  painted.vertEmissive = true;
  lattice->SetLighting(painted);
  for (int ring = 0; ring < kBarRows; ++ring) tunnel.LatticeMesh(ring)->SetMatChain(lattice);
  auto* anim = Rnd::Create<Rnd::MatAnim>("lattice.mnm").release();
  anim->SetMat(lattice);
  const Vector4 bright = {0.6f, 0.9f, 1, 1};
  anim->EmissiveKeys() = {{glow, 0}, {bright, 240}, {glow, 1920}, {bright, 2160}, {glow, 3840}, {glow, 8160}};
}

/// A player colour, by the first letter of its name.
struct PlayerColour {
  char letter;
  Vector4 color;
};
constexpr PlayerColour kPlayerColours[] = {
    {'g', {0.2f, 1, 0.3f, 1}}, {'r', {1, 0.25f, 0.2f, 1}}, {'y', {1, 0.9f, 0.2f, 1}}, {'p', {0.75f, 0.3f, 1, 1}}};
constexpr float kActivatorWidth = 0.25f;
/// The catcher's lane targets, left to right.
constexpr int kCatcherLanes = 3;
/// The catcher's strike animation gives each lane this many frames; a struck target is off the wall for the first
/// kLiftFrames of them.
constexpr float kLaneFrames = 100, kLiftFrames = 16;
constexpr float kStrikeFrames = kLaneFrames * kCatcherLanes;
/// Where the buttons' symbols stand: a little off the wall, just behind the catch line, in ticks.
constexpr float kSymbolHeight = 0.82f, kSymbolBehind = 60;

/// The catcher's body, along its length: plain, or with bright chevrons while its player has a multiplier. A texel
/// of 128 leaves the material's colour as it is; brighter ones light it up.
constexpr int kBodyTexWidth = 64, kBodyTexHeight = 16, kChevronPeriod = 16;
/// The chevrons run the texture's width once in this many milliseconds.
constexpr float kChevronMs = 1000;

ImageDesc CatcherBodyImage(std::vector<uint8_t>& storage, bool lit) {
  ImageDesc image;
  image.InitEmpty(ImageFormat::Rgb24, kBodyTexWidth, kBodyTexHeight);
  storage.assign(image.size, 0);
  for (int y = 0; y < kBodyTexHeight; ++y) {
    const float fromMiddle = std::abs(static_cast<float>(y) + 0.5f - kBodyTexHeight / 2.0f);
    const bool edge = y == 0 || y == kBodyTexHeight - 1;
    for (int x = 0; x < kBodyTexWidth; ++x) {
      const bool chevron = (x + static_cast<int>(fromMiddle)) % kChevronPeriod < kChevronPeriod / 2;
      const int level = lit ? (chevron ? 255 : 170) : 128;
      std::fill_n(&storage[static_cast<size_t>(y) * image.rowBytes + x * 3], 3, edge ? level * 3 / 4 : level);
    }
  }
  image.pixels = storage.data();
  return image;
}

/// The catcher's body material, plain or lit, and the animation that runs the chevrons of the lit one.
Rnd::Mat* CatcherBody(Scene& scene, const std::string& c, const Vector4& colour) {
  std::vector<uint8_t> pixels;
  Rnd::Tex* plain =
      scene.ImageTexture(("act_" + c + ".bmp").c_str(), "act_" + c + ".bmp", CatcherBodyImage(pixels, false));
  scene.ImageTexture(("act_mult_" + c + ".tex").c_str(), "act_mult_" + c + ".bmp", CatcherBodyImage(pixels, true));
  Rnd::Mat* body = scene.Material(("act_" + c + ".mat").c_str(), colour, plain);
  body->Stages().front().useXfm = true;
  auto* run = Rnd::Create<Rnd::MatAnim>("act_mult_" + c + ".mov").release();
  run->SetMat(body);
  run->SetNumStages(1);
  run->Stages().front().transKeys = {{.value = {0, 0, 0}, .frame = 0}, {.value = {-1, 0, 0}, .frame = kChevronMs}};
  run->AddMinMaxLoop(0, kChevronMs, true);
  return body;
}

/// One flat quad on a side of the tunnel: across the side from `from` to `to` (0 and 1 are its edges), and along the
/// tunnel from `low` to `high`.
struct SideQuad {
  int side;
  float from, to, low, high;
};

/// A mesh of quads on the tunnel's sides, at `scale` of each side's distance from the axis.
Rnd::Mesh* SideQuads(Scene& scene, const Rnd::Tunnel& tunnel, const char* name, Rnd::Mat* mat,
                     const std::vector<SideQuad>& quads, float scale) {
  Rnd::Mesh* mesh = scene.Box(name, nullptr, 1, mat);
  std::vector<Rnd::Mesh::Vert> verts;
  std::vector<Rnd::Mesh::Face> faces;
  for (const SideQuad& quad : quads) {
    const auto base = static_cast<uint16_t>(verts.size());
    for (const float t : {quad.from, quad.to}) {
      const Vector3 p = tunnel.SidePoint(quad.side, t) * scale;
      verts.push_back({.p = {p.x, quad.low, p.z}});
      verts.push_back({.p = {p.x, quad.high, p.z}});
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

/// A band around the tunnel, just inside the panels; with `onlySide` only the one of that side.
Rnd::Mesh* Band(Scene& scene, const Rnd::Tunnel& tunnel, const char* name, Rnd::Mat* mat, float width,
                int onlySide = -1, float scale = 0.97f) {
  std::vector<SideQuad> quads;
  for (int side = 0; side < kTunnelSides; ++side) {
    if (onlySide < 0 || side == onlySide) quads.push_back({side, 0.0f, 1.0f, -width, width});
  }
  return SideQuads(scene, tunnel, name, mat, quads, scale);
}

/// A box stretched to the sizes given.
Rnd::Mesh* Plate(Scene& scene, const std::string& name, Rnd::View* view, const Vector3& half, Rnd::Mat* mat,
                 const Vector3& pos = {}) {
  Rnd::Mesh* mesh = scene.Box(name.c_str(), view, 1, mat, pos);
  for (Rnd::Mesh::Vert& vert : mesh->Verts()) vert.p = {vert.p.x * half.x, vert.p.y * half.y, vert.p.z * half.z};
  mesh->SyncAll();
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
    Plate(scene, line.name, nullptr, {halfWidth * 0.9f, line.thickness, 0.02f},
          scene.Material((std::string(line.name) + ".mat").c_str(), line.color));
  }
  for (size_t i = 0; i < views.size(); ++i)
    scene.View(Numbered("grid", static_cast<int>(i) + 1, ".view").c_str(), views[i]);
}

/// The section boundary: a ring around the tunnel, with its message on the axis, drawn in every local view.
void AddBoundary(Scene& scene, const Rnd::Tunnel& tunnel, const std::vector<Rnd::View*>& views) {
  Rnd::View* boundary = scene.View("boundary.view");
  Rnd::Mat* mat = scene.Material("boundary.mat", {1, 0.8f, 0.3f, 0.9f});
  mat->SetCull(Rnd::Mat::Cull::NoCull);
  Rnd::Mesh* ring = Band(scene, tunnel, "boundary_ring.mesh", mat, kActivatorWidth);
  boundary->AddDraw(ring);
  boundary->AddTrans(ring);
  const std::string chars = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!.-";
  Rnd::Font* font = scene.GlyphFont("boundary.font", "boundary.bmp", "DejaVuSans-Bold.ttf", chars, 8, 8, 32, 2.5f);
  Rnd::Text* message = scene.Text("boundary msg", boundary, font, "", {0, 0, 0});
  // The play view runs the boundary's animations kBoundaryLead ticks ahead of the boundary. Its message shrinks away
  // once the now line has passed it, before the eye would reach it and see it from behind.
  Rnd::TransAnim* shrink = scene.Keys("boundary msg.tnm", boundary, message, {{0, {}}});
  shrink->ScaleKeys() = {{.value = {1, 1, 1}, .frame = kBoundaryLead},
                         {.value = {0.01f, 1, 0.01f}, .frame = kBoundaryLead + kBoundaryShrink}};
  shrink->SortScaleKeys();
  shrink->RotKeys() = {{.value = Quat{}, .frame = 0}};
  shrink->SortRotKeys();
  DrawIn(views, boundary);
}

/// The now ring: a strip across each track at the music's position, carried along the path in ticks.
void AddNowRing(Scene& scene, const Rnd::Tunnel& tunnel, Rnd::View* tunnelView, const std::vector<Rnd::View*>& views) {
  Rnd::View* ring = scene.View("nowring.view");
  Rnd::View* turning = scene.View("nowring rot.view", ring);
  Rnd::Mat* mat = scene.Material("nowring.mat", {0.55f, 0.75f, 1, 0.55f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
  mat->SetCull(Rnd::Mat::Cull::NoCull);
  for (int track = 0; track < kTunnelSides; ++track) {
    Rnd::Mesh* mesh = Band(scene, tunnel, Numbered("nowmesh", track).c_str(), mat, 0.12f, track, 0.965f);
    turning->AddDraw(mesh);
    turning->AddTrans(mesh);
  }
  tunnelView->AddTrans(ring);
  scene.Keys("nowring.tnm", tunnelView, ring, {{kFirstTick, PathPoint(kFirstTick)}, {kLastTick, PathPoint(kLastTick)}});
  DrawIn(views, ring);
}

/// A player's eye: the slide that the tunnel carries along its path, the shake under it, and the camera under that,
/// which the count-in flies in from behind and above.
Rnd::Cam* AddEye(Scene& scene, Rnd::View* local, int n) {
  Rnd::View* slide = scene.View(Numbered("tnl cam slide", n).c_str());
  Rnd::View* shake = scene.View(Numbered("tnl cam fx", n).c_str());
  local->AddTrans(slide);
  slide->AddTrans(shake);
  // The angle spans the whole screen's width, so a view of half the width needs half of it.
  const float fov = n == 1 ? 1.0f : 0.5f;
  Rnd::Cam* cam = scene.Camera(Numbered("tnl cam", n).c_str(), nullptr, {}, fov, 2000);
  cam->SetScreenRect(LayoutRect(n));
  local->AddDrawFirst(cam);
  shake->AddTrans(cam);
  scene.Camera(Numbered("tnl cam", n, "z").c_str(), nullptr, {}, fov, 2000)->SetScreenRect(LayoutRect(n));
  return cam;
}

/// A camera at `eye` looking at `target`, both relative to the music's position on track 0, as its slide sees it.
Transform EyePose(const Rnd::Tunnel& tunnel, const Vector3& eye, const Vector3& target) {
  return Relative({Matrix3::LookAlong(target - eye, {0, 0, 1}), eye}, SlideAtStart(tunnel));
}

/// The count-in flights, one for each number of local players, which end where the camera then stays: behind and
/// above the now line, looking down the player's track; and the two crippler shakes.
void AddCameraPaths(Scene& scene, const Rnd::Tunnel& tunnel) {
  const struct {
    float frame;
    Vector3 eye, target;
  } flight[] = {{kCountIn, {0, -140, 30}, {0, 60, 0}},
                {-4800, {0, -70, 12}, {0, 50, -4}},
                {kLastBar, {0, -34, 3}, {0, 46, -8}},
                {0, {0, -34, 3}, {0, 46, -8}}};
  for (int players = 1; players <= kLocalViews; ++players) {
    auto* intro = Rnd::Create<Rnd::TransAnim>(Numbered("tnl cam intro", players, ".tnm")).release();
    intro->SetTransInterp(Rnd::TransAnim::Interp::Linear);
    intro->SetRotInterp(Rnd::TransAnim::Interp::Linear);
    for (const auto& key : flight) {
      const Transform pose = EyePose(tunnel, key.eye, key.target);
      intro->TransKeys().push_back({.value = pose.pos, .frame = key.frame});
      intro->RotKeys().push_back({.value = Quat::FromMatrix(pose.rot), .frame = key.frame});
    }
    intro->SortTransKeys();
    intro->SortRotKeys();
  }
  std::vector<std::pair<float, Vector3>> act, cam;
  for (int k = 0; k <= 12; ++k) {
    const float fade = 1 - static_cast<float>(k) / 12;
    const float side = (k % 2 ? -1.0f : 1.0f) * fade;
    act.push_back({k * 100.0f, {0.6f * side, 0, 0.3f * fade}});
    cam.push_back({k * 100.0f, {0.8f * side, 0, 0.5f * side}});
  }
  act.push_back({5000, {}});
  cam.push_back({5000, {}});
  scene.Keys("crip act path", nullptr, nullptr, act);
  scene.Keys("crip cam path", nullptr, nullptr, cam);
}

/// The catcher of one colour: its lane targets, each with the jump of a struck lane, and its body.
/// The symbols of the buttons that catch the gems of the three lanes, left to right, as the pad is laid out at first.
constexpr char kLaneSymbols[] = "abc";
const std::vector<std::u32string> kLaneShapes = {U"\u25A1", U"\u25B3", U"\u25CB"};

Rnd::Font* LaneSymbolFont(Scene& scene) {
  if (auto* font = Rnd::Font::Find("lane symbols.font")) return font;
  Rnd::Tex* tex = scene.GlyphTexture("lane symbols.tex", "lane_symbols.bmp", "DejaVuSans-Bold.ttf", kLaneSymbols, 1, 4,
                                     32, kLaneShapes);
  Rnd::Mat* mat = scene.Material("lane symbols.mat", {1, 1, 1, 1}, tex);
  mat->SetCull(Rnd::Mat::Cull::NoCull);
  return scene.Font("lane symbols.font", mat, kLaneSymbols, 1, 4, 1.8f);
}

void AddCatcher(Scene& scene, const Rnd::Tunnel& tunnel, const PlayerColour& colour, const Transform& slide) {
  const std::string c(1, colour.letter);
  const std::string act = "act_" + c;
  Rnd::View* catcher = scene.View(("catcher_" + c).c_str());
  Rnd::Font* symbols = LaneSymbolFont(scene);
  Rnd::Mat* up = scene.Material((act + " tar up.mat").c_str(), colour.color);
  Rnd::Mat* down = scene.Material((act + " tar dn.mat").c_str(), {1, 1, 1, 1});
  Rnd::Mat* body = CatcherBody(scene, c, Dimmed(colour.color, 0.8f));
  for (Rnd::Mat* mat : {up, down, body}) mat->SetCull(Rnd::Mat::Cull::NoCull);
  for (int lane = 0; lane < kCatcherLanes; ++lane) {
    const float across = static_cast<float>(lane) * 0.315f + 0.185f;
    const std::string name = act + "tar" + std::to_string(lane);
    Rnd::Mesh* target = Plate(scene, name + ".mesh", catcher, {1.05f, 0.45f, 0.15f}, up);
    const Transform rest = Relative(tunnel.ScaledRingXfm(0, 0, across, 0.955f), slide);
    target->SetLocalXfm(rest);
    // Each lane shows the button that catches its gems, standing up from the line.
    Rnd::Text* symbol =
        scene.Text((name + " button.txt").c_str(), catcher, symbols, std::string(1, kLaneSymbols[lane]), {});
    symbol->SetLocalXfm(Relative(tunnel.ScaledRingXfm(0, -kSymbolBehind, across, kSymbolHeight), slide));
    // A struck lane's target jumps off the wall and settles, in the lane's frames of the catcher.
    const Transform lifted = Relative(tunnel.ScaledRingXfm(0, 0, across, 0.9f), slide);
    const float first = kLaneFrames * static_cast<float>(lane);
    auto* strike = Rnd::Create<Rnd::TransAnim>(name + ".tnm").release();
    strike->SetTrans(target);
    strike->SetTransInterp(Rnd::TransAnim::Interp::Linear);
    strike->SetRotInterp(Rnd::TransAnim::Interp::Linear);
    for (const auto& [frame, pos] :
         {std::pair{0.0f, rest.pos}, std::pair{first, rest.pos}, std::pair{first + kLiftFrames, lifted.pos},
          std::pair{first + kLaneFrames, rest.pos}, std::pair{kStrikeFrames, rest.pos}}) {
      // One key a frame.
      if (!strike->TransKeys().empty() && strike->TransKeys().back().frame == frame) continue;
      strike->TransKeys().push_back({.value = pos, .frame = frame});
    }
    strike->RotKeys() = {{.value = Quat::FromMatrix(rest.rot), .frame = 0},
                         {.value = Quat::FromMatrix(rest.rot), .frame = kStrikeFrames}};
    strike->SortTransKeys();
    strike->SortRotKeys();
    catcher->AddAnim(strike);
  }
  const Vector3 half = {3.6f, 0.2f, 0.05f};
  Rnd::Mesh* bar = Plate(scene, act + " body.mesh", catcher, half, body);
  for (Rnd::Mesh::Vert& vert : bar->Verts()) vert.t1 = {(vert.p.x / half.x + 1) / 2, (vert.p.y / half.y + 1) / 2};
  bar->SyncAll();
  bar->SetLocalXfm(Relative(tunnel.ScaledRingXfm(0, 0, 0.5f, 0.958f), slide));
}

/// The instrument marker of one colour, which turns through the count-in.
void AddPointer(Scene& scene, const PlayerColour& colour, const Transform& middle) {
  const std::string c(1, colour.letter);
  Rnd::View* pointer = scene.View(("ptr_" + c).c_str());
  pointer->SetLocalXfm(middle);
  Rnd::View* spin = scene.View(("ptr_" + c + "_spin.view").c_str(), pointer);
  Rnd::View* turn = scene.View(("ptr_" + c + " turn.view").c_str(), spin);
  const struct {
    const char* part;
    const char* mat;
    Vector3 half;
    Vector3 pos;
  } parts[] = {{"axe", "ptr_%_axe.mat", {0.3f, 0.3f, 0.6f}, {0, 0, 0.6f}},
               {"plate", "scratchplate_%.mat", {0.9f, 0.9f, 0.05f}, {}},
               {"scratch", "scratch_%.mat", {0.6f, 0.15f, 0.3f}, {0, 0, 0.3f}},
               {"vox", "ptr_%_vox.mat", {0.25f, 0.25f, 0.5f}, {0, 0, 0.5f}},
               {"tgt", "ptr_%_tgt.mat", {0.7f, 0.7f, 0.05f}, {}}};
  for (const auto& part : parts) {
    std::string matName = part.mat;
    matName.replace(matName.find('%'), 1, c);
    const bool base = std::string(part.part) == "plate" || std::string(part.part) == "tgt";
    Rnd::Mat* mat = scene.Material(matName.c_str(), base ? Dimmed(colour.color, 0.5f) : colour.color);
    Plate(scene, "ptr_" + c + "_" + part.part + ".mesh", turn, part.half, mat, part.pos);
  }
  scene.Keys(("ptr_" + c + " spin.tnm").c_str(), pointer, turn, {{0, {}}, {400, {}}},
             {{0, 0}, {200, 3.14159f}, {400, 6.28318f}}, {0, 0, 1});
}

/// The count-in ring and the sabre of one colour, drawn in every local view.
void AddIntroAndSabre(Scene& scene, const Rnd::Tunnel& tunnel, Rnd::View* tunnelView,
                      const std::vector<Rnd::View*>& views, const PlayerColour& colour) {
  const std::string c(1, colour.letter);
  const std::string act = "act_" + c;
  Rnd::View* intro = scene.View((act + " intro.view").c_str());
  tunnelView->AddTrans(intro);
  Rnd::Mat* introMat =
      scene.Material((act + " intro.mat").c_str(), colour.color, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
  introMat->SetCull(Rnd::Mat::Cull::NoCull);
  Rnd::Mesh* startLine = Band(scene, tunnel, (act + " intro.mesh").c_str(), introMat, 0.4f);
  intro->AddDraw(startLine);
  intro->AddTrans(startLine);
  DrawIn(views, intro);

  auto* sabre = Rnd::Create<Rnd::String>("sabre_" + c + ".str").release();
  sabre->SetMat(scene.Material(("sabre_" + c + ".mat").c_str(), colour.color, nullptr, Rnd::Mat::Blend::SrcAlphaAdd));
  sabre->SetWidth(0.18f);
  DrawIn(views, sabre);
}

/// What a player steers, in the player's colour: the lane targets, the catcher's body, the instrument marker, the
/// sabre and the count-in ring. The catcher and the marker ride with the player's eye.
void AddColourParts(Scene& scene, const Rnd::Tunnel& tunnel, Rnd::View* tunnelView,
                    const std::vector<Rnd::View*>& views) {
  const Transform slide = SlideAtStart(tunnel);
  const Transform middle = Relative(tunnel.ScaledRingXfm(0, 0, 0.5f, 0.96f), slide);
  for (const PlayerColour& colour : kPlayerColours) {
    AddCatcher(scene, tunnel, colour, slide);
    AddPointer(scene, colour, middle);
    AddIntroAndSabre(scene, tunnel, tunnelView, views, colour);
  }
}

/// Per player index: the activator band that the panel group carries, the turning marker of the count-in, the parent
/// of the catcher and the marker, and the glows of the sabre's gems.
void AddPlayerParts(Scene& scene, Rnd::Tunnel& tunnel, Rnd::View* tunnelView, const std::vector<Rnd::View*>& views) {
  Rnd::Mat* ring = scene.Material("activator.mat", {0.9f, 0.95f, 1, 0.85f});
  ring->SetCull(Rnd::Mat::Cull::NoCull);
  Rnd::Mat* marker = scene.Material("activator rot.mat", {1, 1, 1, 0.9f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
  for (int i = 0; i < kLocalViews; ++i) {
    tunnel.GetPanelGroup(i)->SetMesh(Band(scene, tunnel, Numbered("activator", i).c_str(), ring, kActivatorWidth));
    Rnd::View* turning = scene.View(Numbered("activator rot", i).c_str());
    tunnelView->AddTrans(turning);
    Plate(scene, Numbered("activator rot", i, ".mesh"), turning, {1.8f, 0.5f, 0.3f}, marker,
          {0, 0, -kTunnelRadius * 0.85f});
    Rnd::View* fx = scene.View(Numbered("activator fx", i).c_str());
    Rnd::View* slide = Rnd::View::Find(Numbered("tnl cam slide", i + 1));
    slide->AddTrans(fx);
    views[i]->AddDraw(fx);
    views[i]->AddDraw(HandPlaced(scene, Numbered("gem_glow", i), kGlowParticles, 0.6f, {1, 1, 0.8f, 1}));
  }
}

/// The shared effect objects: the lines of lasting gems with their flares, the erase panels, the seeker's
/// materials, the leader marker and the ghost targets.
void AddEffects(Scene& scene, Rnd::View* tunnelView, const std::vector<Rnd::View*>& views) {
  Rnd::View* strings = scene.View("tnl strings");
  tunnelView->AddTrans(strings);
  DrawIn(views, strings);
  scene.Material("string gem mat", {1, 1, 1, 0.9f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
  scene.Material("voxstring.mat", {1, 0.9f, 1, 0.9f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
  DrawIn(views, HandPlaced(scene, "string flare", kFlareParticles, 0.5f, {1, 1, 1, 1}));

  Rnd::View* transparent = scene.View("tnl transparent");
  tunnelView->AddTrans(transparent);
  DrawIn(views, transparent);
  scene.Material("tunnel erase0", {1, 1, 1, 1})->SetCull(Rnd::Mat::Cull::NoCull);
  scene.Material("seeker.mat", {1, 1, 1, 0.25f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd)
      ->SetCull(Rnd::Mat::Cull::NoCull);
  scene.Material("seeker_loop.mat", {0.6f, 0.8f, 1, 0.4f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd)
      ->SetCull(Rnd::Mat::Cull::NoCull);

  auto* leader = Rnd::Create<Rnd::ParticleSys>("leader.ps").release();
  leader->SetMat(scene.Material("leader.mat", {1, 0.9f, 0.3f, 1}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd));
  leader->SetNumParticles(40);
  // It runs in milliseconds.
  leader->SetEmitRate(0.04f, 0.06f);
  leader->SetLife(400, 800);
  leader->SetSpeed(0.002f, 0.005f);
  leader->SetSize(0.5f, 0.8f);
  leader->SetShowing(false);
  Rnd::View::Find("realtime.view")->AddAnim(leader);
  DrawIn(views, leader);
  for (size_t i = 0; i < views.size(); ++i) {
    scene.View(Numbered("ghost", static_cast<int>(i) + 1, ".view").c_str(), views[i]);
  }
}

/// A particle system that emits by itself, in the units of the animation that sets its frame.
Rnd::ParticleSys* Emitter(Scene& scene, const std::string& name, const Vector4& color, float rate, float life,
                          float speed, float size, int count) {
  auto* system = Rnd::Create<Rnd::ParticleSys>(name).release();
  system->SetMat(scene.Material((name + ".mat").c_str(), color, nullptr, Rnd::Mat::Blend::SrcAlphaAdd));
  system->SetNumParticles(count);
  system->SetEmitRate(rate, rate);
  system->SetLife(life * 0.7f, life);
  system->SetSpeed(speed * 0.5f, speed);
  system->SetPitch(-0.6f, 0.6f);
  system->SetYaw(-0.6f, 0.6f);
  system->SetSize(size * 0.6f, size);
  system->SetStartColor(color, {1, 1, 1, 1});
  system->SetEndColor({color.x, color.y, color.z, 0}, {color.x, color.y, color.z, 0});
  return system;
}

/// A view that the music's position carries along the tunnel, `lead` ticks ahead, drawn in every local view.
Rnd::View* Rider(Scene& scene, const char* name, Rnd::View* tunnelView, const std::vector<Rnd::View*>& views,
                 float lead) {
  Rnd::View* view = scene.View(name);
  tunnelView->AddTrans(view);
  scene.Keys((std::string(name) + " ride.tnm").c_str(), tunnelView, view,
             {{kFirstTick, PathPoint(kFirstTick + lead)}, {kLastTick, PathPoint(kLastTick + lead)}});
  DrawIn(views, view);
  return view;
}

/// How far ahead of the now line the track guides reach: the bars that the tunnel draws.
constexpr float kGuideReach = (kBarRows - 2) * 1920 * kUnitsPerTick;
constexpr float kGuideBehind = 8;

/// Strips on the tunnel's sides from the now line to the far end, as a mesh of quads: for each side, one from `from`
/// to `to` across it, and the same at each further pair of points.
Rnd::Mesh* SideStrips(Scene& scene, const Rnd::Tunnel& tunnel, const std::string& name, int side, Rnd::Mat* mat,
                      const std::vector<std::pair<float, float>>& spans, float scale) {
  std::vector<SideQuad> quads;
  for (const auto& [from, to] : spans) quads.push_back({side, from, to, -kGuideBehind, kGuideReach});
  return SideQuads(scene, tunnel, name.c_str(), mat, quads, scale);
}

/// Each track in its own colour: a faint floor, and the two lines between its three lanes, carried along with the
/// now line. They lie just inside the panels, so a track reads the same whether or not its panels show.
void AddTrackGuides(Scene& scene, const Rnd::Tunnel& tunnel, Rnd::View* tunnelView,
                    const std::vector<Rnd::View*>& views) {
  Rnd::View* guides = Rider(scene, "guides.view", tunnelView, views, 0);
  constexpr float kLine = 0.012f;
  for (int side = 0; side < kTunnelSides; ++side) {
    const Vector4& colour = kTrackColours[side];
    Rnd::Mat* floor = scene.Material(Numbered("guide floor", side, ".mat").c_str(),
                                     {colour.x, colour.y, colour.z, 0.13f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
    Rnd::Mat* lanes = scene.Material(Numbered("guide lanes", side, ".mat").c_str(),
                                     {colour.x, colour.y, colour.z, 0.7f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
    for (Rnd::Mat* mat : {floor, lanes}) mat->SetCull(Rnd::Mat::Cull::NoCull);
    const float third = 1.0f / kCatcherLanes;
    for (Rnd::Mesh* mesh :
         {SideStrips(scene, tunnel, Numbered("guide floor", side, ".mesh"), side, floor, {{0.03f, 0.97f}}, 0.992f),
          SideStrips(scene, tunnel, Numbered("guide lanes", side, ".mesh"), side, lanes,
                     {{third - kLine, third + kLine}, {2 * third - kLine, 2 * third + kLine}}, 0.99f)}) {
      guides->AddDraw(mesh);
      guides->AddTrans(mesh);
    }
  }
}

/// Keys along the tunnel's path; a path frame is a tunnel position in ticks.
using PathKeys = std::vector<std::pair<float, Vector3>>;

/// The fires along the shared path, each of two emitters.
void AddFires(Scene& scene, Rnd::View* tunnelView, const std::vector<Rnd::View*>& views, const Vector3& wall) {
  for (const auto& [pattern, count] : {std::pair{"fire", 2}, std::pair{"firefs", 2}, std::pair{"firemult", 4}}) {
    for (int k = 0; k < count; ++k) {
      const std::string name = pattern + std::to_string(k);
      Rnd::View* fire = scene.View((name + ".view").c_str());
      tunnelView->AddTrans(fire);
      DrawIn(views, fire);
      // The fire's own animation runs in milliseconds.
      for (const std::string& part : {name + ".ps", name + "a.ps"}) {
        Rnd::ParticleSys* system = Emitter(scene, part, {1, 0.6f, 0.2f, 1}, 0.25f, 500, 0.02f, 0.8f, 160);
        system->SetPos(wall, wall);
        system->SetForce({0, 0, 0.00002f});
        fire->AddDraw(system);
        fire->AddTrans(system);
        fire->AddAnim(system);
      }
    }
  }
}

/// The multiplier's burst, which rides the shared path.
void AddMultiplierBurst(Scene& scene, Rnd::View* tunnelView, const std::vector<Rnd::View*>& views,
                        const PathKeys& along, const Vector3& wall) {
  Rnd::View* mult = scene.View("multfx.view");
  tunnelView->AddTrans(mult);
  DrawIn(views, mult);
  scene.Keys("multfx.path", nullptr, mult, along);
  Rnd::ParticleSys* multFx = Emitter(scene, "multfx.ps", {1, 1, 0.4f, 1}, 0.05f, 960, 0.01f, 1, 120);
  Rnd::ParticleSys* multFxA = Emitter(scene, "multfxa.ps", {1, 0.5f, 1, 1}, 0.05f, 960, 0.015f, 0.8f, 120);
  for (Rnd::ParticleSys* system : {multFx, multFxA}) {
    system->SetPos(wall, wall);
    mult->AddDraw(system);
    mult->AddTrans(system);
  }
  tunnelView->AddAnim(multFxA);
}

/// The three bumps, which generators send along the path from the wall.
void AddBumps(Scene& scene, Rnd::View* tunnelView, const std::vector<Rnd::View*>& views, const PathKeys& along,
              const Vector3& wall) {
  for (int i = 0; i < 3; ++i) {
    Rnd::Mat* mat =
        scene.Material(Numbered("bumpfx", i, ".mat").c_str(), {1, 1, 1, 0.8f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
    mat->SetCull(Rnd::Mat::Cull::NoCull);
    Rnd::Mesh* mesh = Plate(scene, Numbered("bumpfx", i, ".mesh"), nullptr, {1.2f, 0.3f, 0.3f}, mat);
    for (Rnd::Mesh::Vert& vert : mesh->Verts()) vert.p = vert.p + wall;
    mesh->SyncAll();
    mesh->SetSphere(mesh->ComputeSphere());
    Rnd::TransAnim* path = scene.Keys(Numbered("bumpfx", i, ".tnm").c_str(), nullptr, nullptr, along,
                                      {{kFirstTick, 0}, {kLastTick, 0}}, {0, 1, 0});
    auto* gen = Rnd::Create<Rnd::Generator>(Numbered("bumpfx", i, ".mgen")).release();
    gen->SetMesh(mesh);
    gen->SetPath(path, 0, kBumpReach);
    gen->SetRateGen(40, 40);
    tunnelView->AddTrans(gen);
    DrawIn(views, gen);
  }
}

/// The crippler's two projectiles, each a ball with a trail.
void AddCripplerShots(Scene& scene, Rnd::View* tunnelView, const std::vector<Rnd::View*>& views,
                      const PathKeys& along) {
  for (int i = 0; i < 2; ++i) {
    Rnd::View* crip = scene.View(Numbered("cripfx", i, ".view").c_str());
    tunnelView->AddTrans(crip);
    DrawIn(views, crip);
    Rnd::Mat* mat = scene.Material(Numbered("cripfx", i, ".mat").c_str(), {1, 0.2f, 0.7f, 1});
    Plate(scene, Numbered("cripfx", i, " ball.mesh"), crip, {0.8f, 0.8f, 0.8f}, mat, {0, 0, -4});
    Rnd::ParticleSys* trail =
        Emitter(scene, Numbered("cripfx", i, ".ps"), {1, 0.3f, 0.8f, 1}, 0.1f, 400, 0.005f, 0.7f, 80);
    trail->SetPos({0, 0, -4}, {0, 0, -4});
    crip->AddDraw(trail);
    crip->AddTrans(trail);
    crip->AddAnim(trail);
    scene.Keys(Numbered("cripfx", i, ".path").c_str(), nullptr, crip, along)->AddScaleOffset(1, 0);
  }
}

/// The freestyle snake's head, the winners' arms and the arrows that lead along the instrument tracks.
void AddSnakeArmsAndArrows(Scene& scene, const Rnd::Tunnel& tunnel, Rnd::View* tunnelView) {
  Rnd::Mat* snake = scene.Material("snake.mat", {1, 1, 1, 0.9f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
  snake->SetCull(Rnd::Mat::Cull::NoCull);
  Plate(scene, "snake head.mesh", nullptr, {0.5f, 0.5f, 0.5f}, snake);

  Rnd::View* arms = Rider(scene, "arms.view", tunnelView, {}, 0);
  const Vector4 armColours[] = {{0.3f, 1, 0.4f, 1}, {1, 0.9f, 0.3f, 1}, {0.4f, 0.7f, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    Rnd::ParticleSys* system = Emitter(scene, Numbered("arms", i, ".ps"), armColours[i], 0.2f, 960, 0.03f, 1, 200);
    const Vector3 at = tunnel.SidePoint(i * 3, 0.5f) * 0.9f;
    system->SetPos(at, at);
    arms->AddDraw(system);
    arms->AddTrans(system);
    arms->AddAnim(system);
  }

  Rnd::View* arrows = Rider(scene, "arrows.view", tunnelView, {}, 2400);
  Rnd::Mat* arrowMat = scene.Material("arrow.mat", {1, 0.85f, 0.2f, 0.9f}, nullptr, Rnd::Mat::Blend::SrcAlphaAdd);
  arrowMat->SetCull(Rnd::Mat::Cull::NoCull);
  for (int track = 0; track < kTunnelSides; ++track) {
    Rnd::Mesh* arrow = Plate(scene, Numbered("arrow", track, ".mesh"), nullptr, {1, 2, 0.1f}, arrowMat);
    arrow->SetLocalXfm(tunnel.ScaledRingXfm(track, 0, 0.5f, 0.9f));
    arrows->AddTrans(arrow);
  }
}

/// The effects of powerups and events: fires along the shared path, the multiplier's burst, the bumps, the crippler's
/// projectiles, the freestyle snake, the winners' arms and the arrows of the instrument tracks.
void AddPowerupEffects(Scene& scene, const Rnd::Tunnel& tunnel, Rnd::View* tunnelView,
                       const std::vector<Rnd::View*>& views) {
  const PathKeys along = {{kFirstTick, PathPoint(kFirstTick)}, {kLastTick, PathPoint(kLastTick)}};
  scene.Keys("fx.path", nullptr, nullptr, along);
  const Vector3 wall = {0, 0, -kTunnelRadius * 0.85f};
  AddFires(scene, tunnelView, views, wall);
  AddMultiplierBurst(scene, tunnelView, views, along, wall);
  AddBumps(scene, tunnelView, views, along, wall);
  AddCripplerShots(scene, tunnelView, views, along);
  AddSnakeArmsAndArrows(scene, tunnel, tunnelView);
}

void AddTunnelScene(VornFiles& files) {
  Scene scene("tunnel/", "tunnel_new.rnd");
  Rnd::View* outer = scene.View("outer.view");
  auto* env = Rnd::Create<Rnd::Environ>("outer.env").release();
  Rnd::Environ::Fog fog;
  fog.color = {0.02f, 0.02f, 0.06f, 1};
  env->SetFog(fog);
  outer->AddDraw(env);
  for (int n = 1; n <= kLocalViews; ++n) {
    scene.Camera(Numbered("outer cam", n).c_str(), outer, {0, -20, 0})->SetScreenRect(LayoutRect(n));
  }
  // Each arena's file fills this view with its scenery and screens.
  scene.View("arena.view", outer);

  Rnd::View* tunnelView = scene.View("tnl.view");
  // The animations under it run in milliseconds: the play view sets its speed from the song's tempo.
  scene.View("realtime.view", tunnelView)->AddScaleOffset(1, 0);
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
  AddPanelLooks(scene, *tunnel);
  tunnelView->AddDraw(tunnel);
  tunnelView->AddAnim(tunnel);
  auto* tunnelEnv = Rnd::Create<Rnd::Environ>("tunnel.env").release();
  auto* latLight = Rnd::Create<Rnd::Light>("lat light1").release();
  tunnelEnv->AddLight(latLight);
  tunnelView->AddDraw(tunnelEnv);

  std::vector<Rnd::View*> localViews;
  for (int n = 1; n <= kLocalViews; ++n) {
    Rnd::View* view = scene.View(Numbered("tnl local", n, ".view").c_str());
    AddEye(scene, view, n);
    view->AddDraw(tunnel);
    localViews.push_back(view);
  }
  AddCameraPaths(scene, *tunnel);
  AddPlayerParts(scene, *tunnel, tunnelView, localViews);
  AddColourParts(scene, *tunnel, tunnelView, localViews);
  AddGridLines(scene, *tunnel, localViews);
  AddBoundary(scene, *tunnel, localViews);
  AddNowRing(scene, *tunnel, tunnelView, localViews);
  AddTrackGuides(scene, *tunnel, tunnelView, localViews);
  AddEffects(scene, tunnelView, localViews);
  AddPowerupEffects(scene, *tunnel, tunnelView, localViews);
  AddGems(scene, localViews);
  scene.AddTo(files);
}

}  // namespace

void AddTunnelScenes(VornFiles& files) {
  AddTunnelScene(files);
  Scene launch("tunnel/", "launch.rnd");
  launch.AddTo(files);
}

}  // namespace sampledisc
