/*
 * Drives the main menu and the chain of dialogs behind its online button. A choice passes from
 * HandleEvent through ConfirmChoice and OnBlinkDone to OnExitDone, which sets the play mode where
 * the road needs one and opens the next screen. The online road goes on from there: card check,
 * loading of the network configurations, then GoOnline or ReturnToMenu, with OnDialogDone sorting
 * the answers by dialog key. exitDirection tells OnExitDone how the menu was left, and
 * MetSharedState carries what other screens leave for it.
 */
#include "vorn/menu/screens/MetMainScreen.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/screens/MetProfileHooks.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/net/lobby/InternetConnectionManager.h"

MET_REGISTER_SCREEN(MetMainScreen);

namespace {

// The rows must stay in the order of MetMainScreen::Button, because the selected index is compared
// with those values directly. Swapping two rows would make a button open the other one's screen.
constexpr MetButtonRow kButtonRows[MetMainScreen::kButtons] = {{"ms_tut.but", 100, 153},
                                                               {"ms_solo.but", 101, 154},
                                                               {"ms_multi.but", 102, 155},
                                                               {"ms_net.but", 103, 156},
                                                               {"ms_options.but", 104, 157}};

constexpr int kVornNetHeading = 1048;
constexpr int kNoCardText = 1019;
constexpr int kNoSpaceText = 1020;
constexpr int kLoadingCombosText = 1024;
constexpr int kNoCombosText = 1031;
constexpr int kCombosErrorText = 1032;

constexpr const char* kNoCardKey = "fn_mem_check";
constexpr const char* kNoSpaceKey = "warn_game_no_space";
constexpr const char* kLoadCombosKey = "net_load_combos";
constexpr const char* kComboFailureKey = "combo_load_failure";

/// The screen that a button leads to, where one must exist. Solo play always has a way on; the online road checks
/// the card first and its end in `GoOnline`.
const char* Destination(int button) {
  switch (button) {
    case MetMainScreen::kTutorials:
      return MetName::kTutorial;
    case MetMainScreen::kMulti:
      return MetName::kLocNumPlayers;
    case MetMainScreen::kOptions:
      return MetName::kOptions;
    // Solo, net and a selection of -1 all end here. IsAvailable takes the null as nothing to look
    // up and lets the choice through.
    default:
      return nullptr;
  }
}

/// A road whose screens this program does not have yet is refused rather than left into nothing.
bool IsAvailable(int button) {
  const char* destination = Destination(button);
  return !destination || MetScreen::FindScreen(destination);
}

}  // namespace

MetMainScreen::MetMainScreen(MetRenderer* renderer, int loadZone)
    : MetMemDetectScreen(renderer, loadZone, "fm", "metagame/_Solo", "2_main"),
      buttons(std::make_unique<MetButtonList>()) {}

MetMainScreen::~MetMainScreen() = default;

MetScreen* MetMainScreen::Create(MetRenderer* renderer, int loadZone) { return new MetMainScreen(renderer, loadZone); }

void MetMainScreen::LoadView() {
  MetScreen::LoadView();
  MetAddButtons(*buttons, kButtonRows);
  helpTexts = MetHelpLines(kButtonRows);
}

void MetMainScreen::OnMsg(Message& message) {
  if (const auto* combos = message.As<InternetCombinationLoadMsg>()) {
    OnCombinationsLoaded(*combos);
  } else if (message.As<MetUnlockStagesMsg>()) {
    OnUnlockStages();
  }
}

void MetMainScreen::Enter() {
  // Undoes the limit of one pad that OnExitDone sets for solo play and GoOnline for net play.
  renderer->SetMaxPad(MetRenderer::kMaxPad);
  // OnUnlockStages acts only while this value stands, and OnExitDone reads it as a departure
  // without a choice, so a value left from the last visit must not survive.
  exitDirection = kExitWaiting;
  SetVisible(false);
  MetSharedState& shared = *MetSharedState::Get();
  if (shared.menuMode != MetMenuMode::None && shared.settingsChanged) {
    // Cleared before the saver starts, so the next Enter gets past this branch. menuMode stays as
    // it is, which means that next Enter still runs the block below and puts the surrounding
    // screens back.
    shared.settingsChanged = 0;
    MetGlobalSettingsSaverScreen::SaveSettings({MetName::kMain});
    focusPending = 0;
    return;
  }
  if (shared.menuMode != MetMenuMode::None) {
    shared.previousMenuMode = shared.menuMode;
    // Moved to previousMenuMode and then reset, so the surrounding screens are restored once for
    // each return and not on an ordinary entry.
    shared.menuMode = MetMenuMode::None;
    shared.nextScreen = MetName::kMain;
    ShowScreen(MetName::kTopLogo);
    ShowScreen(MetName::kLeftGizmoSmall);
    ShowScreen(MetName::kHelp);
    renderer->SetFocusScreen(this);
  }
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetScreen::Enter();
}

