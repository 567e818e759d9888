/*
 * Provides two presentations of the lobby's game list on top of a common base class: a panel that
 * shares the screen with the lobby buttons, and a full-screen search result. LoadView looks up the
 * scene objects and hands the common ones to the base through Init. ShowGameInfo then redraws the
 * details for the selected game, or clears them when given null. The two differ mainly in where
 * they lead: the panel gives the focus back to the lobby, while the search result leaves for the
 * search screen or returns to itself after a join.
 */
#include "vorn/menu/online/MetNetGamesScreens.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/online/rooms/MetNetChatScreens.h"
#include "vorn/menu/online/rooms/MetNetSongText.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetNetMainGamesScreen);
MET_REGISTER_SCREEN(MetNetSortedGamesScreen);

namespace {

constexpr const char* kSearchScreen = "MetNetSearchingScreen";

constexpr int kMainHelp = 1130;
constexpr int kMainLegend = 1116;
constexpr int kSortedHelp = 1128;
constexpr int kSortedTitle = 1072;
constexpr int kLegend = 178;
constexpr int kNoMatch = 985;
constexpr int kWrongDisc = 117;

constexpr int kPictureStage = 0;
constexpr int kNameStage = 1;

NetManager* Net() { return TheApp().GetNetManager(); }

// Both lists take their column order from here, so a change affects the two screens alike.
void SetColumns(int& join, int& mode, int& skill, int& level) {
  join = 0;
  mode = 1;
  skill = 2;
  level = 3;
}

}  // namespace

void MetNetHideLook(const MetNetLookIcons& icons) {
  MetUi::Show(icons.avatarMesh, false);
  MetUi::Show(icons.rankMesh, false);
}

void MetNetShowLook(const VornAppearance& look, int nameSlot, const MetNetLookIcons& icons) {
  // The picture numbers start at 1: a skill status of 0 shows rank_1_hi.bmp.
  MetUi::SetStageTex(icons.rankMat, kPictureStage,
                     Rnd::Tex::Find(FormatZuStr("rank_%d_hi.bmp", look.GetSkillStatus() + 1)));
  MetUi::Show(icons.rankMesh, true);
  // Icons without an avatar stop here, so no name is burned and the name texture slot keeps its
  // content.
  if (!icons.avatarMesh) return;
  look.BurnName(nameSlot);
  MetUi::SetStageTex(icons.avatarMat, kNameStage, GetPersonaNameTexture(nameSlot));
  MetUi::Show(icons.avatarMesh, true);
}

MetNetMainGamesScreen::MetNetMainGamesScreen(MetRenderer* renderer, int loadZone)
    : MetNetChooseGames(renderer, loadZone, "ncg", "metagame/_Net", "net_main_join", 4, 5) {}

MetScreen* MetNetMainGamesScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetMainGamesScreen(renderer, loadZone);
}

void MetNetMainGamesScreen::SetupColumns() { SetColumns(joinColumn, modeColumn, skillColumn, levelColumn); }

void MetNetMainGamesScreen::LoadView() {
  MetNetChooseGames::LoadView();
  artistText = MetUi::FindText("ncg_artist_tit.txt");
  Init(Rnd::Mesh::Find("ncg_gamelist_pan.mesh"), Rnd::View::Find("ncg_titles.view"),
       MetUi::FindText("ncg_refresh.txt"));
  helpTexts.clear();
  helpTexts.push_back(MetGetText(kMainHelp));
  // Only the rank members are set below. The avatar pointers stay null, which makes MetNetShowLook
  // show the rank alone.
  rankIcons.clear();
  // The materials have no zero before the row number, the meshes have one.
  for (int row = 1; row <= playerRows; ++row)
    rankIcons.push_back({.rankMesh = Rnd::Mesh::Find(FormatZuStr("ncg_rank_0%d.mesh", row)),
                         .rankMat = Rnd::Mat::Find(FormatZuStr("ncg_rank_%d.mat", row))});
}

void MetNetMainGamesScreen::Enter() {
  MetNetChooseGames::Enter();
  // The panel comes in unlit, because it is lit only while it holds the focus; OnFocus and
  // Deactivate switch it.
  SetLit(false);
}

void MetNetMainGamesScreen::OnEnterDone() {
  MetNetChooseGames::OnEnterDone();
  // The panel shows the list while the lobby buttons keep the focus.
  gameList->SetActive(false);
}

void MetNetMainGamesScreen::OnFocus() {
  MetNetChooseGames::OnFocus();
  SetLit(true);
  MetHelpScreen::SetLegend(MetGetText(kMainLegend));
  ShowHelpLine();
}

