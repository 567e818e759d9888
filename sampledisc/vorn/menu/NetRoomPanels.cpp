// The panels of chatting, hosting and the launch rooms: the lobby chat and the chat rooms, the host set-up, the two
// launch rooms with their chat and side panels, and the button of the online game-over screen.

#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace sampledisc {
namespace {

using namespace menu;

constexpr const char* kFolder = "metagame/_Net";

/// The lobby's panel area, beside the lobby's column of buttons.
constexpr float kLobbyX = 85, kLobbyY = 5, kLobbyW = 420, kLobbyH = 200;
/// The launch rooms: the row of buttons under the title, the side panel below it, the chat at the foot.
constexpr float kRoomButtonsY = 94;
constexpr float kSideY = 16, kSideH = 128;
constexpr float kWide = 600;
/// Behind the players' names, which come in their own colours when ready and near-black when not: a grey light
/// enough for the dark names and dark enough for the bright ones.
constexpr Tone kNamePlate = Tone::Dim;
constexpr float kNamePlateAlpha = 0.6f;

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

/// The material of a picture that a screen loads at run time into one of the shared picture textures, which stands
/// in until then. The picture's mesh then takes this material instead of a framed one.
void PictureMat(PanelWriter& writer, const char* mat, const char* texture) {
  writer.GetScene().Material(mat, Colour(Tone::White), writer.External<Rnd::Tex>(texture));
}

/// A chat panel from its top edge down: the entry line with its cursor, then the display lines. Its parts stand in a
/// view scaled by `scale`, so that the screen's line spacing, in the panel's own units, fits the room the menus have.
void AddChatPanel(VornFiles& files, const std::string& name, const std::string& prefix, float top, float lineSpacing,
                  int lines, float scale, Type type) {
  const float width = kWide / scale;
  const float left = -width / 2 + 14;
  const float wrap = width - 40;
  const float entryHeight = LineHeight(type) + 2;
  const float entryY = -entryHeight / 2 - 3;
  const float firstLine = -entryHeight - 4;
  const float bottom = firstLine - lineSpacing * static_cast<float>(lines - 1) - LineHeight(type) - 2;
  const std::string inside = prefix + "_lines.view";
  // The name and the message of a display line start at the same place; the screen moves the message past the name.
  const auto lineText = [&](const char* suffix) {
    return Text{.name = prefix + suffix,
                .x = left,
                .y = firstLine,
                .type = type,
                .align = kLeft | kTop,
                .wrap = wrap,
                .parent = inside};
  };
  const Panel panel{
      .folder = kFolder,
      .panel = name,
      .prefix = prefix,
      .enter = Enter::FromBelow,
      .views = {{.name = inside}},
      .boxes = {{.x = 0, .y = bottom / 2, .w = width, .h = -bottom, .parent = inside, .framed = true},
                {.x = 0, .y = entryY, .w = width - 16, .h = entryHeight, .tone = Tone::Ground, .parent = inside}},
      .texts = {
          lineText("_username01.txt"),
          lineText("_message01.txt"),
          {.name = prefix + "_newtext.txt", .x = left, .y = entryY, .type = type, .parent = inside},
          {.name = prefix + "_cursor.txt", .text = "_", .x = left, .y = entryY, .type = Type::Pink, .parent = inside},
          {.name = prefix + "_lastcursor.txt", .text = "_", .x = left + wrap, .y = entryY, .parent = inside}}};
  PanelWriter writer(panel);
  writer.AddAll(panel);
  if (prefix == "ncc")
    writer.AddText({.name = "ncc_F12.txt",
                    .x = width / 2 - 14,
                    .y = entryY,
                    .type = Type::Pink,
                    .align = kRight | kMiddle,
                    .parent = inside});
  Rnd::View* view = writer.Find(inside);
  view->SetLocalXfm({{{scale, 0, 0}, {0, scale, 0}, {0, 0, scale}}, {0, 0, top}});
  writer.AddTo(files);
}

void AddChatPanels(VornFiles& files) {
  // The lobby's chat under its panels, in a smaller type that its line spacing leaves room for.
  AddChatPanel(files, "net_main_chat", "nmc", -97, 20, 6, 0.5f, Type::Tinted);
  AddChatPanel(files, "net_chat_chatpan", "ncc", -52, 16, 6, 1.0f, Type::Chat);
}

/// The chat rooms with their user counts, in the lobby's panel area. The panel's face comes first, so that the heads
/// and rows draw over it.
void AddChatrooms(VornFiles& files) {
  constexpr float kTop = kLobbyY + kLobbyH / 2;
  constexpr float kRowY = kTop - 44;
  constexpr float kCountX = kLobbyX + kLobbyW / 2 - 40;
  constexpr float kNameX = kLobbyX - kLobbyW / 2 + 16;
  constexpr float kArrowX = kLobbyX + kLobbyW / 2 - 12;
  const Panel panel{
      .folder = kFolder,
      .panel = "net_main_chatrooms",
      .prefix = "nmcr",
      .enter = Enter::FromRight,
      .views = {{.name = "nmcr_titles.view"}, {.name = "nmcr_line.view"}},
      .boxes = {{.name = "nmcr_hilite.mesh",
                 .x = kLobbyX,
                 .y = kRowY,
                 .w = kLobbyW - 24,
                 .h = 18,
                 .tone = Tone::Pink,
                 .alpha = 0.45f},
                {.name = "nmcr_arr_up_panlob.mesh", .x = kArrowX, .y = kRowY + 12, .w = 10, .h = 6, .tone = Tone::Blue},
                {.name = "nmcr_arr_down_panlob.mesh",
                 .x = kArrowX,
                 .y = kRowY - 20 * 7 - 12,
                 .w = 10,
                 .h = 6,
                 .tone = Tone::Blue}},
      .texts = {{.name = "nmcr_room_header.txt",
                 .x = kNameX,
                 .y = kTop - 18,
                 .type = Type::Blue,
                 .parent = "nmcr_titles.view"},
                {.name = "nmcr_vorns_header.txt",
                 .x = kCountX,
                 .y = kTop - 18,
                 .type = Type::Blue,
                 .align = kCenter | kMiddle,
                 .parent = "nmcr_titles.view"},
                {.name = "nmcr_refresh.txt",
                 .text = "REFRESHING...",
                 .x = kLobbyX,
                 .y = kTop - 18,
                 .type = Type::Pink,
                 .align = kCenter | kMiddle},
                {.name = "nmcr_name.txt", .x = kNameX, .y = kRowY, .parent = "nmcr_line.view"},
                {.name = "nmcr_count.txt",
                 .x = kCountX,
                 .y = kRowY,
                 .align = kCenter | kMiddle,
                 .parent = "nmcr_line.view"}}};
  PanelWriter writer(panel);
  writer.AddBox(
      {.name = "nmcr_gamelist_pan.mesh", .x = kLobbyX, .y = kLobbyY, .w = kLobbyW, .h = kLobbyH, .framed = true});
  writer.AddAll(panel);
  writer.AddTo(files);
}

/// Five bars that rise and fall on the menu clock.
void AddEqualiser(PanelWriter& writer, const std::string& name, float x, float y) {
  constexpr float kLoop = 360;
  constexpr Tone kTones[] = {Tone::Blue, Tone::Pink, Tone::Yellow, Tone::Pink, Tone::Blue};
  Rnd::View* eq = writer.AddView({.name = name});
  for (int bar = 0; bar < 5; ++bar) {
    const float barX = x + static_cast<float>(bar) * 10;
    const std::string id = std::to_string(bar);
    Rnd::Mesh* mesh = writer.AddBox({.name = name + ".bar" + id + ".mesh",
                                     .x = barX,
                                     .y = y,
                                     .w = 7,
                                     .h = 14,
                                     .tone = kTones[bar],
                                     .parent = name});
    const float peak = kLoop * (0.2f + 0.15f * static_cast<float>(bar));
    writer.GetScene().Keys((name + ".keys" + id).c_str(), eq, mesh,
                           {{0, {barX, 0, y}}, {peak, {barX, 0, y + 6}}, {kLoop, {barX, 0, y}}});
  }
  eq->AddMinMaxLoop(0, kLoop, true);
}

/// The name of a new chat room, typed into one line.
void AddNewChatroom(VornFiles& files) {
  constexpr float kEntryX = kLobbyX - 90, kEntryY = kLobbyY - 10;
  const Panel panel{
      .folder = kFolder,
      .panel = "net_main_newchat",
      .prefix = "nmnc",
      .enter = Enter::FromRight,
      .boxes = {{.x = kLobbyX, .y = kLobbyY, .w = kLobbyW, .h = kLobbyH, .framed = true},
                {.x = kLobbyX, .y = kEntryY, .w = 220, .h = 26, .tone = Tone::Ground, .framed = true}},
      .texts = {{.name = "nmnc_instruct.txt",
                 .x = kLobbyX,
                 .y = kLobbyY + 60,
                 .type = Type::Blue,
                 .align = kCenter | kMiddle,
                 .wrap = kLobbyW - 40},
                {.name = "nmnc_chat_name.txt",
                 .x = kLobbyX - 118,
                 .y = kEntryY,
                 .type = Type::Blue,
                 .align = kRight | kMiddle},
                {.name = "nmnc_newtext.txt", .x = kEntryX + 10, .y = kEntryY},
                {.name = "nmnc_cursor.txt", .text = "_", .x = kEntryX + 10, .y = kEntryY, .type = Type::Pink},
                {.name = "nmnc_lastcursor.txt", .text = "_", .x = kEntryX + 200, .y = kEntryY}}};
  PanelWriter writer(panel);
  writer.AddAll(panel);
  AddEqualiser(writer, "nmnc_eq.view", kLobbyX - 20, kLobbyY - 70);
  writer.AddTo(files);
}

/// The five rows on the left with their arrows, the song and the arena on the right.
void AddHosting(VornFiles& files) {
  constexpr float kRowTop = 60, kRowStep = 32, kBoxY = -22, kBoxH = 250, kHeadY = 88;
  constexpr float kCaptionX = -292, kValueX = -106, kArrowGap = 76;
  constexpr float kSideX = 150;
  Panel panel{
      .folder = kFolder,
      .panel = "net_hosting",
      .prefix = "nh",
      .enter = Enter::FromRight,
      .boxes = {{.x = -150, .y = kBoxY, .w = 300, .h = kBoxH, .framed = true},
                {.x = kSideX, .y = kBoxY, .w = 280, .h = kBoxH, .framed = true}},
      .pictures =
          {{.name = "nh_label panel.mesh", .x = kSideX - 60, .y = 36, .w = 100, .h = 56, .material = "nh_label.mat"},
           {.name = "nh_logo.mesh", .x = kSideX + 66, .y = 36, .w = 110, .h = 28, .material = "nh_logo.mat"},
           {.name = "nh_arena panel.mesh", .x = kSideX, .y = -106, .w = 140, .h = 52, .material = "nh_arena.mat"}},
      .texts = {{.name = "nh_hostpan.txt", .x = -150, .y = kHeadY, .type = Type::Title, .align = kCenter | kMiddle},
                {.name = "nh_levelpan.txt", .x = kSideX, .y = kHeadY, .type = Type::Title, .align = kCenter | kMiddle},
                {.name = "nh_levelname.txt",
                 .x = kSideX,
                 .y = -20,
                 .type = Type::Pink,
                 .align = kCenter | kMiddle,
                 .wrap = 250},
                {.name = "nh_levelgenre.txt", .x = kSideX, .y = -38, .type = Type::Small, .align = kCenter | kMiddle},
                {.name = "nh_arenapan.txt", .x = kSideX, .y = -64, .type = Type::Blue, .align = kCenter | kMiddle}}};
  constexpr const char* kRows[] = {"mode", "skill", "levels", "arenas", "players"};
  for (int row = 0; row < 5; ++row) {
    const float y = kRowTop - kRowStep * static_cast<float>(row);
    const std::string n = Two(row + 1);
    panel.texts.push_back(
        {.name = std::string("nh_") + kRows[row] + ".txt", .x = kCaptionX, .y = y, .type = Type::Blue});
    panel.buttons.push_back(
        {.name = "nh_left_" + n + ".but", .label = "<", .x = kValueX - kArrowGap, .y = y, .w = 22, .h = 22});
    panel.buttons.push_back(
        {.name = std::string("nh_") + kRows[row] + ".but", .x = kValueX, .y = y, .w = 124, .h = 26});
    panel.buttons.push_back(
        {.name = "nh_right_" + n + ".but", .label = ">", .x = kValueX + kArrowGap, .y = y, .w = 22, .h = 22});
  }
  // The song button's label is measured against its width.
  PanelWriter writer(panel);
  PictureMat(writer, "nh_label.mat", "gSongLabel1.tex");
  PictureMat(writer, "nh_logo.mat", "gSongLogo1.tex");
  PictureMat(writer, "nh_arena.mat", "gArena1.tex");
  writer.AddAll(panel);
  if (Rnd::Text* label = Rnd::Text::Find("nh_levels.but.txt")) label->SetWrapWidth(112);
  writer.AddTo(files);
}

/// A launch room's row of buttons under the title.
Panel RoomButtons(const std::string& panel, const std::string& prefix, const std::vector<std::string>& names) {
  Panel room{.folder = kFolder, .panel = panel, .prefix = prefix, .enter = Enter::FromAbove};
  const float step = kWide / static_cast<float>(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    room.buttons.push_back({.name = names[i],
                            .x = -kWide / 2 + step * (static_cast<float>(i) + 0.5f),
                            .y = kRoomButtonsY,
                            .w = step - 10,
                            .h = 26});
  return room;
}

void AddLaunchRooms(VornFiles& files) {
  AddPanel(files,
           RoomButtons("net_chat_host", "nch", {"nch_01.but", "nch_02.but", "nch_03.but", "nch_04.but", "nch_05.but"}));
  AddPanel(files, RoomButtons("net_chat_guest", "nlc", {"nlc_gamedata.but", "nlc_player.but", "nlc_abort.but"}));
}

/// The song with its pictures, the arena, mode, skill and ping on the left; four players on the right.
void AddSessionPanel(VornFiles& files) {
  constexpr float kTop = kSideY + kSideH / 2;
  constexpr float kLabelX = -150, kValueX = -46, kPlayersX = 160;
  Panel panel{
      .folder = kFolder,
      .panel = "net_chat_host_games",
      .prefix = "nchg",
      .enter = Enter::FromRight,
      .boxes = {{.x = 0, .y = kSideY, .w = kWide, .h = kSideH, .framed = true},
                {.x = kPlayersX + 62, .y = kTop - 68, .w = 144, .h = 84, .tone = kNamePlate, .alpha = kNamePlateAlpha}},
      .pictures =
          {{.name = "nchg_label.mesh", .x = -246, .y = kTop - 52, .w = 88, .h = 50, .material = "nchg_label.mat"},
           {.name = "nchg_logo.mesh", .x = -246, .y = kTop - 98, .w = 88, .h = 24, .material = "nchg_logo.mat"}},
      .texts = {{.name = "nchg_gamedata.txt", .x = kLabelX, .y = kTop - 14, .type = Type::Title},
                {.name = "nchg_host_label.txt", .x = kPlayersX, .y = kTop - 14, .type = Type::Blue}}};
  const struct {
    const char* label;
    const char* value;
  } rows[] = {{"nchg_level.txt", "nchg_level_val.txt"},
              {"nchg_arena.txt", "nchg_arena_val.txt"},
              {"nchg_mode.txt", "nchg_mode_val.txt"},
              {"nchg_skill.txt", "nchg_skill_val.txt"},
              {"nchg_netspeed.txt", "nchg_netspeed_val.txt"}};
  for (int i = 0; i < 5; ++i) {
    const float y = kTop - 38 - 18.0f * static_cast<float>(i);
    panel.texts.push_back({.name = rows[i].label, .x = kLabelX, .y = y, .type = Type::Blue});
    panel.texts.push_back({.name = rows[i].value, .x = kValueX, .y = y, .wrap = i == 0 ? 170.0f : 0.0f});
  }
  for (int n = 1; n <= 4; ++n) {
    const float y = kTop - 38 - 20.0f * static_cast<float>(n - 1);
    panel.pictures.push_back({.name = "nchg_rank_" + Two(n) + ".mesh",
                              .x = kPlayersX,
                              .y = y,
                              .w = 14,
                              .h = 14,
                              .tone = Tone::Yellow,
                              .material = "nchg_rank_" + std::to_string(n) + ".mat",
                              .oneStage = true});
    panel.texts.push_back(
        {.name = "nchg_player_" + Two(n) + ".txt", .x = kPlayersX + 14, .y = y, .type = Type::Tinted});
  }
  PanelWriter writer(panel);
  PictureMat(writer, "nchg_label.mat", "gSongLabel1.tex");
  PictureMat(writer, "nchg_logo.mat", "gSongLogo1.tex");
  writer.AddAll(panel);
  // The song is measured against the width of its value, and never wrapped.
  if (Rnd::Text* song = Rnd::Text::Find("nchg_level_val.txt")) song->SetWordWrap(false);
  writer.AddTo(files);
}

/// Four rows of players on the left; the highlighted one's avatar, name and rank on the right. The avatar stands on
/// a plate that the screen paints in the player's colour, which shows round it as a frame.
void AddPlayerPanel(VornFiles& files) {
  constexpr float kTop = kSideY + kSideH / 2;
  constexpr float kRowY = kTop - 14, kListX = -160;
  constexpr float kAvatarX = 90, kAvatarY = kSideY + 10, kAvatarSize = 72, kFrame = 3;
  const Panel panel{
      .folder = kFolder,
      .panel = "net_chat_host_players",
      .prefix = "nchp",
      .enter = Enter::FromRight,
      .views = {{.name = "nchp_line.view"}},
      .boxes =
          {{.x = 0, .y = kSideY, .w = kWide, .h = kSideH, .framed = true},
           {.name = "nchp_hilite.mesh", .x = kListX, .y = kRowY, .w = 240, .h = 24, .tone = Tone::Pink, .alpha = 0.45f},
           {.x = kListX,
            .y = kRowY,
            .w = 240,
            .h = 24,
            .tone = kNamePlate,
            .alpha = kNamePlateAlpha,
            .parent = "nchp_line.view"},
           {.name = "nchp_Vorn.mesh",
            .x = kAvatarX,
            .y = kAvatarY,
            .w = kAvatarSize + 2 * kFrame,
            .h = kAvatarSize + 2 * kFrame}},
      .pictures = {{.name = "nchp_avatar.mesh",
                    .x = kAvatarX,
                    .y = kAvatarY,
                    .w = kAvatarSize,
                    .h = kAvatarSize,
                    .material = "nchp_vorn.mat"},
                   {.name = "nchp_rank.mesh",
                    .x = 170,
                    .y = kSideY + 10,
                    .w = 28,
                    .h = 28,
                    .tone = Tone::Yellow,
                    .material = "nchp_rank.mat",
                    .oneStage = true}},
      .texts = {
          {.name = "nchp_line.txt", .x = kListX - 100, .y = kRowY, .type = Type::Tinted, .parent = "nchp_line.view"},
          {.name = "nchp_host_label.txt",
           .x = kListX + 110,
           .y = kRowY,
           .type = Type::Small,
           .align = kRight | kMiddle},
          {.name = "nchp_button_help.txt",
           .text = "a",
           .x = 60,
           .y = kSideY - 46,
           .type = Type::Controller,
           .align = kCenter | kMiddle},
          {.name = "nchp_button_text.txt", .x = 76, .y = kSideY - 46, .type = Type::Small}}};
  PanelWriter writer(panel);
  writer.AddAll(panel);
  // The plate's own material takes its colour from the vertices, which the screen paints.
  Rnd::Mat* painted = writer.GetScene().Material("nchp_colour.mat", Colour(Tone::White));
  Rnd::Mat::Lighting lighting;
  lighting.vertEmissive = true;
  painted->SetLighting(lighting);
  if (auto* plate = Rnd::Manager::Find<Rnd::Mesh>("nchp_Vorn.mesh")) plate->SetMat(painted);
  writer.AddTo(files);
}

/// The online game-over screen's one button, on its own face right of the statistics, where the local results
/// have theirs.
void AddEndButton(VornFiles& files) {
  constexpr float kX = 170, kY = 30, kW = 200, kH = 30;
  AddPanel(files, {.folder = "metagame/_Local",
                   .panel = "end_multi_butt",
                   .prefix = "emb",
                   .enter = Enter::FromRight,
                   .boxes = {{.x = kX, .y = kY, .w = kW + 32, .h = kH + 28, .framed = true}},
                   .buttons = {{.name = "emb_quit.but", .x = kX, .y = kY, .w = kW, .h = kH}}});
}

void AddNetRoomPanels(VornFiles& files) {
  AddChatPanels(files);
  AddChatrooms(files);
  AddNewChatroom(files);
  AddHosting(files);
  AddLaunchRooms(files);
  AddSessionPanel(files);
  AddPlayerPanel(files);
  AddEndButton(files);
}

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddNetRoomPanels);

}  // namespace
}  // namespace sampledisc
