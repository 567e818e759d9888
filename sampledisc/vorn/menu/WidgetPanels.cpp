#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"

// The panels of the menus' shared widgets: the dialogue box, the on-screen keyboard, the help strip and the four
// side panels.

namespace sampledisc {
namespace {

using namespace menu;

/// Links `child` into the transform list of `parent` as well as where it is already.
void AlsoPlaceUnder(Rnd::View* parent, Rnd::View* child) { parent->AddTrans(child); }

/// Draws a button of another view in `view` too.
void AlsoDraw(Rnd::View* view, const std::string& button) {
  Rnd::Button* shared = Rnd::Button::Find(button.c_str());
  view->AddDraw(shared->GetMesh());
  view->AddDraw(shared->GetText());
}

// The dialogue box. Every size has the same top, so the heading and the message stay put while the box grows
// downwards; the button row sits at the foot of whichever size is laid out. Each size holds the most lines of its
// range above the row: small two, medium five. A box without buttons is at work until its caller closes it, so its
// row says so, and a notice's CLOSE stands at the row's right end beside that.

constexpr float kDialogTop = 96;
constexpr float kDialogWidth = 480;
constexpr float kButtonRowAboveFoot = 26;
/// Where a notice's CLOSE begins, right of the middle of the row.
constexpr float kCloseX = 120;

struct DialogSize {
  const char* view;
  const char* cancelView;
  float height;
};
constexpr DialogSize kDialogSizes[] = {
    {"dlg_small.view", "dlg_cancel_sm.view", 150},
    {"dlg_medium.view", "dlg_cancel_med.view", 210},
    {"dlg_large.view", "dlg_cancel_lg.view", 292},
};

void AddDialoguePanel(VornFiles& files) {
  const Panel panel{.folder = "metagame/Shared", .panel = "dialogue", .prefix = "dlg", .enter = Enter::Drop};
  PanelWriter writer(panel);
  Scene& scene = writer.GetScene();
  writer.AddBox({.w = kScreenWidth + 8, .h = kScreenHeight + 8, .tone = Tone::Shade});
  writer.AddView({.name = "dlg_group.view"});
  Rnd::View* buttons = scene.View("dlg_buts.view");
  for (const DialogSize& size : kDialogSizes) {
    const float foot = kDialogTop - size.height;
    Rnd::View* sized = writer.AddView({.name = size.view, .parent = "dlg_group.view"});
    sized->SetLocalPos({0, 0, foot});
    writer.AddBox(
        {.x = 0, .y = size.height / 2, .w = kDialogWidth, .h = size.height, .parent = size.view, .framed = true});
    writer.AddBox(
        {.x = 0, .y = size.height - 38, .w = kDialogWidth - 24, .h = 2, .tone = Tone::Pink, .parent = size.view});
    AlsoPlaceUnder(sized, buttons);
    // A notice is dismissed with back; its legend stands where the buttons would.
    writer.AddView({.name = size.cancelView, .parent = "dlg_group.view"});
    writer.AddText({.name = std::string(size.cancelView) + ".key.txt",
                    .text = "b",
                    .x = kCloseX - 8,
                    .y = foot + kButtonRowAboveFoot,
                    .type = Type::Controller,
                    .align = kRight | kMiddle,
                    .parent = size.cancelView});
    writer.AddText({.name = std::string(size.cancelView) + ".txt",
                    .text = "CLOSE",
                    .x = kCloseX,
                    .y = foot + kButtonRowAboveFoot,
                    .type = Type::Blue,
                    .align = kLeft | kMiddle,
                    .parent = size.cancelView});
  }
  writer.Root()->AddDraw(buttons);
  buttons->SetLocalPos({0, 0, kButtonRowAboveFoot});
  for (const char* name : {"dlg_0but.view", "dlg_1but.view", "dlg_2but.view"}) scene.View(name, buttons);
  writer.AddText({.name = "dlg_wait.txt",
                  .text = "PLEASE WAIT",
                  .x = 0,
                  .y = 0,
                  .type = Type::Pink,
                  .align = kCenter | kMiddle,
                  .parent = "dlg_0but.view"});
  writer.AddButton({.name = "dlg1_01.but", .label = "OK", .x = 0, .y = 0, .w = 150, .parent = "dlg_1but.view"});
  writer.AddButton({.name = "dlg2_01.but", .label = "YES", .x = -90, .y = 0, .w = 150, .parent = "dlg_2but.view"});
  writer.AddButton({.name = "dlg2_02.but", .label = "NO", .x = 90, .y = 0, .w = 150, .parent = "dlg_2but.view"});
  writer.AddText(
      {.name = "dlg_warning.txt", .x = 0, .y = kDialogTop - 20, .type = Type::Title, .align = kCenter | kMiddle});
  writer.AddText(
      {.name = "dlg_message.txt", .x = 0, .y = kDialogTop - 50, .align = kCenter | kTop, .wrap = kDialogWidth - 48});
  writer.AddTo(files);
}

// The on-screen keyboard: six rows of sixteen cells. A key that spans cells is one wide button; the keys that the
// panels share are drawn by each of them.

constexpr float kCellWidth = 34;
constexpr float kCellHeight = 30;
constexpr float kKeysTop = 16;
/// The function keys span one or two cells of their row, for the highlight's moves; they are drawn all alike, evenly
/// across the row, so that each label has room.
constexpr int kFunctionKeyRow = 0;

int KeysInRow(const std::array<const char*, MetKeyboardScreen::kColumns>& row) {
  int keys = 0;
  for (size_t i = 0; i < row.size(); ++i) keys += i == 0 || std::string_view(row[i]) != row[i - 1];
  return keys;
}

std::string KeyLabel(std::string_view key) {
  static const std::map<std::string_view, const char*> labels = {
      {"BACKSPACE", "BACK"}, {"SHIFT2", "SHIFT"}, {"SPACE", "SPACE"}, {"arr_l", "<"}, {"arr_r", ">"}, {"DELETE", "DEL"},
  };
  const auto found = labels.find(key);
  return found == labels.end() ? std::string(key) : found->second;
}

void AddKeyboardPanel(VornFiles& files) {
  using Keys = MetKeyboardScreen;
  const Panel panel{
      .folder = "metagame/Shared",
      .panel = "keyboard",
      .prefix = "kb",
      .enter = Enter::FromBelow,
      .boxes = {{.w = kScreenWidth + 8, .h = kScreenHeight + 8, .tone = Tone::Shade},
                {.x = 0, .y = -40, .w = 584, .h = 250, .framed = true},
                {.x = 0, .y = 64, .w = 540, .h = 32, .tone = Tone::Ground, .framed = true}},
      .texts = {{.name = "title bar.txt", .x = 0, .y = 100, .type = Type::Title, .align = kCenter | kMiddle},
                {.name = "text entry window.txt", .x = -262, .y = 64, .align = kLeft | kMiddle},
                {.name = "cursor.txt", .text = "_", .x = -262, .y = 64, .type = Type::Pink, .align = kLeft | kMiddle},
                {.name = "macro_display.txt", .x = 0, .y = 38, .type = Type::Small, .align = kCenter | kMiddle}},
  };
  PanelWriter writer(panel);
  writer.AddAll(panel);
  const struct {
    const char* view;
    Keys::Modifier modifier;
  } panels[] = {{"keypanel_regular.view", Keys::kNoModifier},
                {"keypanel_shift.view", Keys::kShift},
                {"keypanel_caps.view", Keys::kCapsLock}};
  for (const auto& keyPanel : panels) {
    Rnd::View* view = writer.AddView({.name = keyPanel.view, .hidden = keyPanel.modifier != Keys::kNoModifier});
    const Keys::Grid& grid = Keys::Rows(keyPanel.modifier);
    for (int row = 0; row < Keys::kRows; ++row) {
      const bool evenRow = row == kFunctionKeyRow;
      const float evenCells = static_cast<float>(Keys::kColumns) / static_cast<float>(KeysInRow(grid[row]));
      float start = 0;
      for (int first = 0; first < Keys::kColumns;) {
        const std::string_view key = grid[row][first];
        int last = first;
        while (last + 1 < Keys::kColumns && grid[row][last + 1] == key) ++last;
        const std::string name(Keys::ButtonName(key).View());
        const float cells = evenRow ? evenCells : static_cast<float>(last - first + 1);
        if (!evenRow) start = static_cast<float>(first);
        if (Rnd::Button::Find(name.c_str())) {
          AlsoDraw(view, name);
        } else {
          writer.AddButton({.name = name,
                            .label = KeyLabel(key),
                            .x = -Keys::kColumns * kCellWidth / 2 + (start + cells / 2) * kCellWidth,
                            .y = kKeysTop - row * kCellHeight,
                            .w = cells * kCellWidth - 4,
                            .h = kCellHeight - 4,
                            .parent = keyPanel.view});
        }
        start += cells;
        first = last + 1;
      }
    }
  }
  writer.AddTo(files);
}

// The help strip at the foot of the menus: the legend, and the info line above it, which opens out as it comes in
// and closes as it goes.

constexpr float kStripY = -196;

void AddHelpPanel(VornFiles& files) {
  const Panel panel{
      .folder = "metagame/shared",
      .panel = "options_sl",
      .prefix = "so",
      .enter = Enter::FromBelow,
      .boxes =
          {{.x = 0, .y = kStripY, .w = kScreenWidth - 24, .h = 48, .tone = Tone::Panel, .alpha = 0.9f, .framed = true}},
  };
  PanelWriter writer(panel);
  writer.AddAll(panel);
  // Over the strip, in the order the overlay fills them.
  Rnd::View* info = writer.AddView({.name = "sl_info.view"});
  for (int i = 1; i <= 6; ++i) {
    writer.AddText({.name = "sl_pan_opt_info_0" + std::to_string(i) + ".txt",
                    .x = 0,
                    .y = kStripY + 11,
                    .align = kLeft | kMiddle,
                    .parent = "sl_info.view"});
  }
  for (int i = 1; i <= 4; ++i) {
    writer.AddText(
        {.name = "sl_opt_title_0" + std::to_string(i) + ".txt", .x = 0, .y = kStripY - 11, .align = kLeft | kMiddle});
  }
  // The info line opens out from its middle and closes into it again, so that it stands centred at every moment of
  // a change, as it does when it rests. Scale keys multiply the turn that is there, so still turn keys set it
  // afresh each frame.
  Scene& scene = writer.GetScene();
  constexpr float kFrames = 90;
  constexpr float kClosed = 0.05f;
  const auto widths = [&](const std::string& prefix, float from, float to) {
    Rnd::TransAnim* keys = scene.Keys((prefix + ".keys").c_str(), scene.View((prefix + ".anim").c_str()), info,
                                      {{0, {0, 0, 0}}, {kFrames, {0, 0, 0}}}, {{0, 0}, {kFrames, 0}});
    keys->ScaleKeys() = {{.value = {from, 1, 1}, .frame = 0}, {.value = {to, 1, 1}, .frame = kFrames}};
    keys->SortScaleKeys();
  };
  widths("so_TT_01", kClosed, 1);
  widths("so_TT_02", 1, kClosed);
  // The overlay shows its view alone, and its lines itself.
  writer.KeepPartsInPack(writer.Root());
  writer.AddTo(files);
}

// The side panels: small gadgets of spinning bars and an equaliser, looping on the menu clock.

/// The frames first, so that the gadgets draw over them.
void AddBoxesThenViews(PanelWriter& writer, const Panel& panel) {
  for (const Box& box : panel.boxes) writer.AddBox(box);
  for (const View& view : panel.views) writer.AddView(view);
}

/// A ring of bars that turns once a period.
void AddSpinner(PanelWriter& writer, Rnd::View* view, const std::string& name, int bars, float radius, Tone tone,
                float period) {
  Scene& scene = writer.GetScene();
  Rnd::View* ring = scene.View((name + "_ring.view").c_str(), view);
  for (int i = 0; i < bars; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(bars);
    Rnd::Mesh* bar = scene.Quad((name + "_bar" + std::to_string(i) + ".mesh").c_str(), ring, 6, 14,
                                writer.ToneMaterial(i % 2 ? tone : Tone::White, 0.85f),
                                {radius * std::cos(angle), 0, radius * std::sin(angle)});
    bar->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
  }
  scene.Keys((name + "_spin.keys").c_str(), view, ring, {{0, {}}, {period, {}}},
             {{0, 0}, {period / 2, 3.1415927f}, {period, 6.2831853f}}, {0, 1, 0});
  view->AddMinMaxLoop(0, period, true);
}

/// Bars that rise and fall out of step.
void AddEqualiser(PanelWriter& writer, Rnd::View* view, const std::string& name, int bars, Tone tone) {
  Scene& scene = writer.GetScene();
  constexpr float kPeriod = 900;
  for (int i = 0; i < bars; ++i) {
    const float x = (static_cast<float>(i) - (bars - 1) / 2.0f) * 9;
    Rnd::Mesh* bar = scene.Quad((name + "_bar" + std::to_string(i) + ".mesh").c_str(), view, 6, 6,
                                writer.ToneMaterial(tone, 0.9f), {x, 0, 0});
    bar->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
    std::vector<std::pair<float, Vector3>> keys;
    for (int step = 0; step <= 6; ++step) {
      const float phase = 6.2831853f * (step / 6.0f + static_cast<float>(i * 3 % bars) / bars);
      keys.push_back({kPeriod * step / 6, {x, 0, 10 + 9 * std::sin(phase)}});
    }
    scene.Keys((name + "_bar" + std::to_string(i) + ".keys").c_str(), view, bar, keys);
  }
  view->AddMinMaxLoop(0, kPeriod, true);
}

void AddSidePanels(VornFiles& files) {
  {
    const Panel panel{.folder = "metagame/shared",
                      .panel = "left_panel_large",
                      .prefix = "lll",
                      .enter = Enter::FromLeft,
                      .views = {{.name = "lll_gizmo.view"}, {.name = "lll_gizmo_kscope.view"}},
                      .boxes = {{.x = -286, .y = -20, .w = 52, .h = 200, .framed = true}}};
    PanelWriter writer(panel);
    AddBoxesThenViews(writer, panel);
    writer.Find("lll_gizmo.view")->SetLocalPos({-286, 0, 40});
    writer.Find("lll_gizmo_kscope.view")->SetLocalPos({-286, 0, -70});
    AddSpinner(writer, writer.Find("lll_gizmo.view"), "lll_gizmo", 8, 16, Tone::Blue, 2400);
    AddSpinner(writer, writer.Find("lll_gizmo_kscope.view"), "lll_kscope", 6, 12, Tone::Pink, 1600);
    writer.AddTo(files);
  }
  {
    const Panel panel{.folder = "metagame/shared",
                      .panel = "left_panel_small",
                      .prefix = "lls",
                      .enter = Enter::FromLeft,
                      .views = {{.name = "lls_gyro.view"}, {.name = "lls_gizmo_kscope.view"}},
                      .boxes = {{.x = -286, .y = -40, .w = 52, .h = 120, .framed = true}}};
    PanelWriter writer(panel);
    AddBoxesThenViews(writer, panel);
    writer.Find("lls_gyro.view")->SetLocalPos({-286, 0, -10});
    writer.Find("lls_gizmo_kscope.view")->SetLocalPos({-286, 0, -70});
    AddSpinner(writer, writer.Find("lls_gyro.view"), "lls_gyro", 6, 14, Tone::Yellow, 2000);
    AddSpinner(writer, writer.Find("lls_gizmo_kscope.view"), "lls_kscope", 5, 10, Tone::Blue, 1400);
    writer.AddTo(files);
  }
  {
    const Panel panel{
        .folder = "metagame/shared",
        .panel = "right_panel_large",
        .prefix = "rpl",
        .enter = Enter::FromRight,
        .views = {{.name = "rpl_gizmo.view"}, {.name = "rpl_gizmo_eq.view"}, {.name = "rpl_gizmo_kscope.view"}},
        .boxes = {{.x = 286, .y = -20, .w = 52, .h = 200, .framed = true}}};
    PanelWriter writer(panel);
    AddBoxesThenViews(writer, panel);
    writer.Find("rpl_gizmo.view")->SetLocalPos({286, 0, 50});
    writer.Find("rpl_gizmo_eq.view")->SetLocalPos({286, 0, -30});
    writer.Find("rpl_gizmo_kscope.view")->SetLocalPos({286, 0, -90});
    AddSpinner(writer, writer.Find("rpl_gizmo.view"), "rpl_gizmo", 8, 16, Tone::Pink, 2400);
    AddEqualiser(writer, writer.Find("rpl_gizmo_eq.view"), "rpl_eq", 5, Tone::Green);
    AddSpinner(writer, writer.Find("rpl_gizmo_kscope.view"), "rpl_kscope", 6, 12, Tone::Blue, 1600);
    writer.AddTo(files);
  }
  {
    // Midway between the results' statistics panel (its foot at -116) and the help strip (its top at -172), clear of
    // both; the equaliser's bars rise and fall within the frame.
    constexpr float kGizmoY = -144, kGizmoHeight = 32;
    const Panel panel{.folder = "metagame/shared",
                      .panel = "end_game_gizmo",
                      .prefix = "egg",
                      .enter = Enter::FromBelow,
                      .views = {{.name = "egg_eq.view"}},
                      .boxes = {{.x = 0, .y = kGizmoY, .w = 220, .h = kGizmoHeight, .framed = true}}};
    PanelWriter writer(panel);
    AddBoxesThenViews(writer, panel);
    writer.Find("egg_eq.view")->SetLocalPos({0, 0, kGizmoY - 10});
    AddEqualiser(writer, writer.Find("egg_eq.view"), "egg_eq", 21, Tone::Blue);
    writer.AddTo(files);
  }
}

void AddWidgetPanels(VornFiles& files) {
  AddDialoguePanel(files);
  AddKeyboardPanel(files);
  AddHelpPanel(files);
  AddSidePanels(files);
}

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddWidgetPanels);

}  // namespace
}  // namespace sampledisc