// Back is handled here because the panel gives up the focus without leaving the screen. Circle and
// key events go to the chat, and the rest to the base class.
void MetNetMainGamesScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Back:
      Deactivate();
      FocusScreen(MetName::kNetMain);
      break;
    case MetMenuEventType::Circle:
    case MetMenuEventType::Key:
      MetNetChatMainScreen::Forward(event, kName);
      break;
    default:
      MetNetChooseGames::HandleEvent(event);
      break;
  }
}

// Reached through Back and through the loss of the selected game. The selection returns to row 0
// before Refresh, so the redrawn list already shows it, and the watched game is reset together
// with the details on display.
void MetNetMainGamesScreen::Deactivate() {
  listState = kEntered;
  gameList->SetActive(false);
  FocusScreen(MetName::kNetMain);
  gameList->SetSelected(0);
  gameList->Refresh();
  if (NetManager* net = Net()) net->SetWatchedGame(-1);
  ShowGameInfo(nullptr);
  SetLit(false);
  ShowSteady();
}

void MetNetMainGamesScreen::BeginJoin() {
  MetNetChooseGames::BeginJoin();
  // The whole lobby leaves while the join runs.
  HideScreen(MetName::kNetMain);
}

// Brings back the lobby that BeginJoin hid. The focus goes to its buttons, not to this panel.
void MetNetMainGamesScreen::ReturnAfterJoin() {
  ShowScreen(MetName::kHelp);
  MetUi::ShowAndFocus(*this, {MetName::kNetMain});
}

void MetNetMainGamesScreen::ShowGameInfo(const GameInfo* game) {
  MetNetChooseGames::ShowGameInfo(game);
  // All icons are hidden before any is shown: going from a game with four players to one with two
  // would otherwise leave two old ranks behind.
  for (const MetNetLookIcons& icons : rankIcons) MetNetHideLook(icons);
  if (!game) {
    MetUi::Show(artistText, false);
    return;
  }
  MetUi::Show(artistText, true);
  const ZuStr& level = game->params.level;
  // The level is named by the listed game and may be missing on this disc, so the artist is looked
  // up only for a level in the session table.
  MetUi::SetText(artistText, MetSessionTable::Contains(level) ? ScriptEvalString(ExprId::LevelArtist, level)
                                                              : MetGetText(MetNetText::kOriginalDisc));
  // The number of icons is passed as the limit because the callback indexes rankIcons without a
  // check.
  ForEachLook(*game, static_cast<int>(rankIcons.size()),
              [&](const VornAppearance& look, int row) { MetNetShowLook(look, row, rankIcons[row]); });
}

MetNetSortedGamesScreen::MetNetSortedGamesScreen(MetRenderer* renderer, int loadZone)
    : MetNetChooseGames(renderer, loadZone, "nsh", "metagame/_Net", "net_sorted", 3, 8) {}

MetScreen* MetNetSortedGamesScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetSortedGamesScreen(renderer, loadZone);
}

void MetNetSortedGamesScreen::SetupColumns() { SetColumns(joinColumn, modeColumn, skillColumn, levelColumn); }

void MetNetSortedGamesScreen::LoadView() {
  MetNetChooseGames::LoadView();
  genreText = MetUi::FindText("nsh_genre-bpm_pre.txt");
  noMatchText = MetUi::FindText("nsh_no_match.txt");
  wrongDiscText = MetUi::FindText("nsh_wrong_disc.txt");
  labelMat = Rnd::Mat::Find("nsh_label.mat");
  logoMat = Rnd::Mat::Find("nsh_logo.mat");
  labelMesh = Rnd::Mesh::Find("nsh_label.mesh");
  logoMesh = Rnd::Mesh::Find("nsh_logo.mesh");
  levelTitleText = MetUi::FindText("nsh_level_tit.txt");
  MetUi::SetText(noMatchText, MetGetText(kNoMatch));
  MetUi::SetText(wrongDiscText, MetGetText(kWrongDisc));
  playerLooks.clear();
  // Each row combines four objects; row 1 uses nsh_vorn01.mesh, nsh_char_01.mat, nsh_rank_01.mesh
  // and nsh_rank_01.mat. Unlike the lobby panel's rows they include an avatar, so names are burned
  // here.
  for (int row = 1; row <= playerRows; ++row) {
    playerLooks.push_back(
        {Rnd::Mesh::Find(FormatZuStr("nsh_vorn0%d.mesh", row)), Rnd::Mat::Find(FormatZuStr("nsh_char_0%d.mat", row)),
         Rnd::Mesh::Find(FormatZuStr("nsh_rank_0%d.mesh", row)), Rnd::Mat::Find(FormatZuStr("nsh_rank_0%d.mat", row))});
  }
  Init(Rnd::Mesh::Find("nsh_panel.mesh"), Rnd::View::Find("nsh_titles.view"), MetUi::FindText("nsh_refresh.txt"),
       Rnd::Mat::Find("box_hi.mat"), Rnd::Mat::Find("box.mat"));
  SetLit(true);
  helpTexts.clear();
  helpTexts.push_back(MetGetText(kSortedHelp));
}

