// The panels of the memory-card screens.

#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace sampledisc {
namespace {

using namespace menu;

/// Behind the start-up card check: the ground, with the dialogue box over it.
void AddCardCheckPanel(VornFiles& files) {
  const Panel panel{
      .folder = "metagame/Shared",
      .panel = "memdetect1",
      .enter = Enter::None,
      .boxes = {{.w = kScreenWidth + 8, .h = kScreenHeight + 8, .tone = Tone::Ground},
                {.x = 0, .y = -170, .w = 220, .h = 3, .tone = Tone::Blue}},
  };
  PanelWriter writer(panel);
  writer.AddAll(panel);
  // The check hides its file whole as it enters and then shows its view alone.
  writer.KeepPartsInPack(writer.Root());
  writer.AddTo(files);
}

/// The slot picker: the slot's number between two arrows, its free space, and what to do.
void AddSlotPickerPanel(VornFiles& files) {
  Panel panel{.folder = "metagame/Shared", .panel = "memcard_load", .prefix = "mcl", .enter = Enter::FromBelow};
  panel.texts = {
      {.name = "mcl_memcard_pan_title.txt",
       .text = "SELECT",
       .x = 0,
       .y = 62,
       .type = Type::Title,
       .align = kCenter | kMiddle},
      {.name = "mcl_instructions.txt", .text = "", .x = 0, .y = 30, .align = kCenter | kMiddle},
      {.name = "mcl_label_01.txt",
       .text = "MEMORY",
       .x = -14,
       .y = -4,
       .type = Type::Blue,
       .align = kRight | kMiddle,
       .parent = "memcard_info.view"},
      {.name = "mcl_label_02.txt",
       .text = "CARD slot",
       .x = -14,
       .y = -26,
       .type = Type::Blue,
       .align = kRight | kMiddle,
       .parent = "memcard_info.view"},
      {.name = "mcl_card_slot_number.txt",
       .text = "1",
       .x = 30,
       .y = -15,
       .type = Type::Title,
       .align = kCenter | kMiddle,
       .parent = "memcard_info.view"},
      {.name = "mcl_available.txt",
       .text = "",
       .x = 0,
       .y = -72,
       .type = Type::Pink,
       .align = kCenter | kMiddle,
       .parent = "memcard_info.view"},
  };
  panel.buttons = {
      {.name = "mcl_left_01.but", .label = "<", .x = -130, .y = -15, .w = 28, .parent = "memcard_info.view"},
      {.name = "mcl_right_01.but", .label = ">", .x = 130, .y = -15, .w = 28, .parent = "memcard_info.view"}};
  PanelWriter writer(panel);
  // The box first: the panel's parts are flat and drawn in order, and the slot's information lies over it.
  writer.AddBox({.x = 0, .y = -20, .w = 340, .h = 210, .framed = true});
  writer.AddView({.name = "memcard_info.view"});
  for (const Text& text : panel.texts) writer.AddText(text);
  for (const Button& button : panel.buttons) writer.AddButton(button);
  writer.AddTo(files);
}

/// The content picker: remixes or profiles.
void AddContentPickerPanel(VornFiles& files) {
  AddPanel(files, {.folder = "metagame/Shared",
                   .panel = "mcrf_load",
                   .prefix = "mcrf",
                   .enter = Enter::FromRight,
                   .boxes = {{.x = 0, .y = -10, .w = 300, .h = 130, .framed = true}},
                   .buttons = {{.name = "mcrf_01.but", .label = "REMIXES", .x = 0, .y = 12, .w = 240, .h = 30},
                               {.name = "mcrf_02.but", .label = "VORNS", .x = 0, .y = -32, .w = 240, .h = 30}}});
}

/// The profiles of a card: the list on the left, the highlighted one's picture, rank and birthday on the right.
void AddProfileListPanel(VornFiles& files) {
  constexpr float kListX = -150;
  constexpr float kDataX = 150;
  constexpr float kPanelY = -28;
  constexpr float kPanelW = 280;
  constexpr float kPanelH = 262;
  constexpr float kTop = kPanelY + kPanelH / 2;
  /// The list lays its rows 40 apart; it shows at three quarters of that.
  constexpr float kListScale = 0.75f;
  const Panel panel{
      .folder = "metagame/Shared", .panel = "memcard_vorn_load", .prefix = "mcfl", .enter = Enter::FromBelow};
  PanelWriter writer(panel);
  writer.AddBox({.x = kListX, .y = kPanelY, .w = kPanelW, .h = kPanelH, .framed = true});
  writer.AddBox({.x = kDataX, .y = kPanelY, .w = kPanelW, .h = kPanelH, .framed = true});
  writer.AddText({.name = "mcfl_listpan_title.txt",
                  .text = "VORNS",
                  .x = kListX,
                  .y = kTop - 16,
                  .type = Type::Title,
                  .align = kCenter | kMiddle});
  writer.AddText({.name = "mcfl_vornpan_title.txt",
                  .text = "VORN DATA",
                  .x = kDataX,
                  .y = kTop - 16,
                  .type = Type::Title,
                  .align = kCenter | kMiddle});

  Rnd::View* list = writer.AddView({.name = "mcfl_list.view"});
  Transform xfm;
  xfm.rot = ScaleMatrixRows({kListScale, kListScale, kListScale}, xfm.rot);
  xfm.pos = {kListX, 0, kTop - 50};
  list->SetLocalXfm(xfm);
  writer.AddBox(
      {.name = "mcfl_hilite.mesh", .w = 320, .h = 34, .tone = Tone::Pink, .alpha = 0.6f, .parent = "mcfl_list.view"});
  writer.AddBox({.name = "mcfl_up.mesh", .y = 28, .w = 40, .h = 6, .tone = Tone::Yellow, .parent = "mcfl_list.view"});
  writer.AddBox(
      {.name = "mcfl_down.mesh", .y = -7 * 40 - 28, .w = 40, .h = 6, .tone = Tone::Yellow, .parent = "mcfl_list.view"});
  writer.AddView({.name = "mcfl_line.view", .parent = "mcfl_list.view"});
  writer.AddText({.name = "mcfl_line_name.txt", .text = "", .align = kCenter | kMiddle, .parent = "mcfl_line.view"});

  // The rank pictures are the menus' shared ones; the screen puts the profile's in.
  writer.GetScene().Material("mcfl_rank.mat", Colour(Tone::Yellow), writer.External<Rnd::Tex>("rank_1_hi.bmp"));
  writer.AddPicture(
      {.name = "mcfl_vorn01.mesh", .x = kDataX - 50, .y = kTop - 100, .w = 128, .h = 128, .material = "mcfl_face.mat"});
  writer.AddPicture({.name = "mcfl_rank.mesh",
                     .x = kDataX + 80,
                     .y = kTop - 100,
                     .w = 32,
                     .h = 32,
                     .tone = Tone::Yellow,
                     .material = "mcfl_rank.mat"});
  writer.AddText({.name = "mcfl_name.txt",
                  .text = "",
                  .x = kDataX,
                  .y = kTop - 186,
                  .type = Type::Pink,
                  .align = kCenter | kMiddle});
  writer.AddText(
      {.name = "mcfl_info.txt", .text = "Born:", .x = kDataX - kPanelW / 2 + 16, .y = kTop - 216, .type = Type::Blue});
  writer.AddText({.name = "mcfl_dob.txt", .text = "", .x = kDataX - kPanelW / 2 + 76, .y = kTop - 216});
  // The screen shows its view alone, and its texts itself.
  writer.KeepPartsInPack(writer.Root());
  writer.AddTo(files);
}

void AddCardPanels(VornFiles& files) {
  AddCardCheckPanel(files);
  AddSlotPickerPanel(files);
  AddContentPickerPanel(files);
  AddProfileListPanel(files);
}

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddCardPanels);

}  // namespace
}  // namespace sampledisc
