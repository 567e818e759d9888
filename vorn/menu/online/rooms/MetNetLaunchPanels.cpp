/*
 * Draws the player list and the game data beside a launch room by polling: Update compares the
 * network manager's player version and the game manager's change count with the last values seen,
 * and rebuilds on a difference. The MetNetLaunch helpers turn slots that may be empty into
 * consecutive rows and are shared by both panels. Booting runs through several calls: HandleEvent
 * notes the player and leaves, OnExitDone asks, OnDialogDone takes the answer and
 * BootCurrentPlayer looks the player up again. LoadView has to run before the other methods, since
 * it finds the scene objects and creates the list and the rows.
 */
#include "vorn/menu/online/rooms/MetNetLaunchPanels.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetGame.h"
#include "vorn/net/NetManager.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetNetLaunchPlayerScreen);
MET_REGISTER_SCREEN(MetNetLaunchSessionScreen);

namespace {

constexpr int kHostLabel = 1013;
constexpr int kBootPlayer = 1012;
constexpr int kToLaunch = 1107;
constexpr int kToInvite = 1108;
constexpr int kAskBoot = 1014;
constexpr int kBooted = 1016;
// The position of NO in the answer list that OnExitDone passes; reordering that list would change
// what this answer means.
constexpr int kAnswerNo = 0;
constexpr int kRowSpacing = 34;
constexpr int kVisibleRows = 4;
// The name goes on the material's second stage, while the rank and the song pictures use stage 0.
constexpr int kNameStage = 1;
constexpr int kReady = 2;
// Shown in a list row that no longer has a present player behind it.
constexpr const char* kAborted = "aborted";

// ShowGameData takes the first name for GameKind::Game and the second for any other kind.
constexpr int kModeTexts[] = {107, 108};
// In the order of params.difficulty, which indexes the names made from these.
constexpr int kSkillTexts[] = {114, 115, 116};
constexpr int kPingText = 1010;

// Pairs a text object of the panel with the id of the fixed caption that LoadView writes into it.
struct Label {
  const char* name;
  int text;
};
constexpr Label kSessionLabels[] = {
    {"nchg_gamedata.txt", 1004}, {"nchg_host_label.txt", 1003}, {"nchg_level.txt", 1005},    {"nchg_arena.txt", 1006},
    {"nchg_mode.txt", 1007},     {"nchg_skill.txt", 1008},      {"nchg_netspeed.txt", 1009},
};

const Vector4 kWhite{1, 1, 1, 1};
const Vector4 kNotReady{0, 0, 0.01f, 1};

// Folds "no manager" and "no game" into one null, so that callers need a single check before
// reading the player slots.
NetManager* GameNet() {
  NetManager* net = TheApp().GetNetManager();
  return net && net->HasNetGame() ? net : nullptr;
}

// ShowGameData asks this before it evaluates an arena's name; an arena that is not found gets an
// empty text.
bool IsArenaName(const ZuStr& name) {
  for (const MetSessionEntry& arena : MetSessionTable::Current())
    if (arena.name == name) return true;
  return false;
}

}  // namespace

