/*
 * Shows a finished remix and leads through saving it, for one player or for several in turn. Both
 * saving screens hand themselves as a MetRemixSaver to MetBeginRemixSave, which forwards to a
 * registered starter function; the answers come back through OnSaveConfirmed, ShowSaver and
 * OnNamingDone. In the local case MetMultiSaveRemixScreen matches cards to players and uses
 * MetMultiEndRemixScreen as its backdrop. Each saving screen tracks in backdropHidden whether the
 * backdrop is away, which decides how its flow goes on, and both end in ReturnToRemixType.
 */
#include "vorn/menu/screens/results/MetRemixEndScreens.h"

#include "vorn/core/Console.h"
#include "vorn/core/DateText.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetSoloEndRemixScreen);
MET_REGISTER_SCREEN(MetMultiEndRemixScreen);
MET_REGISTER_SCREEN(MetMultiSaveRemixScreen);

namespace {

constexpr int kRemixData = 221;
constexpr int kSoloRemixTitle = 243;
constexpr int kMultiRemixTitle = 245;
constexpr int kSaveDiscardLegend = 255;
constexpr int kNameStage = 1;
constexpr const char* kNoClock = "0/00/00, 12:00";
constexpr const char* kSelf = "MetSoloEndRemixScreen";
constexpr const char* kMultiEndRemix = "MetMultiEndRemixScreen";
constexpr const char* kSaveRemix = "MetSaveRemixScreen";
/// The card codes of the second slot without a multitap, or its first place with one.
constexpr int kSecondSlot = 256;

// Holds the single starter pointer and returns it by reference, so that MetSetRemixSaveStarter can
// assign through the call. It is null until then, which MetBeginRemixSave tests.
MetRemixSaveStarter& Starter() {
  static MetRemixSaveStarter starter = nullptr;
  return starter;
}

/// A script query about a level of the level table; a name that the table does not hold gets the empty text.
ZuStr LevelText(ExprId id, const ZuStr& level) {
  return MetSessionTable::Contains(level) ? ScriptEvalString(id, level) : ZuStr();
}

/// The song's pictures; none for a level that the table does not hold.
void LoadPictures(MetDoubleTex& logo, MetDoubleTex& picture, const ZuStr& level) {
  if (!MetSessionTable::Contains(level)) return;
  logo.LoadImage(MetPicturePath::Logo(level));
  picture.LoadImage(MetPicturePath::Pic(level));
}

// Called from the Update methods, because a picture requested by LoadPictures may not be ready at
// once. The material is given the front texture after each attempt to swap.
void ShowPair(MetDoubleTex& pair, Rnd::Mat* mat) {
  pair.SwapIfLoaded();
  MetUi::SetStageTex(mat, 0, pair.GetFront());
}

}  // namespace

// The constant result lets a call initialise a static variable, so a starter can be registered at
// program start.
bool MetSetRemixSaveStarter(MetRemixSaveStarter starter) {
  Starter() = starter;
  return true;
}

// The caller passes 1 as firstSave for the first save of a session and 0 for the players after it.
// Without a starter the saver is answered with -1 inside this very call, so OnNamingDone can run
// before the function returns; the answer keeps the saver's screen from waiting for good.
void MetBeginRemixSave(MetPersonaData& player, int playerNumber, MetRemixSaver* saver, const MemcardState& card,
                       const std::vector<VornAppearance>& creators, const GameParams& params, int firstSave) {
  if (Starter()) {
    Starter()(player, playerNumber, saver, card, creators, params, firstSave);
    return;
  }
  // Only a program without the remix save screen gets here: nothing is saved.
  if (saver) saver->OnNamingDone(-1);
}

// Solo

MetSoloEndRemixScreen::MetSoloEndRemixScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "erss", "metagame/_Solo", "end_remix") {}

MetSoloEndRemixScreen::~MetSoloEndRemixScreen() = default;

MetScreen* MetSoloEndRemixScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetSoloEndRemixScreen(renderer, loadZone);
}

void MetSoloEndRemixScreen::LoadView() {
  MetScreen::LoadView();
  MetUi::SetText(MetUi::FindText("ers_remix_pan.txt"), MetGetText(kRemixData));
  bpmText = MetUi::FindText("ers_bpm.txt");
  genreText = MetUi::FindText("ers_genre.txt");
  titleText = MetUi::FindText("ers_title.txt");
  artistText = MetUi::FindText("ers_artist.txt");
  dateText = MetUi::FindText("ers_date.txt");
  nameText = MetUi::FindText("ers_vornname_remix.txt");
  faceMat = Rnd::Mat::Find("ers_face.mat");
  logoMat = Rnd::Mat::Find("ers_logo.mat");
  photoMat = Rnd::Mat::Find("ers_photo.mat");
}

