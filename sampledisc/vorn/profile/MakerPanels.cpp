// The panels of the avatar maker: the buttons on the left, the canvas in the middle, and on the right the inventory
// grid (or the colour spectrum) over the instructions.

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"

namespace sampledisc {
namespace {

using namespace menu;

constexpr const char* kFolder = "metagame/persona";

// The three columns, in menu units.
constexpr float kButtonsX = -228;
constexpr float kButtonsTop = 84;
constexpr float kButtonPitch = 26;
constexpr float kCanvasX = -20;
constexpr float kCanvasY = -22;
constexpr float kCanvasSize = 228;
constexpr float kRightX = 203;
constexpr float kRightWidth = 200;
/// The inventory's box above the instructions' box.
constexpr float kInventoryTop = 98;
constexpr float kInventoryBottom = 4;
constexpr float kDirectionsTop = -4;
constexpr float kDirectionsBottom = -168;

/// The grid and the spectrum are laid out by the screen in units of 47 a cell and 375 by 140; on the panel they show
/// at half size.
constexpr float kGridScale = 0.5f;
constexpr float kCell = 47;
constexpr int kGridColumns = 8;
constexpr float kGridLeft = kRightX - kRightWidth / 2 + 8 + kCell * kGridScale / 2;
constexpr float kGridTop = 66;
constexpr float kSpectrumWidth = 375;
constexpr float kSpectrumHeight = 140;
/// The avatar's own units are those of the name pictures, about 250 across.
constexpr float kArtScale = 0.85f;

Transform Scaled(float x, float y, float scale) {
  Transform xfm;
  xfm.rot = ScaleMatrixRows({scale, scale, scale}, xfm.rot);
  xfm.pos = {x, 0, y};
  return xfm;
}

void AddButtonsPanel(VornFiles& files) {
  Panel panel{.folder = kFolder, .panel = "vorn_maker_buttons", .prefix = "fm_buttons", .enter = Enter::FromLeft};
  const char* const names[] = {"RANDOMIZE", "BODY", "HEAD", "FACE", "DETAILS", "LOGOS", "EDIT", "NAME", "SAVE"};
  const float bottom = kButtonsTop - kButtonPitch * 8;
  panel.boxes.push_back(
      {.x = kButtonsX, .y = (kButtonsTop + bottom) / 2, .w = 148, .h = kButtonsTop - bottom + 40, .framed = true});
  for (int n = 0; n < 9; ++n) {
    const std::string name = names[n];
    panel.buttons.push_back({.name = "fm_" + name + ".but",
                             .label = name,
                             .x = kButtonsX,
                             .y = kButtonsTop - kButtonPitch * static_cast<float>(n),
                             .w = 128,
                             .h = 22,
                             // The first button's label changes between RANDOMIZE and MUTATE.
                             .textName = n == 0 ? "RANDOMIZE.txt" : ""});
  }
  AddPanel(files, panel);
}

void AddCanvasPanel(VornFiles& files) {
  const Panel panel{.folder = kFolder, .panel = "vorn_maker_canvas", .prefix = "fm_canvas", .enter = Enter::FromBelow};
  PanelWriter writer(panel);
  // The backdrop first: the avatar draws in the art view's stead, before anything the art view holds.
  Rnd::Mesh* backdrop = writer.AddBox(
      {.name = "canvas_2.mesh", .x = kCanvasX, .y = kCanvasY, .w = kCanvasSize, .h = kCanvasSize + 8, .framed = true});
  backdrop->SetMat(writer.GetScene().Material("fm_canvas_live.mat", Colour(Tone::Panel)));
  writer.GetScene().Material("fm_canvas_hi.mat", {0.14f, 0.18f, 0.42f, 1});
  Rnd::View* art = writer.AddView({.name = "canvas_vornart.view"});
  art->SetLocalXfm(Scaled(kCanvasX, kCanvasY - 6, kArtScale));
  writer.AddText({.name = "VORN CANVAS.txt",
                  .text = "VORN CANVAS",
                  .x = kCanvasX - kCanvasSize / 2 + 8,
                  .y = kCanvasY + kCanvasSize / 2 - 10,
                  .type = Type::Small});
  writer.AddText({.name = "VORN_NAME.txt",
                  .text = "player 1",
                  .x = kCanvasX,
                  .y = kCanvasY - kCanvasSize / 2 - 20,
                  .type = Type::Pink,
                  .align = kCenter | kMiddle});
  writer.AddTo(files);
}

void AddInventoryPanel(VornFiles& files) {
  const Panel panel{
      .folder = kFolder, .panel = "vorn_maker_inventory", .prefix = "fm_inventory", .enter = Enter::FromRight};
  PanelWriter writer(panel);
  Scene& scene = writer.GetScene();
  Rnd::Mesh* back = writer.AddBox({.name = "fm_inventory.mesh",
                                   .x = kRightX,
                                   .y = (kInventoryTop + kInventoryBottom) / 2,
                                   .w = kRightWidth,
                                   .h = kInventoryTop - kInventoryBottom,
                                   .framed = true});
  back->SetMat(scene.Material("fm_inventory.mat", Colour(Tone::Panel)));
  scene.Material("fm_inventory_hi.mat", {0.14f, 0.18f, 0.42f, 1});
  const float headingY = kInventoryTop - 14;
  const float left = kRightX - kRightWidth / 2 + 8;
  writer.AddText({.name = "HEADING_ITEM.txt", .text = "STAMPS", .x = left, .y = headingY, .type = Type::Blue});
  writer.AddText({.name = "HEADING_NAME.txt",
                  .text = "",
                  .x = kRightX + kRightWidth / 2 - 8,
                  .y = headingY,
                  .type = Type::Pink,
                  .align = kRight | kMiddle});
  writer.AddText({.name = "COLOR.txt", .text = "COLOR", .x = left, .y = headingY, .type = Type::Blue});

  // The grid: its frames, the highlight square, and the stamps that the screen draws from the top left cell.
  Rnd::View* grid = writer.AddView({.name = "fm_grid.view"});
  grid->SetLocalXfm(Scaled(kGridLeft, kGridTop, kGridScale));
  const float gridWidth = kCell * kGridColumns;
  const float middleX = gridWidth / 2 - kCell / 2;
  writer.AddBox({.name = "fm_wire_30.mesh",
                 .x = middleX,
                 .y = -kCell,
                 .w = gridWidth + 8,
                 .h = kCell * 3 + 8,
                 .tone = Tone::Blue,
                 .alpha = 0.18f,
                 .parent = "fm_grid.view"});
  writer.AddBox({.name = "fm_wire_16.mesh",
                 .x = middleX,
                 .y = -kCell / 2,
                 .w = gridWidth + 8,
                 .h = kCell * 2 + 8,
                 .tone = Tone::Pink,
                 .alpha = 0.18f,
                 .parent = "fm_grid.view"});
  writer.AddBox({.name = "fm_inventory_hisquare.mesh",
                 .w = kCell - 2,
                 .h = kCell - 2,
                 .tone = Tone::Yellow,
                 .alpha = 0.45f,
                 .parent = "fm_grid.view"});
  writer.AddText({.name = "fminv_limit.txt",
                  .text = "Inventory limited to 16 stamps",
                  .x = kRightX,
                  .y = kGridTop - kCell * kGridScale * 2 - 4,
                  .type = Type::Small,
                  .align = kCenter | kMiddle});

  // The spectrum, with the colour cursor's cross, in place of the grid.
  Rnd::View* spectrum = writer.AddView({.name = "fm_spectrum.view"});
  spectrum->SetLocalXfm(Scaled(left, headingY - 12, kGridScale));
  writer.AddPicture({.name = "fm_spectrum.mesh",
                     .x = kSpectrumWidth / 2,
                     .y = -kSpectrumHeight / 2,
                     .w = kSpectrumWidth,
                     .h = kSpectrumHeight,
                     .parent = "fm_spectrum.view",
                     .material = "fm_spectrum.mat"});
  writer.AddView({.name = "fm_cross_origin.view", .parent = "fm_spectrum.view"});
  for (const auto& [name, w, h] : {std::tuple{"fm_cross_h.mesh", 30.0f, 4.0f}, {"fm_cross_v.mesh", 4.0f, 30.0f}}) {
    writer.AddBox({.name = name, .w = w, .h = h, .tone = Tone::White, .parent = "fm_cross_origin.view"});
  }
  writer.AddTo(files);
}

void AddDirectionsPanel(VornFiles& files) {
  const Panel panel{
      .folder = kFolder, .panel = "vorn_maker_directions", .prefix = "fm_directions", .enter = Enter::FromRight};
  PanelWriter writer(panel);
  writer.AddBox({.x = kRightX,
                 .y = (kDirectionsTop + kDirectionsBottom) / 2,
                 .w = kRightWidth,
                 .h = kDirectionsTop - kDirectionsBottom,
                 .framed = true});
  const float left = kRightX - kRightWidth / 2 + 8;
  writer.AddText({.name = "HELP.txt", .text = "INSTRUCTIONS", .x = left, .y = kDirectionsTop - 11, .type = Type::Blue});
  // One line of the instructions, which the screen repeats downwards: a controller glyph and a text.
  Rnd::View* line = writer.AddView({.name = "fmd_help_line_prototype.view"});
  // Seven rows 22 apart must stay inside the frame.
  line->SetLocalPos({left, 0, kDirectionsTop - 24});
  writer.AddText({.name = "fmd_glyph.txt",
                  .text = "d",
                  .x = 8,
                  .type = Type::Controller,
                  .align = kCenter | kMiddle,
                  .parent = "fmd_help_line_prototype.view"});
  writer.AddText(
      {.name = "fmd_line.txt", .text = "", .x = 22, .type = Type::Small, .parent = "fmd_help_line_prototype.view"});
  // The screen shows its view alone and its list's lines itself; the heading it only names.
  writer.KeepPartsInPack(writer.Root(), {"HELP.txt"});
  writer.AddTo(files);
}

void AddMakerPanels(VornFiles& files) {
  AddButtonsPanel(files);
  AddCanvasPanel(files);
  AddInventoryPanel(files);
  AddDirectionsPanel(files);
}

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddMakerPanels);

}  // namespace
}  // namespace sampledisc