namespace MetNetLaunch {

PlayerInfo* PresentPlayer(int row) {
  NetManager* net = GameNet();
  if (!net || row < 0) return nullptr;
  for (const auto& player : net->GetGamePlayers()) {
    // An empty slot is skipped before row is counted down, so gaps use up no row. With the slots
    // A, empty, B, row 1 passes A (row becomes 0), skips the gap and returns B.
    if (player && row-- == 0) return player.get();
  }
  return nullptr;
}

int PresentPlayerCount() {
  NetManager* net = GameNet();
  if (!net) return 0;
  int count = 0;
  // Counts by the same rule as PresentPlayer, so the rows 0 to count - 1 each find a player as
  // long as the slots stay unchanged.
  for (const auto& player : net->GetGamePlayers()) count += player != nullptr;
  return count;
}

Vector4 PlayerColour(int player) {
  MetRgba colour;
  MetGetPlayerColor(colour, player);
  return {colour.r, colour.g, colour.b, colour.a};
}

// Runs on each Update of the session panel, because LoadImage only starts a picture and the swap
// has to wait until it is loaded. Until then the front texture stays on the material.
void ShowPicture(MetDoubleTex& pair, Rnd::Mat* mat) {
  pair.SwapIfLoaded();
  MetUi::SetStageTex(mat, 0, pair.GetFront());
}

Vector4 NameColour(const PlayerInfo& player) { return player.status1 == kReady ? PlayerColour(player.id) : kNotReady; }

Rnd::Tex* RankTexture(const PlayerInfo& player) {
  // The file numbers start one above the status: skill status 0 gives rank_1_hi.bmp.
  return Rnd::Tex::Find(MakeString("rank_%d_hi.bmp", player.appearance.GetSkillStatus() + 1));
}

}  // namespace MetNetLaunch

// The player list

MetNetLaunchPlayerScreen::MetNetLaunchPlayerScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "nchp", "metagame/_Net", "net_chat_host_players") {}

MetNetLaunchPlayerScreen::~MetNetLaunchPlayerScreen() = default;

MetScreen* MetNetLaunchPlayerScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetLaunchPlayerScreen(renderer, loadZone);
}

void MetNetLaunchPlayerScreen::LoadView() {
  MetScreen::LoadView();
  MetUi::SetText(MetUi::FindText("nchp_host_label.txt"), MetGetText(kHostLabel));
  // The help line comes first and the caption second; Enter shows or hides the pair together, and
  // only the caption gets its text here.
  buttonTexts = {MetUi::FindText("nchp_button_help.txt"), MetUi::FindText("nchp_button_text.txt")};
  MetUi::SetText(buttonTexts[1], MetGetText(kBootPlayer));
  nameMat = Rnd::Mat::Find("nchp_vorn.mat");
  colourMesh = Rnd::Mesh::Find("nchp_Vorn.mesh");
  rankMat = Rnd::Mat::Find("nchp_rank.mat");
  auto* row = Rnd::Manager::Find<Rnd::View>("nchp_line.view");
  // The list is built around this view as its row, so a scene without it stops here instead of
  // failing later inside the list.
  if (!row) Fatal("the player list lacks its row nchp_line.view\n");
  list = std::make_unique<ScrollingList>(this, kRowSpacing, kVisibleRows, row, Rnd::Mesh::Find("nchp_hilite.mesh"),
                                         nullptr, nullptr, 0);
}

void MetNetLaunchPlayerScreen::Recount() { playerCount = MetNetLaunch::PresentPlayerCount(); }

// Brings count, selection and details into line after any change of the players. The highlight
// returns to row 0 each time, so a selected row number must not be kept across a change.
void MetNetLaunchPlayerScreen::ShowList() {
  Recount();
  list->SetCount(playerCount);
  list->SetSelected(0);
  list->Refresh();
  list->SetActive(true);
  ShowPlayerDetails(0);
}

void MetNetLaunchPlayerScreen::Enter() {
  MetScreen::Enter();
  if (list) list->AfterPanelShown();
  NetManager* net = TheApp().GetNetManager();
  // Only the host sees the boot prompt, and the help text differs between host and guest in the
  // same way.
  const bool host = net && net->IsHost();
  helpTexts = {MetGetText(host ? kToLaunch : kToInvite)};
  MetUi::Show(buttonTexts, host);
  ShowList();
  exitDirection = kExitNone;
}

void MetNetLaunchPlayerScreen::Update(float) {
  NetManager* net = GameNet();
  // The version is compared instead of the players themselves; a join, a departure or a status
  // change shows up here only if it moves that version.
  if (!net || net->GetGamePlayersVersion() == seenChangeCount) return;
  ShowList();
  seenChangeCount = net->GetGamePlayersVersion();
}

