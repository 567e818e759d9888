#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "vorn/render/core/Manager.h"

namespace sampledisc {
namespace {

using menu::Colour;
using menu::Tone;

constexpr float kHalfWidth = menu::kScreenWidth / 2;
constexpr float kFov = 0.8f;
/// The camera's angle is the horizontal one: it stands this far in front of the menus so that the screen is 640 units
/// wide, and so 480 high.
const float kCameraDistance = kHalfWidth / std::tan(kFov / 2);

constexpr const char* kBodyFace = "DejaVuSans-Bold.ttf";

/// Printable ASCII and the Windows-1252 signs that the texts use: trademark, registered, copyright, and a few
/// accented letters.
std::string TextCharSet() {
  std::string set;
  for (char c = ' '; c <= '~'; ++c) set += c;
  set += "\x99\xAE\xA9\xE9\xE8\xFC\xF6\xE4\xF1\xB7\xBF\xA1";
  return set;
}

/// The controller symbols, by the letters that stand for them.
constexpr const char kControllerSet[] = " abcdefghijklmnop";
const std::vector<std::u32string> kControllerShapes = {
    U"",        // space
    U"\u25A1",  // a square
    U"\u25B3",  // b triangle
    U"\u25CB",  // c circle
    U"\u2715",  // d cross
    U"L1",      // e
    U"L2",      // f
    U"R1",      // g
    U"R2",      // h
    U"L3",      // i
    U"R3",      // j
    U"\u25B2",  // k up
    U"\u25BC",  // l down: "kl" is the pair of a list that runs up and down
    U"\u25C0",  // m left
    U"\u25B6",  // n right: "mn" is the pair of a choice from side to side
    U"\u2013",  // o no button
    U"SE",      // p select
};

/// The text styles that share the glyph texture, each in its own colour.
constexpr struct {
  menu::Type type;
  Tone tone;
} kTextFonts[] = {
    {menu::Type::Plain, Tone::White},    {menu::Type::Blue, Tone::Blue},    {menu::Type::Pink, Tone::Pink},
    {menu::Type::Title, Tone::Blue},     {menu::Type::Grey, Tone::Dim},     {menu::Type::Small, Tone::Light},
    {menu::Type::ListPink, Tone::Pink},  {menu::Type::ListGrey, Tone::Dim}, {menu::Type::Chat, Tone::White},
    {menu::Type::Tinted, Tone::White},   {menu::Type::Key, Tone::Yellow},   {menu::Type::Cell, Tone::Blue},
    {menu::Type::CellGrey, Tone::Faded},
};

/// The cell of the small print's glyph sheet, in pixels: fonts no taller than this draw from it.
constexpr int kSmallCell = 16;

void AddFontsPack(VornFiles& files) {
  Scene scene("metagame/fonts/", "fonts.rnd");
  const std::string chars = TextCharSet();
  Rnd::Tex* glyphs = scene.GlyphTexture("met_glyphs.tex", "met_glyphs.bmp", kBodyFace, chars, 8, 16, 32);
  // The small print's glyphs are drawn near the size they show at: shrunk from the large cells, the dot of an i runs
  // into its stem and the i reads as an l.
  Rnd::Tex* smallGlyphs =
      scene.GlyphTexture("met_small_glyphs.tex", "met_small_glyphs.bmp", kBodyFace, chars, 8, 16, kSmallCell);
  for (const auto& font : kTextFonts) {
    const std::string name = menu::FontName(font.type);
    const bool small = menu::LineHeight(font.type) <= kSmallCell;
    Rnd::Mat* mat = scene.Material((name + ".mat").c_str(), Colour(font.tone), small ? smallGlyphs : glyphs);
    // Unlit, these show the colours that their texts' vertices are given.
    if (font.type == menu::Type::Chat || font.type == menu::Type::Tinted) mat->SetLighting({.enable = false});
    const float size = menu::LineHeight(font.type);
    scene.Font(name.c_str(), mat, chars, 8, 16, size, size * menu::kLetterSpacing);
  }
  Rnd::Tex* symbols = scene.GlyphTexture("met_symbols.tex", "met_symbols.bmp", "DejaVuSans.ttf", kControllerSet, 4, 8,
                                         32, kControllerShapes);
  Rnd::Mat* symbolMat = scene.Material("big_controller.mat", Colour(Tone::Yellow), symbols);
  scene.Font(menu::FontName(menu::Type::Controller), symbolMat, kControllerSet, 4, 8,
             menu::LineHeight(menu::Type::Controller), 2);
  // The game's name, large, for the logo.
  const std::string logoChars = " VORNATICKELSP";
  Rnd::Tex* logo = scene.GlyphTexture("met_logo_glyphs.tex", "met_logo_glyphs.bmp", kBodyFace, logoChars, 2, 8, 64);
  scene.Font("met_logo.font", scene.Material("met_logo.mat", Colour(Tone::White), logo), logoChars, 2, 8, 64, 6);
  scene.AddTo(files);
}

/// The skill ranks that the card's profile list and every online list show, "rank_<n>_hi.bmp": n rising bars, white
/// in the alpha, coloured by the material that shows them.
void AddRankPictures(Scene& scene) {
  constexpr int kRanks = 5;
  constexpr int kSide = 16;
  for (int rank = 1; rank <= kRanks; ++rank) {
    std::vector<uint32_t> pixels(kSide * kSide);
    for (int bar = 0; bar < rank; ++bar) {
      const int x0 = 1 + bar * 3, height = 4 + bar * 2;
      for (int y = kSide - 1 - height; y < kSide - 1; ++y)
        for (int x = x0; x < x0 + 2; ++x) pixels[static_cast<size_t>(y) * kSide + x] = 0xFFFFFFFFu;
    }
    const std::string name = "rank_" + std::to_string(rank) + "_hi.bmp";
    scene.AlphaTexture(name.c_str(), name, kSide, kSide, pixels);
  }
}

/// The textures that panels of several folders share: a soft round glow, white with alpha, for the backdrop, and the
/// rank pictures.
void AddSharedTexPack(VornFiles& files) {
  Scene scene("metagame/shared/", "shared_tex.rnd");
  AddRankPictures(scene);
  constexpr int kSide = 64;
  std::vector<uint32_t> pixels(kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
      const float fall = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
      const auto alpha = static_cast<uint32_t>(std::lround(255 * fall * fall));
      pixels[static_cast<size_t>(y) * kSide + x] = alpha << 24 | 0x00FFFFFF;
    }
  }
  scene.AlphaTexture("met_glow.tex", "met_glow.bmp", kSide, kSide, pixels);
  scene.AddTo(files);
}

void AddMetagamePack(VornFiles& files) {
  Scene scene("MetaGame/", "metagame.rnd");
  Rnd::View* top = scene.View("met top view");
  scene.Camera("met.cam", top, {0, -kCameraDistance, 0}, kFov, 2000);
  scene.View("meta bg view", top);
  scene.View("metscreens.view", top);

  // The disc-problem notice, drawn over everything while the disc cannot be read.
  Rnd::View* problem = scene.View("met_disc_prob.view", top);
  Rnd::Mesh* shade = scene.Quad("met_disc_prob.mesh", problem, menu::kScreenWidth, menu::kScreenHeight,
                                scene.Material("met_disc_prob.mat", Colour(Tone::Shade, 1.6f)));
  shade->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
  problem->SetShowing(false);

  // The fader's rectangle takes its colour and alpha from its vertices.
  Rnd::View* fade = scene.View("met_fade.view");
  Rnd::Mat* fadeMat = scene.Material("metfade.mat", {0, 0, 0, 1});
  Rnd::Mat::Lighting lighting = fadeMat->GetLighting();
  lighting.vertEmissive = true;
  lighting.vertAlpha = true;
  fadeMat->SetLighting(lighting);
  Rnd::Mesh* rect =
      scene.Quad("metfade.rect", fade, menu::kScreenWidth + 8, menu::kScreenHeight + 8, fadeMat, {0, -1, 0});
  rect->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
  rect->SetVertColors({0, 0, 0, 1});

  // The lobby games panel's two looks of its column heads, which its refresh indicator alone shows and hides: the
  // panel's file fills these in, so that they are not its own drawables, which its enter shows.
  scene.View("ncg_titles.view");
  scene.Text("ncg_refresh.txt", nullptr, nullptr, "", {});
  // The parts that the panels keep here, which their files fill in.
  for (const menu::PackedPart& part : menu::PackedParts()) {
    if (Rnd::Manager::Find(part.name.c_str()) || !Rnd::Manager::CreateObject(part.className.c_str(), part.name.c_str()))
      throw std::logic_error("the menus' pack cannot hold " + part.name);
  }

  // The panel highlighter's materials and the buttons' state materials.
  scene.Material("sub_box.mat", Colour(Tone::Panel));
  scene.Material("sub_box_hi.mat", {0.16f, 0.28f, 0.6f, 1});
  scene.Material("menu_but_plain.mat", {0.10f, 0.15f, 0.36f, 1});
  scene.Material("menu_but_hi.mat", Colour(Tone::Pink));
  scene.Material("menu_but_press.mat", Colour(Tone::Orange));
  scene.Material("menu_but_off.mat", {0.08f, 0.09f, 0.16f, 1});
  scene.AddTo(files);
}

/// The backdrop behind every menu: the dark ground with two slow glows, one blue and one pink.
void AddArenaPack(VornFiles& files) {
  menu::Panel spec{
      .folder = "MetaGame/Arena", .panel = "meta_arena", .enter = menu::Enter::None, .viewName = "Metagame_arena.view"};
  menu::PanelWriter writer(spec);
  Scene& scene = writer.GetScene();
  Rnd::View* arena = writer.Root();
  writer.AddBox(
      {.name = "met_ground.mesh", .w = menu::kScreenWidth + 8, .h = menu::kScreenHeight + 8, .tone = Tone::Ground});
  Rnd::Tex* glow = writer.External<Rnd::Tex>("met_glow.tex");
  constexpr float kLoop = 6000;
  const struct {
    const char* name;
    Tone tone;
    float size;
    Vector3 from, to;
  } glows[] = {{"met_glow_blue.mesh", Tone::Blue, 520, {-200, 0, 110}, {120, 0, 40}},
               {"met_glow_pink.mesh", Tone::Pink, 440, {220, 0, -120}, {-60, 0, -60}}};
  for (const auto& g : glows) {
    Rnd::Mat* mat = scene.Material((std::string(g.name) + ".mat").c_str(), Colour(g.tone, 0.22f), glow);
    Rnd::Mesh* mesh = scene.Quad(g.name, arena, g.size, g.size, mat, g.from);
    mesh->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
    scene.Keys((std::string(g.name) + ".keys").c_str(), arena, mesh, {{0, g.from}, {kLoop / 2, g.to}, {kLoop, g.from}});
  }
  arena->AddMinMaxLoop(0, kLoop, true);
  writer.AddTo(files);
}

}  // namespace

void AddMenus(VornFiles& files) {
  menu::PackedParts().clear();
  AddFontsPack(files);
  AddSharedTexPack(files);
  AddArenaPack(files);
  AddFrameworkPanels(files);
  for (const auto add : menu::RegisteredPanels()) add(files);
  // Last: it holds the parts that the panels keep in it.
  AddMetagamePack(files);
}

}  // namespace sampledisc
