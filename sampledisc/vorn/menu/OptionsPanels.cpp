// The panels of the options: the options menu, the game settings and the controller set-up.

#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"

namespace sampledisc {
namespace {

using namespace menu;

// The four buttons and their box hang on nob_4group.view, so they show or hide as a group;
// nob_5group.view starts hidden and gets no parts here. A view named as a parent has to be in
// `views`, since PanelWriter::Find throws on an unknown name.
void AddOptionsMenu(VornFiles& files) {
  constexpr float kX = 0, kTop = 60;
  const char* names[] = {"nob_game.but", "nob_controller.but", "nob_memory.but", "nob_credits.but"};
  // The box is centred on the rows: their middles run from kTop to kTop - 3 * kRowStep, so its
  // centre is one and a half steps down, and the extra 58 leaves room for the outer buttons and a
  // margin.
  Panel panel{.folder = "metagame/shared",
              .panel = "net_options_butts",
              .prefix = "nob",
              .enter = Enter::FromRight,
              .views = {{.name = "nob_4group.view"}, {.name = "nob_5group.view", .hidden = true}},
              .boxes = {{.x = kX,
                         .y = kTop - kRowStep * 1.5f,
                         .w = kButtonWidth + 32,
                         .h = kRowStep * 3 + 58,
                         .parent = "nob_4group.view",
                         .framed = true}}};
  for (int i = 0; i < 4; ++i) {
    panel.buttons.push_back({.name = names[i],
                             .x = kX,
                             .y = kTop - kRowStep * static_cast<float>(i),
                             .w = kButtonWidth,
                             .h = kButtonHeight,
                             .parent = "nob_4group.view"});
  }
  AddPanel(files, panel);
}

// Each of the two groups is a heading over a button with an arrow on either side. For i = 0 the
// heading is at 56 and the buttons at 24; for i = 1 they are at -24 and -56. The box, centred at 2
// and 180 high, holds both.
void AddGameOptions(VornFiles& files) {
  constexpr float kX = 0, kFirst = 30, kStep = 80, kArrow = 150;
  Panel panel{.folder = "metagame/shared",
              .panel = "net_options_pangame",
              .prefix = "nop",
              .enter = Enter::FromRight,
              .boxes = {{.x = kX, .y = kFirst - kStep / 2 + 12, .w = 380, .h = kStep * 2 + 20, .framed = true}}};
  const char* headings[] = {"nop_audio.txt", "nop_feedback.txt"};
  const char* buttons[] = {"pangame_audio.but", "pangame_force_feedback.but"};
  for (int i = 0; i < 2; ++i) {
    const float y = kFirst - kStep * static_cast<float>(i);
    // Numbers the arrows from 1, with the leading zero written into the name: arr_left_01.but,
    // then arr_left_02.but.
    const std::string n = std::to_string(i + 1);
    panel.texts.push_back({.name = headings[i], .x = kX, .y = y + 26, .type = Type::Title, .align = kCenter | kMiddle});
    panel.buttons.push_back({.name = buttons[i], .x = kX, .y = y - 6, .w = 200, .h = kButtonHeight});
    panel.buttons.push_back(
        {.name = "arr_left_0" + n + ".but", .label = "<", .x = kX - kArrow, .y = y - 6, .w = 34, .h = kButtonHeight});
    panel.buttons.push_back(
        {.name = "arr_right_0" + n + ".but", .label = ">", .x = kX + kArrow, .y = y - 6, .w = 34, .h = kButtonHeight});
  }
  AddPanel(files, panel);
}

// Shared by the functions below, so a change here moves the rows, the diagram and the texts under
// them together. From here on kTop is the height of the first row and hides the alignment flag of
// that name, so `kLeft | kTop` would not compile below.
constexpr float kRowsX = -160, kValueX = -50, kTop = 66, kStep = 20, kPadX = 148, kPadY = 12;
/// The last two of the nine rows are the sticks'.
constexpr int kActionRows = 9, kFirstStickRow = 7, kRemixControls = 5;

/// The nine rows of actions, each with its current choice beside it.
void AddActionRows(Panel& panel) {
  // `rows` and `values` run in step, entry r with entry r. The two stick rows have to stay last,
  // because the font of the value is picked by comparing the index with kFirstStickRow.
  const char* rows[] = {"dzx_leftnote_01.but",   "dzx_leftnote_02.but",  "dzx_centernote_01.but",
                        "dzx_centernote_02.but", "dzx_rightnote_01.but", "dzx_rightnote_02.but",
                        "dzx_erasepower.but",    "dzx_express.but",      "dzx_remixfx.but"};
  const char* values[] = {"dzx_leftnote_val_01.txt",   "dzx_leftnote_val_02.txt",  "dzx_centernote_val_01.txt",
                          "dzx_centernote_val_02.txt", "dzx_rightnote_val_01.txt", "dzx_rightnote_val_02.txt",
                          "dzx_erasepower_val.txt",    "dzx_express_val.txt",      "dzx_remixfx_val.txt"};
  for (int r = 0; r < kActionRows; ++r) {
    const float y = kTop - kStep * static_cast<float>(r);
    // The button spans -248 to -72, which leaves the value at -50 clear of it. The rows go down
    // from 66 in steps of 20, so the ninth is at -94.
    panel.buttons.push_back({.name = rows[r], .x = kRowsX, .y = y, .w = 176, .h = 18, .align = kLeft | kMiddle});
    // Button rows show their symbol; the stick rows name the stick.
    const bool stick = r >= kFirstStickRow;
    panel.texts.push_back({.name = values[r],
                           .x = kValueX,
                           .y = y,
                           .type = stick ? Type::Small : Type::Controller,
                           .align = kLeft | kMiddle});
  }
}

/// The controller: shoulder buttons on top, the four face buttons right, the sticks below. Each choice has a
/// highlight under its symbol.
void AddControllerDiagram(Panel& panel) {
  struct Spot {
    const char* icon;
    const char* symbol;  ///< in the controller font
    float x, y;
  };
  const Spot spots[] = {
      {"dzx_square_hi.mesh", "a", kPadX + 34, kPadY + 6},   {"dzx_triangle_hi.mesh", "b", kPadX + 58, kPadY + 30},
      {"dzx_circ_hi.mesh", "c", kPadX + 82, kPadY + 6},     {"dzx_x_hi.mesh", "d", kPadX + 58, kPadY - 18},
      {"dzx_l1_hi.mesh", "e", kPadX - 70, kPadY + 50},      {"dzx_l2_hi.mesh", "f", kPadX - 32, kPadY + 50},
      {"dzx_r1_hi.mesh", "g", kPadX + 32, kPadY + 50},      {"dzx_r2_hi.mesh", "h", kPadX + 70, kPadY + 50},
      {"dzx_analogl_hi.mesh", "i", kPadX - 40, kPadY - 50}, {"dzx_analogr_hi.mesh", "j", kPadX + 40, kPadY - 50}};
  // The symbols are numbered in table order, from dzx_symbol_1.txt for the square to
  // dzx_symbol_10.txt for the right stick, so an entry put in the middle renames those after it.
  int n = 0;
  for (const Spot& spot : spots) {
    // The highlights go into dzx_icons.view, while the symbols name no parent and so hang on the
    // root: hiding a highlight, or that whole view, leaves the symbols showing.
    panel.boxes.push_back({.name = spot.icon,
                           .x = spot.x,
                           .y = spot.y,
                           .w = 30,
                           .h = 24,
                           .tone = Tone::Pink,
                           .parent = "dzx_icons.view"});
    panel.texts.push_back({.name = "dzx_symbol_" + std::to_string(++n) + ".txt",
                           .text = spot.symbol,
                           .x = spot.x,
                           .y = spot.y,
                           .type = Type::Controller,
                           .align = kCenter | kMiddle});
  }
  // The d-pad, for the look of a controller.
  panel.texts.push_back({.name = "dzx_dpad.txt",
                         .text = "mkln",
                         .x = kPadX - 52,
                         .y = kPadY + 6,
                         .type = Type::Controller,
                         .align = kCenter | kMiddle});
}

/// The remix controls, which the player cannot change.
void AddRemixControls(Panel& panel) {
  const char* remix[] = {"dzx_rotate.txt", "dzx_advance.txt", "dzx_loopmode.txt", "dzx_exit.txt", "dzx_playback.txt"};
  // In step with `remix`. The letters e, g, f and h are the ones that the diagram puts at l1, r1,
  // l2 and r2.
  const char* remixKeys[] = {"e", "g", "f", "h", "p"};
  for (int i = 0; i < kRemixControls; ++i) {
    // Two columns 92 apart, filled row by row in steps of 16: entry 3 is at (160, -90), and entry
    // 4 starts a third row at (68, -106).
    const float x = kPadX - 80 + 92 * static_cast<float>(i % 2), y = kPadY - 86 - 16 * static_cast<float>(i / 2);
    panel.texts.push_back({.name = std::string("dzx_remix_key") + std::to_string(i + 1) + ".txt",
                           .text = remixKeys[i],
                           .x = x,
                           .y = y,
                           .type = Type::Controller,
                           .align = kCenter | kMiddle});
    panel.texts.push_back({.name = remix[i], .x = x + 14, .y = y, .type = Type::Small, .align = kLeft | kMiddle});
  }
}

/// The two instructions under the rows.
void AddInstructions(Panel& panel) {
  // The 9 equals kActionRows and has to change with it. The first instruction lands at -136, below
  // the last row at -94 and the lower edge of the rows' box at -109.
  const float instructY = kTop - kStep * 9 - 22;
  panel.texts.push_back({.name = "dzx_instruct_01_key.txt",
                         .text = "mn",
                         .x = kRowsX - 66,
                         .y = instructY,
                         .type = Type::Controller,
                         .align = kCenter | kMiddle});
  panel.texts.push_back({.name = "dzx_instruct_01_val.txt",
                         .x = kRowsX - 44,
                         .y = instructY,
                         .type = Type::Small,
                         .align = kLeft | kMiddle});
  panel.texts.push_back({.name = "dzx_instruct_02_key.txt",
                         .text = "c",
                         .x = kRowsX - 66,
                         .y = instructY - 16,
                         .type = Type::Controller,
                         .align = kCenter | kMiddle});
  panel.texts.push_back({.name = "dzx_instruct_02_val.txt",
                         .x = kRowsX - 44,
                         .y = instructY - 16,
                         .type = Type::Small,
                         .align = kLeft | kMiddle});
}

/// The controller set-up: the nine rows on the left with their current choice, a controller on the right whose
/// buttons light up for the selected row, the remix controls and the two instructions below.
void AddControllerSetup(VornFiles& files) {
  // The rows' box reaches from 105 down to -109, around the title at 86 and the ninth row at -94.
  // Its 8 steps are the gaps between nine rows, so another row count needs another height and
  // centre.
  Panel panel{.folder = "metagame/shared",
              .panel = "dzx_config",
              .prefix = "dzx",
              .enter = Enter::FromRight,
              // The faces draw first, the highlights over them, the texts over both.
              .views = {{.name = "dzx_faces.view"}, {.name = "dzx_icons.view"}},
              .boxes = {{.x = kRowsX + 60,
                         .y = kTop - kStep * 4 + 12,
                         .w = 300,
                         .h = kStep * 8 + 54,
                         .parent = "dzx_faces.view",
                         .framed = true},
                        {.x = kPadX, .y = kPadY + 8, .w = 190, .h = 160, .parent = "dzx_faces.view", .framed = true}},
              .texts = {{.name = "dzx_actions_pan.txt",
                         .x = kRowsX + 50,
                         .y = kTop + 20,
                         .type = Type::Title,
                         .align = kCenter | kMiddle},
                        {.name = "dzx_diagram_pan.txt",
                         .x = kPadX,
                         .y = kPadY + 78,
                         .type = Type::Title,
                         .align = kCenter | kMiddle}}};
  // The helpers just append to the panel's lists; the scene is built in AddPanel, which goes
  // through the lists kind by kind. So the order of these calls matters only among entries of the
  // same list.
  AddActionRows(panel);
  AddControllerDiagram(panel);
  AddRemixControls(panel);
  AddInstructions(panel);
  AddPanel(files, panel);
}

void AddOptionsPanels(VornFiles& files) {
  AddOptionsMenu(files);
  AddGameOptions(files);
  AddControllerSetup(files);
}

// Runs for its side effect at start-up: it registers the one function that adds all three panels.
[[maybe_unused]] const bool kAdded = RegisterPanels(&AddOptionsPanels);

}  // namespace
}  // namespace sampledisc