bool MetNetLaunchPlayerScreen::SetItemText(int item, int, Rnd::Text* text, int) {
  // Without a game the row is left as it is.
  if (!GameNet() || !text) return true;
  text->SetShowing(true);
  Vector4 colour = kWhite;
  // The fallback is set first and replaced only if the slot still holds a player, because someone
  // can leave between the count and the drawing of the row.
  ZuStr name = kAborted;
  if (const PlayerInfo* player = MetNetLaunch::PresentPlayer(item)) {
    name = player->appearance.GetUsername();
    colour = MetNetLaunch::NameColour(*player);
  }
  text->SetColor(colour);
  text->SetText(name);
  return true;
}

void MetNetLaunchPlayerScreen::ShowPlayerDetails(int row) {
  const PlayerInfo* player = MetNetLaunch::PresentPlayer(row);
  // With nobody in the row, the details of the player shown before stay on the panel.
  if (!player) return;
  // The name has to be burned into slot 0 before the texture of that slot is fetched for the
  // material.
  player->appearance.BurnName(0);
  MetUi::SetStageTex(nameMat, kNameStage, GetPersonaNameTexture(0));
  if (colourMesh) colourMesh->SetVertColors(MetNetLaunch::PlayerColour(player->id));
  MetUi::SetStageTex(rankMat, 0, MetNetLaunch::RankTexture(*player));
}

// Receives what the room forwards. Up and Down stop at the ends of the list without wrapping: with
// three players, Down does nothing on row 2.
void MetNetLaunchPlayerScreen::HandleEvent(const MetMenuEvent& event) {
  const int selected = list->GetSelected();
  switch (event.type) {
    case MetMenuEventType::Down:
      if (selected >= playerCount - 1) return;
      // Called on the base class by name, because this class overrides OnUpDown with an empty
      // body.
      MetScreen::OnUpDown(event.pad);
      list->ScrollDown();
      ShowPlayerDetails(list->GetSelected());
      break;
    case MetMenuEventType::Up:
      if (selected < 1) return;
      MetScreen::OnUpDown(event.pad);
      list->ScrollUp();
      ShowPlayerDetails(list->GetSelected());
      break;
    case MetMenuEventType::Square: {
      // Row 0 is the host, so the boot request starts at row 1; an empty row is refused as well.
      const PlayerInfo* player = selected >= 1 ? MetNetLaunch::PresentPlayer(selected) : nullptr;
      if (!player) return;
      // Name and account are copied, since the player object may be gone by the time the question
      // is answered.
      bootName = player->appearance.GetUsername();
      bootValue = player->value;
      LeaveTowards(kExitBootCheck, {MetNetName::kRoomChat, MetNetName::kHostRoom, MetName::kTitle, MetName::kHelp});
      break;
    }
    default:
      break;
  }
}

// The question opens only after the panel has finished leaving. Clearing the direction afterwards
// keeps a later exit from asking again.
void MetNetLaunchPlayerScreen::OnExitDone() {
  if (exitDirection == kExitBootCheck)
    MetMsgScreen::Open(kBootCheckKey, MetGetText(MetText::kConfirm), MetUi::FormatText(kAskBoot, bootName.c_str()), 2,
                       {MetGetText(MetText::kNo), MetGetText(MetText::kYes)}, this);
  exitDirection = kExitNone;
}

void MetNetLaunchPlayerScreen::OnDialogDone(const ZuStr& key, int answer) {
  // Only NO keeps the player: a box closed without a choice counts as YES, as the other questions of the lobby do.
  if (key == kBootCheckKey && answer != kAnswerNo) {
    BootCurrentPlayer(Selected());
    return;
  }
  // Reached by NO and by closing the box that reports the boot: both bring back the help, the chat
  // and the host's room, which were hidden for the question.
  ShowScreen(MetName::kHelp);
  ShowScreen(MetNetName::kRoomChat);
  MetUi::ShowAndFocus(*this, {MetNetName::kHostRoom});
}

