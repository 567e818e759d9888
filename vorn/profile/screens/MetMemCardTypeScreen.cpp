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

constexpr int kRemixesLabel = 755;
constexpr int kVornsLabel = 756;
constexpr int kTitle = 778;
constexpr int kLegend = 178;
constexpr int kRemixesHelp = 785;
constexpr int kVornsHelp = 786;
constexpr const char* kRemixDelScreen = "MetRemixDelScreen";

}  // namespace

MetMemCardTypeScreen::MetMemCardTypeScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "mcrf", "metagame/Shared", "mcrf_load"),
      buttons(std::make_unique<MetButtonList>()) {
  helpTexts = {MetGetText(kRemixesHelp), MetGetText(kVornsHelp)};
}

MetMemCardTypeScreen::~MetMemCardTypeScreen() = default;

MetScreen* MetMemCardTypeScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetMemCardTypeScreen(renderer, loadZone);
}

void MetMemCardTypeScreen::LoadView() {
  MetScreen::LoadView();
  buttons->Clear();
  buttons->AddButton("mcrf_01.but", MetGetText(kRemixesLabel));
  buttons->AddButton("mcrf_02.but", MetGetText(kVornsLabel));
  buttons->Select(-1);
}

void MetMemCardTypeScreen::Enter() {
  if (buttons->GetSelected() < 0) buttons->Select(kRemixes);
  MetScreenTitleScreen::SetTitle(MetUi::FormatText(kTitle, card.slotLabel.c_str()));
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, buttons->GetSelected()), renderer->GetClock());
  MetScreen::Enter();
}

void MetMemCardTypeScreen::HandleEvent(const MetMenuEvent& event) {
  const float now = renderer->GetClock();
  switch (event.type) {
    case Type::Up:
    case Type::Down:
      if (event.type == Type::Up) {
        buttons->Prev();
      } else {
        buttons->Next();
      }
      MetHelpScreen::ShowInfo(MetUi::At(helpTexts, buttons->GetSelected()), now);
      break;
    case Type::Select:
      ConfirmChoice(buttons->GetCurrent());
      break;
    case Type::Back:
      LeaveBack({MetName::kLeftGizmo});
      break;
    default:
      break;
  }
}

void MetMemCardTypeScreen::OnBlinkDone(Rnd::Button*) {
  exitDirection = kExitForward;
  HideScreen(MetName::kLeftGizmo);
  HideScreen(MetName::kTitle);
  HideScreen(MetName::kHelp);
  Leave();
}

void MetMemCardTypeScreen::OnExitDone() {
  if (exitDirection == kExitBack) {
    MetUi::ShowAndFocus(*this, {MetMemCardLoadScreen::kName});
  } else if (buttons->GetSelected() == kVorns) {
    if (auto* profiles = dynamic_cast<MetMCVornDelScreen*>(FindScreen(MetMCVornDelScreen::kName)))
      profiles->SetCard(card);
    MetUi::ShowAndFocus(*this, {MetMCVornDelScreen::kName});
  } else if (MetScreen* remixes = FindScreen(kRemixDelScreen); remixes && MetRemixManager::Instance()) {
    if (auto* user = dynamic_cast<MetMemCardPickerUser*>(remixes)) user->SetCard(card);
    MetRemixManager::Instance()->LoadRemixLists({kRemixDelScreen}, {card}, false);
  } else {
    // A program without the remix screens refuses the road, and the choice comes back.
    OnError();
    for (const char* screen : {MetName::kLeftGizmo, MetName::kHelp, kName}) ShowScreen(screen);
    FocusScreen(kName);
  }
}
