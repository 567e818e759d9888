/*
 * Implements the pause menus, four of which share one base class and differ by a constant Layout
 * and by their title and label texts. An input event becomes an action in Act, the screen leaves,
 * and OnExitDone then resumes, asks a question or opens an option screen. Quit and restart happen
 * only after a yes in OnDialogDone, so the game stays paused while the question is open. The net
 * pause stands apart: it has no option list and just asks whether to quit.
 */
#include "vorn/menu/screens/MetPauseScreens.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/menu/screens/options/MetConfigControllerScreen.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetPauseGameScreen);
MET_REGISTER_SCREEN(MetPauseMultiRemixScreen);
MET_REGISTER_SCREEN(MetPauseSoloGameScreen);
MET_REGISTER_SCREEN(MetPauseSoloRemixScreen);
MET_REGISTER_SCREEN(MetPauseNetGameScreen);

namespace {

constexpr int kGamePaused = 600;
constexpr int kRemixPaused = 601;
constexpr int kTutorialPaused = 602;
constexpr int kQuitHeading = 605;
constexpr int kQuitQuestion = 606;
constexpr int kRestartHeading = 607;
constexpr int kRestartQuestion = 608;
constexpr int kResume = 615;
constexpr int kQuit = 616;
constexpr int kRestart = 617;
constexpr int kControllerConfig = 618;
constexpr int kGameSettings = 619;

constexpr const char* kQuitKey = "quit_game_pause_screen_check";
constexpr const char* kRestartKey = "restart_game_pause_screen_check";
// The answers follow the button order in OpenQuestion, no first and yes second. Changing that
// order without these values would swap their meaning.
constexpr int kNo = 0;
constexpr int kYes = 1;

// The option count in each layout is the length of the longest list its class returns from
// LabelTexts: 3 here for resume, quit and restart, and 5 for the solo game.
constexpr MetPauseBaseScreen::Layout kGameLayout{
    MetName::kPauseGame, "pmgr", "pause_multi", "pmgr_opt%d.txt", 3, "pmgr_paused.txt", true, false, false};
// The local remix pause writes its title into the solo remix panel's title text.
constexpr MetPauseBaseScreen::Layout kMultiRemixLayout{
    MetName::kPauseMultiRemix, "pngr", "pause_net", "pngr_opt%d.txt", 2, "psr_paused.txt", false, false, false};
constexpr MetPauseBaseScreen::Layout kSoloGameLayout{
    MetName::kPauseSoloGame, "psgr", "pause_solo", "psgr_opt%d.txt", 5, "psgr_paused.txt", true, true, false};
constexpr MetPauseBaseScreen::Layout kSoloRemixLayout{
    MetName::kPauseSoloRemix, "psr", "pause_soloremix", "psr_opt%d.txt", 4, "psr_paused.txt", false, true, true};

constexpr const char* kFolder = "metagame/Transition";

bool IsTutorial() { return MetSharedState::Get()->menuMode == MetMenuMode::Tutorial; }
bool IsJam() { return MetGameManager().GetGameParams()->kind == static_cast<int>(GameKind::Jam); }

void OpenQuestion(const char* key, int heading, int question, MetScreen* listener) {
  MetMsgScreen::Ask(key, MetGetText(heading), MetGetText(question), {MetText::kNo, MetText::kYes}, listener);
}

void Unpause() { MetGameManager().PostMsg(UnpauseGameSystemMsg()); }

void QuitGame() {
  // The game is told to go on before it is aborted. The menu mode is also changed before
  // AbortGame, so whatever the abort sets off already sees QuitFromPause, and the old mode is
  // saved first because the next line overwrites it.
  Unpause();
  MetSharedState& shared = *MetSharedState::Get();
  shared.previousMenuMode = shared.menuMode;
  shared.menuMode = MetMenuMode::QuitFromPause;
  // There may be no world; the menu mode is changed all the same.
  if (GrooveWorld* world = MetGameManager().GetWorld()) world->AbortGame();
}

}  // namespace

MetPauseBaseScreen::MetPauseBaseScreen(MetRenderer* renderer, int loadZone, const Layout& layout)
    : MetScreenMultiSoundBank(renderer, loadZone, layout.prefix, kFolder, layout.panel),
      registryName(layout.registryName),
      layout(layout) {}

