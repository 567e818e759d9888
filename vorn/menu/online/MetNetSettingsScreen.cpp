/*
 * Edits two strings of the GlobalSettings, one per button, through the on-screen keyboard. A
 * confirmed button reaches OnBlinkDone, which notes it in editing and opens the keyboard;
 * OnKeyboardDone writes the text to the field that editing names and leaves with kExitSave.
 * OnExitDone then either starts the save or brings back the main menu.
 */
#include "vorn/menu/online/MetNetSettingsScreen.h"

#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"

MET_REGISTER_SCREEN(MetNetSettingsScreen);

namespace {

constexpr int kTitle = 1065;
constexpr int kAddressLabel = 902;
constexpr int kPortLabel = 903;
constexpr int kAddressHelp = 1080;
constexpr int kPortHelp = 1081;

}  // namespace

MetNetSettingsScreen::MetNetSettingsScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "nsip", "metagame/_Net", "net_settings") {
  // The help texts are in the order of the buttons, address then port, since the two are paired by
  // index.
  helpTexts.push_back(MetGetText(kAddressHelp));
  helpTexts.push_back(MetGetText(kPortHelp));
}

MetScreen* MetNetSettingsScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetSettingsScreen(renderer, loadZone);
}

void MetNetSettingsScreen::LoadView() {
  MetScreen::LoadView();
  buttons->Clear();
  buttons->AddButton("nsip_01.but", MetGetText(kAddressLabel));
  buttons->AddButton("nsip_02.but", MetGetText(kPortLabel));
  buttons->Select(kAddress);
}

void MetNetSettingsScreen::Enter() {
  MetScreenTitleScreen::SetTitle(MetGetText(kTitle));
  MetScreen::Enter();
}

// OnBlinkDone takes the highlight away, so regaining the focus has to set it again.
void MetNetSettingsScreen::OnFocus() { buttons->Select(kAddress); }

void MetNetSettingsScreen::OnEnterDone() {
  buttons->Select(kAddress);
  MetShowListInfo(*this, *buttons, helpTexts);
}

void MetNetSettingsScreen::HandleEvent(const MetMenuEvent& event) {
  // A true result means the list has used the event; only the rest is checked for back.
  if (MetMenuListEvent(*this, *buttons, helpTexts, event)) return;
  if (event.type == MetMenuEventType::Back) LeaveBack({MetName::kLeftGizmo, MetName::kTitle});
}

void MetNetSettingsScreen::OnBlinkDone(Rnd::Button*) {
  // Read before the next line clears the selection, which would otherwise leave -1 here and lose
  // the edited field.
  editing = buttons->GetSelected();
  buttons->Select(-1);
  GlobalSettings* settings = GlobalSettings::Get();
  if (!settings) return;
  if (editing == kAddress) {
    MetKeyboardScreen::Open(MetKBRequest(kName, "Network IP Address", settings->netIPAddress, -1, this));
  } else if (editing == kPort) {
    MetKeyboardScreen::Open(MetKBRequest(kName, "Network Port", settings->netPort, -1, this));
  }
}

void MetNetSettingsScreen::OnKeyboardDone(const ZuStr& text) {
  // The conditional picks the field itself, not a copy, so the assignment changes the settings.
  // Without settings nothing is written, but the screen still leaves.
  if (GlobalSettings* settings = GlobalSettings::Get())
    (editing != kAddress ? settings->netPort : settings->netIPAddress) = text;
  LeaveTowards(kExitSave, {MetName::kLeftGizmo, MetName::kTitle, MetName::kHelp});
}

void MetNetSettingsScreen::OnExitDone() {
  if (exitDirection == kExitSave) {
    // The screens to return to are handed to the saver; the back branch shows its own directly.
    MetGlobalSettingsSaverScreen::SaveSettings(
        {MetName::kMain, MetName::kLeftGizmoSmall, MetName::kTopLogo, MetName::kHelp});
  } else if (exitDirection == kExitBack) {
    ShowScreen(MetName::kLeftGizmoSmall);
    ShowScreen(MetName::kTopLogo);
    ShowScreen(MetName::kMain);
    FocusScreen(MetName::kMain);
  }
}