void MetSoloEndRemixScreen::Enter() {
  MetSharedState& state = *MetSharedState::Get();
  if (state.autosave == 1 && state.settingsChanged == 1) {
    // The settings changed during the game are saved first; the saver shows this screen again.
    state.settingsChanged = 0;
    // With the flag cleared above, the next Enter goes on to ShowRemixData; were it still set, the
    // saver and this screen would keep calling each other. MetScreen::Enter is not run on this
    // first pass.
    MetGlobalSettingsSaverScreen::SaveSettings({kSelf});
    focusPending = 0;
    return;
  }
  ShowRemixData();
}

void MetSoloEndRemixScreen::ShowRemixData() {
  const GameParams params = *MetGameManager().GetGameParams();
  MetPersonaData* player = MetGetFirstPlayer();
  LoadPictures(logoPair, picturePair, params.level);
  MetUi::SetText(bpmText, LevelText(ExprId::LevelTempo, params.level) + " bpm");
  MetUi::SetText(genreText, LevelText(ExprId::LevelGenre, params.level));
  MetUi::SetText(artistText, LevelText(ExprId::LevelArtist, params.level));
  ZuStr title = LevelText(ExprId::LevelName, params.level);
  // A title wider than the text's wrap width is replaced by the abbreviated level name.
  if (titleText && titleText->WrapWidth() < titleText->TextWidth(title.c_str(), title.Length()))
    title = LevelText(ExprId::LevelAbbrevName, params.level);
  MetUi::SetText(titleText, title);
  ZuStr date;
  // When DateTimeString returns false, the fixed text kNoClock is shown in place of the date.
  if (!DateTimeString(date)) date = kNoClock;
  MetUi::SetText(dateText, date);
  MetUi::SetText(nameText, player ? player->GetUsername() : ZuStr());
  if (player) player->appearance.BurnName(0);
  MetUi::SetStageTex(faceMat, kNameStage, GetPersonaNameTexture(0));
  // Has to be set before the save starts, since the saver callbacks change it and read it.
  backdropHidden = 0;
  MetScreenTitleScreen::SetTitle(MetGetText(kSoloRemixTitle));
  ShowScreen(MetName::kHelp);
  if (player) {
    const std::vector<VornAppearance> creators{player->appearance};
    const std::vector<MemcardState>& cards = GlobalSettings::Get()->cardStates;
    // An empty list has no front element to read, so the flow is then started with a fixed card
    // state.
    const MemcardState card = cards.empty() ? MemcardState{0, "1", 0, -1, 0} : cards.front();
    MetBeginRemixSave(*player, 1, this, card, creators, params, 1);
  }
  MetScreen::Enter();
  // Without a player no save was started and no answer will come, so the screen answers itself. As
  // backdropHidden is 0, this leaves the screen, and OnExitDone then opens the remix type choice.
  // It comes after MetScreen::Enter so that the screen is entered before it leaves.
  if (!player) OnNamingDone(-1);
}

// The backdrop handles no input itself and passes the focus on to the save screen.
void MetSoloEndRemixScreen::OnFocus() { FocusScreen(kSaveRemix); }

void MetSoloEndRemixScreen::Update(float) {
  ShowPair(logoPair, logoMat);
  ShowPair(picturePair, photoMat);
}

// An exit means one of two things. With backdropHidden at 0 the flow is over and the menu moves
// on; at 1 the backdrop has merely gone away for a confirmed save, and OnNamingDone will move on
// later.
void MetSoloEndRemixScreen::OnExitDone() {
  if (backdropHidden == 0) ReturnToRemixType();
}

// The result is ignored, as the way on is the same whether or not a remix was saved. A visible
// backdrop leaves first and OnExitDone finishes the job; with a hidden one there is no exit to
// wait for, so the return happens here.
void MetSoloEndRemixScreen::OnNamingDone(int) {
  if (backdropHidden == 0) {
    Leave();
  } else {
    ReturnToRemixType();
  }
}

void MetSoloEndRemixScreen::OnSaveConfirmed() {
  // Set before Leave, because OnExitDone tests it: with 0 the exit would open the remix type
  // choice while the save is still going on.
  backdropHidden = 1;
  Leave();
}

// Shows or hides this backdrop, not the save screen, and keeps backdropHidden in step with it.
void MetSoloEndRemixScreen::ShowSaver(bool show) {
  backdropHidden = show ? 0 : 1;
  if (show) {
    ShowScreen(kSelf);
  } else {
    HideScreen(kSelf);
  }
}

