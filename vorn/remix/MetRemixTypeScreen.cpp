/*
 * Offers two buttons and turns the chosen one into the next step of the menus. Enter sets up the
 * panel and fills the button list, HandleEvent lets that list have the input first, and the end of
 * the blink or a back event makes the screen leave. The decision waits until OnExitDone, which
 * goes back, asks about card space or calls Proceed; OnDialogDone calls Proceed as well once the
 * warning is accepted. The choice is kept nowhere but in the list's selection, so that selection
 * must stay untouched from the blink to Proceed.
 */
#include "vorn/remix/MetRemixTypeScreen.h"

#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/remix/MetRemixManager.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"

MET_REGISTER_SCREEN(MetRemixTypeScreen);

namespace {

constexpr int kLabelNew = 109;
constexpr int kLabelLoad = 110;
constexpr int kTitleEnd = 148;
constexpr int kHelpTexts[] = {170, 171, 172};
constexpr int kTextNoSpace = 767;

constexpr const char* kKeyNoSpace = "warn_remix_no_space";

bool CardInUse() { return MetSharedState::Get() && MetSharedState::Get()->autosave; }

/// The chosen card: the first of the settings, slot 1 not yet examined without one.
MemcardState ChosenCard() {
  const std::vector<MemcardState>& states = GlobalSettings::Get()->cardStates;
  // An empty list yields a state with 0 free space, so the comparison in OnExitDone asks about
  // space whenever remixSaveSpace is above 0.
  return states.empty() ? MemcardState{0, "1", 0, -1, 0} : states.front();
}

}  // namespace

MetRemixTypeScreen::MetRemixTypeScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "smrt", "metagame/Shared", "sm_remixtype") {
  for (const int id : kHelpTexts) helpTexts.push_back(MetGetText(id));
}

MetRemixTypeScreen::~MetRemixTypeScreen() = default;

MetScreen* MetRemixTypeScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetRemixTypeScreen(renderer, loadZone);
}

void MetRemixTypeScreen::LoadView() {
  MetScreen::LoadView();
  mTwoButtonView = Rnd::Manager::Find<Rnd::View>("smrt_2but.view");
  mThreeButtonView = Rnd::Manager::Find<Rnd::View>("smrt_3but.view");
  mTwoButtonAnim = Rnd::Manager::Find<Rnd::TransAnim>("smrt_2but.tnm");
  mThreeButtonAnim = Rnd::Manager::Find<Rnd::TransAnim>("smrt_3but.tnm");
}

void MetRemixTypeScreen::Enter() {
  SetVisible(false);
  MetSharedState& shared = *MetSharedState::Get();
  // Done on arrival from a menu mode. The mode is remembered and set to None here, so a later
  // Enter that still finds None skips this block and goes straight to the panel.
  if (shared.menuMode != MetMenuMode::None) {
    shared.previousMenuMode = shared.menuMode;
    shared.menuMode = MetMenuMode::None;
    MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
    ShowScreen(MetName::kLeftGizmo);
    ShowScreen(MetName::kHelp);
    renderer->SetFocusScreen(this);
    // The parameters are copied, changed and handed back whole, so loadinggame is the one value
    // that differs. Left set from an earlier loaded remix, it would still mark the next game as
    // one.
    GameParams params = *MetGameManager().GetGameParams();
    params.loadinggame = 0;
    MetGameManager().SetGameParams(params);
  }
  const ZuStr title = MetPlayModeTitle() + MetGetText(kTitleEnd);
  MetUi::Show(mTwoButtonView, true);
  MetUi::Show(mThreeButtonView, false);
  if (eeAnim) {
    // Without the clearing, each entry would add the two-button animation once more.
    eeAnim->ClearAnims();
    if (mTwoButtonAnim) eeAnim->AddAnim(mTwoButtonAnim);
    eeAnim->SetFrame(0);
  }
  buttons->Clear();
  // The order of these two calls has to match Choice: the first button is index 0, kNewRemix, and
  // the second index 1, kLoadRemix.
  buttons->AddButton("smrt_01.but", MetGetText(kLabelNew));
  buttons->AddButton("smrt_02.but", MetGetText(kLabelLoad));
  if (view) view->UpdateWorldXfm(nullptr, true);
  buttons->Select(kNewRemix);
  MetScreenTitleScreen::SetTitle(title);
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetShowListInfo(*this, *buttons, helpTexts);
  MetScreen::Enter();
  // The enter has shown both layouts of the panel: the three-button one goes again.
  MetUi::Show(mThreeButtonView, false);
}

void MetRemixTypeScreen::HandleEvent(const MetMenuEvent& event) {
  if (MetMenuListEvent(*this, *buttons, helpTexts, event) || event.type != MetMenuEventType::Back) return;
  LeaveBack({MetName::kTitle});
}

void MetRemixTypeScreen::OnBlinkDone(Rnd::Button*) {
  exitDirection = kExitForward;
  HideScreen(MetName::kLeftGizmo);
  HideScreen(MetName::kTitle);
  if (buttons->GetSelected() != kNewRemix) HideScreen(MetName::kHelp);
  Leave();
}

void MetRemixTypeScreen::OnExitDone() {
  if (exitDirection == kExitBack) {
    MetUi::ShowAndFocus(*this, {MetName::kMode});
    return;
  }
  const int choice = buttons->GetSelected();
  if (choice != kNewRemix && choice != kLoadRemix) return;
  // The test covers both choices and is strict: if a remix takes 100, a card with 99 free is asked
  // about and one with exactly 100 is not.
  if (CardInUse() && MetIsSoloPlay() && ChosenCard().freeSpace < GlobalSettings::Get()->remixSaveSpace) {
    MetMsgScreen::Ask(kKeyNoSpace, MetGetText(MetText::kWarning), MetGetText(kTextNoSpace),
                      {MetText::kBack, MetText::kContinue}, this);
    return;
  }
  Proceed();
}

void MetRemixTypeScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key != kKeyNoSpace) return;
  if (answer == 0) {
    // OnBlinkDone hid the left gizmo, and for a load the help as well, so BACK has to show them
    // again along with this screen.
    ShowScreen(MetName::kHelp);
    ShowScreen(MetName::kLeftGizmo);
    MetUi::ShowAndFocus(*this, {kName});
    return;
  }
  Proceed();
}

void MetRemixTypeScreen::Proceed() {
  switch (buttons->GetSelected()) {
    case kNewRemix:
      MetUi::ShowAndFocus(*this, {MetName::kStages});
      break;
    case kLoadRemix:
      if (MetRemixManager* manager = MetRemixManager::Instance()) manager->ListForLoading();
      break;
    default:
      break;
  }
}
