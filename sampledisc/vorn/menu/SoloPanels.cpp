// The panels of the offline road: the main menu, the mode, skill, song and arena choices, the loading screen, the
// results, the tutorials, the pauses and the last screen of a run.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"

namespace sampledisc {
namespace {

using namespace menu;

/// Buttons "<format>" with 1 to count, one under the other from `top`.
std::vector<Button> Column(const char* format, int count, float x, float top, float step = kRowStep,
                           float w = kButtonWidth, float h = kButtonHeight) {
  std::vector<Button> buttons;
  for (int n = 1; n <= count; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    buttons.push_back({.name = name, .x = x, .y = top - step * (n - 1), .w = w, .h = h});
  }
  return buttons;
}

/// A framed face behind a column of `count` rows.
Box ColumnFace(int count, float x, float top, float step = kRowStep, float w = kButtonWidth) {
  const float bottom = top - step * (count - 1);
  return {.x = x, .y = (top + bottom) / 2, .w = w + 32, .h = top - bottom + kButtonHeight + 28, .framed = true};
}

/// The box inside a view of the panel.
Box Framed(Box box, const char* parent) {
  box.parent = parent;
  return box;
}

/// A plain menu of buttons on a face.
void AddButtonMenu(VornFiles& files, const char* folder, const char* panel, const char* prefix, const char* format,
                   int count, float top) {
  AddPanel(files, {.folder = folder,
                   .panel = panel,
                   .prefix = prefix,
                   .enter = Enter::FromRight,
                   .boxes = {ColumnFace(count, kColumnX, top)},
                   .buttons = Column(format, count, kColumnX, top)});
}

void AddMainMenu(VornFiles& files) {
  const char* names[] = {"ms_tut.but", "ms_solo.but", "ms_multi.but", "ms_net.but", "ms_options.but"};
  std::vector<Button> buttons;
  constexpr float kRowTop = 70;
  for (int i = 0; i < 5; ++i) {
    buttons.push_back(
        {.name = names[i], .x = kColumnX, .y = kRowTop - kRowStep * i, .w = kButtonWidth, .h = kButtonHeight});
  }
  AddPanel(files, {.folder = "metagame/_Solo",
                   .panel = "2_main",
                   .prefix = "fm",
                   .enter = Enter::FromRight,
                   .boxes = {ColumnFace(5, kColumnX, kRowTop)},
                   .buttons = buttons});
}

void AddTutorialMenu(VornFiles& files) {
  AddButtonMenu(files, "metagame/Shared", "tutorial", "tut", "tut_0%d.but", 2, 40);
}

/// The mode menu's prefix is empty, so its enter animation is the one named "_EE.anim"; the game loading screen,
/// whose prefix is empty too, finds the same one and plays it on a view that is hidden by then.
void AddModeMenu(VornFiles& files) {
  const Panel panel{.folder = "metagame/Shared",
                    .panel = "sm_mode",
                    .enter = Enter::None,
                    .boxes = {ColumnFace(2, kColumnX, 40)},
                    .buttons = Column("smm_0%d.but", 2, kColumnX, 40)};
  PanelWriter writer(panel);
  writer.AddAll(panel);
  constexpr float kEnterFrames = 150;
  Scene& scene = writer.GetScene();
  Rnd::View* anim = scene.View("_EE.anim");
  scene.Keys("_EE.keys", anim, writer.Root(), {{0, {0, 0, 0}}, {kEnterFrames, {kScreenWidth, 0, 0}}});
  writer.AddTo(files);
}

void AddSkillMenu(VornFiles& files) {
  AddButtonMenu(files, "metagame/_Solo", "gameskill", "smgs", "smgs_0%d.but", 3, 50);
}

/// The arena screen shows the layout view "arena_<count>_buts.view" for the number of arenas on offer. Each layout
/// draws a face of that many rows and the first that many buttons, so that no empty rows stand below the last arena;
/// the buttons and faces stay in the panel's own view for their place, but only the layouts draw them. The list and
/// the arena's picture stand as one pair about the middle of the screen.
void AddArenaChoice(VornFiles& files) {
  constexpr int kArenas = 9;
  constexpr float kRowTop = 66, kStep = 24, kX = -100, kWidth = 200, kPictureX = 130;
  const Panel panel{.folder = "metagame/_Solo",
                    .panel = "arena_sel",
                    .prefix = "as",
                    .enter = Enter::FromRight,
                    .views = {{.name = "arena_butts.view"}},
                    .boxes = {{.x = kPictureX, .y = 0, .w = 196, .h = 150, .framed = true}},
                    .buttons = Column("as_0%d.but", kArenas, kX, kRowTop, kStep, kWidth, 22)};
  PanelWriter writer(panel);
  writer.AddAll(panel);
  Scene& scene = writer.GetScene();
  Rnd::View* root = writer.Root();
  const auto moveToLayout = [root](Rnd::View* layout, const std::string& name) {
    auto* drawable = Rnd::Manager::Find<Rnd::Drawable>(name.c_str());
    if (!drawable) throw std::logic_error("arena_sel has no " + name);
    root->RemoveDraw(drawable);
    layout->AddDraw(drawable);
  };
  std::vector<Rnd::View*> layouts;
  for (int count = 1; count <= kArenas; ++count) {
    Rnd::View* layout = layouts.emplace_back(scene.View(("arena_" + std::to_string(count) + "_buts.view").c_str()));
    Box face = ColumnFace(count, kX, kRowTop, kStep, kWidth);
    face.name = "as_face" + std::to_string(count) + ".mesh";
    writer.AddBox(face);
    moveToLayout(layout, face.name + ".frame");
    moveToLayout(layout, face.name);
  }
  for (int button = 1; button <= kArenas; ++button) {
    const std::string name = "as_0" + std::to_string(button) + ".but";
    for (int count = button; count <= kArenas; ++count) {
      for (const char* part : {".mesh", ".txt"}) {
        layouts[static_cast<size_t>(count - 1)]->AddDraw(Rnd::Manager::Find<Rnd::Drawable>((name + part).c_str()));
      }
    }
    for (const char* part : {".mesh", ".txt"})
      root->RemoveDraw(Rnd::Manager::Find<Rnd::Drawable>((name + part).c_str()));
  }
  Rnd::Tex* first = scene.Texture("gArena1.tex", "", 8, 8, 32);
  scene.Texture("gArena2.tex", "", 8, 8, 32);
  Rnd::Mat* screenshot = scene.Material("as_screenshot.mat", Colour(Tone::White), first);
  Rnd::Mesh* mesh = scene.Quad("as_arena_panel.mesh", writer.Root(), 184, 138, screenshot, {kPictureX, 0, 0});
  mesh->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
  writer.AddTo(files);
}

void AddLoadingPanel(VornFiles& files) {
  AddPanel(files, {.folder = "metagame/Transition",
                   .panel = "loadgame",
                   .enter = Enter::None,
                   .boxes = {{.w = kScreenWidth + 8, .h = kScreenHeight + 8, .tone = Tone::Ground},
                             {.x = 0, .y = -4, .w = 300, .h = 110, .framed = true},
                             {.x = 0, .y = -2, .w = 180, .h = 3, .tone = Tone::Pink}},
                   .texts = {{.name = "loading.txt", .x = 0, .y = 22, .type = Type::Title, .align = kCenter | kMiddle},
                             {.name = "event.txt", .x = 0, .y = -28, .type = Type::Pink, .align = kCenter | kMiddle}}});
}

void AddDemoEndPanel(VornFiles& files) {
  AddPanel(files,
           {.folder = "metagame/_Net",
            .panel = "fdemo_end",
            .prefix = "fde",
            .enter = Enter::None,
            .boxes = {{.w = kScreenWidth + 8, .h = kScreenHeight + 8, .tone = Tone::Ground},
                      {.x = 0, .y = 10, .w = 420, .h = 150, .framed = true}},
            .texts = {{.name = "fde_thanks.txt",
                       .text = "THANKS FOR PLAYING",
                       .x = 0,
                       .y = 40,
                       .type = Type::Title,
                       .align = kCenter | kMiddle},
                      {.name = "fde_name.txt",
                       .text = "VORNATICA",
                       .x = 0,
                       .y = 4,
                       .type = Type::Pink,
                       .align = kCenter | kMiddle},
                      {.name = "fde_key.txt",
                       .text = "d",
                       .x = -60,
                       .y = -36,
                       .type = Type::Controller,
                       .align = kCenter | kMiddle},
                      {.name = "fde_finish.txt", .text = "to finish", .x = -40, .y = -36, .align = kLeft | kMiddle}}});
}

/// The result buttons stand right, the statistics panel left.
constexpr float kResultX = 170;

void AddResultPanels(VornFiles& files) {
  AddPanel(files, {.folder = "metagame/_Solo",
                   .panel = "end_game_butts",
                   .prefix = "egb",
                   .enter = Enter::FromRight,
                   .boxes = {ColumnFace(2, kResultX, 30, kRowStep, 200)},
                   .buttons = Column("egb_0%d.but", 2, kResultX, 30, kRowStep, 200)});
  AddPanel(files, {.folder = "metagame/_Solo",
                   .panel = "end_win_butts",
                   .prefix = "egwb",
                   .enter = Enter::FromRight,
                   .boxes = {ColumnFace(3, kResultX, 50, kRowStep, 200)},
                   .buttons = Column("egwb_0%d.but", 3, kResultX, 50, kRowStep, 200)});
  AddPanel(files,
           {.folder = "metagame/_Solo",
            .panel = "end_game_congrats",
            .prefix = "egc",
            .enter = Enter::Drop,
            .boxes = {{.x = 0, .y = 0, .w = 360, .h = 200, .framed = true}},
            .texts = {{.name = "egc_congrat1.txt", .x = 0, .y = 60, .type = Type::Title, .align = kCenter | kMiddle},
                      {.name = "egc_congrat2.txt", .x = 0, .y = 30, .align = kCenter | kMiddle},
                      {.name = "egc_congrat3.txt", .x = 0, .y = 6, .align = kCenter | kMiddle},
                      {.name = "egc_congrat4.txt", .x = 0, .y = -18, .align = kCenter | kMiddle}},
            .buttons = {{.name = "egc_continue.but", .x = 0, .y = -62, .w = 200, .h = kButtonHeight}}});
}

void AddStatsPanel(VornFiles& files) {
  // The rows stay inside the panel's frame, which stands between the title bar (its foot at 109) and the bottom
  // gizmo (which the win screen shows below it, its top at -128), clear of both. The heads of two lines ("% of song"
  // over "complete:") are set in the same type as the others, their lines closer than the rows, with the value
  // beside their middle.
  constexpr float kX = -110, kHeadX = -250, kValueX = 30, kTop = 104, kBottom = -116;
  constexpr float kRow = 21, kLinePitch = 16;
  Panel panel{.folder = "metagame/_Solo",
              .panel = "end_game_stats",
              .prefix = "egs",
              .enter = Enter::FromLeft,
              .boxes = {{.x = kX, .y = (kTop + kBottom) / 2, .w = 320, .h = kTop - kBottom, .framed = true}},
              .pictures = {{.name = "egs_vorn.mesh",
                            .x = kX + 120,
                            .y = kTop - 27,
                            .w = 48,
                            .h = 48,
                            .tone = Tone::Blue,
                            .material = "vorn.mat",
                            .lit = true},
                           {.name = "egs_rank.mesh",
                            .x = kX,
                            .y = kTop - 52,
                            .w = 280,
                            .h = 2,
                            .tone = Tone::Yellow,
                            .material = "egs_rank.mat"}}};
  auto head = [&](const char* name, float y, Type type = Type::Blue) {
    panel.texts.push_back({.name = name, .x = kHeadX, .y = y, .type = type, .align = kLeft | kMiddle});
  };
  auto value = [&](const char* name, float y, float wrap = 0) {
    panel.texts.push_back(
        {.name = name, .x = kValueX, .y = y, .type = Type::Plain, .align = kRight | kMiddle, .wrap = wrap});
  };
  head("egs_stats_pan.txt", kTop - 16, Type::Title);
  panel.texts.push_back(
      {.name = "egs_vornname.txt", .x = kHeadX, .y = kTop - 38, .type = Type::Pink, .align = kLeft | kMiddle});
  float y = kTop - 68;
  const auto row = [&](const char* headName, const char* valueName, float wrap = 0) {
    head(headName, y);
    value(valueName, y, wrap);
    y -= kRow;
  };
  const auto twoLineRow = [&](const char* firstHead, const char* secondHead, const char* valueName) {
    head(firstHead, y);
    head(secondHead, y - kLinePitch);
    value(valueName, y - kLinePitch / 2);
    y -= kLinePitch + kRow;
  };
  row("egs_score_head.txt", "egs_score_val.txt");
  row("egs_song_head.txt", "egs_song_val.txt", 180);
  row("egs_skill_head.txt", "egs_skill_val.txt");
  twoLineRow("egs_complete_head_01.txt", "egs_complete_head_02.txt", "egs_complete_val.txt");
  twoLineRow("egs_phrase_head_01.txt", "egs_phrase_head_02.txt", "egs_phrase_val.txt");
  row("egs_hot_head.txt", "egs_hot_val.txt");
  AddPanel(files, panel);
}

/// A pause panel: a shade over the game, a face with the title and one line a button.
struct PauseRow {
  const char* glyph;  ///< in the controller font, or a word
  bool word;
};

void AddPausePanel(VornFiles& files, const char* panelName, const char* prefix, const char* optionFormat,
                   const std::vector<PauseRow>& rows, const char* title) {
  constexpr float kRowTop = 50, kStep = 30;
  const int count = static_cast<int>(rows.size());
  Panel panel{
      .folder = "metagame/Transition",
      .panel = panelName,
      .prefix = prefix,
      .enter = Enter::Drop,
      .boxes =
          {{.w = kScreenWidth + 8, .h = kScreenHeight + 8, .tone = Tone::Shade},
           {.x = 0, .y = kRowTop - kStep * (count - 1) / 2.0f + 14, .w = 320, .h = kStep * count + 70, .framed = true}},
      .texts = {{.name = title, .x = 0, .y = kRowTop + 44, .type = Type::Title, .align = kCenter | kMiddle}}};
  for (int i = 0; i < count; ++i) {
    const float y = kRowTop - kStep * i;
    char name[64];
    std::snprintf(name, sizeof name, optionFormat, i + 1);
    panel.texts.push_back({.name = name, .x = -40, .y = y, .align = kLeft | kMiddle});
    panel.texts.push_back({.name = std::string(prefix) + "_key" + std::to_string(i + 1) + ".txt",
                           .text = rows[i].glyph,
                           .x = -60,
                           .y = y,
                           .type = rows[i].word ? Type::Key : Type::Controller,
                           .align = kRight | kMiddle});
  }
  AddPanel(files, panel);
}

void AddPausePanels(VornFiles& files) {
  const PauseRow start{"START", true}, triangle{"b", false}, cross{"d", false}, square{"a", false}, circle{"c", false};
  AddPausePanel(files, "pause_multi", "pmgr", "pmgr_opt%d.txt", {start, triangle, cross}, "pmgr_paused.txt");
  // The multiplayer remix pause shows this panel and titles it through the solo remix pause's title, which stands
  // in the same place: the two files share that object.
  AddPausePanel(files, "pause_net", "pngr", "pngr_opt%d.txt", {start, triangle}, "psr_paused.txt");
  AddPausePanel(files, "pause_solo", "psgr", "psgr_opt%d.txt", {start, triangle, cross, square, circle},
                "psgr_paused.txt");
  AddPausePanel(files, "pause_soloremix", "psr", "psr_opt%d.txt", {start, triangle, square, circle}, "psr_paused.txt");
}

constexpr float kStageColumn = -190, kStageRowTop = 70, kStageStep = 28, kStageTvX = 100, kStageTvY = 10;

/// The stage panel's views, frames and texts; its buttons come after.
Panel StagePanelLayout() {
  constexpr float kBelowColumn = kStageRowTop - kStageStep * 5 - 14;
  return Panel{
      .folder = "metagame/_Solo",
      .panel = "stage_sel",
      .prefix = "ss",
      .enter = Enter::FromRight,
      // Views draw in this order, and all of them before the panel's own texts.
      .views = {{.name = "ss_faces.view"},
                {.name = "ss_wires.view"},
                {.name = "stage_buts.view"},
                {.name = "sstv.view"},
                {.name = "stage_bonus_group.view"},
                {.name = "ss_hidden.view", .hidden = true}},
      .boxes = {Framed(ColumnFace(5, kStageColumn, kStageRowTop, kStageStep, 150), "ss_faces.view"),
                Box{.x = kStageTvX, .y = kStageTvY, .w = 300, .h = 146, .parent = "ss_faces.view", .framed = true}},
      .texts = {{.name = "ss_label.txt", .x = kStageTvX, .y = 96, .type = Type::Pink, .align = kCenter | kMiddle},
                {.name = "ss_genre_bpm.txt", .x = kStageTvX, .y = -78, .type = Type::Blue, .align = kCenter | kMiddle},
                {.name = "ss_bio.txt",
                 .x = kStageTvX - 150,
                 .y = -96,
                 .type = Type::Small,
                 .align = kLeft | menu::kTop,
                 .wrap = 300},
                {.name = "ss_score.txt", .x = kStageColumn, .y = kBelowColumn - 8, .align = kCenter | kMiddle},
                {.name = "ss_warning.txt",
                 .x = kStageTvX - 130,
                 .y = kStageTvY,
                 .type = Type::Pink,
                 .align = kLeft | kMiddle,
                 .wrap = 260},
                {.name = "ss_stage_bonus.txt",
                 .x = kStageColumn - 80,
                 .y = kBelowColumn - 28,
                 .type = Type::Small,
                 .align = kLeft | kMiddle,
                 .parent = "stage_bonus_group.view"},
                {.name = "ss_stage_bonus_val.txt",
                 .x = kStageColumn + 80,
                 .y = kBelowColumn - 28,
                 .type = Type::Small,
                 .align = kRight | kMiddle,
                 .parent = "stage_bonus_group.view"},
                {.name = "ss_stage_beat.txt",
                 .x = kStageColumn - 80,
                 .y = kBelowColumn - 44,
                 .type = Type::Small,
                 .align = kLeft | kMiddle,
                 .parent = "stage_bonus_group.view"},
                {.name = "ss_stage_beat_val.txt",
                 .x = kStageColumn + 80,
                 .y = kBelowColumn - 44,
                 .type = Type::Small,
                 .align = kRight | kMiddle,
                 .parent = "stage_bonus_group.view"}}};
}

/// The wires under the five game buttons, the six stage buttons, and the unused indicators and arrows.
void AddStageButtons(Panel& panel) {
  for (int n = 1; n <= 5; ++n) {
    panel.boxes.push_back({.name = "ss_butt_wire_0" + std::to_string(n) + ".mesh",
                           .x = kStageColumn,
                           .y = kStageRowTop - kStageStep * (n - 1),
                           .w = 160,
                           .h = 30,
                           .tone = Tone::Pink,
                           .parent = "ss_wires.view"});
  }
  for (Button button : Column("ss_stage%d.but", 6, kStageColumn, kStageRowTop, kStageStep, 150, 24)) {
    button.parent = button.name == "ss_stage6.but" ? "ss_hidden.view" : "stage_5buts.view";
    panel.buttons.push_back(button);
  }
  // What this disc does not use: the song indicators and the arrows stay in a hidden view.
  for (int n = 1; n <= 7; ++n) {
    const std::string number = "0" + std::to_string(n);
    panel.buttons.push_back({.name = "ss_ind_" + number + ".but", .w = 10, .h = 10, .parent = "ss_hidden.view"});
    panel.boxes.push_back(
        {.name = "ss_ind_wire_" + number + ".mesh", .w = 12, .h = 12, .tone = Tone::Pink, .parent = "ss_hidden.view"});
  }
  for (int n = 1; n <= 6; ++n) {
    const std::string number = "0" + std::to_string(n);
    panel.buttons.push_back({.name = "ss_left_" + number + ".but", .w = 12, .h = 12, .parent = "ss_hidden.view"});
    panel.buttons.push_back({.name = "ss_right_" + number + ".but", .w = 12, .h = 12, .parent = "ss_hidden.view"});
  }
}

/// The remix layout shows the first four of the game layout's buttons.
void ShareRemixButtons(Rnd::View& fourButtons) {
  for (int n = 1; n <= 4; ++n) {
    const Rnd::Button* button = Rnd::Button::Find(("ss_stage" + std::to_string(n) + ".but").c_str());
    for (Rnd::Drawable* part :
         {static_cast<Rnd::Drawable*>(button->GetMesh()), static_cast<Rnd::Drawable*>(button->GetText())}) {
      fourButtons.AddDraw(part);
    }
    fourButtons.AddTrans(button->GetMesh());
    fourButtons.AddTrans(button->GetText());
  }
}

/// The television's slide-in keys, the song pictures and the faces that show them.
void AddStageTelevision(PanelWriter& writer) {
  Scene& scene = writer.GetScene();
  Rnd::View* tv = writer.Find("sstv.view");
  scene.Keys("stage_sel_tv_panel.tnm", nullptr, tv, {{0, tv->LocalXfm().pos}, {100, tv->LocalXfm().pos}});
  scene.Texture("lvlstate_unlock.bmp", "", 8, 8, 32);
  scene.Texture("lvlstate_won_sel.bmp", "", 8, 8, 32);
  Rnd::Tex* label = scene.Texture("gSongLabel1.tex", "", 8, 8, 32);
  scene.Texture("gSongLabel2.tex", "", 8, 8, 32);
  Rnd::Tex* logo = scene.Texture("gSongLogo1.tex", "", 8, 8, 32);
  scene.Texture("gSongLogo2.tex", "", 8, 8, 32);
  struct Face {
    const char* mesh;
    const char* mat;
    Rnd::Tex* tex;
    float y, w, h;
    Tone tone;
    Rnd::View* parent;
  };
  Rnd::View* hidden = writer.Find("ss_hidden.view");
  // The left faces never get a picture, and the screen colours every face white whenever a song's pictures arrive:
  // standing under the right faces, they would show as white boxes until the right faces' pictures are drawn.
  const Face faces[] = {
      {"sstv_label_left.mesh", "ss_tv_left.mat", nullptr, kStageTvY + 24, 160, 90, Tone::Ground, hidden},
      {"sstv_label_right.mesh", "ss_tv_right.mat", label, kStageTvY + 24, 160, 90, Tone::White, tv},
      {"sstv_logo left.mesh", "ss_tv_logo_left.mat", nullptr, kStageTvY - 46, 160, 32, Tone::Ground, hidden},
      {"sstv_logo right.mesh", "ss_tv_logo_right.mat", logo, kStageTvY - 46, 160, 32, Tone::White, tv},
      {"ss_status_left.mesh", "ss_tv_status_left.mat", nullptr, 0, 16, 16, Tone::Green, hidden},
      {"ss_status_right.mesh", "ss_tv_status_right.mat", nullptr, 0, 16, 16, Tone::Green, hidden},
  };
  for (const Face& face : faces) {
    Rnd::Mat* mat = scene.Material(face.mat, Colour(face.tone), face.tex);
    Rnd::Mesh* mesh = scene.Quad(face.mesh, face.parent, face.w, face.h, mat, {kStageTvX, 0, face.y});
    mesh->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
  }
}

/// The song choice: the stage column on the left, the television with the song's pictures and texts on the right.
/// The column's layouts hold their buttons: five for a game (the songs and the custom slot), four for a remix; the
/// sixth stage button belongs to neither.
void AddStagePanel(VornFiles& files) {
  Panel panel = StagePanelLayout();
  AddStageButtons(panel);
  PanelWriter writer(panel);
  Scene& scene = writer.GetScene();
  // The column's two layouts exist before the buttons that name them as their parent.
  scene.View("stage_5buts.view");
  Rnd::View* fourButtons = scene.View("stage_4buts.view");
  writer.AddAll(panel);
  ShareRemixButtons(*fourButtons);
  AddStageTelevision(writer);
  writer.AddTo(files);
}

void AddSoloPanels(VornFiles& files) {
  AddMainMenu(files);
  AddTutorialMenu(files);
  AddModeMenu(files);
  AddSkillMenu(files);
  AddArenaChoice(files);
  AddLoadingPanel(files);
  AddDemoEndPanel(files);
  AddResultPanels(files);
  AddStatsPanel(files);
  AddPausePanels(files);
  AddStagePanel(files);
}

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddSoloPanels);

}  // namespace
}  // namespace sampledisc
