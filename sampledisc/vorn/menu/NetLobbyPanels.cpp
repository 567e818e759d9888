// The panels of the online lobby: the lobby server's locations, the network configurations, the lobby's buttons
// with the panels beside them (the games, the players, the instructions), the game search and its results.

#include <cstdint>
#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace sampledisc {
namespace {

using namespace menu;

// Each panel of this lobby is written under this one folder.
constexpr const char* kFolder = "metagame/_Net";

/// The area beside the lobby buttons that the lobby's panels share.
constexpr float kPanelX = 85, kPanelY = 5, kPanelW = 420, kPanelH = 200;
/// The top of the panel's inside.
constexpr float kPanelTop = kPanelY + kPanelH / 2;

// Pads a number to two digits for the names of numbered parts: 7 gives "07" and 12 gives "12".
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

/// The panel's own boxes first, so that its views draw over them; then the rest in the writer's order.
void AddBackFirst(PanelWriter& writer, const Panel& panel) {
  // A box without a parent goes in first because depth testing is no help here: what is added
  // later draws over what came before. That is how a translucent cursor bar ends up behind the
  // text of its row.
  for (const Box& box : panel.boxes)
    if (box.parent.empty()) writer.AddBox(box);
  // The views come before the boxes, pictures and texts that name them as parents, so that each
  // parent exists when its child looks for it. A view that has a parent itself must stand after it
  // in the list, as the instruction panel's three views do.
  for (const View& view : panel.views) writer.AddView(view);
  for (const Box& box : panel.boxes)
    if (!box.parent.empty()) writer.AddBox(box);
  for (const Picture& picture : panel.pictures) {
    // Avatars take the burned name on a second stage; songs and ranks take their picture on the only one.
    if (picture.material.find("_char_") != std::string::npos) {
      // The choice goes by the material's name alone: "nsh_char_01.mat" comes here,
      // "nsh_rank_01.mat" goes on to the code below. Renaming a material can therefore change how
      // its picture is built.
      writer.AddPicture(picture);
      continue;
    }
    Scene& scene = writer.GetScene();
    // The tone tints whatever picture the stage later shows. The rank pictures are white with
    // their shape in the alpha, so a yellow tone gives yellow bars.
    Rnd::Mat* mat = scene.Material(picture.material.c_str(), Colour(picture.tone));
    // The material is made without a texture, so it has no picture yet; the stage is the place
    // that one can be put in later.
    mat->AddStage();
    // The screen's plane is x and z, with y pointing away from the camera, so a picture's y goes
    // into the third coordinate.
    Rnd::Mesh* mesh = scene.Quad(picture.name.c_str(), writer.Find(picture.parent), picture.w, picture.h, mat,
                                 {picture.x, 0, picture.y});
    // With the depth test off, the order of adding alone decides what covers what.
    mesh->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
  }
  // Texts follow the boxes and pictures so that they stay readable on top of them.
  for (const Text& text : panel.texts) writer.AddText(text);
  for (const Button& button : panel.buttons) writer.AddButton(button);
}

// Enough for a panel that is all description. A panel that must add parts or change a text
// afterwards takes the same three steps itself, with its extra work between the second and the
// third.
void Write(VornFiles& files, const Panel& panel) {
  PanelWriter writer(panel);
  AddBackFirst(writer, panel);
  writer.AddTo(files);
}

/// A list cell is measured against its width without being wrapped.
void Measure(Rnd::Text* text, float width) {
  // A name that finds nothing is passed over silently, so a misspelt one shows only as a cell that
  // keeps its default width.
  if (!text) return;
  text->SetWrapWidth(width);
  text->SetWordWrap(false);
}

/// Five bars of an equaliser that rise and fall on the menu clock, under `name`.
void AddEqualiser(PanelWriter& writer, const std::string& name, float x, float y) {
  Scene& scene = writer.GetScene();
  // Starts hidden: its screen shows it, with the panel or once its entrance is done.
  Rnd::View* eq = writer.AddView({.name = name, .hidden = true});
  // The length of one cycle; the key times below are fractions of it, so changing it changes the
  // speed and not the shape of the movement.
  constexpr float kLoop = 400;
  for (int bar = 0; bar < 5; ++bar) {
    // The bars are spaced around x: their centres lie at -24, -12, 0, 12 and 24 from it, and at 8
    // wide they leave gaps of 4. The whole is 56 wide.
    const float bx = x + (bar - 2) * 12.0f;
    Rnd::Mesh* mesh = writer.AddBox({.name = name + ".bar" + std::to_string(bar) + ".mesh",
                                     .x = bx,
                                     .y = y,
                                     .w = 8,
                                     .h = 16,
                                     .tone = bar % 2 ? Tone::Pink : Tone::Blue,
                                     .parent = name});
    // Multiplying by 3 modulo 5 shuffles the bars, so that neighbours rise by different amounts:
    // the remainders 0, 3, 1, 4, 2 give rises of 4, 13, 7, 16 and 10.
    const float rise = 4.0f + 3.0f * static_cast<float>((bar * 3) % 5);
    // The keys move the whole bar up and back rather than stretch it. The peaks fall at 120, 160,
    // 200, 240 and 280, one bar after another, and the last key equals the first so that the loop
    // has no jump.
    scene.Keys((name + ".keys" + std::to_string(bar)).c_str(), eq, mesh,
               {{0, {bx, 0, y}}, {kLoop * (0.3f + 0.1f * bar), {bx, 0, y + rise}}, {kLoop, {bx, 0, y}}});
  }
  // The loop must cover the same span as the keys; a shorter one would cut the bars off before
  // they are back down.
  eq->AddMinMaxLoop(0, kLoop, true);
}

/// The button whose state fonts colour a game table's rows, plain for a game that can be joined and disabled for one
/// that cannot; it draws nothing.
void AddFontButton(Panel& panel, const std::string& prefix) {
  // The fonts go by button state, with the disabled one last. Cell is blue and CellGrey faded, so
  // only a game that cannot be joined looks different.
  panel.buttons.push_back({.name = prefix + "_font_ex.but",
                           .fonts = {Type::Cell, Type::Cell, Type::Cell, Type::CellGrey},
                           .fontsOnly = true});
}

/// The four cells of a game table's row, JOIN, MODE, SKILL, SONG, and the column heads above them.
struct Columns {
  // The first four are the x at which each column's texts start. The width of the song column is
  // not read by AddGameTable; the callers hand it to Measure once the texts exist.
  float join, mode, skill, song, songWidth;
};

// Only adds to the panel's description; nothing exists until the caller passes the panel to
// AddBackFirst. The cells are made for one row, at rowY, and the number of rows serves just to
// place the down arrow. Every name starts with the prefix except the skill head's, which the
// caller gives whole.
void AddGameTable(Panel& panel, const std::string& prefix, const Columns& c, float left, float width, float headY,
                  float rowY, int rows, const std::string& skillHead) {
  // The heads hang from one view and the row's cells from another, so that either group can be
  // shown or hidden as a whole.
  const std::string titles = prefix + "_titles.view";
  const std::string line = prefix + "_line.view";
  panel.views.push_back({.name = titles});
  panel.views.push_back({.name = line});
  const float middle = left + width / 2;
  // It has no parent, so AddBackFirst puts it behind the row's text. The caller's framed box must
  // already be in the list, or it would cover the cursor.
  panel.boxes.push_back({.name = prefix + "_table_cursor.mesh",
                         .x = middle,
                         .y = rowY,
                         .w = width - 8,
                         .h = 18,
                         .tone = Tone::Pink,
                         .alpha = 0.45f});
  panel.boxes.push_back(
      {.name = prefix + "_up.mesh", .x = left + width - 10, .y = rowY + 12, .w = 10, .h = 6, .tone = Tone::Blue});
  // Rows are 20 apart, and the arrow stands 12 below the last one. With rowY 61 and 5 rows, the
  // last row is at 61 - 80 = -19 and the arrow at -31.
  panel.boxes.push_back({.name = prefix + "_down.mesh",
                         .x = left + width - 10,
                         .y = rowY - 20.0f * static_cast<float>(rows - 1) - 12,
                         .w = 10,
                         .h = 6,
                         .tone = Tone::Blue});
  // These three heads get no text here, unlike the skill head; the one named for the level stands
  // over the song column.
  const struct {
    const char* suffix;
    float x;
  } heads[] = {{"_join_head.txt", c.join}, {"_mode_head.txt", c.mode}, {"_level_head.txt", c.song}};
  for (const auto& head : heads)
    panel.texts.push_back(
        {.name = prefix + head.suffix, .x = head.x, .y = headY, .type = Type::Blue, .parent = titles});
  panel.texts.push_back(
      {.name = skillHead, .text = "SKILL", .x = c.skill, .y = headY, .type = Type::Blue, .parent = titles});
  // It lies across the heads at their own height, so the two are meant to take turns. It stays
  // outside the view of the heads, since hiding that view would otherwise hide this too.
  panel.texts.push_back({.name = prefix + "_refresh.txt",
                         .text = "REFRESHING...",
                         .x = middle,
                         .y = headY,
                         .type = Type::Pink,
                         .align = kCenter | kMiddle});
  // The cells are added in column order, which is their order within the row.
  const struct {
    const char* suffix;
    float x;
  } cells[] = {{"_join.txt", c.join}, {"_mode.txt", c.mode}, {"_skill.txt", c.skill}, {"_song.txt", c.song}};
  for (const auto& cell : cells)
    panel.texts.push_back({.name = prefix + cell.suffix, .x = cell.x, .y = rowY, .type = Type::Cell, .parent = line});
  AddFontButton(panel, prefix);
}

/// A list of locations in the middle of the screen.
void AddServerPanel(VornFiles& files) {
  // The centre of the first row. The highlight, both arrows, the title and the row's text are all
  // placed from it, but the framed box is not and has to be moved separately.
  constexpr float kTop = 88;
  Panel panel{
      .folder = kFolder,
      .panel = "serversel",
      .prefix = "sss",
      .enter = Enter::FromBelow,
      .views = {{.name = "sss_line.view"}},
      .boxes = {{.x = 0, .y = -30, .w = 300, .h = 270, .framed = true},
                {.name = "sss_hilite.mesh", .x = 0, .y = kTop, .w = 270, .h = 22, .tone = Tone::Pink, .alpha = 0.45f},
                {.name = "sss_up.mesh", .x = 130, .y = kTop + 14, .w = 12, .h = 6, .tone = Tone::Blue},
                {.name = "sss_down.mesh", .x = 130, .y = kTop - 25 * 11 - 14, .w = 12, .h = 6, .tone = Tone::Blue}},
      .texts = {{.name = "sss_server_pan.txt", .x = -162, .y = kTop, .type = Type::Title, .align = kRight | kMiddle},
                {.name = "sss_line.txt", .x = 0, .y = kTop, .align = kCenter | kMiddle, .parent = "sss_line.view"}}};
  Write(files, panel);
}

/// The configuration's three names under their heads, beside the left gizmo.
void AddConfigPanel(VornFiles& files) {
  // The arrows stand 20 inside the box's edges, which are at -130 and 250. Their height of 11 is
  // that of the first value below, 35 - 24, and must follow it if the rows move.
  Panel panel{.folder = kFolder,
              .panel = "net_config",
              .prefix = "ncfg",
              .enter = Enter::FromRight,
              .boxes = {{.x = 60, .y = -15, .w = 380, .h = 200, .framed = true}},
              .buttons = {{.name = "ncfg_left.but", .label = "<", .x = -110, .y = 11, .w = 20, .h = 20},
                          {.name = "ncfg_right.but", .label = ">", .x = 230, .y = 11, .w = 20, .h = 20}}};
  panel.texts.push_back({.name = "ncfg_netpan.txt", .x = 60, .y = 66, .type = Type::Title, .align = kCenter | kMiddle});
  const struct {
    const char* head;
    const char* value;
    float y;
  } rows[] = {{"ncfg_config_head.txt", "ncfg_config_val.txt", 35},
              {"ncfg_hard_head.txt", "ncfg_hard_val.txt", -15},
              {"ncfg_conn_head.txt", "ncfg_conn_val.txt", -65}};
  // Each value stands 24 under its head and the heads are 50 apart, so the heads are at 35, -15
  // and -65 and the values at 11, -39 and -89.
  for (const auto& row : rows) {
    panel.texts.push_back({.name = row.head, .x = -90, .y = row.y, .type = Type::Blue});
    panel.texts.push_back({.name = row.value, .x = -90, .y = row.y - 24, .type = Type::Plain});
  }
  Write(files, panel);
}

/// The lobby's seven buttons, in a column at the left.
void AddLobbyButtons(VornFiles& files) {
  Panel panel{.folder = kFolder,
              .panel = "net_main_butts",
              .prefix = "nmb",
              .enter = Enter::FromLeft,
              .boxes = {{.x = -225, .y = kPanelY, .w = 166, .h = kPanelH, .framed = true}}};
  // The names run from nmb_01.but to nmb_07.but and the centres from 84 down to -84. At 24 high
  // and 28 apart, the buttons leave gaps of 4. They get no labels here.
  for (int n = 1; n <= 7; ++n)
    panel.buttons.push_back(
        {.name = "nmb_" + Two(n) + ".but", .x = -225, .y = 84 - 28.0f * static_cast<float>(n - 1), .w = 150, .h = 24});
  Write(files, panel);
}

/// The instruction panel: one picture and one text for each of three gizmos, of which the screen draws one.
void AddInstructionPanel(VornFiles& files) {
  Panel panel{.folder = kFolder,
              .panel = "net_main_instruct",
              .prefix = "nmi",
              .enter = Enter::FromRight,
              .views = {{.name = "net_main_instruct_group.view"}},
              .boxes = {{.x = kPanelX, .y = kPanelY, .w = kPanelW, .h = kPanelH, .framed = true}}};
  // The prefix names all four parts of a gizmo: its view, picture, mark and instruction text.
  const struct {
    const char* prefix;
    Tone tone;
    const char* mark;
  } gizmos[] = {
      {"nmi_host", Tone::Pink, "HOST"}, {"nmi_find", Tone::Blue, "FIND"}, {"nmi_options", Tone::Yellow, "SET"}};
  for (const auto& gizmo : gizmos) {
    const std::string view = std::string(gizmo.prefix) + "_pan.view";
    // The three views lie on the same spot, so their parts would overlap if more than one were
    // drawn. The group view is already in the list, ahead of its children.
    panel.views.push_back({.name = view, .parent = "net_main_instruct_group.view"});
    panel.boxes.push_back({.name = std::string(gizmo.prefix) + "_pic.mesh",
                           .x = -40,
                           .y = kPanelY + 20,
                           .w = 120,
                           .h = 120,
                           .tone = gizmo.tone,
                           .alpha = 0.8f,
                           .parent = view,
                           .framed = true});
    panel.texts.push_back({.name = std::string(gizmo.prefix) + "_mark.txt",
                           .text = gizmo.mark,
                           .x = -40,
                           .y = kPanelY + 20,
                           .type = Type::Title,
                           .align = kCenter | kMiddle,
                           .parent = view});
    // The text starts at 40 and wraps at 240, so it ends at 280, which is 15 short of the panel's
    // right edge at 295. It hangs from its top, so longer texts grow downwards.
    panel.texts.push_back({.name = std::string(gizmo.prefix) + "_instruct.txt",
                           .x = 40,
                           .y = kPanelTop - 24,
                           .type = Type::Plain,
                           .align = kLeft | kTop,
                           .wrap = 240,
                           .parent = view});
  }
  // The equaliser needs a writer whose panel is already built, so Write cannot be used here.
  PanelWriter writer(panel);
  AddBackFirst(writer, panel);
  // It belongs to none of the three gizmos' views, so it does not change with them. The tallest
  // bar reaches -65 + 8 + 16 = -41, just under the picture, whose lower edge is at -35.
  AddEqualiser(writer, "nmi_eq.view", -40, kPanelY - 70);
  writer.AddTo(files);
}

/// The JOIN panel: the game table, the players of the selected game with their ranks, and the song's artist. Each
/// column is as wide as its head, so that the song's column holds "from original Disc", which a game of another disc
/// shows there, before the players.
void AddLobbyGames(VornFiles& files) {
  // The table runs from -119 to 189, which leaves the rest of the panel, up to 295, for the
  // players.
  constexpr float kLeft = kPanelX - kPanelW / 2 + 6, kTableW = 308;
  // The columns start at -113, -69, -11 and 43. The song's width takes it to 175, 14 short of the
  // table's right edge.
  constexpr Columns kColumns{
      .join = kLeft + 6, .mode = kLeft + 50, .skill = kLeft + 108, .song = kLeft + 162, .songWidth = 132};
  Panel panel{
      .folder = kFolder,
      .panel = "net_main_join",
      .prefix = "ncg",
      .enter = Enter::FromRight,
      .boxes = {
          {.name = "ncg_gamelist_pan.mesh", .x = kPanelX, .y = kPanelY, .w = kPanelW, .h = kPanelH, .framed = true}}};
  // The heads come to 87 and the first row to 61, and the five rows end at -19.
  AddGameTable(panel, "ncg", kColumns, kLeft, kTableW, kPanelTop - 18, kPanelTop - 44, 5, "ncg_skill_head.txt");
  constexpr float kPlayersX = kLeft + kTableW + 14;
  // The first player is level with the first game row at 61, and the others follow 22 apart, down
  // to -5.
  for (int n = 1; n <= 4; ++n) {
    const float y = kPanelTop - 44 - 22.0f * static_cast<float>(n - 1);
    // The mesh has a two-digit number and its material a single digit: ncg_rank_01.mesh shows
    // ncg_rank_1.mat. The results panel uses two digits for both, so the names cannot be copied
    // from one to the other.
    panel.pictures.push_back({.name = "ncg_rank_" + Two(n) + ".mesh",
                              .x = kPlayersX,
                              .y = y,
                              .w = 14,
                              .h = 14,
                              .tone = Tone::Yellow,
                              .material = "ncg_rank_" + std::to_string(n) + ".mat"});
    panel.texts.push_back({.name = "ncg_player_" + Two(n) + ".txt", .x = kPlayersX + 12, .y = y, .type = Type::Small});
  }
  // It joins the view that AddGameTable described, so it is shown and hidden with the table's own
  // heads.
  panel.texts.push_back({.name = "ncg_players_head.txt",
                         .text = "PLAYERS",
                         .x = kPlayersX - 8,
                         .y = kPanelTop - 18,
                         .type = Type::Blue,
                         .parent = "ncg_titles.view"});
  panel.texts.push_back({.name = "ncg_artist_tit.txt",
                         .x = kPanelX,
                         .y = kPanelY - kPanelH / 2 + 16,
                         .type = Type::Small,
                         .align = kCenter | kMiddle});
  PanelWriter writer(panel);
  AddBackFirst(writer, panel);
  // The texts are looked up by name and exist only after AddBackFirst, so this cannot move above
  // it.
  Measure(Rnd::Text::Find("ncg_song.txt"), kColumns.songWidth);
  // The column heads rest in view, the refresh text hidden until a refresh.
  Rnd::Text::Find("ncg_refresh.txt")->SetShowing(false);
  // Last, so that the width and the hidden state set above are part of what is stored.
  writer.AddTo(files);
}

/// The search results: the table on the left, the selected game's song and players on the right.
void AddSortedGames(VornFiles& files) {
  // The table runs from -296 to 84. Its box is 6 wider on each side and ends at 90, 10 short of
  // the side box, which starts at 100.
  constexpr float kLeft = -296, kTableW = 380, kTop = 100;
  constexpr Columns kColumns{
      .join = kLeft + 8, .mode = kLeft + 64, .skill = kLeft + 134, .song = kLeft + 196, .songWidth = 170};
  constexpr float kSideX = 200;
  Panel panel{
      .folder = kFolder,
      .panel = "net_sorted",
      .prefix = "nsh",
      .enter = Enter::FromBelow,
      .boxes = {
          {.name = "nsh_panel.mesh", .x = kLeft + kTableW / 2, .y = -30, .w = kTableW + 12, .h = 262, .framed = true},
          {.x = kSideX, .y = -30, .w = 200, .h = 262, .framed = true}}};
  // The heads are at 90 and the eight rows run from 64 down to -76, with the down arrow at -88.
  AddGameTable(panel, "nsh", kColumns, kLeft, kTableW, kTop - 10, kTop - 36, 8, "nsh_skill_head.txt");
  panel.texts.push_back({.name = "nsh_no_match.txt",
                         .x = kLeft + kTableW / 2,
                         .y = -10,
                         .type = Type::Pink,
                         .align = kCenter | kMiddle,
                         .wrap = 320});
  panel.texts.push_back(
      {.name = "nsh_level_tit.txt", .x = kSideX, .y = kTop - 10, .type = Type::Blue, .align = kCenter | kMiddle});
  // It has the same centre as the song's label picture below, and is added after it, so it would
  // be drawn across the label if both were showing.
  panel.texts.push_back({.name = "nsh_wrong_disc.txt",
                         .x = kSideX,
                         .y = 45,
                         .type = Type::Pink,
                         .align = kCenter | kMiddle,
                         .wrap = 180});
  panel.texts.push_back(
      {.name = "nsh_genre-bpm_pre.txt", .x = kSideX, .y = -28, .type = Type::Plain, .align = kCenter | kMiddle});
  panel.pictures.push_back(
      {.name = "nsh_label.mesh", .x = kSideX, .y = 45, .w = 176, .h = 60, .material = "nsh_label.mat"});
  panel.pictures.push_back(
      {.name = "nsh_logo.mesh", .x = kSideX, .y = 0, .w = 176, .h = 22, .material = "nsh_logo.mat"});
  // The centres are at -62, -98 and -134. The avatars are 32 high and 36 apart, which leaves gaps
  // of 4 and puts the lowest edge at -150, inside the box, which ends at -161.
  for (int n = 1; n <= 3; ++n) {
    const float y = -62 - 36.0f * static_cast<float>(n - 1);
    // The "_char_" in the material's name is what sends this picture to the writer's own two-stage
    // path; the rank beside it takes the single stage.
    panel.pictures.push_back({.name = "nsh_vorn" + Two(n) + ".mesh",
                              .x = kSideX - 72,
                              .y = y,
                              .w = 32,
                              .h = 32,
                              .material = "nsh_char_" + Two(n) + ".mat"});
    panel.pictures.push_back({.name = "nsh_rank_" + Two(n) + ".mesh",
                              .x = kSideX - 44,
                              .y = y,
                              .w = 14,
                              .h = 14,
                              .tone = Tone::Yellow,
                              .material = "nsh_rank_" + Two(n) + ".mat"});
    panel.texts.push_back({.name = "nsh_player_" + Two(n) + ".txt", .x = kSideX - 32, .y = y, .type = Type::Small});
  }
  PanelWriter writer(panel);
  Scene& scene = writer.GetScene();
  // The refresh indicator's own lit and unlit faces.
  scene.Material("box.mat", Colour(Tone::Panel));
  // The same colours as sub_box.mat and sub_box_hi.mat in the metagame pack. Nothing in this
  // function puts these two on a mesh, so they can look unused here.
  scene.Material("box_hi.mat", {0.16f, 0.28f, 0.6f, 1});
  AddBackFirst(writer, panel);
  Measure(Rnd::Text::Find("nsh_song.txt"), kColumns.songWidth);
  // The side box is 200 wide, so this keeps a margin of 10 on each side of the centred title.
  Measure(Rnd::Text::Find("nsh_level_tit.txt"), 180);
  writer.AddTo(files);
}

/// The search criteria: three rows of a value between two arrows, and the chosen song beside them.
void AddSearchPanel(VornFiles& files) {
  constexpr float kSideX = 180;
  Panel panel{
      .folder = kFolder,
      .panel = "sorting",
      .prefix = "ns",
      .enter = Enter::FromBelow,
      .boxes = {{.x = -135, .y = -30, .w = 320, .h = 230, .framed = true},
                {.x = kSideX, .y = -30, .w = 260, .h = 230, .framed = true}},
      .pictures = {{.name = "ns_label.mesh", .x = kSideX, .y = 0, .w = 200, .h = 60, .material = "ns_label.mat"},
                   {.name = "ns_logo.mesh", .x = kSideX, .y = -48, .w = 200, .h = 24, .material = "ns_logo.mat"}},
      .texts = {{.name = "ns_searchpan.txt", .x = -135, .y = 66, .type = Type::Title, .align = kCenter | kMiddle},
                {.name = "ns_levelpan.txt", .x = kSideX, .y = 66, .type = Type::Title, .align = kCenter | kMiddle},
                {.name = "ns_levelname.txt", .x = kSideX, .y = 42, .type = Type::Blue, .align = kCenter | kMiddle},
                {.name = "ns_levelgenre.txt", .x = kSideX, .y = -76, .type = Type::Plain, .align = kCenter | kMiddle}}};
  // The order of the rows sets the numbers of their arrows: the mode's are ns_left_01.but and
  // ns_right_01.but, the skill's end in 02 and the level's in 03. Reordering the table would give
  // the arrows to other rows.
  const struct {
    const char* head;
    const char* button;
    float y;
  } rows[] = {
      {"ns_mode.txt", "ns_mode.but", 30}, {"ns_skill.txt", "ns_skill.but", -20}, {"ns_level.txt", "ns_level.but", -70}};
  int row = 1;
  for (const auto& r : rows) {
    panel.texts.push_back({.name = r.head, .x = -285, .y = r.y, .type = Type::Blue});
    panel.buttons.push_back(
        {.name = std::string("ns_left_") + Two(row) + ".but", .label = "<", .x = -178, .y = r.y, .w = 22, .h = 22});
    // It is centred between its arrows, at (-178 + 18) / 2 = -80, and reaches from -160 to 0,
    // which leaves 7 to the arrow on either side.
    panel.buttons.push_back({.name = r.button, .x = -80, .y = r.y, .w = 160, .h = 28});
    panel.buttons.push_back(
        {.name = std::string("ns_right_") + Two(row) + ".but", .label = ">", .x = 18, .y = r.y, .w = 22, .h = 22});
    ++row;
  }
  PanelWriter writer(panel);
  AddBackFirst(writer, panel);
  // This text is not in the panel's own list: it is looked up as the button's label, by the
  // button's name with ".txt" added. The width is 10 less than the button's.
  Measure(Rnd::Text::Find("ns_level.but.txt"), 150);
  Measure(Rnd::Text::Find("ns_levelname.txt"), 240);
  // The bars stay between -120 and -88, under the genre line at -76.
  AddEqualiser(writer, "ns_gizmo_eq.view", kSideX, -112);
  writer.AddTo(files);
}

/// The PLAYERS panel: the names on the left, the highlighted player's avatar and rank on the right.
void AddLobbyPlayers(VornFiles& files) {
  // All of these follow from the shared panel area: the list spans -122 to 132, the side box
  // starts at 140, and the first row is at 71.
  constexpr float kListX = kPanelX - 80, kListW = 254, kSideX = kPanelX + 130, kRowY = kPanelTop - 34;
  // The heading and the refresh text share one spot. Only the heading hangs from the titles view,
  // so the refresh text can show while that view is hidden. The avatar's material has "_char_" in
  // its name and the rank's does not, so AddBackFirst builds the two differently.
  Panel panel{
      .folder = kFolder,
      .panel = "net_main_players",
      .prefix = "nmp",
      .enter = Enter::FromRight,
      .views = {{.name = "nmp_titles.view"}, {.name = "nmp_line.view"}},
      .boxes =
          {{.name = "nmp_vornlist_pan.mesh", .x = kListX, .y = kPanelY, .w = kListW, .h = kPanelH, .framed = true},
           {.x = kSideX, .y = kPanelY, .w = 150, .h = kPanelH, .framed = true},
           {.name = "nmp_hilite.mesh",
            .x = kListX,
            .y = kRowY,
            .w = kListW - 12,
            .h = 18,
            .tone = Tone::Pink,
            .alpha = 0.45f},
           {.name = "nmp_up.mesh", .x = kListX + kListW / 2 - 12, .y = kRowY + 12, .w = 10, .h = 6, .tone = Tone::Blue},
           {.name = "nmp_down.mesh",
            .x = kListX + kListW / 2 - 12,
            .y = kRowY - 20 * 8 - 12,
            .w = 10,
            .h = 6,
            .tone = Tone::Blue}},
      .pictures =
          {{.name = "nmp_vorn.mesh", .x = kSideX, .y = kPanelY + 20, .w = 96, .h = 96, .material = "nmp_char_01.mat"},
           {.name = "nmp_rank_pre.mesh",
            .x = kSideX,
            .y = kPanelY - 50,
            .w = 24,
            .h = 24,
            .tone = Tone::Yellow,
            .material = "nmp_personal_rank.mat"}},
      .texts = {{.name = "nmp_head.txt",
                 .text = "VORNS IN THIS ROOM",
                 .x = kListX,
                 .y = kPanelTop - 16,
                 .type = Type::Blue,
                 .align = kCenter | kMiddle,
                 .parent = "nmp_titles.view"},
                {.name = "nmp_refresh.txt",
                 .text = "REFRESHING...",
                 .x = kListX,
                 .y = kPanelTop - 16,
                 .type = Type::Pink,
                 .align = kCenter | kMiddle},
                {.name = "nmp_name.txt", .x = kListX - kListW / 2 + 24, .y = kRowY, .parent = "nmp_line.view"},
                {.name = "nmp_vornname_pre.txt",
                 .x = kSideX,
                 .y = kPanelTop - 16,
                 .type = Type::Blue,
                 .align = kCenter | kMiddle}}};
  PanelWriter writer(panel);
  AddBackFirst(writer, panel);
  // The row's mesh cell comes after its name, which is the row's first cell.
  writer.AddBox({.name = "nmp_dot.mesh",
                 .x = kListX - kListW / 2 + 14,
                 .y = kRowY,
                 .w = 6,
                 .h = 6,
                 .tone = Tone::Green,
                 .parent = "nmp_line.view"});
  AddEqualiser(writer, "nmp_gizmo.view", kSideX, kPanelY - kPanelH / 2 + 16);
  writer.AddTo(files);
}

// AddMenus reaches this through the registry, before it writes the metagame pack, which has to
// come after the panels because it holds parts that they keep there.
void AddNetLobbyPanels(VornFiles& files) {
  AddServerPanel(files);
  AddConfigPanel(files);
  AddLobbyButtons(files);
  AddInstructionPanel(files);
  AddLobbyGames(files);
  AddSortedGames(files);
  AddSearchPanel(files);
  AddLobbyPlayers(files);
}

// The value is never read; initialising it is what registers the panels before main's work begins.
// The order between source files is not fixed by the language, so these panels must not count on
// those of another registered file being added first.
[[maybe_unused]] const bool kAdded = RegisterPanels(&AddNetLobbyPanels);

}  // namespace
}  // namespace sampledisc