void MetSoloEndRemixScreen::ReturnToRemixType() {
  renderer->SetArenaView(false);
  MetEndGameHookA(renderer);
  MetEndGameHookB(renderer);
  ShowScreen(MetName::kHelp);
  ShowScreen(MetName::kTitle);
  MetUi::ShowAndFocus(*this, {MetName::kRemixType});
}

// The song and players of a local remix

MetMultiEndRemixScreen::MetMultiEndRemixScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "erm", "metagame/Shared", "end_multi_remix") {}

MetMultiEndRemixScreen::~MetMultiEndRemixScreen() = default;

MetScreen* MetMultiEndRemixScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetMultiEndRemixScreen(renderer, loadZone);
}

void MetMultiEndRemixScreen::LoadView() {
  MetScreen::LoadView();
  MetUi::SetText(MetUi::FindText("erm_remixpan_title.txt"), MetGetText(kRemixData));
  bpmText = MetUi::FindText("erm_bpm.txt");
  genreText = MetUi::FindText("erm_genre.txt");
  logoMat = Rnd::Mat::Find("erm_logo.mat");
  photoMat = Rnd::Mat::Find("erm_photo.mat");
  // Emptied first because the loop appends, and Enter relies on index 0 to 3 being the slots of
  // this load.
  nameTexts.clear();
  playerMats.clear();
  playerMeshes.clear();
  for (int n = 1; n <= kSlots; ++n) {
    nameTexts.push_back(MetUi::FindText(MakeString("erm_name_0%d.txt", n)));
    MetUi::SetText(nameTexts.back(), "");
    playerMats.push_back(Rnd::Mat::Find(MakeString("erm_player%d.mat", n)));
    playerMeshes.push_back(Rnd::Mesh::Find(MakeString("erm_vorn_0%d.mesh", n)));
  }
}

void MetMultiEndRemixScreen::Enter() {
  const GameParams params = *MetGameManager().GetGameParams();
  LoadPictures(logoTex, photoTex, params.level);
  MetUi::SetText(genreText, LevelText(ExprId::LevelGenre, params.level));
  MetUi::SetText(bpmText, LevelText(ExprId::LevelTempo, params.level) + " bpm");
  MetSharedState::Personas& players = MetSharedState::Get()->players;
  std::vector<Rnd::Mesh*> emptySlots;
  for (int i = 0; i < kSlots; ++i) {
    const size_t slot = static_cast<size_t>(i);
    MetPersonaData* player = i < static_cast<int>(players.size()) ? players[slot].get() : nullptr;
    if (!player) {
      MetUi::SetText(nameTexts[slot], "");
      emptySlots.push_back(playerMeshes[slot]);
      continue;
    }
    // Slot and player number are the same here, unlike on the results panel, so i serves for the
    // burnt name, its texture and the text.
    player->appearance.BurnName(i);
    MetUi::Show(playerMeshes[slot], true);
    MetUi::SetStageTex(playerMats[slot], kNameStage, GetPersonaNameTexture(i));
    MetUi::SetText(nameTexts[slot], player->GetUsername());
  }
  MetScreenTitleScreen::SetTitle(MetGetText(kMultiRemixTitle));
  MetHelpScreen::SetLegend(MetGetText(kSaveDiscardLegend));
  ShowScreen(MetName::kHelp);
  MetScreen::Enter();
  // The enter has shown the whole panel: the avatars of the slots without a player go again.
  for (Rnd::Mesh* mesh : emptySlots) MetUi::Show(mesh, false);
}

void MetMultiEndRemixScreen::Update(float) {
  ShowPair(logoTex, logoMat);
  ShowPair(photoTex, photoMat);
}

// Saving a local remix

MetMultiSaveRemixScreen::MetMultiSaveRemixScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "dlg", "metagame/Shared", "dialogue") {}

MetMultiSaveRemixScreen::~MetMultiSaveRemixScreen() = default;

MetScreen* MetMultiSaveRemixScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetMultiSaveRemixScreen(renderer, loadZone);
}

