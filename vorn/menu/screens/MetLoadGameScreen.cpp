/*
 * Bridges the menus and a game in timed stages that Update drives through two flags. Entering
 * picks the words and burns the player names, and the end of the enter animation starts the music
 * fade and the wait. When the wait is over, a playback goes straight to the black fade, while
 * other games first load their level and fade once loading has finished. The end of the fade
 * starts the game and removes the screen. The playback flag has to be set before entry, because
 * the texts and names already depend on it.
 */
#include "vorn/menu/screens/MetLoadGameScreen.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/MetProfileHooks.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/net/NetManager.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/playview/Renderer.h"
#include "vorn/profile/avatar/MetPersonaData.h"

MET_REGISTER_SCREEN(MetLoadGameScreen);

namespace {

constexpr int kLoadingText = 609;
constexpr int kGameText = 610;
constexpr int kRemixText = 611;
constexpr int kTutorialText = 612;
constexpr int kDemoText = 613;
constexpr int kJukeboxText = 614;
constexpr int kNameSlots = 4;

// Read at entry and again after the wait, so nextScreen has to keep its value between the two.
bool IsTutorialNext() { return MetSharedState::Get()->nextScreen == MetName::kTutorial; }

}  // namespace

MetLoadGameScreen::MetLoadGameScreen(MetRenderer* renderer, int loadZone)
    : MetFadeScreen(renderer, loadZone, "", "metagame/Transition", "loadgame") {}

MetScreen* MetLoadGameScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetLoadGameScreen(renderer, loadZone);
}

void MetLoadGameScreen::LoadView() {
  MetScreen::LoadView();
  eventText = MetUi::FindText("event.txt");
}

void MetLoadGameScreen::Enter() {
  SetTexts();
  MetScreen::Enter();
}

// Runs before the base Enter, so the words are in place when the screen comes up. The jukebox
// branch returns early and leaves the win sequence, the name textures and the shared players as
// they were.
void MetLoadGameScreen::SetTexts() {
  const GameParams params = *MetGameManager().GetGameParams();
  MetSharedState& shared = *MetSharedState::Get();
  Rnd::Text* loadingText = MetUi::FindText("loading.txt");
  if (params.jukeboxmode != 0) {
    if (shared.nextScreen == MetName::kJukeboxEditDone) {
      // Uses up the marker, so a later jukebox start shows blank texts unless the marker is set
      // again.
      shared.nextScreen = "";
      MetUi::SetText(loadingText, MetGetText(kLoadingText));
      MetUi::SetText(eventText, MetGetText(kJukeboxText));
    } else {
      MetUi::SetText(loadingText, "");
      MetUi::SetText(eventText, "");
    }
    return;
  }
  MetUi::SetText(loadingText, MetGetText(kLoadingText));
  // The order matters: a playback wins over a pending tutorial, and the tutorial wins over the
  // kind of game.
  const int word = playback == 1                                    ? kDemoText
                   : IsTutorialNext()                               ? kTutorialText
                   : params.kind != static_cast<int>(GameKind::Jam) ? kGameText
                                                                    : kRemixText;
  MetUi::SetText(eventText, MetGetText(word));

  const MetPersonaData* first = MetGetFirstPlayer();
  // The win sequence needs a solo game of kind Game, no tutorial, and a first player whose
  // campaign this game would complete at its difficulty. The null test on first has to precede the
  // campaign call.
  const bool winSequence = params.kind == static_cast<int>(GameKind::Game) && MetIsSoloPlay() && !IsTutorialNext() &&
                           first && first->campaign.CompletesDifficulty(params);
  SetPlayWinSequence(winSequence ? 1 : 0);
  PrepareNameTextures();
  CopyNetPlayers();
}

