/*
 * Carries an online game from its end back to the launch room. The game-over screen waits for a
 * confirmation or its timer, blinks the button, and on leaving opens either the room or, for a
 * guest whose game was a loaded one, the remix panel. That panel starts the save flow from Enter,
 * forwards input to the save screen and goes to the room when the flow reports its end. The two
 * steps share the nextScreen field of the shared state: what the first writes there decides whose
 * names the panel lists. Both let a pending network event take precedence over opening a room.
 */
#include "vorn/menu/online/MetNetEndScreens.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/time/Timer.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/rooms/MetNetLaunchPanels.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/remix/MetRemixManager.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetNetEndScreen);
MET_REGISTER_SCREEN(MetNetEndRemixScreen);

namespace {

// These numbers up to kRemixTitle are text ids for MetGetText, not values to calculate with.
constexpr int kContinue = 237;
constexpr int kGameOverTitle = 1060;
constexpr int kAcceptLegend = 179;
constexpr int kReturnHelp = 253;
constexpr int kRemixData = 221;
constexpr int kRemixTitle = 1061;
constexpr int kNameStage = 1;
constexpr int kMsPerSecond = 1000;

// Runs during static initialisation and installs the refresh function in the menu services, so
// callers can reach it without knowing the panel's class. The constant exists only for this side
// effect, hence maybe_unused.
[[maybe_unused]] const bool kInstalled = [] {
  MetServices().refreshNetEndRemix = &MetNetEndRemixScreen::Refresh;
  return true;
}();

// Without a net manager the answer is false, so callers then choose the guest room.
bool IsNetHost() {
  NetManager* net = TheApp().GetNetManager();
  return net && net->IsHost();
}

}  // namespace

// The game-over screen

MetNetEndScreen::MetNetEndScreen(MetRenderer* renderer, int loadZone)
    : MetQuietMovesScreen(renderer, loadZone, "emb", "metagame/_Local", "end_multi_butt"),
      buttons(std::make_unique<MetButtonList>()) {}

MetNetEndScreen::~MetNetEndScreen() = default;

MetScreen* MetNetEndScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetEndScreen(renderer, loadZone);
}

void MetNetEndScreen::LoadView() {
  MetScreen::LoadView();
  // Emptied first so that loading the view again does not add a second button. Enter and Continue
  // both address the button as index 0.
  buttons->Clear();
  buttons->AddButton("emb_quit.but", MetGetText(kContinue));
}

void MetNetEndScreen::Enter() {
  MetScreenTitleScreen::SetTitle(MetGetText(kGameOverTitle));
  MetHelpScreen::SetLegend(MetGetText(kAcceptLegend));
  ShowScreen(MetName::kHelp);
  ShowScreen(MetName::kMultiStats);
  helpTexts = {MetGetText(kReturnHelp)};
  renderer->SetFocusScreen(this);
  buttons->Select(0);
  MetHelpScreen::ShowInfo(helpTexts.front(), renderer->GetClock());
  MetScreen::Enter();
  // Has to follow the base class Enter. Clearing the entered mark holds network events back while
  // this screen is up; OnExitDone looks at them instead.
  renderer->SetScreenEntered(0);
  // The countdown is armed in OnEnterDone, so the time spent coming in does not count towards it.
  autoContinueArmed = false;
  // The role is taken once here and used again in OnExitDone, so the offer to save and the choice
  // of room rest on the same answer.
  isHost = IsNetHost();
  offerRemixSave = TheApp().GetGameManager()->GetGameParams()->loadinggame != 0 && !isHost;
  // The panel works from its own copy of the parameters, which has to be filled before OnExitDone
  // opens it.
  if (offerRemixSave) MetNetEndRemixScreen::Refresh();
}

// Only starts the blink. OnBlinkDone then hides the companion screens and leaves, and OnExitDone
// picks the next screen.
void MetNetEndScreen::Continue() {
  FocusScreen("");
  StartBlink(buttons->GetButton(0), kConfirmBlinks, renderer->GetClock(), kConfirmBlinkPeriod);
}

void MetNetEndScreen::HandleEvent(const MetMenuEvent& event) {
  if (event.type == MetMenuEventType::Select) Continue();
}

void MetNetEndScreen::OnEnterDone() {
  autoContinueArmed = true;
  enterDoneTime = GetTimeMs();
}

void MetNetEndScreen::Update(float) {
  // The division drops fractions: 9999 ms count as 9 seconds and keep waiting, 10000 ms count as
  // 10 and continue. Disarming before Continue keeps the following updates from starting the blink
  // again.
  if (!autoContinueArmed || (GetTimeMs() - enterDoneTime) / kMsPerSecond < kAutoContinueSeconds) return;
  autoContinueArmed = false;
  enterDoneTime = 0;
  Continue();
}

