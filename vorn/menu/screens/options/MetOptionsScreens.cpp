/*
 * Drives the options menu and its game settings panel, and decides where each returns to. The menu
 * opens a panel once the chosen button has blinked and the exit animation is over. The panel edits
 * a copy of the settings, which Apply puts into force on Select and which Back abandons. Both
 * depend on nextScreen in the shared state: while it names a solo pause screen, the panel returns
 * to that pause; otherwise it goes back to the options menu, by way of the settings saver if the
 * change was accepted.
 */
#include "vorn/menu/screens/options/MetOptionsScreens.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/ForceFeedbackMgr.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/menu/screens/options/MetConfigControllerScreen.h"
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetConfigOptionsButtonsScreen);
MET_REGISTER_SCREEN(MetConfigGameOptionsScreen);

namespace {

constexpr int kOptionsTitle = 357;
constexpr int kGameSettingsTitle = 360;
constexpr int kSaveBackLegend = 378;

// The list index of a row is what the menu compares with kGame, kController and the other
// constants, so rows and constants must keep the same order.
constexpr MetButtonRow kOptionRows[] = {{"nob_game.but", 300, 361},
                                        {"nob_controller.but", 301, 362},
                                        {"nob_memory.but", 302, 363},
                                        {"nob_credits.but", 304, 365}};

/// The game settings, one a row: the value's button and arrows, its heading, its label and the texts of its values.
constexpr struct {
  const char* button;
  const char* heading;
  int headingText;
  int label;
  // Text numbers for a nonzero and a zero value: the audio row shows 325 when stereo is 1 and 326
  // when it is 0.
  int on, off;
  int help;
} kGameRows[] = {{"pangame_audio.but", "nop_audio.txt", 332, 329, 325, 326, 375},
                 {"pangame_force_feedback.but", "nop_feedback.txt", 333, 331, 327, 328, 377}};

/// The screens that the options menu comes back to after a saved change.
std::vector<ZuStr> OptionsReturn() { return {MetName::kOptions, MetName::kRightGizmo, MetName::kHelp}; }

void ShowView(const char* name, bool show) { MetUi::Show(Rnd::View::Find(name), show); }

}  // namespace

// The answer holds only until MetReturnFromOptionPanel clears nextScreen, so ask before that.
bool MetOpenedFromSoloPause() {
  const ZuStr& from = MetSharedState::Get()->nextScreen;
  return from == MetName::kPauseSoloGame || from == MetName::kPauseSoloRemix;
}

void MetLeaveOptionPanel(MetScreen& panel) {
  if (MetOpenedFromSoloPause()) {
    panel.LeaveTowards(MetScreen::kExitBack, {MetName::kHelp, MetName::kTitle});
  } else {
    panel.LeaveTowards(MetScreen::kExitBack, {});
  }
}

void MetReturnFromOptionPanel(MetScreen& panel, bool back) {
  MetSharedState& state = *MetSharedState::Get();
  if (!MetOpenedFromSoloPause()) {
    if (back) {
      panel.ShowScreen(MetName::kRightGizmo);
      MetUi::ShowAndFocus(panel, {MetName::kOptions});
    } else {
      // An accepted change goes through the saver, which shows the options screens itself, whether
      // or not it writes to the card.
      MetGlobalSettingsSaverScreen::SaveSettings(OptionsReturn());
    }
    return;
  }
  // During a pause nothing is written to the card here; the change is only marked.
  if (state.autosave == 1 && !back) state.settingsChanged = 1;
  // This has to be a copy, as the shared string is emptied below. Emptying it ends the pause case,
  // so a panel opened later from the options menu returns there.
  const ZuStr pause = state.nextScreen;
  MetUi::ShowAndFocus(panel, {pause});
  state.nextScreen = "";
}

MetConfigOptionsButtonsScreen::MetConfigOptionsButtonsScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "nob", "metagame/shared", "net_options_butts") {}

MetScreen* MetConfigOptionsButtonsScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetConfigOptionsButtonsScreen(renderer, loadZone);
}

void MetConfigOptionsButtonsScreen::Enter() {
  ShowView("nob_5group.view", false);
  ShowView("nob_4group.view", true);
  // Enter runs on every visit, and without this the rows would be added a second time.
  buttons->Clear();
  MetAddButtons(*buttons, kOptionRows);
  helpTexts = MetHelpLines(kOptionRows);
  buttons->Select(kGame);
  padChoosing = 0;
  MetScreenTitleScreen::SetTitle(MetGetText(kOptionsTitle));
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetShowListInfo(*this, *buttons, helpTexts);
  MetScreen::Enter();
  // The enter has shown both layouts of the panel: the five-button one goes again.
  ShowView("nob_5group.view", false);
}

void MetConfigOptionsButtonsScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Up:
      buttons->Prev();
      MetShowListInfo(*this, *buttons, helpTexts);
      break;
    case MetMenuEventType::Down:
      buttons->Next();
      MetShowListInfo(*this, *buttons, helpTexts);
      break;
    case MetMenuEventType::Select:
      // Pads count from 1 in events and from 0 in the controller screen: pad 2 is stored as 1.
      if (buttons->GetSelected() == kController) padChoosing = event.pad - 1;
      // Taking the focus away keeps further input from changing the selection during the blink,
      // since OnBlinkDone and OnExitDone read it again.
      FocusScreen("");
      StartBlink(buttons->GetCurrent(), kConfirmBlinks, renderer->GetClock(), kConfirmBlinkPeriod);
      break;
    case MetMenuEventType::Back:
      LeaveTowards(kExitBack, {MetName::kTitle, MetName::kRightGizmo});
      break;
    default:
      break;
  }
}

void MetConfigOptionsButtonsScreen::OnBlinkDone(Rnd::Button*) {
  // Leave is called directly here, so the direction must be set by hand; OnExitDone would
  // otherwise act on an older one.
  exitDirection = kExitForward;
  HideScreen(MetName::kRightGizmo);
  HideScreen(MetName::kTitle);
  const int chosen = buttons->GetSelected();
  // The two settings panels keep the help screen up, while the memory card and credits screens are
  // entered without it.
  if (chosen == kMemory || chosen == kCredits) HideScreen(MetName::kHelp);
  Leave();
}

void MetConfigOptionsButtonsScreen::OnExitDone() {
  if (exitDirection != kExitBack) {
    switch (buttons->GetSelected()) {
      case kController:
        if (auto* controller = dynamic_cast<MetConfigControllerScreen*>(FindScreen(MetName::kConfigController)))
          controller->SetController(padChoosing);
        MetUi::ShowAndFocus(*this, {MetName::kConfigController});
        break;
      case kMemory:
        MetSharedState::Get()->nextScreen = MetName::kOptions;
        MetUi::ShowAndFocus(*this, {MetName::kMemCardLoad});
        break;
      case kGame:
        MetUi::ShowAndFocus(*this, {MetName::kConfigGameOptions});
        break;
      default:
        MetUi::ShowAndFocus(*this, {MetName::kCredits});
        break;
    }
    return;
  }
  // Going back, a running net manager takes precedence over a pause, and the main menu is what
  // remains when neither applies.
  if (TheApp().GetNetManager()) {
    MetUi::ShowAndFocus(*this, {MetName::kNetMain});
  } else if (MetSharedState::Get()->nextScreen == MetName::kPauseSoloGame) {
    HideScreen(MetName::kHelp);
    MetUi::ShowAndFocus(*this, {MetName::kPauseSoloGame});
  } else {
    ShowScreen(MetName::kTopLogo);
    ShowScreen(MetName::kLeftGizmoSmall);
    MetUi::ShowAndFocus(*this, {MetName::kMain});
  }
}

MetConfigGameOptionsScreen::MetConfigGameOptionsScreen(MetRenderer* renderer, int loadZone)
    : MetScreenMultiSoundBank(renderer, loadZone, "nop", "metagame/shared", "net_options_pangame"),
      optionButtons(std::make_unique<MetButtonList>()) {
  // The help lines follow the order of kGameRows, so the selected index of the button list finds
  // the right one.
  for (const auto& row : kGameRows) helpTexts.push_back(MetGetText(row.help));
}

MetConfigGameOptionsScreen::~MetConfigGameOptionsScreen() = default;

MetScreen* MetConfigGameOptionsScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetConfigGameOptionsScreen(renderer, loadZone);
}

