#include "vorn/menu/online/MetNetMainPlayersScreen.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/MetNetChooseGames.h"
#include "vorn/menu/online/MetNetGamesScreens.h"
#include "vorn/menu/online/rooms/MetNetChatScreens.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetNetMainPlayersScreen);

namespace {

constexpr int kHelp = 1129;
constexpr int kLegend = 180;
constexpr int kRowSpacing = 20;
constexpr int kVisibleRows = 9;
/// The avatar always takes the first name texture.
constexpr int kNameSlot = 0;

NetManager* Net() { return TheApp().GetNetManager(); }

}  // namespace

MetNetMainPlayersScreen::MetNetMainPlayersScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "nmp", "metagame/_Net", "net_main_players") {}

MetNetMainPlayersScreen::~MetNetMainPlayersScreen() = default;

MetScreen* MetNetMainPlayersScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetMainPlayersScreen(renderer, loadZone);
}

void MetNetMainPlayersScreen::LoadView() {
  MetScreen::LoadView();
  eqView = Rnd::View::Find("nmp_gizmo.view");
  MetUi::Show(eqView, false);
  Init(Rnd::Mesh::Find("nmp_vornlist_pan.mesh"), Rnd::View::Find("nmp_titles.view"),
       MetUi::FindText("nmp_refresh.txt"));
  Rnd::View* row = Rnd::View::Find("nmp_line.view");
  if (!row) Fatal("%s has no row nmp_line.view\n", GetPanel().c_str());
  playerList = std::make_unique<ScrollingList>(this, kRowSpacing, kVisibleRows, row, Rnd::Mesh::Find("nmp_hilite.mesh"),
                                               Rnd::Mesh::Find("nmp_up.mesh"), Rnd::Mesh::Find("nmp_down.mesh"), 0);
  nameText = MetUi::FindText("nmp_vornname_pre.txt");
  charMat = Rnd::Mat::Find("nmp_char_01.mat");
  vornMesh = Rnd::Mesh::Find("nmp_vorn.mesh");
  rankMesh = Rnd::Mesh::Find("nmp_rank_pre.mesh");
  rankMat = Rnd::Mat::Find("nmp_personal_rank.mat");
  helpTexts.clear();
  helpTexts.push_back(MetGetText(kHelp));
  RebuildList();
  ShowSelectedPlayer();
}

void MetNetMainPlayersScreen::SetItemText(int item, int column, Rnd::Text* text, int) {
  const bool exists = item >= 0 && item < std::ssize(players);
  MetUi::SetText(text, exists && column == 0 ? players[item].name : ZuStr());
}

void MetNetMainPlayersScreen::SetItemMesh(int, int, Rnd::Mesh* mesh, int) { MetUi::Show(mesh, false); }

void MetNetMainPlayersScreen::RebuildList() {
  const NetManager* net = Net();
  if (!net || !playerList) return;
  ZuStr remembered;
  const int selected = playerList->GetSelected();
  if (!players.empty() && focusState == kFocused && selected >= 0 && selected < std::ssize(players))
    remembered = players[selected].name;
  players.clear();
  for (const LobbyPlayerEntry& entry : net->GetPlayerList()) players.push_back({entry.screenName, entry.stats});
  playerList->SetCount(static_cast<int>(players.size()));
  int row = 0;
  if (focusState == kFocused) {
    const auto found =
        std::find_if(players.begin(), players.end(), [&](const Player& player) { return player.name == remembered; });
    if (found != players.end()) row = static_cast<int>(found - players.begin());
  }
  playerList->SetSelected(row);
  playerList->Refresh();
  ShowSelectedPlayer();
}

void MetNetMainPlayersScreen::ClearPlayerInfo() {
  MetUi::SetText(nameText, "");
  MetUi::Show(vornMesh, false);
  MetUi::Show(rankMesh, false);
}

void MetNetMainPlayersScreen::ShowSelectedPlayer() {
  ClearPlayerInfo();
  const int selected = playerList ? playerList->GetSelected() : -1;
  if (selected < 0 || selected >= std::ssize(players)) return;
  const Player& player = players[selected];
  MetUi::SetText(nameText, player.name);
  if (player.stats.Empty() || player.stats == MetNetChooseGames::kNoLook) return;
  if (look.FromText(player.stats)) ShowPlayerLook(look);
}

void MetNetMainPlayersScreen::ShowPlayerLook(const VornAppearance& shown) {
  MetNetShowLook(shown, kNameSlot, {vornMesh, charMat, rankMesh, rankMat});
}

void MetNetMainPlayersScreen::Update(float now) {
  if (eqView) eqView->SetFrame(now);
  MetPanelHilighter::Update(now);
  const NetManager* net = Net();
  if (!net || net->GetPlayerListVersion() == listChangeCount) return;
  Toggle();
  RebuildList();
  listChangeCount = net->GetPlayerListVersion();
}

void MetNetMainPlayersScreen::HandleEvent(const MetMenuEvent& event) {
  const int selected = playerList->GetSelected();
  switch (event.type) {
    case MetMenuEventType::Up:
      if (selected == 0) break;
      MetScreen::OnUpDown(event.pad);
      playerList->ScrollUp();
      ShowSelectedPlayer();
      break;
    case MetMenuEventType::Down:
      if (!players.empty() && selected >= std::ssize(players) - 1) break;
      MetScreen::OnUpDown(event.pad);
      playerList->ScrollDown();
      ShowSelectedPlayer();
      break;
    case MetMenuEventType::L1:
      MetPanelHilighter::StartBlink(renderer->GetClock());
      if (NetManager* net = Net()) net->RefreshLists();
      break;
    case MetMenuEventType::Back:
      GoBack();
      break;
    case MetMenuEventType::Circle:
    case MetMenuEventType::Key:
      MetNetChatMainScreen::Forward(event, kName);
      break;
    default:
      break;
  }
}

void MetNetMainPlayersScreen::GoBack() {
  focusState = kShown;
  playerList->SetActive(false);
  ClearPlayerInfo();
  FocusScreen(MetName::kNetMain);
  SetLit(false);
}

void MetNetMainPlayersScreen::Enter() {
  MetScreen::Enter();
  SetLit(false);
  ShowSteady();
}

void MetNetMainPlayersScreen::OnEnterDone() {
  MetUi::Show(eqView, true);
  playerList->SetActive(false);
  if (NetManager* net = Net()) net->SetPlayerListAutoRefresh(true);
  focusState = kShown;
}

void MetNetMainPlayersScreen::OnFocus() {
  focusState = kFocused;
  playerList->SetActive(true);
  ShowSelectedPlayer();
  SetLit(true);
  if (!helpTexts.empty()) MetHelpScreen::ShowInfo(helpTexts.front(), renderer->GetClock());
  MetHelpScreen::SetLegend(MetGetText(kLegend));
}

void MetNetMainPlayersScreen::Leave() {
  MetUi::Show(eqView, false);
  MetScreen::Leave();
}

void MetNetMainPlayersScreen::OnExitDone() {
  focusState = kLeft;
  if (renderer->HasNetEvent()) return;
  if (NetManager* net = Net()) net->SetPlayerListAutoRefresh(false);
}
