// The pictures that the song and arena choices load from their own files: each level's logo and picture, each
// arena's screenshot, and the shared ones for random and custom choices.

#include <cmath>
#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "sampledisc/vorn/music/Levels.h"
#include "sampledisc/vorn/scene/GlyphSheet.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/material/TexLevel.h"

namespace sampledisc {
namespace {

constexpr int kLogoWidth = 128, kLogoHeight = 32;
constexpr int kPictureSide = 64;

/// 0xAARRGGBB of a hue from 0 to 1, bright.
uint32_t Hue(float hue, float light = 1) {
  auto channel = [&](float offset) {
    const float value = 0.5f + 0.5f * std::cos(6.2831853f * (hue + offset));
    return static_cast<uint32_t>(std::lround(255 * light * (0.25f + 0.75f * value)));
  };
  return 0xFF000000u | channel(0) << 16 | channel(2.0f / 3) << 8 | channel(1.0f / 3);
}

/// Bands of two colours at an angle that the seed turns: a picture that tells one song or arena from another.
std::vector<uint32_t> Bands(int width, int height, int seed) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  const float hue = static_cast<float>(seed % 7) / 7;
  const float slope = 0.3f + 0.25f * static_cast<float>(seed % 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int band = static_cast<int>((x + slope * y) / 8) % 2;
      pixels[static_cast<size_t>(y) * width + x] = band ? Hue(hue) : Hue(hue + 0.5f, 0.45f);
    }
  }
  return pixels;
}

void AddPicture(VornFiles& files, const std::string& discPath, int width, int height, int seed) {
  ZuStr path;
  Rnd::Tex::AssignFile(path, discPath.c_str());
  files.Add(Rnd::TexLevelPath(path, 0).c_str(), Level32(width, height, Bands(width, height, seed)));
}

void AddMenuPictures(VornFiles& files) {
  int seed = 0;
  for (const Level& level : Levels()) {
    const std::string name(level.name);
    const std::string folder = "\\Levels\\" + name + "\\images\\" + name;
    AddPicture(files, folder + "_logo.bmp", kLogoWidth, kLogoHeight, seed);
    AddPicture(files, folder + "_pic.bmp", kPictureSide, kPictureSide, seed);
    ++seed;
  }
  for (const char* arena : {"grid", "reactor", "aurora", "void"}) {
    AddPicture(files, std::string("\\Arenas\\") + arena + "\\as_" + arena + ".bmp", kPictureSide, kPictureSide, seed++);
  }
  for (const char* shared : {"rand_logo", "cust_logo"}) {
    AddPicture(files, std::string("\\MetaGame\\shared\\") + shared + ".bmp", kLogoWidth, kLogoHeight, seed++);
  }
  for (const char* shared : {"rand_pic", "cust_pic", "as_random"}) {
    AddPicture(files, std::string("\\MetaGame\\shared\\") + shared + ".bmp", kPictureSide, kPictureSide, seed++);
  }
}

[[maybe_unused]] const bool kAdded = menu::RegisterPanels(&AddMenuPictures);

}  // namespace
}  // namespace sampledisc
