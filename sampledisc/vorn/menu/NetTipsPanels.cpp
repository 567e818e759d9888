// The tips pages of online play: six on network games and two on remixing online, with their screenshots.

#include <cstdint>
#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "sampledisc/vorn/scene/GlyphSheet.h"
#include "vorn/render/objects/material/TexLevel.h"

namespace sampledisc {
namespace {

using namespace menu;

constexpr const char* kFolder = "metagame/_Net";

/// A headed paragraph: the body's first line begins with blanks, and the heading is drawn over them.
struct TipBlock {
  const char* head;  ///< empty for none
  const char* body;  ///< empty for a heading alone
};

// The table in AddNetTipsPanels fills these fields by position, so it fixes their order; a new
// field is best put last with a default, as `list` is.
struct TipsPage {
  // Starts the names of the page's own objects: "gt1" gives gt1_EE.anim, gt1_screen.shot.mesh and
  // gt1_label.mat.
  std::string prefix;
  std::string panel;
  bool screenshot;
  std::vector<const char*> labels;  ///< under the screenshot, or above the list without one
  std::vector<TipBlock> blocks;
  bool list = false;  ///< heading and line side by side, as the powerup list
};

// Lays the page out as a Panel and writes it through its own PanelWriter instead of AddPanel,
// because one page has textures to add between AddAll and AddTo.
void AddTipsPage(VornFiles& files, const TipsPage& page) {
  // Both columns end inside the box, whose sides are at -260 and 260: beside a screenshot the text
  // runs from -20 to 250, without one from -240 to 240.
  const float textX = page.screenshot ? -20.0f : -240.0f, wrap = page.screenshot ? 270.0f : 480.0f;
  Panel panel{.folder = kFolder,
              .panel = page.panel,
              .prefix = page.prefix,
              .enter = Enter::FromRight,
              .boxes = {{.x = 0, .y = -6, .w = 520, .h = 320, .framed = true}}};
  if (page.screenshot) {
    panel.pictures.push_back({.name = page.prefix + "_screen.shot.mesh",
                              .x = -140,
                              .y = 40,
                              .w = 200,
                              .h = 150,
                              .material = page.prefix + "_label.mat",
                              .oneStage = true});
  }
  // The picture is centred at 40 and 150 high, so it ends at -35 and the first label sits just
  // below it.
  float labelY = page.screenshot ? -50.0f : 130.0f;
  const float labelX = page.screenshot ? -140.0f : 0.0f;
  for (const char* label : page.labels) {
    panel.texts.push_back({.name = label, .x = labelX, .y = labelY, .type = Type::Pink, .align = kCenter | kMiddle});
    labelY -= 18;
  }
  // Without a screenshot the blocks start under the last label: one label at 130 leaves labelY at
  // 112, so the first block is at 106.
  float y = page.screenshot ? 130.0f : labelY - 6;
  for (const TipBlock& block : page.blocks) {
    if (page.list) {
      panel.texts.push_back({.name = block.head, .x = textX, .y = y, .type = Type::Blue, .align = kLeft | kTop});
      // Tests the first character, so an absent part has to be "" and not a null pointer.
      if (*block.body) {
        panel.texts.push_back(
            {.name = block.body, .x = textX, .y = y, .type = Type::Small, .align = kLeft | kTop, .wrap = wrap});
      }
      // A heading alone takes less room. The eight blocks of gt4 start at 106 and the last is at
      // -104, above the box's lower edge at -166.
      y -= *block.body ? 34.0f : 20.0f;
      continue;
    }
    if (*block.head)
      panel.texts.push_back({.name = block.head, .x = textX, .y = y, .type = Type::Blue, .align = kLeft | kTop});
    if (*block.body) {
      panel.texts.push_back(
          {.name = block.body, .x = textX, .y = y, .type = Type::Small, .align = kLeft | kTop, .wrap = wrap});
    }
    // More than three blocks are set closer: the six of rt2 run from 106 down to -94, where steps
    // of 70 would reach -244, outside the box.
    y -= page.blocks.size() > 3 ? 40.0f : 70.0f;
  }
  PanelWriter writer(panel);
  writer.AddAll(panel);
  // Tied to the gt1 page so that the shared names are added once; if that page goes, the pair
  // needs another place.
  if (page.prefix == "gt1") {
    // The screenshot pair that every tips page, online and local, loads its pictures into.
    writer.GetScene().Texture("gScreenShot1.tex", "", 8, 8, 32);
    writer.GetScene().Texture("gScreenShot2.tex", "", 8, 8, 32);
  }
  writer.AddTo(files);
}

/// A screenshot stand-in: stripes of the players' colours over the dark ground, one pattern a page.
Bytes TipsShot(int seed) {
  constexpr int kWidth = 128, kHeight = 96;
  const uint32_t colours[] = {0xFF3070FF, 0xFFFF40A0, 0xFF40E060, 0xFFFFA030};
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0xFF101828);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The slant grows with the seed, and the product is taken before the division by 3: row 30
      // is shifted by 10 pixels for seed 0 and by 50 for seed 4.
      const int stripe = (x + y * (seed + 1) / 3) / 16;
      // Odd stripes keep the ground. For seed 1, stripes 0, 2, 4 and 6 take colours 1, 2, 3 and 0.
      if (stripe % 2 == 0) pixels[static_cast<size_t>(y) * kWidth + x] = colours[(stripe / 2 + seed) % 4];
    }
  }
  return Level32(kWidth, kHeight, pixels);
}

