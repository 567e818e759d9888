/*
 * Lists the lobby's games from a private copy and carries the chosen one into a join. Each update
 * compares the net manager's two version counters with the last ones seen, and a change rebuilds
 * the copy, finds the selection again by its world and redraws the table, which calls back into
 * this class for its texts. Confirming a game only notes its world and starts leaving the screen;
 * the join itself runs once the exit is done. Its result comes back as a message, and the key of
 * the dialog then on screen decides where the player goes.
 */
#include "vorn/menu/online/MetNetChooseGames.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/online/rooms/MetNetSongText.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace {

constexpr const char* kGuestRoom = "MetNetLaunchClientScreen";
// The dialog keys are how OnDialogDone tells a join under way from a failed one.
constexpr const char* kJoiningKey = "net_joining";
constexpr const char* kJoinFailedKey = "net_join_fail";

constexpr int kJoinHead = 948;
constexpr int kModeHead = 944;
constexpr int kSongHead = 945;
constexpr int kSkillHead = 946;
// Indexed by a game's difficulty, through skillNames.
constexpr int kSkillTexts[] = {968, 969, 970};
constexpr int kFull = 949;
constexpr int kBusy = 950;
constexpr int kPlayerCount = 951;
constexpr int kGameMode = 107;
constexpr int kRemixMode = 108;
constexpr int kCustom = 952;
constexpr int kTryingToJoin = 1052;
constexpr int kJoinFailedText = 1053;
constexpr int kBootedText = 1054;

/// The failure code of a join from which the host booted this player.
constexpr int kBooted = 2;
constexpr int kRowSpacing = 20;

// May be null, so each caller checks before use.
NetManager* Net() { return TheApp().GetNetManager(); }

bool Dimmed(int status) {
  return status == GameInfo::kFull || status == GameInfo::kMarked || status == MetNetChooseGames::kNotOnDisc;
}

}  // namespace

MetNetChooseGames::MetNetChooseGames(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder,
                                     const ZuStr& panel, int playerRows, int visibleRows)
    : MetQuietMovesScreen(renderer, loadZone, prefix, folder, panel),
      visibleRows(visibleRows),
      playerRows(playerRows) {}

MetNetChooseGames::~MetNetChooseGames() = default;

void MetNetChooseGames::LoadView() {
  MetScreen::LoadView();
  const char* p = prefix.c_str();
  MetUi::SetText(MetUi::FindText(FormatZuStr("%s_join_head.txt", p)), MetGetText(kJoinHead));
  MetUi::SetText(MetUi::FindText(FormatZuStr("%s_mode_head.txt", p)), MetGetText(kModeHead));
  MetUi::SetText(MetUi::FindText(FormatZuStr("%s_level_head.txt", p)), MetGetText(kSongHead));
  // Both game lists name their skill head so.
  MetUi::SetText(MetUi::FindText("ncg_skill_head.txt"), MetGetText(kSkillHead));
  // Emptied first, as is playerTexts below, so that loading the view again does not append a
  // second set.
  skillNames.clear();
  for (int text : kSkillTexts) skillNames.push_back(MetGetText(text));
  playerTexts.clear();
  for (int row = 1; row <= playerRows; ++row)
    playerTexts.push_back(MetUi::FindText(FormatZuStr("%s_player_0%d.txt", p, row)));
  Rnd::View* row = Rnd::View::Find(FormatZuStr("%s_line.view", p));
  if (!row) Fatal("%s has no row %s_line.view\n", GetPanel().c_str(), p);
  gameList = std::make_unique<ScrollingList>(
      this, kRowSpacing, visibleRows, row, Rnd::Mesh::Find(FormatZuStr("%s_table_cursor.mesh", p)),
      Rnd::Mesh::Find(FormatZuStr("%s_up.mesh", p)), Rnd::Mesh::Find(FormatZuStr("%s_down.mesh", p)), 0);
  // Subclasses choose their column numbers here, before the first refresh asks for texts.
  SetupColumns();
  // The button serves as a font sample. Without it both fonts stay null and the rows keep the font
  // they were cloned with.
  if (const Rnd::Button* fonts = Rnd::Button::Find(FormatZuStr("%s_font_ex.but", p))) {
    normalFont = fonts->GetStateFont(Rnd::Button::kPlain);
    dimFont = fonts->GetStateFont(Rnd::Button::kDisabled);
  }
}