// Matches cards to players and leaves at once; the saving itself starts in OnExitDone. The card
// tables are reset because the screen may be entered again after another game. When no card
// matches, the backdrop is taken away here and OnExitDone goes straight to the remix type choice.
void MetMultiSaveRemixScreen::Enter() {
  SetVisible(false);
  ShowScreen(kMultiEndRemix);
  renderer->SetFocusScreen(this);
  playerCount = static_cast<int>(MetSharedState::Get()->players.size());
  cardCount = 0;
  hasCard.fill(0);
  cardOf.fill(-1);
  const std::vector<MemcardState>& cards = GlobalSettings::Get()->cardStates;
  for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
    const MemcardState& card = cards[static_cast<size_t>(i)];
    if (!card.formatted) continue;
    // A port code below both 256 and the player count is itself the player index, and code 256
    // means player 1. With two players, codes 0 and 256 give players 0 and 1; with three players,
    // codes 0, 1 and 2 give players 0, 1 and 2, and code 3 matches nobody.
    int player = -1;
    if (card.portCode >= 0 && card.portCode < kSecondSlot && card.portCode < playerCount) player = card.portCode;
    if (card.portCode == kSecondSlot) player = 1;
    // The first formatted card listed for a player is kept: if codes 1 and 256 both lead to player
    // 1, the later one is skipped. The test against kSlots keeps the index inside both arrays.
    if (player < 0 || player >= kSlots || hasCard[static_cast<size_t>(player)]) continue;
    hasCard[static_cast<size_t>(player)] = 1;
    cardOf[static_cast<size_t>(player)] = i;
    ++cardCount;
  }
  if (cardCount == 0) HideScreen(kMultiEndRemix);
  Leave();
}

void MetMultiSaveRemixScreen::OnExitDone() {
  if (cardCount == 0) {
    ReturnToRemixType();
    return;
  }
  savers.clear();
  // Collects the players in ascending order: hasCard {1, 0, 1, 0} gives savers {0, 2}, which
  // saveIndex then walks through.
  for (int p = 0; p < kSlots; ++p)
    if (hasCard[static_cast<size_t>(p)]) savers.push_back(p);
  saveIndex = 0;
  backdropHidden = 0;
  StartSave(1);
}

// Starts the save for the player at saveIndex, which must lie inside savers. The creators are the
// appearances of all players present, not just of the one who saves.
void MetMultiSaveRemixScreen::StartSave(int firstSave) {
  MetSharedState::Personas& players = MetSharedState::Get()->players;
  const int p = savers[static_cast<size_t>(saveIndex)];
  std::vector<VornAppearance> creators;
  for (const auto& player : players)
    if (player) creators.push_back(player->appearance);
  const std::vector<MemcardState>& cards = GlobalSettings::Get()->cardStates;
  const int cardIndex = cardOf[static_cast<size_t>(p)];
  MetPersonaData* player = p < static_cast<int>(players.size()) ? players[static_cast<size_t>(p)].get() : nullptr;
  // Profiles and cards are looked up again for each save, so either may be absent by now; code 256
  // also selects player 1 without regard to the player count. Such a turn counts as answered with
  // -1, and OnNamingDone passes to the next saver.
  if (!player || cardIndex < 0 || cardIndex >= static_cast<int>(cards.size())) {
    OnNamingDone(-1);
    return;
  }
  MetBeginRemixSave(*player, p + 1, this, cards[static_cast<size_t>(cardIndex)], creators,
                    *MetGameManager().GetGameParams(), firstSave);
}

// Unlike the solo screen this one does not call Leave: it already left in Enter, and the backdrop
// is a screen of its own.
void MetMultiSaveRemixScreen::OnSaveConfirmed() {
  backdropHidden = 1;
  HideScreen(kMultiEndRemix);
}

void MetMultiSaveRemixScreen::ShowSaver(bool show) {
  backdropHidden = show ? 0 : 1;
  if (show) {
    ShowScreen(kMultiEndRemix);
  } else {
    HideScreen(kMultiEndRemix);
  }
}

// Ends one player's turn, whatever the result. With savers {0, 2}, the first answer moves
// saveIndex to 1 and starts player 2's save, behind a backdrop that is brought back if it was
// hidden; the second moves it to 2, the size of the list, and the flow ends.
void MetMultiSaveRemixScreen::OnNamingDone(int) {
  ++saveIndex;
  if (saveIndex < static_cast<int>(savers.size())) {
    if (backdropHidden) {
      ShowScreen(kMultiEndRemix);
      backdropHidden = 0;
    }
    StartSave(0);
    return;
  }
  if (!backdropHidden) HideScreen(kMultiEndRemix);
  ReturnToRemixType();
}

// Reached when no save is left, so the end-of-game hooks run after the last StartSave has read the
// game's parameters.
void MetMultiSaveRemixScreen::ReturnToRemixType() {
  renderer->SetArenaView(false);
  MetEndGameHookA(renderer);
  MetEndGameHookB(renderer);
  MetUi::ShowAndFocus(*this, {MetName::kRemixType});
}
