// The registration pages. TODO(registration): the survey and form pages; until they exist a splash page leads to the
// main menu.

#include "konfigo/setup/Setup.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {
namespace {

constexpr int kRegistrationSurveyPage = 112;

}  // namespace

void RpLoad() {}

// TODO(registration): the keys of the user-data fields.
void SpSetUserDataKeys() {}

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

void RpPageEnter(int page) {
  if (page == kPageRegistrationSplash && Menu().current != kRegistrationSurveyPage) MenuSetStatusAnim(1);
}

}  // namespace konfigo