void MetMainScreen::OnEnterDone() {
  MetSharedState& shared = *MetSharedState::Get();
  // A default is chosen after the title screen, which leaves kLogo here, or when nothing is
  // selected, as after back. Otherwise the earlier selection stays. Without settings, or with the
  // tutorial not yet completed, the default is kTutorials; else it is kSolo.
  if (shared.nextScreen == MetName::kLogo || buttons->GetSelected() < 0) {
    shared.nextScreen = "";
    const GlobalSettings* settings = GlobalSettings::Get();
    buttons->Select(settings && settings->tutorialComplete ? kSolo : kTutorials);
  }
  // Drops the mode of the road taken last time; OnExitDone or GoOnline sets a new one where the
  // next choice needs it.
  MetGameManager().SetPlayMode(static_cast<int>(PlayMode::None));
  ShowSelectedInfo();
}

void MetMainScreen::ShowSelectedInfo() {
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, buttons->GetSelected()), renderer->GetClock());
}

void MetMainScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Up:
      buttons->Prev();
      ShowSelectedInfo();
      break;
    case MetMenuEventType::Down:
      buttons->Next();
      ShowSelectedInfo();
      break;
    case MetMenuEventType::Select:
      if (!IsAvailable(buttons->GetSelected())) {
        OnError();
        break;
      }
      ConfirmChoice(buttons->GetCurrent());
      break;
    case MetMenuEventType::Back:
      LeaveBack({MetName::kTopLogo, MetName::kLeftGizmoSmall, MetName::kTitle, MetName::kHelp});
      break;
    default:
      break;
  }
}

void MetMainScreen::OnBlinkDone(Rnd::Button*) {
  // Unlike the list for back, this one lacks kHelp. The online road hides it separately in
  // OnExitDone.
  LeaveTowards(kExitForward, {MetName::kTitle, MetName::kLeftGizmoSmall, MetName::kTopLogo});
}

void MetMainScreen::OnExitDone() {
  if (exitDirection == kExitBack) {
    // With no selection left, the next OnEnterDone falls back to its default button.
    buttons->Select(-1);
    ShowScreen(MetName::kLogo);
    FocusScreen(MetName::kLogo);
    return;
  }
  // Neither back nor a choice was made: OnUnlockStages called Leave with the direction still at
  // its waiting value. This has to be tested before the switch, which would otherwise open the
  // screen of whichever button is selected.
  if (exitDirection == kExitWaiting) {
    ShowScreen(MetName::kLeftGizmo);
    MetUi::ShowAndFocus(*this, {MetName::kNetSettings});
    return;
  }
  switch (buttons->GetSelected()) {
    case kTutorials:
      ShowScreen(MetName::kLeftGizmo);
      MetUi::ShowAndFocus(*this, {MetName::kTutorial});
      break;
    case kSolo:
      MetGameManager().SetPlayMode(static_cast<int>(PlayMode::Solo));
      renderer->SetMaxPad(1);
      MetShowSoloAvatarScreen(*this, true);
      break;
    case kMulti:
      MetGameManager().SetPlayMode(static_cast<int>(PlayMode::Local));
      ShowScreen(MetName::kLeftGizmo);
      MetUi::ShowAndFocus(*this, {MetName::kLocNumPlayers});
      break;
    case kNet:
      HideScreen(MetName::kHelp);
      StartCardCheck();
      break;
    case kOptions:
      ShowScreen(MetName::kRightGizmo);
      MetUi::ShowAndFocus(*this, {MetName::kOptions});
      break;
    default:
      break;
  }
}

void MetMainScreen::StartCardCheck() {
  // GoOnline holds the matching RemoveScreen, which runs once the online road leaves this menu
  // behind.
  renderer->AddScreen(this);
  MetMemDetectScreen::StartCardCheck();
}

void MetMainScreen::OnCardMissing() {
  // The order of the two buttons matters: OnDialogDone takes answer 0, the first one, as retry and
  // anything else as back.
  MetMsgScreen::Ask(kNoCardKey, MetGetText(MetText::kWarning), MetGetText(kNoCardText),
                    {MetText::kRetry, MetText::kBack}, this);
}

