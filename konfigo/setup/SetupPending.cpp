// Stand-ins for the network set-up and registration, until they are built: konfigo boots, shows its splash pages and
// main menu, and hands back to the disc menu. TODO(setup): replace this file with the set-up and registration.

#include "host/kernel/Device.h"
#include "host/kernel/Thread.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {
namespace {

constexpr int kRegistrationSurveyPage = 112;

}  // namespace

// TODO(setup): the registration upload server.
void NetPutInitServers() {}

void RpLoad() {}

// TODO(setup): the keys of the user-data fields.
void SpSetUserDataKeys() {}

// TODO(setup): the registration and survey pages; until then a splash page that leads to the main menu.
void RpCreatePages() {
  MenuCreate(kPageRegistrationSplash, "Splash Screen For Registration", "HELP", "MAIN MENU", "", "CONTINUE");
  MenuStr(
      "Welcome to the Network Setup.\n\nThis application sets up your\nnetwork adaptor and connection.\n\n"
      "Press the [X] button to continue.",
      100, 130, Align::Left)
      .substitute = true;
  MenuHelp(0, "Press the [X] button to go on to\nthe main menu.\n\n\nPress the [T1] button to exit Help.", 40, 60,
           Align::Left);
  MenuAddButton("", 0, 0, Align::Centre, kPageMainMenu, MenuGotoTarget);
}

// TODO(setup): the wizard's pages; until then a splash page with its help video.
void SpCreateMenus() {
  MenuCreate(kPageSetupSplash, "Splash Screen For Setup", "HELP", "MAIN MENU", "BACK", "HELP VIDEO");
  MenuBuildingPage().backPage = kPageMainMenu;
  MenuStr(
      "Network Setup\n\nThe setup of network adaptors\nis not available on this disc yet.\n\n"
      "Select HELP VIDEO to watch how a\nnetwork adaptor is connected.",
      100, 130, Align::Left);
  MenuHelp(0, "Press the [T] button to return to\nthe main menu.\n\n\nPress the [T1] button to exit Help.", 40, 60,
           Align::Left);
  MenuAddButton("HELP VIDEO", 320, 330, Align::Centre, 0, [](TControl&) { OnHelpVideo(); });
}

// TODO(setup): the registration pages' enter steps.
void RpPageEnter(int page) {
  if (page == kPageRegistrationSplash && Menu().current != kRegistrationSurveyPage) MenuSetStatusAnim(1);
}

// TODO(setup): the wizard's enter steps.
void SpPageEnter(int) {}
void SpPageShown() {}
void SpPageShownForms() {}

void SpExitSetup() { Shell().exitConfirmed = true; }

}  // namespace konfigo