const GameInfo* MetNetChooseGames::GameAt(int index) const {
  return index >= 0 && index < std::ssize(games) ? &games[index] : nullptr;
}

const GameInfo* MetNetChooseGames::SelectedGame() const { return gameList ? GameAt(gameList->GetSelected()) : nullptr; }

// Called by the list's Refresh for each text of a visible row. The column members, not fixed
// numbers, decide what a text shows, and a text in some other column gets its font but keeps its
// words.
bool MetNetChooseGames::SetItemText(int item, int column, Rnd::Text* text, int) {
  if (!text) return false;
  const GameInfo* game = GameAt(item);
  if (!game) {
    text->SetText("");
    return false;
  }
  const GameParams& params = game->params;
  const bool onDisc = MetSessionTable::Contains(params.level);
  // This marks the screen's own copy, the element GameAt points to, so the font choice below
  // already sees it and Select later refuses the game. A rebuild brings back the lobby's status,
  // and the next drawing marks it again.
  if (!onDisc) games[static_cast<size_t>(item)].status = kNotOnDisc;
  if (Rnd::Font* font = Dimmed(game->status) ? dimFont : normalFont) text->SetFont(font);
  if (column == joinColumn) {
    if (game->status == GameInfo::kFull) {
      text->SetText(MetGetText(kFull));
    } else if (game->status == GameInfo::kMarked) {
      text->SetText(MetGetText(kBusy));
    } else {
      text->SetText(MetUi::FormatText(kPlayerCount, game->numPlayers, params.maxplayers));
    }
  } else if (column == modeColumn) {
    text->SetText(MetGetText(params.kind == static_cast<int>(GameKind::Game) ? kGameMode : kRemixMode));
  } else if (column == skillColumn) {
    // Only games of the plain kind have a skill; remixes leave the cell empty.
    if (params.kind != static_cast<int>(GameKind::Game)) {
      text->SetText("");
    } else if (params.loadinggame) {
      text->SetText(MetGetText(kCustom));
    } else {
      // A difficulty from the lobby outside the three skills shows none.
      text->SetText(MetUi::At(skillNames, params.difficulty));
    }
  } else if (column == levelColumn) {
    if (!onDisc) {
      text->SetText(MetGetText(MetNetText::kOriginalDisc));
      return true;
    }
    const ZuStr name = MetNetSongText::FittedName(params.level, text);
    text->SetText(params.loadinggame ? FormatZuStr("*%s", name.c_str()) : name);
  }
  return true;
}

// Entries are copied, so a status can be changed here without touching the lobby's list. Open A,
// full B and open C come out as C, A, B: each open game goes to the front, each full or busy one
// to the end.
void MetNetChooseGames::RebuildList() {
  games.clear();
  const NetManager* net = Net();
  if (!net) return;
  for (const auto& listed : net->GetGameList()) {
    if (!listed) continue;
    if (listed->status == GameInfo::kFull || listed->status == GameInfo::kMarked) {
      games.push_back(*listed);
    } else {
      games.insert(games.begin(), *listed);
    }
  }
}

