/*
 * Shows the two-row menu of what to manage on one memory card and passes that card to the screen
 * that manages the chosen content. SetCard has to come before the screen is shown, because Enter
 * puts the card's slot label in the title. A pressed row ends in OnBlinkDone and Back in
 * HandleEvent; both only start an exit, and OnExitDone then picks the next screen from
 * exitDirection and the selected row.
 */
#include "vorn/profile/screens/MetMemCardTypeScreen.h"

#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/screens/MetMCVornDelScreen.h"
#include "vorn/profile/screens/MetMemCardLoadScreen.h"
#include "vorn/profile/screens/MetMemCardPickerUser.h"
#include "vorn/remix/MetRemixManager.h"

MET_REGISTER_SCREEN(MetMemCardTypeScreen);

namespace {

using Type = MetMenuEventType;

constexpr MetButtonRow kRows[] = {{"mcrf_01.but", 755, 785}, {"mcrf_02.but", 756, 786}};
constexpr int kTitle = 778;
constexpr const char* kRemixDelScreen = "MetRemixDelScreen";

}  // namespace

MetMemCardTypeScreen::MetMemCardTypeScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "mcrf", "metagame/Shared", "mcrf_load") {
  helpTexts = MetHelpLines(kRows);
}

MetMemCardTypeScreen::~MetMemCardTypeScreen() = default;

MetScreen* MetMemCardTypeScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetMemCardTypeScreen(renderer, loadZone);
}

void MetMemCardTypeScreen::LoadView() {
  MetScreen::LoadView();
  buttons->Clear();
  MetAddButtons(*buttons, kRows);
  // Selection -1 marks a freshly loaded list: Enter then picks kRemixes, while a return to a list
  // that is still loaded keeps the player's row.
  buttons->Select(-1);
}

void MetMemCardTypeScreen::Enter() {
  if (buttons->GetSelected() < 0) buttons->Select(kRemixes);
  MetScreenTitleScreen::SetTitle(MetUi::FormatText(kTitle, card.slotLabel.c_str()));
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetShowListInfo(*this, *buttons, helpTexts);
  MetScreen::Enter();
}

void MetMemCardTypeScreen::HandleEvent(const MetMenuEvent& event) {
  if (MetMenuListEvent(*this, *buttons, helpTexts, event) || event.type != Type::Back) return;
  LeaveBack({MetName::kLeftGizmo});
}

void MetMemCardTypeScreen::OnBlinkDone(Rnd::Button*) {
  LeaveTowards(kExitForward, {MetName::kLeftGizmo, MetName::kTitle, MetName::kHelp});
}

void MetMemCardTypeScreen::OnExitDone() {
  if (exitDirection == kExitBack) {
    MetUi::ShowAndFocus(*this, {MetMemCardLoadScreen::kName});
  } else if (buttons->GetSelected() == kVorns) {
    // The card is handed over before the screen is shown, since Enter of a content screen may
    // already need it.
    if (auto* profiles = dynamic_cast<MetMCVornDelScreen*>(FindScreen(MetMCVornDelScreen::kName)))
      profiles->SetCard(card);
    MetUi::ShowAndFocus(*this, {MetMCVornDelScreen::kName});
  } else if (MetScreen* remixes = FindScreen(kRemixDelScreen); remixes && MetRemixManager::Instance()) {
    // The remix screen is found by name and cast to the picker interface, so this file needs no
    // knowledge of its class.
    if (auto* user = dynamic_cast<MetMemCardPickerUser*>(remixes)) user->SetCard(card);
    MetRemixManager::Instance()->LoadRemixLists({kRemixDelScreen}, {card}, false);
  } else {
    // A program without the remix screens refuses the road, and the choice comes back.
    OnError();
    for (const char* screen : {MetName::kLeftGizmo, MetName::kHelp, kName}) ShowScreen(screen);
    FocusScreen(kName);
  }
}