void MetMainScreen::WarnNoSaveSpace() {
  // OnDialogDone has no branch for this key, so the answer goes on to MetMemDetectScreen.
  MetMsgScreen::AskOrUpdate(kNoSpaceKey, MetGetText(MetText::kError),
                            MetUi::FormatText(kNoSpaceText, MetCardSlot::Current().c_str()),
                            {MetText::kRetry, MetText::kBack}, this);
}

void MetMainScreen::OnCardCheckDone() {
  // The online road goes no further with autosave off: no configurations are loaded and the menu
  // comes back.
  if (!MetSharedState::Get()->autosave) {
    ReturnToMenu();
    return;
  }
  const GlobalSettings* settings = GlobalSettings::Get();
  // The label comes from the first card state. With no settings object or an empty list, front()
  // must not be called, and the text names slot 1.
  const ZuStr slot = settings && !settings->cardStates.empty() ? settings->cardStates.front().slotLabel : ZuStr("1");
  MetMsgScreen::OpenProgress(kLoadCombosKey, MetGetText(kVornNetHeading),
                             MetUi::FormatText(kLoadingCombosText, slot.c_str()), this);
  MetGameManager().LoadNetConfig();
}

void MetMainScreen::OnCombinationsLoaded(const InternetCombinationLoadMsg& message) {
  const ZuStr error = MetGetText(MetText::kError);
  if (!message.succeeded) {
    MetMsgScreen::AskOrUpdate(kComboFailureKey, error, MetNetConnectErrorText(message.code),
                              {MetText::kRetry, MetText::kBack}, this);
    return;
  }
  InternetConnectionManager* internet = InternetConnectionManager::Instance();
  // A missing manager counts as 0. A count of 2 hides the message box, 0 reports that there are no
  // combinations, and a negative count such as -3 is written into the error text as it stands.
  const int combinations = internet ? internet->GetNumCombinations() : 0;
  if (combinations > 0) {
    HideScreen(MetName::kMsg);
  } else if (combinations == 0) {
    MetMsgScreen::AskOrUpdate(kComboFailureKey, error, MetGetText(kNoCombosText), {MetText::kRetry, MetText::kBack},
                              this);
  } else {
    MetMsgScreen::AskOrUpdate(kComboFailureKey, error, MetUi::FormatText(kCombosErrorText, combinations),
                              {MetText::kContinue}, this);
  }
}

void MetMainScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key == kNoCardKey || key == kComboFailureKey) {
    if (answer == 0) {
      StartCardCheck();
    } else {
      ReturnToMenu();
    }
  } else if (key == kLoadCombosKey) {
    // The answer is not looked at: the end of the progress dialog alone moves the road on.
    // Failures replace it with a box under kComboFailureKey, which takes the branch above instead.
    GoOnline();
  } else {
    MetMemDetectScreen::OnDialogDone(key, answer);
  }
}

void MetMainScreen::GoOnline() {
  // With no profiles in the card list there is nothing to choose from, so the screen for a new one
  // opens.
  const char* next = MetSharedState::CardProfileList().empty() ? MetName::kLoadNewVorn : MetName::kLoadVorn;
  renderer->RemoveScreen(this);
  HideScreen(MetName::kHelp);
  MetGameManager().SetPlayMode(static_cast<int>(PlayMode::Net));
  renderer->SetMaxPad(1);
  ShowScreen(next);
  FocusScreen(next);
}

void MetMainScreen::ReturnToMenu() {
  // Help comes first because OnExitDone hid it before the card check began.
  ShowScreen(MetName::kHelp);
  ShowScreen(MetName::kLeftGizmoSmall);
  ShowScreen(MetName::kTopLogo);
  ShowScreen(MetName::kMain);
  FocusScreen(MetName::kMain);
}

void MetMainScreen::OnUnlockStages() {
  // Ignored once the player has gone back or chosen a button, since the menu is then already
  // leaving. The target is looked up first, so the menu never leaves for a screen that does not
  // exist.
  if (exitDirection != kExitWaiting || !FindScreen(MetName::kNetSettings)) return;
  PlayCheatSound();
  FocusScreen("");
  HideScreen(MetName::kTitle);
  HideScreen(MetName::kLeftGizmoSmall);
  HideScreen(MetName::kTopLogo);
  // Leave, not LeaveTowards: exitDirection has to keep its waiting value for OnExitDone to open
  // kNetSettings.
  Leave();
}