void MetNetChooseGames::UpdateList() {
  if (!Net()) {
    ShowGameInfo(nullptr);
    return;
  }
  // The pointer leads into `games`, which RebuildList clears, so the world and the fact of a
  // selection are saved before it and the pointer is not used after.
  const GameInfo* selected = SelectedGame();
  const int world = selected ? selected->lobrinWorldID : -1;
  const bool hadGame = selected != nullptr;
  RebuildList();
  // The count goes in before SetSelected, which places the window against it.
  gameList->SetCount(static_cast<int>(games.size()));
  int row = 0;
  // The selection follows its game to a new row while the screen has focus; otherwise it returns
  // to the first row.
  if (listState == kFocused && hadGame) {
    const auto found =
        std::find_if(games.begin(), games.end(), [&](const GameInfo& game) { return game.lobrinWorldID == world; });
    if (found != games.end()) {
      row = static_cast<int>(found - games.begin());
    } else if (LeaveOnLostSelection()) {
      OnSelectionLost();
      return;
    }
  }
  gameList->SetSelected(row);
  gameList->Refresh();
  const GameInfo* shown = GameAt(row);
  if (shown && listState == kFocused) {
    // ShowGameInfo is virtual, and the copy stays valid even if an override changes `games`.
    const GameInfo copy = *shown;
    ShowGameInfo(&copy);
  } else {
    ShowGameInfo(nullptr);
  }
}

void MetNetChooseGames::ShowGameInfo(const GameInfo* game) {
  MetUi::Show(playerTexts, false);
  const NetManager* net = Net();
  if (!game || !net) return;
  const GamePlayerList& players = net->GetGamePlayerList();
  // The net manager holds the players of one game at a time. Right after the selection moves they
  // may still belong to the previous game, so the rows stay hidden until a new player list version
  // brings another UpdateList.
  if (players.worldId != game->lobrinWorldID) return;
  for (int row = 0; row < playerRows && row < std::ssize(players.players); ++row) {
    Rnd::Text* text = playerTexts[row];
    MetUi::Show(text, true);
    MetUi::SetText(text, players.players[row].screenName);
  }
}

// Players without a usable look are skipped, and `show` still gets the player's own row: if row 1
// has no look, the calls carry 0 and 2. The look passed is a reference into `looks`, which the
// next call of this method may overwrite.
void MetNetChooseGames::ForEachLook(const GameInfo& game, int rows,
                                    const std::function<void(const VornAppearance&, int)>& show) {
  const NetManager* net = Net();
  if (!net) return;
  const GamePlayerList& players = net->GetGamePlayerList();
  if (players.worldId != game.lobrinWorldID) return;
  for (int row = 0; row < rows && row < std::ssize(players.players) && row < std::ssize(looks); ++row) {
    const ZuStr& stats = players.players[row].stats;
    if (stats.Empty() || stats == kNoLook) continue;
    if (!looks[row].FromText(stats)) continue;
    show(looks[row], row);
  }
}

void MetNetChooseGames::OnSelectionChanged(int index) { ShowGameInfo(GameAt(index)); }

void MetNetChooseGames::Update(float now) {
  MetPanelHilighter::Update(now);
  NetManager* net = Net();
  if (!net) return;
  if (gameList->IsActive() && listState == kFocused) {
    const GameInfo* selected = SelectedGame();
    // Names the game whose players are wanted; -1 stands for no selection.
    net->SetWatchedGame(selected ? selected->lobrinWorldID : -1);
  }
  const int listCount = net->GetGameListVersion();
  const int playersCount = net->GetGamePlayerListVersion();
  // Either counter is enough, since the player names are redrawn by UpdateList too.
  if (listCount == listChangeCount && playersCount == playersChangeCount) return;
  UpdateList();
  Toggle();
  // The values read before UpdateList are stored, so a change that arrives during it is still
  // noticed on the next update.
  listChangeCount = listCount;
  playersChangeCount = playersCount;
}