void MetNetLaunchPlayerScreen::BootCurrentPlayer(int) {
  ConsolePrintf("BootCurrentPlayer\n");
  NetManager* net = GameNet();
  if (!net) return;
  // Opened before the player is searched for, because closing this box is what brings the room's
  // screens back; it is needed even if the player has left in the meantime.
  MetMsgScreen::OpenOrUpdate(kBootDoneKey, MetGetText(MetNetText::kVornNet),
                             MetUi::FormatText(kBooted, bootName.c_str()), 1, {MetGetText(MetText::kOk)}, this);
  // The player asked about, not whoever holds the row now: someone may have left during the question.
  for (const auto& player : net->GetGamePlayers()) {
    if (player && player->value == bootValue && player->appearance.GetUsername() == bootName) {
      net->BootPlayer(bootValue);
      return;
    }
  }
}

// The session panel

MetNetLaunchSessionScreen::MetNetLaunchSessionScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "nchg", "metagame/_Net", "net_chat_host_games") {}

MetNetLaunchSessionScreen::~MetNetLaunchSessionScreen() = default;

MetScreen* MetNetLaunchSessionScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetLaunchSessionScreen(renderer, loadZone);
}

void MetNetLaunchSessionScreen::LoadView() {
  MetScreen::LoadView();
  // These captions never change, so they are set once here; the values beside them are refilled by
  // ShowGameData and ShowPing.
  for (const Label& label : kSessionLabels) MetUi::SetText(MetUi::FindText(label.name), MetGetText(label.text));
  skillLabel = MetUi::FindText("nchg_skill.txt");
  pingLabel = MetUi::FindText("nchg_netspeed.txt");
  // Cleared before filling, like the other lists here, so that a second load does not append to
  // the first and shift the indices.
  modeNames.clear();
  for (int text : kModeTexts) modeNames.push_back(MetGetText(text));
  skillNames.clear();
  for (int text : kSkillTexts) skillNames.push_back(MetGetText(text));
  songText = MetUi::FindText("nchg_level_val.txt");
  arenaText = MetUi::FindText("nchg_arena_val.txt");
  modeText = MetUi::FindText("nchg_mode_val.txt");
  skillText = MetUi::FindText("nchg_skill_val.txt");
  pingText = MetUi::FindText("nchg_netspeed_val.txt");
  labelMat = Rnd::Mat::Find("nchg_label.mat");
  logoMat = Rnd::Mat::Find("nchg_logo.mat");
  playerRows.clear();
  // The objects count from 1, and the material's name has no zero: n = 1 gives nchg_player_01.txt,
  // nchg_rank_01.mesh and nchg_rank_1.mat.
  for (int n = 1; n <= kRows; ++n) {
    playerRows.push_back({MetUi::FindText(MakeString("nchg_player_0%d.txt", n)),
                          Rnd::Mesh::Find(MakeString("nchg_rank_0%d.mesh", n)),
                          Rnd::Mat::Find(MakeString("nchg_rank_%d.mat", n))});
  }
  ShowGameData();
}

void MetNetLaunchSessionScreen::Enter() {
  MetScreen::Enter();
  ShowGameData();
  ShowPlayers();
  // The first refresh is due one period after entering: entered at clock 500, the ping is next
  // read once the clock has passed 600.
  pingTimer = renderer->GetClock() + kPingPeriod;
}

void MetNetLaunchSessionScreen::Leave() {
  // Zero means that no refresh is due, so Update leaves the ping alone once the panel is leaving.
  pingTimer = 0.0f;
  MetScreen::Leave();
}

