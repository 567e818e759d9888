#include <string>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/scene/GlyphSheet.h"

namespace sampledisc {
namespace {

using namespace menu;

constexpr float kLogoY = 188;
constexpr float kTitleBarY = 128;

/// The publisher's presentation: its name, large, on the ground.
void AddPublisherPanel(VornFiles& files) {
  const Panel panel{
      .folder = "metagame/Shared",
      .panel = "kelo_pres",
      .prefix = "kelo",
      .enter = Enter::None,
      .boxes = {{.w = kScreenWidth + 8, .h = kScreenHeight + 8, .tone = Tone::Ground},
                {.x = 0, .y = -36, .w = 260, .h = 4, .tone = Tone::Pink}},
      .texts = {{.name = "kelo_pres_sub.txt",
                 .text = "PRESENTS",
                 .x = 0,
                 .y = -64,
                 .type = Type::Blue,
                 .align = kCenter | kMiddle}},
  };
  PanelWriter writer(panel);
  writer.AddAll(panel);
  writer.GetScene().Text("kelo_pres_name.txt", writer.Root(), writer.External<Rnd::Font>("met_logo.font"), "KELO",
                         {0, 0, 10}, Rnd::Text::kCenter | Rnd::Text::kMiddle);
  writer.AddTo(files);
}

/// The wave under the logo: a row of bars that rise and fall one after another, looping on the menu clock.
void AddWave(PanelWriter& writer, Rnd::View* wave) {
  constexpr int kBars = 24;
  constexpr float kPeriod = 1000;
  constexpr float kWidth = 360;
  Scene& scene = writer.GetScene();
  Rnd::Mat* blue = writer.ToneMaterial(Tone::Blue, 0.9f);
  Rnd::Mat* pink = writer.ToneMaterial(Tone::Pink, 0.9f);
  for (int i = 0; i < kBars; ++i) {
    const float x = -kWidth / 2 + kWidth * (i + 0.5f) / kBars;
    const std::string name = "wave_bar" + std::to_string(i);
    Rnd::Mesh* bar = scene.Quad((name + ".mesh").c_str(), wave, 8, 6, i % 2 ? pink : blue, {x, 0, 0});
    bar->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
    std::vector<std::pair<float, Vector3>> keys;
    constexpr int kSteps = 8;
    for (int step = 0; step <= kSteps; ++step) {
      const float phase = 6.2831853f * (static_cast<float>(step) / kSteps + static_cast<float>(i) / kBars);
      keys.push_back({kPeriod * step / kSteps, {x, 0, 7 * std::sin(phase)}});
    }
    scene.Keys((name + ".keys").c_str(), wave, bar, keys);
  }
  wave->AddMinMaxLoop(0, kPeriod, true);
}

/// The title screen and the top logo share this file: "vorn_logo.view" is the title screen, "logo_panel.view" the logo
/// that the other menus show above their panels, placed within the title screen.
void AddLogoPanel(VornFiles& files) {
  const Panel panel{
      .folder = "metagame/Shared",
      .panel = "vorn_logo_panel",
      .prefix = "fl",
      .enter = Enter::Drop,
      .views = {{.name = "logo_panel.view"}, {.name = "wave.view", .parent = "logo_panel.view"}},
      .texts =
          {
              {.name = "start text.txt", .x = 0, .y = -10, .type = Type::Pink, .align = kCenter | kMiddle},
              {.name = "backtext1.txt", .x = -104, .y = -56, .align = kRight | kMiddle},
              {.name = "backtext2.txt", .x = -90, .y = -56, .type = Type::Controller, .align = kCenter | kMiddle},
              {.name = "backtext3.txt", .x = -76, .y = -56, .align = kLeft | kMiddle},
              {.name = "flp_legal1.txt", .x = 0, .y = -150, .type = Type::Small, .align = kCenter | kMiddle},
              {.name = "flp_legal2.txt", .x = 0, .y = -166, .type = Type::Small, .align = kCenter | kMiddle},
              {.name = "flp_legal3.txt", .x = 0, .y = -182, .type = Type::Small, .align = kCenter | kMiddle},
              {.name = "flp_legal4.txt", .x = 0, .y = -198, .type = Type::Small, .align = kCenter | kMiddle},
          },
      .viewName = "vorn_logo.view",
  };
  PanelWriter writer(panel);
  writer.AddAll(panel);
  Rnd::View* logo = writer.Find("logo_panel.view");
  logo->SetLocalPos({0, 0, kLogoY});
  // The name is a picture, not a text, so that it stays with the parts that show with either view.
  const GlyphSheet word = DrawWord("DejaVuSans-Bold.ttf", U"VORNATICA", 512, 64);
  Scene& scene = writer.GetScene();
  Rnd::Tex* tex = scene.AlphaTexture("vorn_logo_name.tex", "vorn_logo_name.bmp", word.width, word.height, word.pixels);
  Rnd::Mesh* name = scene.Quad("vorn_logo_name.mesh", logo, 512, 64,
                               scene.Material("vorn_logo_name.mat", Colour(Tone::White), tex), {0, 0, 8});
  name->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
  Rnd::View* wave = writer.Find("wave.view");
  wave->SetLocalPos({0, 0, -26});
  AddWave(writer, wave);
  // The title screen draws the name and the wave itself, not through the top logo's view, which the top logo hides
  // as it leaves; its enter puts that view, and with it the name and the wave, back where it rests.
  Rnd::View* title = writer.Find("");
  title->AddDraw(wave, logo);
  title->AddDraw(name, logo);
  title->RemoveDraw(logo);
  writer.HoldInEnterAnim(panel.prefix, logo);
  writer.AddEnterAnim("lp", logo, Enter::FromAbove);
  // Both screens show their views alone, and the title screen its texts itself.
  writer.KeepPartsInPack(title);
  writer.KeepPartsInPack(logo);
  writer.AddTo(files);
}

/// The strip under the logo that names the current menu.
void AddTitleBarPanel(VornFiles& files) {
  AddPanel(
      files,
      {
          .folder = "metagame/shared",
          .panel = "screen_title",
          .prefix = "fst",
          .enter = Enter::FromLeft,
          .boxes = {{.x = 0, .y = kTitleBarY, .w = 600, .h = 34, .tone = Tone::Panel, .framed = true}},
          .texts =
              {{.name = "fst_title.txt", .x = 0, .y = kTitleBarY, .type = Type::Title, .align = kCenter | kMiddle}},
      });
}

}  // namespace

void AddFrameworkPanels(VornFiles& files) {
  AddPublisherPanel(files);
  AddLogoPanel(files);
  AddTitleBarPanel(files);
}

}  // namespace sampledisc