void MetNetSortedGamesScreen::Enter() {
  MetScreenTitleScreen::SetTitle(MetGetText(kSortedTitle));
  ShowHelpLine();
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  MetNetChooseGames::Enter();
  // Both messages stay hidden until ShowGameInfo has a game, or the lack of one, to report.
  MetUi::Show(noMatchText, false);
  MetUi::Show(wrongDiscText, false);
  SetLit(false);
  ShowSteady();
}

// Moves finished pictures to the front and sets the visibility of both meshes on every update.
// Showing or hiding a mesh elsewhere therefore lasts only if it agrees with whether its pair has a
// front texture.
void MetNetSortedGamesScreen::Update(float now) {
  for (auto [pair, mesh, mat] :
       {std::tuple(&logoPair, logoMesh, logoMat), std::tuple(&labelPair, labelMesh, labelMat)}) {
    pair->SwapIfLoaded();
    Rnd::Tex* front = pair->GetFront();
    if (front) MetUi::SetStageTex(mat, kPictureStage, front);
    MetUi::Show(mesh, front != nullptr);
  }
  MetNetChooseGames::Update(now);
}

void MetNetSortedGamesScreen::HandleEvent(const MetMenuEvent& event) {
  if (event.type != MetMenuEventType::Back) {
    MetNetChooseGames::HandleEvent(event);
    return;
  }
  // Leaving with kNoJoin means that no game was chosen; OnExitWithoutJoin then opens the search
  // screen.
  LeaveTowards(kNoJoin, {});
  MetHelpScreen::ShowInfo("", renderer->GetClock());
}

void MetNetSortedGamesScreen::OnExitWithoutJoin() { MetUi::ShowAndFocus(*this, {kSearchScreen}); }

void MetNetSortedGamesScreen::ReturnAfterJoin() {
  ShowScreen(MetName::kHelp);
  MetUi::ShowAndFocus(*this, {kName});
}

void MetNetSortedGamesScreen::ClearSong() {
  MetUi::SetText(levelTitleText, "");
  MetUi::SetText(genreText, "");
  MetUi::Show(labelMesh, false);
  MetUi::Show(logoMesh, false);
  for (MetDoubleTex* pair : {&logoPair, &labelPair}) {
    // The load is cancelled before blanking, since a picture still on its way could otherwise
    // appear after the song was cleared. Hiding the meshes alone would not be enough, because
    // Update shows them again while a front texture exists.
    pair->CancelLoad();
    pair->Blank();
  }
}

void MetNetSortedGamesScreen::ShowGameInfo(const GameInfo* game) {
  MetNetChooseGames::ShowGameInfo(game);
  for (const MetNetLookIcons& icons : playerLooks) MetNetHideLook(icons);
  if (!game) {
    const NetManager* net = Net();
    // While the list is still pending, having no game does not yet mean that nothing matched, so
    // the message waits. Without a net manager nothing can be pending and it is shown.
    MetUi::Show(noMatchText, !(net && net->GetGameListPending()));
    ClearSong();
    return;
  }
  MetUi::Show(noMatchText, false);
  const ZuStr& level = game->params.level;
  // A song missing from this disc gets the message in place of its title and pictures, but the
  // players of the game are still listed below.
  if (!MetSessionTable::Contains(level)) {
    MetUi::Show(wrongDiscText, true);
    ClearSong();
  } else {
    MetUi::Show(wrongDiscText, false);
    MetUi::SetText(levelTitleText, MetNetSongText::FittedName(level, levelTitleText));
    MetUi::SetText(genreText, MetNetSongText::GenreAndTempo(level));
    logoPair.LoadImage(MetPicturePath::Logo(level));
    labelPair.LoadImage(MetPicturePath::Pic(level));
  }
  ForEachLook(*game, static_cast<int>(playerLooks.size()),
              [&](const VornAppearance& look, int row) { ShowPlayerLook(look, row); });
}

void MetNetSortedGamesScreen::ShowPlayerLook(const VornAppearance& look, int row) {
  // The range is checked here because the method is public and can be called with any row.
  // std::ssize gives a signed size, so the comparison with the int row is between signed values.
  if (row >= 0 && row < std::ssize(playerLooks)) MetNetShowLook(look, row, playerLooks[row]);
}