void MetNetEndScreen::OnBlinkDone(Rnd::Button*) {
  HideScreen(MetName::kMultiStats);
  HideScreen(MetName::kTitle);
  HideScreen(MetName::kHelp);
  Leave();
}

void MetNetEndScreen::OnExitDone() {
  if (renderer->HasNetEvent()) {
    renderer->LeaveAllScreens();
    return;
  }
  MetSharedState* shared = MetSharedState::Get();
  if (offerRemixSave) {
    // The guest room's name makes ShowCreators take the names from the current remix instead of
    // the players in the shared state.
    if (shared) shared->nextScreen = MetNetName::kGuestRoom;
    MetUi::ShowAndFocus(*this, {MetNetName::kEndRemix});
    return;
  }
  if (shared) shared->nextScreen = kName;
  MetUi::ShowAndFocus(*this, {isHost ? MetNetName::kHostRoom : MetNetName::kGuestRoom});
}

// The remix panel

MetNetEndRemixScreen::MetNetEndRemixScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "erm", "metagame/Shared", "end_multi_remix") {}

MetNetEndRemixScreen::~MetNetEndRemixScreen() = default;

MetScreen* MetNetEndRemixScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetEndRemixScreen(renderer, loadZone);
}

void MetNetEndRemixScreen::Refresh() {
  // If the screen is not found or is of another type, the cast gives null and nothing is copied.
  if (auto* screen = dynamic_cast<MetNetEndRemixScreen*>(FindScreen(kName)))
    screen->gameParams = *TheApp().GetGameManager()->GetGameParams();
}

void MetNetEndRemixScreen::LoadView() {
  MetScreen::LoadView();
  MetUi::SetText(MetUi::FindText("erm_remixpan_title.txt"), MetGetText(kRemixData));
  genreText = MetUi::FindText("erm_genre.txt");
  bpmText = MetUi::FindText("erm_bpm.txt");
  logoMat = Rnd::Mat::Find("erm_logo.mat");
  photoMat = Rnd::Mat::Find("erm_photo.mat");
  // The three lists are rebuilt together so that index k means the same row in each. Row 1 uses
  // erm_name_01.txt, erm_player1.mat and erm_vorn_01.mesh; the material name has no zero. Failed
  // lookups are stored too, which keeps the indices aligned.
  nameTexts.clear();
  playerMats.clear();
  playerMeshes.clear();
  for (int n = 1; n <= kRows; ++n) {
    nameTexts.push_back(MetUi::FindText(MakeString("erm_name_0%d.txt", n)));
    MetUi::SetText(nameTexts.back(), "");
    playerMats.push_back(Rnd::Mat::Find(MakeString("erm_player%d.mat", n)));
    playerMeshes.push_back(Rnd::Mesh::Find(MakeString("erm_vorn_0%d.mesh", n)));
  }
}

void MetNetEndRemixScreen::Enter() {
  creators.clear();
  // Must be reset before the save starts, because the flow can end inside this method and set it
  // again.
  saveEnded = false;
  // The level comes from the host: only a level of this disc's table is looked up.
  const ZuStr& level = gameParams.level;
  const bool known = MetSessionTable::Contains(level);
  // Both stay empty for an unknown level, which blanks the two texts below.
  ZuStr genre, bpm;
  if (known) {
    logoPair.LoadImage(MetPicturePath::Logo(level));
    labelPair.LoadImage(MetPicturePath::Pic(level));
    genre = ScriptEvalString(ExprId::LevelGenre, level);
    bpm = ScriptEvalString(ExprId::LevelTempo, level) + " bpm";
  } else {
    logoPair.Blank();
    labelPair.Blank();
  }
  MetUi::SetText(genreText, genre);
  MetUi::SetText(bpmText, bpm);
  // Every row is cleared first, since ShowCreators fills only as many as there are creators; an
  // earlier remix with more names would otherwise remain visible.
  for (int k = 0; k < kRows; ++k) {
    MetUi::SetText(nameTexts[k], "");
    MetUi::Show(playerMeshes[k], false);
  }
  MetSharedState* shared = MetSharedState::Get();
  const ZuStr lastScreen = shared ? shared->nextScreen : ZuStr();
  ConsolePrintf("last screen name is %s\n", lastScreen.c_str());
  // Has to run before MetBeginRemixSave, which is given the list of creators collected here.
  ShowCreators();

  panelHidden = false;
  MetScreenTitleScreen::SetTitle(MetGetText(kRemixTitle));
  ShowScreen(MetName::kHelp);
  const std::vector<MemcardState>& cards = GlobalSettings::Get()->cardStates;
  // The first card counts only if it is in port 0; otherwise a substitute record for that port is
  // used. The test for an empty list must come first, as front() on an empty vector is undefined.
  const MemcardState record =
      !cards.empty() && cards.front().portCode == 0 ? cards.front() : MemcardState{0, "1", -1, -1, 0};
  MetScreen::Enter();
  if (MetPersonaData* player = MetGetFirstPlayer()) {
    MetBeginRemixSave(*player, 1, this, record, creators, gameParams, 1);
  } else {
    // With no player to save for, the flow is ended by hand, so the panel still moves on to the
    // launch room.
    OnNamingDone(-1);
  }
  // The save screen has entered by now, which lets network events take the menus away again: they wait until the
  // save has ended. A flow that ended at once has entered the launch room, which keeps them on.
  if (!saveEnded) renderer->SetScreenEntered(0);
}