void MetPauseBaseScreen::LoadView() {
  MetScreen::LoadView();
  optionTexts = MetUi::FindTexts(layout.optionFormat, layout.optionCount);
}

void MetPauseBaseScreen::Enter() {
  MetUi::SetText(MetUi::FindText(layout.titleObject), MetGetText(TitleText()));
  // Rebuilt on each entry because the game kind may have changed since the last pause.
  labels.clear();
  for (int text : LabelTexts()) labels.push_back(MetGetText(text));
  // Runs over the text objects, not the labels, since the list can be shorter. A remix on the solo
  // game panel has 4 labels for 5 objects, and a plain index would read past the end at n = 4.
  for (int n = 0; n < static_cast<int>(optionTexts.size()); ++n) MetUi::SetText(optionTexts[n], MetUi::At(labels, n));
  MetScreen::Enter();
  // OnExitDone leaves this set when it opens an option screen. Without the reset, a quit or resume
  // after coming back would open the options again.
  optionsPending = 0;
}

// The qualified name reaches the sound bank's own version, even if a derived class overrides
// OnSelect.
void MetPauseBaseScreen::PlayActionSound(int pad) { MetScreenMultiSoundBank::OnSelect(pad); }

void MetPauseBaseScreen::Act(MetPauseAction code, int pad) {
  PlayActionSound(pad);
  // Stored before Leave, because OnExitDone decides by it.
  action = code;
  FocusScreen("");
  Leave();
}

void MetPauseBaseScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Back:
      Act(MetPauseAction::Quit, event.pad);
      break;
    case MetMenuEventType::Start:
      Act(MetPauseAction::Resume, event.pad);
      break;
    case MetMenuEventType::Select: {
      if (!layout.acceptsRestart) break;
      // A restart needs a Game outside net play, or a tutorial of any kind. A local Jam is refused
      // and the menu stays open.
      const bool restartable = (TheApp().GetGameKind() == static_cast<int>(GameKind::Game) &&
                                TheApp().GetPlayMode() != static_cast<int>(PlayMode::Net)) ||
                               IsTutorial();
      if (restartable) Act(MetPauseAction::Restart, event.pad);
      break;
    }
    case MetMenuEventType::Circle:
    case MetMenuEventType::Square:
      if (!layout.opensOptions) break;
      // Set before Act, which starts the exit; OnExitDone tests this flag ahead of the action.
      optionsPending = 1;
      Act(event.type == MetMenuEventType::Circle ? MetPauseAction::GameOptions : MetPauseAction::ControllerConfig,
          event.pad);
      break;
    default:
      break;
  }
}

void MetPauseBaseScreen::OnExitDone() {
  if (optionsPending) {
    OpenOptionScreen();
    return;
  }
  switch (action) {
    case MetPauseAction::Quit:
      OpenQuestion(kQuitKey, kQuitHeading, kQuitQuestion, this);
      break;
    case MetPauseAction::Restart:
      OpenQuestion(kRestartKey, kRestartHeading, kRestartQuestion, this);
      break;
    default:
      // Resume ends here, as the one action that lets the game go on without a question.
      Unpause();
      break;
  }
}

void MetPauseBaseScreen::OpenOptionScreen() {
  const char* options =
      action == MetPauseAction::GameOptions ? MetName::kConfigGameOptions : MetName::kConfigController;
  // The name comes from the layout, so each pause screen leaves its own and not one shared by the
  // base class.
  MetSharedState::Get()->nextScreen = registryName;
  // Solo play takes only the first controller's input, and the set-up listens to the controller it configures
  // alone: left at a controller chosen earlier in the options menu, it would take no key and the paused game
  // could not be left. So the set-up opened here is always for the first controller.
  if (auto* controller = dynamic_cast<MetConfigControllerScreen*>(FindScreen(MetName::kConfigController)))
    controller->SetController(0);
  // Title is shown before the option screen either way; the layouts differ in whether help comes
  // first or last. Focus is given after all three are shown.
  if (layout.helpFirst) {
    ShowScreen(MetName::kHelp);
    ShowScreen(MetName::kTitle);
    ShowScreen(options);
  } else {
    ShowScreen(MetName::kTitle);
    ShowScreen(options);
    ShowScreen(MetName::kHelp);
  }
  FocusScreen(options);
}