void MetLoadGameScreen::CopyNetPlayers() {
  const NetManager* net = TheApp().GetNetManager();
  if (!net) return;
  std::vector<std::unique_ptr<MetPersonaData>> personas;
  for (const NetPlayerEntry& player : net->GetPlayers()) {
    auto persona = std::make_unique<MetPersonaData>();
    persona->appearance = player.appearance;
    persona->SetUsername(player.appearance.GetUsername());
    persona->playerId = player.id;
    personas.push_back(std::move(persona));
  }
  // These plain pointers point into personas, which destroys its objects on return, so they are
  // good only for the call below.
  std::vector<MetPersonaData*> borrowed;
  for (const auto& persona : personas) borrowed.push_back(persona.get());
  MetCopyPersonas(*MetSharedState::Get(), borrowed);
}

void MetLoadGameScreen::PrepareNameTextures() {
  GameManager& manager = MetGameManager();
  if (playback == 1) {
    if (MetPersonaData* player = MetPlayAs(*MetRandomPrefabPersona())) MetBurnName(*player, 0);
  } else if (manager.GetGameParams()->netgame != 0) {
    // The network players by their player numbers; a number without a name slot burns nothing.
    if (const NetManager* net = TheApp().GetNetManager()) {
      for (const NetPlayerEntry& player : net->GetPlayers()) {
        if (player.id >= 0 && player.id < kNameSlots) player.appearance.BurnName(player.id);
      }
    }
  } else {
    const auto& personas = manager.GetPersonas();
    for (int i = 0; i < static_cast<int>(personas.size()); ++i) {
      // An empty entry is skipped but still counts, so a name's slot stays equal to its player's
      // position in the list.
      if (personas[i]) MetBurnName(*personas[i], i);
    }
  }
}

void MetLoadGameScreen::OnEnterDone() {
  if (Synth* synth = TheApp().GetSynth(); synth && TheApp().GetTimer()) {
    SynthFade::Start(*synth, *TheApp().GetTimer(), kMusicFadeMs);
  }
  // The wait starts even when there is no synth or timer to fade the music with.
  waiting = 1;
  waitEnd = MetSystemTimeNs() + kWaitNs;
}

void MetLoadGameScreen::StartFade(float now) { fader->FadeOut(this, 0, kBlackFade, now); }

void MetLoadGameScreen::Update(float now) {
  // Clearing the flag makes this block run once per entry. A playback never sets loading, so the
  // level check below stays idle for it.
  if (waiting && waitEnd < MetSystemTimeNs()) {
    waiting = 0;
    if (playback == 1) {
      StartFade(now);
      return;
    }
    loading = 1;
    const GameParams& params = *MetGameManager().GetGameParams();
    // A net game leaves both menu modes untouched.
    if (params.netgame == 0) {
      MetSharedState& shared = *MetSharedState::Get();
      shared.previousMenuMode = shared.menuMode;
      shared.menuMode = IsTutorialNext() ? MetMenuMode::Tutorial : MetMenuMode::Game;
    }
    Renderer::LoadLevel(params);
  }
  // Level progress is asked for only once the common data reports done. Clearing loading keeps the
  // fade from being started again on the next update.
  if (loading && Renderer::CommonLoadProgress(nullptr) && Renderer::LevelLoadProgress(nullptr)) {
    loading = 0;
    StartFade(now);
  }
  fader->Update(now);
}

void MetLoadGameScreen::OnFadeOutDone() {
  renderer->ClearBackgroundView();
  GameManager& manager = MetGameManager();
  if (playback == 1) {
    manager.PostMsg(GameManagerDoPlaybackMsg());
    // The mode lasts for one start; the next one is an ordinary game unless playback is set again.
    playback = 0;
  } else if (manager.GetGameParams()->netgame != 0) {
    manager.LaunchNetGame();
  } else {
    manager.PostMsg(BeginGameLocalMsg());
  }
  // From here on the code touches only shared state and the device, none of this screen's members.
  renderer->RemoveScreen(this);
  MetSharedState::Get()->settingsChanged = 0;
  Ps& device = Ps::Device();
  if (device.IsOpen()) {
    device.SetClearColor({0, 0, 0, 1});
    device.SwapBuffers();
  }
}
