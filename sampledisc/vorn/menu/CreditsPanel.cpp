#include <cmath>
#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "sampledisc/vorn/scene/GlyphSheet.h"
#include "vorn/menu/framework/widgets/MetCredits.h"
#include "vorn/render/objects/material/TexLevel.h"

// The credits, which roll up past the menus' camera, and the screenshots of the multiplayer tips.

namespace sampledisc {
namespace {

using namespace menu;

constexpr float kFov = 0.8f;
constexpr float kEntryGap = 56;
constexpr float kFramesPerPixel = 12;

/// The roles of the credits, in order. The entries with a pre-made avatar's name show that avatar's name texture
/// beside the role; the others are headings.
const char* const kRoles[] = {
    "VORNATICA",
    "A MUSIC GAME",
    "THE TEAM",
    "DESIGN",
    "Lead Design",
    "Game Design",
    "Level Design",
    "Tunnel Design",
    "Menu Design",
    "Sound Design",
    "PROGRAMMING",
    "Lead Programming",
    "Engine",
    "Gameplay",
    "Menus",
    "Music Engine",
    "Network",
    "Tools",
    "Console Layer",
    "ART",
    "ART DIRECTION",
    "MUSIC",
    "Composition",
    "Arrangement",
    "Synthesis",
    "Mixing",
    "TESTING",
    "QUALITY",
    "Lead Testing",
    "Play Testing",
    "Compatibility",
    "PRODUCTION",
    "SUPPORT",
    "Producer",
    "Assistant Producer",
    "Scheduling",
    "Localisation",
    "Documentation",
    "THANKS",
    "SPECIAL THANKS",
    "Every Vorn",
    "Every Remixer",
    "Every Player",
    "AND YOU",
    "THANKS FOR PLAYING",
};

/// The pre-made avatar's name of an entry, or none.
std::string NameOf(int number) {
  const std::vector<int>& numbers = MetCredits::NamedEntries();
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] == number) return std::string(MetCredits::EntryNames()[i].View());
  return {};
}

void AddCreditsPanel(VornFiles& files) {
  const Panel panel{.folder = "metagame/Shared", .panel = "credit", .prefix = "cred", .enter = Enter::None};
  PanelWriter writer(panel);
  Scene& scene = writer.GetScene();
  // A camera like the menus' own, for the credits list to tell which entries are on screen. It is part of the
  // view, so that it moves with the menu scene.
  const float distance = kScreenWidth / 2 / std::tan(kFov / 2);
  scene.Camera("credit_cam.cam", writer.Root(), {0, -distance, 0}, kFov, 2000);
  writer.AddBox({.w = kScreenWidth + 8, .h = kScreenHeight + 8, .tone = Tone::Ground, .alpha = 0.85f});
  Rnd::View* group = writer.AddView({.name = "credit_group.view"});
  const int count = static_cast<int>(std::size(kRoles));
  for (int number = 1; number <= count; ++number) {
    const std::string id = std::to_string(1000 + number).substr(1);
    const float y = -kEntryGap * static_cast<float>(number - 1);
    const std::string name = NameOf(number);
    const bool named = !name.empty();
    if (named) {
      writer.AddPicture({.name = "cpic_" + id,
                         .x = 30,
                         .y = y,
                         .w = 44,
                         .h = 44,
                         .tone = Tone::Panel,
                         .parent = "credit_group.view"});
    }
    writer.AddText({.name = "ctxt_" + id,
                    .text = named ? std::string(kRoles[number - 1]) + "\n" + name : std::string(kRoles[number - 1]),
                    .x = named ? -20.0f : 0.0f,
                    .y = y,
                    .type = named ? Type::Blue : Type::Title,
                    .align = (named ? kRight : kCenter) | kMiddle,
                    .parent = "credit_group.view"});
  }
  // From just below the screen until the last entry has passed its top.
  const float from = -kScreenHeight / 2 - 30;
  const float to = kScreenHeight / 2 + 30 + kEntryGap * static_cast<float>(count - 1);
  scene.Keys("Group_credit.tnm", nullptr, group, {{0, {0, 0, from}}, {(to - from) * kFramesPerPixel, {0, 0, to}}});
  group->SetLocalPos({0, 0, from});
  // The screen shows its view alone, and the list its entries.
  writer.KeepPartsInPack(writer.Root());
  writer.AddTo(files);
}

/// A screenshot of the tunnel: converging track lines on the ground and a few gems in the players' colours.
Bytes TunnelShot(uint32_t seed) {
  constexpr int kSide = 128;
  std::vector<uint32_t> pixels(kSide * kSide, 0xFF1E0A08);
  const uint32_t colours[] = {0xFFFFBF40, 0xFF9933F2, 0xFF33D9FF, 0xFF66F24D};
  for (int y = 0; y < kSide; ++y) {
    const float depth = static_cast<float>(y) / kSide;
    for (int track = -3; track <= 3; ++track) {
      const int x = kSide / 2 + static_cast<int>(track * 9 * (0.3f + 1.7f * depth));
      if (x >= 0 && x < kSide) pixels[static_cast<size_t>(y) * kSide + x] = 0xFFFFA040;
    }
  }
  for (int gem = 0; gem < 10; ++gem) {
    seed = seed * 1103515245 + 12345;
    const int track = static_cast<int>(seed >> 16) % 7 - 3;
    const float depth = 0.25f + 0.07f * static_cast<float>(gem);
    const int cx = kSide / 2 + static_cast<int>((track + 0.5f) * 9 * (0.3f + 1.7f * depth));
    const int cy = static_cast<int>(depth * kSide);
    const int radius = 1 + static_cast<int>(4 * depth);
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const int x = cx + dx, y = cy + dy;
        if (std::abs(dx) + std::abs(dy) <= radius && x >= 0 && x < kSide && y >= 0 && y < kSide)
          pixels[static_cast<size_t>(y) * kSide + x] = colours[(gem + track + 3) % 4];
      }
    }
  }
  return Level32(kSide, kSide, pixels);
}

void AddTipsPictures(VornFiles& files) {
  for (const auto& [file, seed] :
       {std::pair{"metagame/_local/tip_03_scrn.bmp", 3u}, {"metagame/_local/tip_05_scrn.bmp", 5u}})
    files.Add(std::string(Rnd::TexLevelPath(file, 0).View()), TunnelShot(seed));
}

void AddCreditsAndTips(VornFiles& files) {
  AddCreditsPanel(files);
  AddTipsPictures(files);
}

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddCreditsAndTips);

}  // namespace
}  // namespace sampledisc