void MetConfigGameOptionsScreen::LoadView() {
  MetScreen::LoadView();
  for (const auto& row : kGameRows) MetUi::SetText(MetUi::FindText(row.heading), MetGetText(row.headingText));
  for (const auto& row : kGameRows) optionButtons->AddButton(row.button, MetGetText(row.label));
  leftArrows.clear();
  rightArrows.clear();
  // The arrows of row n are numbered from 1.
  for (int n = 1; n <= static_cast<int>(std::size(kGameRows)); ++n) {
    // Row 1 gives arr_left_01.but and is stored at index 0. The zero in the format is fixed, so
    // the pattern holds for up to nine rows.
    leftArrows.push_back(Rnd::Button::Find(MakeString("arr_left_0%i.but", n)));
    rightArrows.push_back(Rnd::Button::Find(MakeString("arr_right_0%i.but", n)));
  }
}

void MetConfigGameOptionsScreen::Enter() {
  optionButtons->Select(kStereo);
  MetScreenTitleScreen::SetTitle(MetGetText(kGameSettingsTitle));
  MetShowListInfo(*this, *optionButtons, helpTexts);
  MetHelpScreen::SetLegend(MetGetText(kSaveBackLegend));
  // Changes are made to this copy, so leaving with Back needs no undo. It must be taken before
  // ShowValues reads it.
  options = GlobalSettings::Get()->options;
  ShowValues();
  MetScreen::Enter();
}

void MetConfigGameOptionsScreen::ShowValues() {
  // Must be in the order of kGameRows, because one index picks both the value and its texts.
  const int values[] = {options.stereo, options.vibration};
  for (int i = 0; i < static_cast<int>(std::size(kGameRows)); ++i) {
    Rnd::Button* button = optionButtons->GetButton(i);
    if (!button) continue;
    MetUi::SetText(button->GetText(), MetGetText(values[i] ? kGameRows[i].on : kGameRows[i].off));
  }
}

void MetConfigGameOptionsScreen::Toggle() {
  // Any selection other than kVibration changes the stereo setting.
  int& value = optionButtons->GetSelected() == kVibration ? options.vibration : options.stereo;
  value = value ? 0 : 1;
}

void MetConfigGameOptionsScreen::HandleEvent(const MetMenuEvent& event) {
  const float now = renderer->GetClock();
  const int selected = optionButtons->GetSelected();
  switch (event.type) {
    case MetMenuEventType::Up:
      optionButtons->Prev();
      MetShowListInfo(*this, *optionButtons, helpTexts);
      break;
    case MetMenuEventType::Down:
      optionButtons->Next();
      MetShowListInfo(*this, *optionButtons, helpTexts);
      break;
    case MetMenuEventType::Left:
    case MetMenuEventType::Right: {
      // With two values per setting, left and right do the same thing; the direction only chooses
      // which arrow blinks.
      const auto& arrows = event.type == MetMenuEventType::Left ? leftArrows : rightArrows;
      // An index outside the arrows skips the blink alone; the value is still toggled.
      if (selected >= 0 && selected < static_cast<int>(arrows.size()))
        StartBlink(arrows[selected], kConfirmBlinks, now, kConfirmBlinkPeriod);
      Toggle();
      ShowValues();
      break;
    }
    case MetMenuEventType::Select:
      FocusScreen("");
      Apply();
      LeaveTowards(kExitForward, {MetName::kTitle, MetName::kHelp});
      break;
    case MetMenuEventType::Back:
      MetLeaveOptionPanel(*this);
      break;
    default:
      break;
  }
}

// Puts the accepted values into force at once, before the exit animation. The synth, the world and
// its force feedback may each be absent, and the settings are stored regardless.
void MetConfigGameOptionsScreen::Apply() {
  GlobalSettings::Get()->options = options;
  if (Synth* synth = TheApp().GetSynth()) synth->SetStereo(options.stereo != 0);
  if (GrooveWorld* world = TheApp().GetWorld()) {
    if (ForceFeedbackMgr* feedback = world->GetForceFeedback()) {
      feedback->SetEnabled(options.vibration != 0);
      feedback->StartMetronome(0);
    }
  }
}

void MetConfigGameOptionsScreen::OnExitDone() {
  const bool back = exitDirection == kExitBack;
  if (MetOpenedFromSoloPause()) {
    // The remix pause returns without the help screen. This must be tested before the call at the
    // end, which clears nextScreen.
    if (MetSharedState::Get()->nextScreen == MetName::kPauseSoloRemix) HideScreen(MetName::kHelp);
  } else if (!back) {
    // Has to come before MetReturnFromOptionPanel, which may start the save of these very
    // settings.
    GlobalSettings::Get()->options = options;
  }
  MetReturnFromOptionPanel(*this, back);
}
