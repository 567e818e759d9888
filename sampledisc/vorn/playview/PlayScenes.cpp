#include "sampledisc/vorn/playview/PlayScenes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sampledisc/vorn/music/Levels.h"
#include "sampledisc/vorn/playview/Arenas.h"
#include "sampledisc/vorn/scene/Scene.h"

namespace sampledisc {
namespace {

constexpr float kPi = 3.1415927f;
/// The scenery stays behind the tunnel: this much of its colour shows.
constexpr float kSceneryShade = 0.45f;
constexpr int kPictureWidth = 64, kPictureHeight = 32, kNoiseWidth = 64, kNoiseHeight = 32;

Vector4 Shaded(const Vector4& colour, float factor) {
  return {colour.x * factor, colour.y * factor, colour.z * factor, colour.w};
}

uint8_t Byte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255); }

/// The screens' own picture: rings of the arena's colour that glow from the middle, under scan lines. A white texel
/// leaves the material's colour as it is.
ImageDesc ScreenPicture(std::vector<uint8_t>& storage) {
  ImageDesc image;
  image.InitEmpty(ImageFormat::Rgb24, kPictureWidth, kPictureHeight);
  storage.assign(image.size, 0);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kPictureWidth - 0.5f;
      const float dy = ((static_cast<float>(y) + 0.5f) / kPictureHeight - 0.5f) * 0.5f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float rings = 0.5f + 0.5f * std::cos(r * 40);
      const float glow = 1 - std::min(r * 1.6f, 1.0f);
      const float scan = y % 2 ? 0.7f : 1.0f;
      const bool rim = x == 0 || y == 0 || x == kPictureWidth - 1 || y == kPictureHeight - 1;
      const uint8_t level = rim ? 255 : Byte((0.25f + 0.75f * glow * rings) * scan);
      std::fill_n(&storage[static_cast<size_t>(y) * image.rowBytes + x * 3], 3, level);
    }
  }
  image.pixels = storage.data();
  return image;
}

/// What the screens show while the solo player's energy runs low: red static inside a border of hazard stripes, under
/// a warning sign, so that it reads as an alarm and not as a picture gone missing.
ImageDesc NoisePicture(std::vector<uint8_t>& storage) {
  constexpr int kBorder = 4, kStripe = 4;
  constexpr float kSignTop = 4, kSignBottom = 27, kSignHalfWidth = 13;
  constexpr int kCentre = kNoiseWidth / 2;
  ImageDesc image;
  image.InitEmpty(ImageFormat::Rgb24, kNoiseWidth, kNoiseHeight);
  storage.assign(image.size, 0);
  uint32_t seed = 0x2545F491;
  const auto paint = [&](int x, int y, float r, float g, float b) {
    uint8_t* pixel = &storage[static_cast<size_t>(y) * image.rowBytes + x * 3];
    pixel[0] = Byte(r), pixel[1] = Byte(g), pixel[2] = Byte(b);
  };
  for (int y = 0; y < kNoiseHeight; ++y) {
    for (int x = 0; x < kNoiseWidth; ++x) {
      seed = seed * 1664525 + 1013904223;
      const float level = 0.25f + 0.75f * static_cast<float>(seed >> 24) / 255.0f;
      const bool border = x < kBorder || y < kBorder || x >= kNoiseWidth - kBorder || y >= kNoiseHeight - kBorder;
      if (border) {
        const bool amber = (x + y) / kStripe % 2 == 0;
        paint(x, y, amber ? 1.0f : 0.1f, amber ? 0.7f : 0.05f, amber ? 0.0f : 0.0f);
        continue;
      }
      const float scan = y % 2 ? 0.6f : 1.0f;
      paint(x, y, level * scan, level * 0.18f * scan, level * 0.12f * scan);
      // The sign: a yellow triangle with a dark exclamation mark.
      const float fy = static_cast<float>(y) + 0.5f, fx = static_cast<float>(x) + 0.5f - kCentre;
      const float half = kSignHalfWidth * (fy - kSignTop) / (kSignBottom - kSignTop);
      if (fy < kSignTop || fy > kSignBottom || std::abs(fx) > half) continue;
      const bool mark = std::abs(fx) < 1.5f && ((fy > 11 && fy < 21) || (fy > 22.5f && fy < 25));
      if (mark) {
        paint(x, y, 0.1f, 0.05f, 0.0f);
      } else {
        paint(x, y, 1.0f, 0.85f, 0.1f);
      }
    }
  }
  image.pixels = storage.data();
  return image;
}

/// The scenery seen behind the tunnel from the static outer cameras, which look along +y from 20 units back: rings
/// of pillars, and four screens above, below and beside the tunnel's mouth.
void AddArena(Scene& scene, const ArenaLook& look) {
  Rnd::View* arena = scene.View("arena.view");
  Rnd::Mat* structure =
      scene.Material((std::string(look.name) + " structure.mat").c_str(), Shaded(look.structure, kSceneryShade));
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
  std::vector<uint8_t> pixels;
  Rnd::Tex* picture = scene.ImageTexture("screen picture.tex", "screen.bmp", ScreenPicture(pixels));
  for (int d = 1; d <= kScreens; ++d) {
    const std::string mat = "screen0" + std::to_string(d) + ".mat";
    Rnd::Mat* own = scene.Material(mat.c_str(), Shaded(look.screen, 1.4f * kSceneryShade), picture);
    own->SetCull(Rnd::Mat::Cull::NoCull);
    scene.Quad((std::string(look.name) + " screen" + std::to_string(d)).c_str(), arena, kScreenWidth, kScreenHeight,
               own, kScreenPlaces[d - 1]);
  }
  Rnd::Tex* noise = scene.ImageTexture("noise.tex", "noise.bmp", NoisePicture(pixels));
  // Brighter than the scenery: a warning should catch the eye.
  scene.Material("noise.mat", Shaded({1, 1, 1, 1}, 2 * kSceneryShade), noise)->SetCull(Rnd::Mat::Cull::NoCull);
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