void MetNetChooseGames::HandleEvent(const MetMenuEvent& event) {
  const int selected = gameList->GetSelected();
  const int count = static_cast<int>(games.size());
  switch (event.type) {
    case MetMenuEventType::Up:
      // At the ends of the list the key is dropped before OnUpDown, and the list does not wrap.
      if (count < 2 || selected == 0) break;
      MetScreen::OnUpDown(event.pad);
      gameList->ScrollUp();
      OnSelectionChanged(gameList->GetSelected());
      break;
    case MetMenuEventType::Down:
      if (count < 2 || selected >= count - 1) break;
      MetScreen::OnUpDown(event.pad);
      gameList->ScrollDown();
      OnSelectionChanged(gameList->GetSelected());
      break;
    case MetMenuEventType::L1:
      MetPanelHilighter::StartBlink(renderer->GetClock());
      if (NetManager* net = Net()) net->RefreshLists();
      break;
    case MetMenuEventType::Select: {
      const GameInfo* game = SelectedGame();
      if (!game) break;
      // Full, busy and off-disc games all end here, the last because drawing the row replaced its
      // status.
      if (game->status != GameInfo::kOpen) {
        MetScreen::OnError();
        break;
      }
      MetScreen::OnSelect(event.pad);
      joinWorld = game->lobrinWorldID;
      MetMsgScreen::Open(kJoiningKey, MetGetText(MetNetText::kConnecting), MetGetText(kTryingToJoin), 0, {}, this);
      BeginJoin();
      break;
    }
    case MetMenuEventType::Back:
      FocusScreen(MetName::kNetMain);
      break;
    default:
      break;
  }
}

// Only starts the exit. OnExitDone calls Join when the direction is kJoining.
void MetNetChooseGames::BeginJoin() {
  LeaveTowards(kJoining, {});
  HideScreen(MetName::kTitle);
  HideScreen(MetName::kHelp);
}

void MetNetChooseGames::Join() {
  GameManager* manager = TheApp().GetGameManager();
  if (!manager) return;
  // The world and the play mode are set before EnterNetGame starts the join.
  manager->SetNetOption(joinWorld);
  manager->SetPlayMode(static_cast<int>(PlayMode::Net));
  manager->EnterNetGame(false);
}

void MetNetChooseGames::Enter() {
  MetScreen::Enter();
  listState = kEntered;
  ShowGameInfo(nullptr);
  // Zero makes the next Update refill the table if the lobby's counter has moved past it.
  listChangeCount = 0;
  // The base Enter has just shown the panel's objects, so the rows are hidden through an empty
  // list first, and AfterPanelShown then settles the template, highlight and arrows.
  gameList->SetCount(0);
  gameList->Refresh();
  gameList->AfterPanelShown();
}

void MetNetChooseGames::OnEnterDone() {
  exitDirection = kStay;
  if (NetManager* net = Net()) net->SetGameListMode(true, IsSearch());
  UpdateList();
}

void MetNetChooseGames::OnFocus() {
  listState = kFocused;
  gameList->SetActive(true);
  gameList->SetSelected(0);
  gameList->Refresh();
}

void MetNetChooseGames::OnExitDone() {
  // While the renderer holds a net event nothing below happens: no join starts, and the list mode,
  // list state and exit direction stay as they were.
  if (renderer->HasNetEvent()) return;
  // The game list mode is switched off before the join begins.
  if (NetManager* net = Net()) net->SetGameListMode(false, IsSearch());
  if (exitDirection == kJoining) {
    Join();
  } else {
    OnExitWithoutJoin();
  }
  listState = kLeft;
  exitDirection = kStay;
}

void MetNetChooseGames::OnMsg(Message& message) {
  if (message.As<GameConnectSuccessMsg>()) {
    HideScreen(MetName::kMsg);
  } else if (const auto* failure = message.As<GameConnectFailureMsg>()) {
    const int body = failure->reason == kBooted ? kBootedText : kJoinFailedText;
    // The box changes its key along with its text, so closing it leads to ReturnAfterJoin and not
    // to the guest room.
    MetMsgScreen::OpenOrUpdate(kJoinFailedKey, MetGetText(MetText::kError), MetGetText(body), 1,
                               {MetGetText(MetText::kContinue)}, this);
  }
}

void MetNetChooseGames::OnDialogDone(const ZuStr& key, int answer) {
  // For the joining box, which offers no choices, closing without an answer counts as a successful
  // connection.
  if (key == kJoiningKey && answer == MetMsgScreen::kNoAnswer) {
    MetUi::ShowAndFocus(*this, {kGuestRoom});
  } else if (key == kJoinFailedKey) {
    ReturnAfterJoin();
  }
}

void MetNetChooseGames::ShowHelpLine() {
  if (!helpTexts.empty()) MetHelpScreen::ShowInfo(helpTexts.front(), renderer->GetClock());
}
