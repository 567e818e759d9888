// The panels of local play: the number of players, the character choice for two to four players and the five pages
// of multiplayer tips.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sampledisc/kioska/RgbaCanvas.h"
#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "vorn/render/objects/material/MatAnim.h"

namespace sampledisc {
namespace {

using namespace menu;

// Builds each panel as data or view by view, and adds the finished result to the VornFiles it is
// given. Simple panels fill a Panel description and go through AddPanel or PanelWriter::AddAll;
// the character choice makes its own views first, because several layouts share the same columns.
// Parts refer to their parent views by name, so a view is made or listed along with the parts that
// hang on it. Many texts and buttons get a name and a place but no words here. The constant at the
// end registers AddLocalPanels, which runs the builders one after another on the same VornFiles.
constexpr const char* kFolder = "metagame/_Local";

/// A game pad in white, with its direction pad and face buttons in grey, for the controller materials to colour.
ImageDesc PadIcon(std::vector<uint8_t>& storage) {
  // The canvas is gone when the function returns, so the pixels for the returned image go through
  // the caller's storage, which has to outlive the use of that image.
  const Rgba white{1, 1, 1, 1}, detail{0.3f, 0.3f, 0.35f, 1};
  RgbaCanvas canvas(64, 32);
  // The grips and the body mirror about x = 32, the middle of the 64 wide canvas: 15 + 49 and 7 +
  // 57 both make 64.
  canvas.Disc(15, 21, 9, white);
  canvas.Disc(49, 21, 9, white);
  canvas.RoundRect(7, 5, 57, 24, 8, white);
  // Two bars of 10 by 3 and 3 by 10, both centred on (17, 13.5), make the cross of the direction
  // pad.
  canvas.RoundRect(12, 12, 22, 15, 1, detail);
  canvas.RoundRect(15.5f, 8.5f, 18.5f, 18.5f, 1, detail);
  // The four buttons lie 4 pixels from their common centre (48, 13.5), level with the centre of
  // the direction pad.
  for (const auto& [x, y] : {std::pair{48.0f, 9.5f}, {48.0f, 17.5f}, {44.0f, 13.5f}, {52.0f, 13.5f}}) {
    canvas.Disc(x, y, 2.2f, detail);
  }
  return CanvasImage(canvas, storage);
}

void AddPlayerCount(VornFiles& files) {
  // The local kTop is a height and hides the alignment flag menu::kTop inside this function. The
  // buttons stand at 60, 20, -20 and -60, so the box is centred on 0. Its height of 178 leaves 14
  // above the first button and below the last.
  constexpr float kX = 40, kTop = 60, kStep = 40;
  const char* names[] = {"2player.but", "3player.but", "4player.but", "mnp_info.but"};
  Panel panel{.folder = kFolder,
              .panel = "num_players",
              .prefix = "mnp",
              .enter = Enter::FromRight,
              .boxes = {{.x = kX, .y = kTop - kStep * 1.5f, .w = 272, .h = kStep * 3 + 58, .framed = true}}};
  for (int i = 0; i < 4; ++i)
    panel.buttons.push_back({.name = names[i], .x = kX, .y = kTop - kStep * static_cast<float>(i), .w = 240, .h = 30});
  AddPanel(files, panel);
}

/// The character choice. Each player has a column: the character's picture, the name, the controller icon and a
/// READY sign. The layout for N players draws the first N columns; its enter animation also brings the columns to
/// where N of them stand centred.
void AddCharacterChoice(VornFiles& files) {
  // A step of 124 with columns 112 wide leaves a gap of 12 between neighbours.
  constexpr float kColumnStep = 124, kColumnWidth = 112;
  const Tone tones[] = {Tone::Blue, Tone::Pink, Tone::Green, Tone::Orange};
  const Panel spec{.folder = kFolder, .panel = "character_loc", .prefix = "mpc", .enter = Enter::None};
  PanelWriter writer(spec);
  Scene& scene = writer.GetScene();
  // This view only carries the slots' positions. It is given no slots to draw, so that each layout
  // can choose how many of them appear.
  Rnd::View* columns = scene.View("mpc_columns.view");
  std::vector<Rnd::View*> slots;
  for (int n = 1; n <= 4; ++n) {
    const std::string id = "0" + std::to_string(n);
    // The slot is made before its parts, which name it as their parent. Their coordinates are
    // relative to it, so the same numbers serve all four columns.
    Rnd::View* slot = scene.View(("mpc_slot_" + id + ".view").c_str());
    columns->AddTrans(slot);
    slot->SetLocalPos({kColumnStep * static_cast<float>(n - 1), 0, 0});
    const std::string slotName = "mpc_slot_" + id + ".view";
    writer.AddBox({.x = 0, .y = -6, .w = kColumnWidth, .h = 222, .parent = slotName, .framed = true});
    // The player's colour runs along the top of the frame: the box reaches up to -6 + 111 = 105,
    // and this strip covers 99 to 105.
    writer.AddBox({.x = 0, .y = 102, .w = kColumnWidth, .h = 6, .tone = tones[n - 1], .parent = slotName});
    writer.AddText({.name = "mpc_player_" + id + ".txt",
                    .text = "PLAYER " + std::to_string(n),
                    .x = 0,
                    .y = 88,
                    .type = Type::Small,
                    .align = kCenter | kMiddle,
                    .parent = slotName});
    writer.AddPicture({.name = "mpc_char_" + id + ".mesh",
                       .x = 0,
                       .y = 36,
                       .w = 80,
                       .h = 80,
                       .tone = tones[n - 1],
                       .parent = slotName,
                       .material = "char_" + id + ".mat",
                       .lit = true});
    writer.AddButton({.name = "mpc_Name" + id + ".but", .x = 0, .y = -24, .w = 84, .h = 26, .parent = slotName});
    // The arrows are letters in the controller type, and the letter also picks the side. At 49
    // from the middle they stand outside the name button, which reaches 42, and inside the
    // column's edge at 56.
    for (const auto& [side, glyph] : {std::pair{"left", "m"}, std::pair{"right", "n"}}) {
      writer.AddText({.name = "mpc_" + std::string(side) + "_" + id + ".txt",
                      .text = glyph,
                      .x = *glyph == 'm' ? -49.0f : 49.0f,
                      .y = -24,
                      .type = Type::Controller,
                      .align = kCenter | kMiddle,
                      .parent = slotName});
    }
    // Named, unlike the column's other boxes, so that its material can be told apart and exchanged
    // for one of the two icon materials made below.
    writer.AddBox({.name = "mpc_vorncontroller" + id + ".mesh",
                   .x = 0,
                   .y = -66,
                   .w = 40,
                   .h = 24,
                   .tone = Tone::Dim,
                   .parent = slotName});
    // The sign's back and its word share one view that starts hidden, so showing that view brings
    // up both together.
    const std::string readyName = "sel_char_" + id + ".view";
    writer.AddView({.name = readyName, .parent = slotName, .hidden = true});
    writer.AddBox({.x = 0, .y = -94, .w = 96, .h = 26, .tone = tones[n - 1], .parent = readyName});
    writer.AddText({.name = "mpc_ready_" + id + ".txt",
                    .text = "READY",
                    .x = 0,
                    .y = -94,
                    .type = Type::Plain,
                    .align = kCenter | kMiddle,
                    .parent = readyName});
    slots.push_back(slot);
  }
  // The icon under each name shows whether that player plays with the default controls or with their own.
  std::vector<uint8_t> pixels;
  // Both icon materials use this one texture and differ only in colour. The pixels vector is
  // declared outside the call so that it still holds the image while the texture is made.
  Rnd::Tex* pad = scene.ImageTexture("mpc_controller.tex", "mpc_controller.bmp", PadIcon(pixels));
  scene.Material("default_controller_icon.mat", Colour(Tone::Dim), pad);
  scene.Material("custom_controller_icon.mat", Colour(Tone::Yellow), pad);
  for (int players = 2; players <= 4; ++players) {
    Rnd::View* layout = scene.View(("character_loc_" + std::to_string(players) + "p.view").c_str());
    // The layout passes on position and animation through the shared columns view but draws the
    // slots directly. Slots beyond the first N still move with the columns and are simply not
    // drawn.
    layout->AddTrans(columns);
    layout->AddAnim(columns);
    for (int n = 0; n < players; ++n) layout->AddDraw(slots[static_cast<size_t>(n)]);
    // The first column has its centre at 0, so moving left by half the span centres the row: -62
    // for two players, -124 for three and -186 for four. Each pass overwrites the position of the
    // same view, so the enter animation for N has to be made right after it, before the next pass.
    columns->SetLocalPos({-kColumnStep * static_cast<float>(players - 1) / 2, 0, -20});
    writer.AddEnterAnim("mpc_" + std::to_string(players), columns, Enter::FromBelow);
  }
  // Until the first set-up the panel shows the layout for two.
  Rnd::View* root = writer.Root();
  // The layout pointers end with the loop, so the view is fetched again by name. It must have been
  // made by then, which the pass for two players has done.
  Rnd::View* two = Rnd::View::Find("character_loc_2p.view");
  root->AddTrans(two);
  root->AddDraw(two);
  writer.AddTo(files);
}

/// A page of tips: a screenshot on the left (when the page has one) and headed paragraphs on the right.
struct TipBlock {
  // Both members hold names of text objects, not the words to show. Neither may be null, since the
  // first character is read to test for empty.
  const char* head;  ///< empty for a paragraph without a heading
  // Empty for a heading that stands alone.
  const char* body;
};

// Lays the blocks out from the top down, with y as the height of the next line. With a screenshot,
// a heading takes 18 and a paragraph 80, so two full blocks have their headings at 84 and -14.
// Without one, a block with a body becomes a single row of 26. The page number follows a fixed 0
// in the panel's name, so it should stay a single digit.
void AddTipsPage(VornFiles& files, int page, bool screenshot, const std::vector<const char*>& labels,
                 const std::vector<TipBlock>& blocks) {
  const std::string prefix = "tp" + std::to_string(page);
  // Beside a screenshot the text starts right of the picture's edge at -40 and wraps at 250;
  // without one it starts at -240 and may run to 240. Both stay inside the box, which reaches 260
  // each way.
  const float textX = screenshot ? -20.0f : -240.0f, wrap = screenshot ? 270.0f : 480.0f;
  Panel panel{.folder = kFolder,
              .panel = "multi_tip_0" + std::to_string(page),
              .prefix = prefix,
              .enter = Enter::FromRight,
              .boxes = {{.x = 0, .y = -30, .w = 520, .h = 262, .framed = true}}};
  if (screenshot) {
    panel.pictures.push_back({.name = prefix + "_screen.shot.mesh",
                              .x = -140,
                              .y = 14,
                              .w = 200,
                              .h = 150,
                              .material = prefix + "_label.mat",
                              .oneStage = true});
  }
  // Labels of the screenshot, under it.
  float labelY = -78;
  // The picture ends at 14 - 75 = -61, so the labels begin below it, at -78, -96 and -114 when
  // there are three.
  for (const char* label : labels) {
    panel.texts.push_back({.name = label, .x = -140, .y = labelY, .type = Type::Pink, .align = kCenter | kMiddle});
    labelY -= 18;
  }
  float y = 84;
  for (const TipBlock& block : blocks) {
    // A heading without a body falls through to the code below even on a list page, so titles can
    // stand above the rows.
    if (!screenshot && *block.body) {
      // A list: the heading and its line side by side.
      panel.texts.push_back({.name = block.head, .x = textX, .y = y, .type = Type::Blue, .align = kLeft | kMiddle});
      panel.texts.push_back(
          {.name = block.body, .x = textX + 150, .y = y, .type = Type::Small, .align = kLeft | kMiddle, .wrap = 330});
      y -= 26;
      continue;
    }
    if (*block.head) {
      panel.texts.push_back({.name = block.head, .x = textX, .y = y, .type = Type::Blue, .align = kLeft | kMiddle});
      y -= 18;
    }
    // The paragraph hangs from its top edge while the heading is centred on its line, hence the 8
    // added to bring it closer. The 80 is a fixed allowance, not measured: a longer paragraph
    // would run into the next heading.
    if (*block.body) {
      panel.texts.push_back(
          {.name = block.body, .x = textX, .y = y + 8, .type = Type::Small, .align = kLeft | menu::kTop, .wrap = wrap});
      y -= 80;
    }
  }
  PanelWriter writer(panel);
  writer.AddAll(panel);
  // The pair of textures that the tips pages load their screenshots into.
  if (page == 1) {
    // Made with page 1 alone, so that the five pages do not each bring objects of the same two
    // names.
    writer.GetScene().Texture("gScreenShot1.tex", "", 8, 8, 32);
    writer.GetScene().Texture("gScreenShot2.tex", "", 8, 8, 32);
  }
  writer.AddTo(files);
}

void AddTipsPages(VornFiles& files) {
  AddTipsPage(files, 1, true, {"tips_pan.txt", "tp_activator_01.txt", "tp_activator_02.txt"},
              {{"tp1_title.txt", "tp1_help.txt"}});
  AddTipsPage(files, 2, true, {"tp2_score_01.txt", "tp2_score_02.txt"},
              {{"tp2_title_1.txt", "tp2_help_1.txt"}, {"tp2_title_2.txt", "tp2_help_2.txt"}});
  AddTipsPage(files, 3, true, {"tp3_tips_pan.txt", "tp3_power_notes.txt", "tp3_inventory.txt"},
              {{"tp3_title_1.txt", "tp3_help_1.txt"}, {"tp3_title_2.txt", "tp3_help_2.txt"}});
  // The one list page: three headings at 84, 66 and 48, then six rows from 30 down to -100.
  AddTipsPage(files, 4, false, {},
              {{"tp4_tips_pan.txt", ""},
               {"tp4_hud_head.txt", ""},
               {"tp4_desc_head.txt", ""},
               {"tp4_autocatcher_head.txt", "tp4_autocatcher_val.txt"},
               {"tp4_freestyler_head.txt", "tp4_freestyler_val.txt"},
               {"tp4_multiplier_head.txt", "tp4_multiplier_val.txt"},
               {"tp4_crippler_head.txt", "tp4_crippler_val.txt"},
               {"tp4_neutralizer_head.txt", "tp4_neutralizer_val.txt"},
               {"tp4_bumper_head.txt", "tp4_bumper_val.txt"}});
  AddTipsPage(files, 5, true, {"tp5_tips_pan.txt"}, {{"tp5_title.txt", "tp5_help.txt"}});
}

/// The results of a local game, left of the end buttons: song and skill, then the places, best first.
void AddResults(VornFiles& files) {
  // As in AddPlayerCount, kTop here is a height and hides the alignment flag. Headings start at
  // kHeadX and values end at kValueX, so long values grow to the left, towards the headings.
  constexpr float kX = -110, kHeadX = -250, kValueX = 40, kTop = 84, kPlaceTop = -10, kPlaceStep = 28;
  // WINNER and TIE stand on the same spot, each in a view of its own, so that either can be shown
  // without the other. The box is left out of this description because it has to be added before
  // the views.
  Panel panel{
      .folder = kFolder,
      .panel = "end_multi_stats",
      .prefix = "ems",
      .enter = Enter::FromLeft,
      .views = {{.name = "ems_group.view"},
                {.name = "ems_p1winner.view", .parent = "ems_group.view"},
                {.name = "ems_p1tie.view", .parent = "ems_group.view"}},
      .texts = {
          {.name = "emd_game_data_pan.txt", .x = kHeadX, .y = kTop, .type = Type::Title, .align = kLeft | kMiddle},
          {.name = "emd_song_head.txt", .x = kHeadX, .y = kTop - 28, .type = Type::Blue, .align = kLeft | kMiddle},
          {.name = "emd_song_val.txt", .x = kValueX, .y = kTop - 28, .align = kRight | kMiddle, .wrap = 200},
          {.name = "emd_skill_head.txt", .x = kHeadX, .y = kTop - 52, .type = Type::Blue, .align = kLeft | kMiddle},
          {.name = "emd_skill_val.txt", .x = kValueX, .y = kTop - 52, .align = kRight | kMiddle},
          {.name = "ems_scores_pan.txt",
           .x = kHeadX,
           .y = kPlaceTop + 22,
           .type = Type::Title,
           .align = kLeft | kMiddle},
          {.name = "ems_winner.txt",
           .text = "WINNER",
           .x = kValueX,
           .y = kPlaceTop,
           .type = Type::Pink,
           .align = kRight | kMiddle,
           .parent = "ems_p1winner.view"},
          {.name = "ems_tie.txt",
           .text = "TIE",
           .x = kValueX,
           .y = kPlaceTop,
           .type = Type::Pink,
           .align = kRight | kMiddle,
           .parent = "ems_p1tie.view"}}};
  for (int n = 1; n <= 4; ++n) {
    const std::string id = "0" + std::to_string(n);
    // n starts at 1, so the places stand at -38, -66, -94 and -122, leaving the line at kPlaceTop
    // to WINNER or TIE. Pictures 24 high at a step of 28 keep 4 between them.
    const float y = kPlaceTop - kPlaceStep * static_cast<float>(n);
    panel.pictures.push_back({.name = "ems_vorn_" + id + ".mesh",
                              .x = kHeadX + 12,
                              .y = y,
                              .w = 24,
                              .h = 24,
                              .material = "ems_vorn_" + id + ".mat"});
    panel.texts.push_back({.name = "ems_vornname_" + id + ".txt",
                           .x = kHeadX + 32,
                           .y = y,
                           .type = Type::Plain,
                           .align = kLeft | kMiddle});
    panel.texts.push_back(
        {.name = "ems_score_" + id + ".txt", .x = kValueX, .y = y, .type = Type::Pink, .align = kRight | kMiddle});
  }
  PanelWriter writer(panel);
  // The back comes before the views, which draw over it what the screen shows of WINNER and TIE. It is tall enough
  // for four places with a margin under the last.
  writer.AddBox({.x = kX, .y = -26, .w = 320, .h = 244, .framed = true});
  writer.AddAll(panel);
  // The winners' pictures fade and come back.
  for (int n = 1; n <= 4; ++n) {
    // Release takes the animation out of its owning pointer, which would otherwise delete it at
    // the end of each pass.
    auto* pulse = Rnd::Create<Rnd::MatAnim>(("win_pulse" + std::to_string(n) + ".mnm").c_str()).release();
    // Each key is the alpha first and the time second, the reverse of the keys given to
    // Scene::Keys. The first and last alpha are equal, so a repeat shows no jump.
    pulse->AlphaKeys() = {{1.0f, 0}, {0.3f, 240}, {1.0f, 480}};
  }
  writer.AddTo(files);
}

void AddLocalPanels(VornFiles& files) {
  AddResults(files);
  AddPlayerCount(files);
  AddCharacterChoice(files);
  AddTipsPages(files);
}

// The variable exists for its initialiser, which hands over the function during static
// initialisation; its value is not read here. Nothing outside can name this code, so the object
// file has to be linked in whole for the panels to appear.
[[maybe_unused]] const bool kAdded = RegisterPanels(&AddLocalPanels);

}  // namespace
}  // namespace sampledisc