void MetPauseBaseScreen::OnDialogDone(const ZuStr& key, int answer) {
  // Answers to questions that this class did not ask are ignored.
  if (key != kQuitKey && key != kRestartKey) return;
  // Nothing has unpaused the game yet, so a no simply brings the same pause screen back.
  if (answer == kNo) {
    FocusScreen(registryName);
    ShowScreen(registryName);
  } else if (answer == kYes && key == kQuitKey) {
    QuitGame();
  } else if (answer == kYes) {
    // As in QuitGame, the unpause message is posted before the world is told what to do.
    Unpause();
    if (GrooveWorld* world = MetGameManager().GetWorld()) world->RestartGame();
  }
}

MetPauseGameScreen::MetPauseGameScreen(MetRenderer* renderer, int loadZone)
    : MetPauseBaseScreen(renderer, loadZone, kGameLayout) {}

MetScreen* MetPauseGameScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetPauseGameScreen(renderer, loadZone);
}

int MetPauseGameScreen::TitleText() const {
  // The tutorial is tested first, so it keeps its own title whatever the game kind is.
  return IsTutorial() ? kTutorialPaused : IsJam() ? kRemixPaused : kGamePaused;
}

std::vector<int> MetPauseGameScreen::LabelTexts() const {
  const bool game = MetGameManager().GetGameParams()->kind == static_cast<int>(GameKind::Game);
  // Agrees with the restart test in HandleEvent: a tutorial shows the restart label even when its
  // kind is not Game. The two conditions should change together.
  if (IsTutorial() || game) return {kResume, kQuit, kRestart};
  return {kResume, kQuit};
}

MetPauseMultiRemixScreen::MetPauseMultiRemixScreen(MetRenderer* renderer, int loadZone)
    : MetPauseBaseScreen(renderer, loadZone, kMultiRemixLayout) {}

MetScreen* MetPauseMultiRemixScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetPauseMultiRemixScreen(renderer, loadZone);
}

int MetPauseMultiRemixScreen::TitleText() const { return kRemixPaused; }
std::vector<int> MetPauseMultiRemixScreen::LabelTexts() const { return {kResume, kQuit}; }

MetPauseSoloGameScreen::MetPauseSoloGameScreen(MetRenderer* renderer, int loadZone)
    : MetPauseBaseScreen(renderer, loadZone, kSoloGameLayout) {}

MetScreen* MetPauseSoloGameScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetPauseSoloGameScreen(renderer, loadZone);
}

int MetPauseSoloGameScreen::TitleText() const { return IsJam() ? kRemixPaused : kGamePaused; }

std::vector<int> MetPauseSoloGameScreen::LabelTexts() const {
  if (MetGameManager().GetGameParams()->kind == static_cast<int>(GameKind::Game)) {
    // Labels fill the option objects by position. Restart takes the third place here and moves the
    // two set-up entries to the fourth and fifth; without it they move up one.
    return {kResume, kQuit, kRestart, kControllerConfig, kGameSettings};
  }
  return {kResume, kQuit, kControllerConfig, kGameSettings};
}

MetPauseSoloRemixScreen::MetPauseSoloRemixScreen(MetRenderer* renderer, int loadZone)
    : MetPauseBaseScreen(renderer, loadZone, kSoloRemixLayout) {}

MetScreen* MetPauseSoloRemixScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetPauseSoloRemixScreen(renderer, loadZone);
}

int MetPauseSoloRemixScreen::TitleText() const { return kRemixPaused; }

std::vector<int> MetPauseSoloRemixScreen::LabelTexts() const {
  return {kResume, kQuit, kControllerConfig, kGameSettings};
}

MetPauseNetGameScreen::MetPauseNetGameScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "pngr", kFolder, "pause_net") {}

MetScreen* MetPauseNetGameScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetPauseNetGameScreen(renderer, loadZone);
}

void MetPauseNetGameScreen::OnFocus() {
  if (!openPending) return;
  // Cleared before the question opens, so that focus returning to this screen later does not ask
  // again.
  openPending = 0;
  OpenQuestion(kQuitKey, kQuitHeading, kQuitQuestion, this);
}

void MetPauseNetGameScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key != kQuitKey) return;
  if (answer == kYes) {
    QuitGame();
  } else if (answer == kNo) {
    // There is no option panel to return to, so a no resumes the game at once, where the other
    // pause screens show themselves again.
    MetScreen::OnSelect(-1);
    Unpause();
  }
}