// Relies on Enter having emptied the creators, because colours starts empty here and both are read
// with the same index. Creators of a shared remix are coloured by position, 0 to 3. Players from
// the shared state keep their own id: if slot 0 is empty and the next player has id 1, that player
// appears in row 0 with colour 1.
void MetNetEndRemixScreen::ShowCreators() {
  const MetSharedState* shared = MetSharedState::Get();
  std::vector<int> colours;
  if (shared && shared->nextScreen == MetNetName::kGuestRoom) {
    if (MetRemixManager* remixes = MetRemixManager::Instance()) {
      for (const VornAppearance& creator : remixes->GetCurrentRemix().creators) {
        if (static_cast<int>(creators.size()) == kRows) break;
        colours.push_back(static_cast<int>(creators.size()));
        creators.push_back(creator);
      }
    }
  } else if (shared) {
    for (const auto& persona : shared->players) {
      if (!persona) continue;
      // Stopping at kRows keeps the loop below within the row lists, which hold exactly that many
      // entries.
      if (static_cast<int>(creators.size()) == kRows) break;
      colours.push_back(persona->playerId);
      creators.push_back(persona->appearance);
    }
  }
  for (size_t k = 0; k < creators.size(); ++k) {
    const int row = static_cast<int>(k);
    if (playerMeshes[k]) playerMeshes[k]->SetVertColors(MetNetLaunch::PlayerColour(colours[k]));
    MetUi::SetText(nameTexts[k], creators[k].GetUsername());
    // The name is drawn into the texture slot of its row, and the same slot is then put on the
    // avatar, so two creators never share a slot.
    creators[k].BurnName(row);
    MetUi::SetStageTex(playerMats[k], kNameStage, GetPersonaNameTexture(row));
    MetUi::Show(playerMeshes[k], true);
  }
}

void MetNetEndRemixScreen::OnFocus() {
  // A save flow that ended at once, inside Enter, has shown the room already.
  if (saveEnded) FocusScreen(IsNetHost() ? MetNetName::kHostRoom : MetNetName::kGuestRoom);
}

// The panel has no controls of its own: input goes to the save screen, and is dropped while there
// is none.
void MetNetEndRemixScreen::HandleEvent(const MetMenuEvent& event) {
  if (MetScreen* save = FindScreen(MetNetName::kSaveRemix)) save->HandleInput(event);
}

void MetNetEndRemixScreen::Update(float) {
  MetNetLaunch::ShowPicture(logoPair, logoMat);
  MetNetLaunch::ShowPicture(labelPair, photoMat);
}

void MetNetEndRemixScreen::ShowSaver(bool show) {
  // Remembered so that OnNamingDone does not make an already hidden panel leave again.
  panelHidden = !show;
  if (show) {
    ShowScreen(kName);
  } else {
    HideScreen(kName);
  }
}

void MetNetEndRemixScreen::OnSaveConfirmed() {
  // Set before leaving, as OnNamingDone still follows and must then only open the room.
  panelHidden = true;
  Leave();
}

void MetNetEndRemixScreen::OnNamingDone(int) {
  // The result is ignored: saved or not, the way leads to the room. The flag tells Enter and
  // OnFocus that the flow is over.
  saveEnded = true;
  if (!panelHidden) Leave();
  ReturnToLaunchRoom();
}

void MetNetEndRemixScreen::ReturnToLaunchRoom() {
  if (renderer->HasNetEvent()) {
    renderer->LeaveAllScreens();
    return;
  }
  if (MetSharedState* shared = MetSharedState::Get()) shared->nextScreen = kName;
  MetUi::ShowAndFocus(*this, {IsNetHost() ? MetNetName::kHostRoom : MetNetName::kGuestRoom});
}