void AddNetTipsPanels(VornFiles& files) {
  const std::vector<TipsPage> pages = {
      {"gt1", "net_gtip_01", true, {"gt1_pan.txt"}, {{"gt1_title.txt", "gt1_help.txt"}}},
      {"gt2",
       "net_gtip_02",
       true,
       {"gt2_pan.txt", "gt2_score.txt", "gt2_mscore.txt"},
       {{"gt2_01_title.txt", "gt2_01_help.txt"}, {"gt2_02_title.txt", "gt2_02_help.txt"}}},
      {"gt3",
       "net_gtip_03",
       true,
       {"gt3_pan.txt", "gt3_pwrup.txt"},
       {{"gt3_01_title.txt", "gt3_01_help.txt"}, {"gt3_02_title.txt", "gt3_02_help.txt"}}},
      {"gt4",
       "net_gtip_04",
       false,
       {"gt4_tips_pan.txt"},
       {{"gt4_hud_head.txt", ""},
        {"gt4_desc_head.txt", ""},
        {"gt4_autocatcher_head.txt", "gt4_autocatcher_val.txt"},
        {"gt4_freestyler_head.txt", "gt4_freestyler_val.txt"},
        {"gt4_multiplier_head.txt", "gt4_multiplier_val.txt"},
        {"gt4_crippler_head.txt", "gt4_crippler_val.txt"},
        {"gt4_neutralizer_head.txt", "gt4_neutralizer_val.txt"},
        {"gt4_bumper_head.txt", "gt4_bumper_val.txt"}},
       true},
      {"gt5", "net_gtip_05", true, {"gt5_pan.txt"}, {{"gt5_title.txt", "gt5_help.txt"}}},
      {"gt6",
       "net_gtip_06",
       false,
       {"gt6_pan.txt"},
       {{"gt6_01_title.txt", "gt6_01_help.txt"},
        {"gt6_02_title.txt", "gt6_02_help.txt"},
        {"gt6_03_title.txt", "gt6_03_help.txt"}}},
      {"rt1",
       "net_rtip_01",
       true,
       {"rt1_pan.txt", "rt1_ghost.txt", "rt1_onghost.txt"},
       {{"rt1_title_01.txt", "rt1_help_01.txt"}, {"rt1_title_02.txt", "rt1_help_02.txt"}}},
      {"rt2",
       "net_rtip_02",
       false,
       {"rt2_pan.txt"},
       {{"rt2_01_title.txt", "rt2_01_help.txt"},
        {"rt2_02_title.txt", "rt2_02_help.txt"},
        {"rt2_03_title.txt", "rt2_03_help.txt"},
        {"rt2_04_title.txt", "rt2_04_help.txt"},
        {"rt2_05_title.txt", "rt2_05_help.txt"},
        {"rt2_06_title.txt", "rt2_06_help.txt"}}},
  };
  for (const TipsPage& page : pages) AddTipsPage(files, page);
  int seed = 0;
  // One image for each page whose screenshot flag is set. The position gives the seed and so the
  // pattern, which means a name put in the middle changes the images after it.
  for (const char* shot :
       {"net_gtip_01.bmp", "net_gtip_02.bmp", "net_gtip_03.bmp", "net_gtip_05.bmp", "net_rtip_01a.bmp"}) {
    const std::string file = std::string("metagame/_net/") + shot;
    files.Add(std::string(Rnd::TexLevelPath(file.c_str(), 0).View()), TipsShot(seed++));
  }
}

// The variable exists for its initialiser, which registers the function at start-up.
[[maybe_unused]] const bool kAdded = RegisterPanels(&AddNetTipsPanels);

}  // namespace
}  // namespace sampledisc