void MetNetLaunchSessionScreen::ShowGameData() {
  // Works on a copy, so one consistent set of parameters is shown throughout.
  const GameParams params = *TheApp().GetGameManager()->GetGameParams();
  // A level missing from the session table leaves the panel, including its ping line, as it was.
  if (!MetSessionTable::Contains(params.level)) return;
  ZuStr song;
  if (params.loadinggame) {
    // A custom game shows the name it carries; the level's scripted name is used only otherwise.
    song = params.custom;
  } else {
    song = ScriptEvalString(ExprId::LevelName, params.level);
    // A full title wider than the text's wrap width gives way to the abbreviated one.
    if (songText && songText->WrapWidth() < songText->TextWidth(song.View(), song.Length()))
      song = ScriptEvalString(ExprId::LevelAbbrevName, params.level);
  }
  MetUi::SetText(songText, song);
  logoPair.LoadImage(MetPicturePath::Logo(params.level));
  labelPair.LoadImage(MetPicturePath::Pic(params.level));
  // The arena's name comes from the host: only an arena of this disc's table is looked up.
  MetUi::SetText(arenaText, IsArenaName(params.arena) ? ScriptEvalString(ExprId::ArenaName, params.arena) : ZuStr());
  if (params.kind == static_cast<int>(GameKind::Game)) {
    MetUi::Show(skillLabel, true);
    MetUi::SetText(modeText, MetUi::At(modeNames, 0));
    MetUi::SetText(skillText,
                   params.loadinggame ? MetGetText(MetNetText::kCustom) : MetUi::At(skillNames, params.difficulty));
  } else {
    // Only GameKind::Game has a skill level, so other kinds hide the caption and blank the value.
    MetUi::Show(skillLabel, false);
    MetUi::SetText(modeText, MetUi::At(modeNames, 1));
    MetUi::SetText(skillText, "");
  }
  ShowPing();
}

void MetNetLaunchSessionScreen::ShowPing() {
  NetManager* net = TheApp().GetNetManager();
  if (!net) return;
  // The host has no ping to itself. This is tested before the game is looked for, so the line is
  // hidden on the host even without one.
  if (net->IsHost()) {
    MetUi::Show(pingLabel, false);
    MetUi::SetText(pingText, "");
    return;
  }
  NetGame* game = net->HasNetGame() ? net->GetGame() : nullptr;
  if (!game) return;
  MetUi::Show(pingLabel, true);
  MetUi::SetText(pingText, MetUi::FormatText(kPingText, game->GetRoundTrip()));
}

void MetNetLaunchSessionScreen::ShowPlayers() {
  if (!GameNet()) return;
  // The rows are emptied first, because the loop below stops at the last present player and would
  // leave departed players standing.
  for (const PlayerRow& row : playerRows) {
    MetUi::SetText(row.text, "");
    MetUi::Show(row.text, false);
    MetUi::Show(row.rankMesh, false);
  }
  for (int i = 0; i < kRows; ++i) {
    const PlayerInfo* player = MetNetLaunch::PresentPlayer(i);
    if (!player) break;
    // Indexing relies on LoadView having created kRows rows.
    const PlayerRow& row = playerRows[static_cast<size_t>(i)];
    MetUi::Show(row.text, true);
    MetUi::SetText(row.text, player->appearance.GetUsername());
    if (row.text) row.text->SetColor(MetNetLaunch::NameColour(*player));
    MetUi::Show(row.rankMesh, true);
    MetUi::SetStageTex(row.rankMat, 0, MetNetLaunch::RankTexture(*player));
  }
}

void MetNetLaunchSessionScreen::Update(float now) {
  const int paramsCount = TheApp().GetGameManager()->GetChangeCount();
  if (paramsCount != seenParamsCount) {
    ShowGameData();
    seenParamsCount = paramsCount;
  }
  if (NetManager* net = GameNet(); net && net->GetGamePlayersVersion() != seenChangeCount) {
    ShowPlayers();
    seenChangeCount = net->GetGamePlayersVersion();
  }
  // The next refresh counts from now and not from the missed time, so a long frame causes one
  // refresh instead of several: due at 600 and seen at 605, the next is due at 705.
  if (pingTimer != 0.0f && pingTimer < now) {
    pingTimer = now + kPingPeriod;
    ShowPing();
  }
  MetNetLaunch::ShowPicture(logoPair, logoMat);
  MetNetLaunch::ShowPicture(labelPair, labelMat);
}
