/*
 * Fills the lobby list with the players that the network manager reports and draws the selected
 * one's name, avatar and rank. RebuildList copies names and stats into players, and both the rows
 * and the details are drawn from that copy. A change of selection or of content ends in
 * ShowSelectedPlayer, which blanks the details before filling in what it has. The manager's
 * automatic refresh is switched on once the screen has entered, and the inherited Update picks up
 * the new versions.
 */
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
constexpr MetNetLobbyList::Layout kLayout = {.panelMesh = "nmp_vornlist_pan.mesh",
                                             .upArrow = "nmp_up.mesh",
                                             .downArrow = "nmp_down.mesh",
                                             .visibleRows = 9,
                                             .legend = 180};
/// The avatar always takes the first name texture.
constexpr int kNameSlot = 0;

NetManager* Net() { return TheApp().GetNetManager(); }

}  // namespace

MetNetMainPlayersScreen::MetNetMainPlayersScreen(MetRenderer* renderer, int loadZone)
    : MetNetLobbyList(renderer, loadZone, "nmp", "net_main_players", kLayout) {
  cueOnEmptyDown = true;
}

MetScreen* MetNetMainPlayersScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetMainPlayersScreen(renderer, loadZone);
}

void MetNetMainPlayersScreen::LoadView() {
  MetNetLobbyList::LoadView();
  eqView = Rnd::View::Find("nmp_gizmo.view");
  MetUi::Show(eqView, false);
  playerList = MakeRows();
  nameText = MetUi::FindText("nmp_vornname_pre.txt");
  charMat = Rnd::Mat::Find("nmp_char_01.mat");
  vornMesh = Rnd::Mesh::Find("nmp_vorn.mesh");
  rankMesh = Rnd::Mesh::Find("nmp_rank_pre.mesh");
  rankMat = Rnd::Mat::Find("nmp_personal_rank.mat");
  helpTexts.clear();
  helpTexts.push_back(MetGetText(kHelp));
  // The widgets have to be found before this point: RebuildList returns at once without
  // playerList, and its last step writes to the name and the meshes.
  RebuildList();
  // Without a network manager RebuildList returns before it reaches the details, so this call is
  // what blanks them then.
  ShowSelectedPlayer();
}

// Column 0 holds the name and other columns are blanked. A row past the end is blanked too and
// gives false: with 4 players, item 4 does not exist.
bool MetNetMainPlayersScreen::GetItemText(int item, int column, Rnd::Text* text, int) {
  const bool exists = item >= 0 && item < std::ssize(players);
  MetUi::SetText(text, exists && column == 0 ? players[item].name : ZuStr());
  return exists;
}

bool MetNetMainPlayersScreen::GetItemMesh(int, int, Rnd::Mesh* mesh, int) {
  MetUi::Show(mesh, false);
  return true;
}

void MetNetMainPlayersScreen::RebuildList() {
  const NetManager* net = Net();
  if (!net || !playerList) return;
  // The name is copied out before the clear, as kept is an index into the old list. If the
  // highlighted name moves from row 2 to row 5, the highlight follows it to 5; if the name has
  // gone, or the list is not focused, row 0 is taken.
  const int kept = KeptItem();
  const ZuStr remembered = kept >= 0 ? players[kept].name : ZuStr();
  players.clear();
  for (const LobbyPlayerEntry& entry : net->GetPlayerList()) players.push_back({entry.screenName, entry.stats});
  int row = 0;
  if (focusState == kFocused) {
    const auto found =
        std::find_if(players.begin(), players.end(), [&](const Player& player) { return player.name == remembered; });
    if (found != players.end()) row = static_cast<int>(found - players.begin());
  }
  ShowRows(static_cast<int>(players.size()), row);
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
  // The name stays on show even when there is no avatar to draw: empty stats, the no-look value
  // and text that FromText rejects each end with the meshes still hidden.
  if (player.stats.Empty() || player.stats == MetNetChooseGames::kNoLook) return;
  if (look.FromText(player.stats)) ShowPlayerLook(look);
}

void MetNetMainPlayersScreen::ShowPlayerLook(const VornAppearance& shown) {
  MetNetShowLook(shown, kNameSlot, {vornMesh, charMat, rankMesh, rankMat});
}

std::optional<int> MetNetMainPlayersScreen::ListVersion() const {
  const NetManager* net = Net();
  return net ? std::optional<int>(net->GetPlayerListVersion()) : std::nullopt;
}

void MetNetMainPlayersScreen::Update(float now) {
  if (eqView) eqView->SetFrame(now);
  MetNetLobbyList::Update(now);
}

void MetNetMainPlayersScreen::GoBack() {
  // The details go when the focus does; OnFocus brings them back through OnRowChanged.
  ClearPlayerInfo();
  MetNetLobbyList::GoBack();
}

void MetNetMainPlayersScreen::OnEnterDone() {
  MetUi::Show(eqView, true);
  if (playerList) playerList->SetActive(false);
  if (NetManager* net = Net()) net->SetPlayerListAutoRefresh(true);
  focusState = kShown;
}

void MetNetMainPlayersScreen::Leave() {
  MetUi::Show(eqView, false);
  MetScreen::Leave();
}

void MetNetMainPlayersScreen::OnExitDone() {
  // The state changes even when a net event is pending, but the automatic refresh is then left as
  // it is.
  focusState = kLeft;
  if (renderer->HasNetEvent()) return;
  if (NetManager* net = Net()) net->SetPlayerListAutoRefresh(false);
}
