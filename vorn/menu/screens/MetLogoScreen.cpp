/*
 * Runs a title screen that waits for a button or for enough idle time. LoadView finds the objects
 * and fills in their texts while they are hidden, Enter shows them, and OnEnterDone starts the
 * idle clock that Update measures against. The ways out meet in OnExitDone, which looks at
 * attractDue first and at exitDirection second. Back needs one step more, a fade whose end arrives
 * in OnFadeOutDone.
 */
#include "vorn/menu/screens/MetLogoScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/players/InputPoller.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/MetLoadGameScreen.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetLogoScreen);

namespace {

constexpr int kPromptText = 624;
constexpr int kFirstBackText = 625;
constexpr int kBackLines = 3;
constexpr int kFirstLegalText = 620;
constexpr int kLegalLines = 4;
constexpr int64_t kMsPerSecond = 1000;

}  // namespace

MetLogoScreen::MetLogoScreen(MetRenderer* renderer, int loadZone)
    : MetFadeScreen(renderer, loadZone, "fl", "metagame/Shared", "vorn_logo_panel"),
      idleSeconds(ScriptEvalInt(ExprId::IdleSecsBeforeAttract)) {
  showResourceObjects = 0;
}

MetScreen* MetLogoScreen::Create(MetRenderer* renderer, int loadZone) { return new MetLogoScreen(renderer, loadZone); }

void MetLogoScreen::LoadView() {
  LoadAnims();
  view = Rnd::View::Find("vorn_logo.view");
  if (!view) Fatal(" the screen %s doesn't have a valid view!\n", panel.c_str());
  view->ClearAnims();
  viewPending = 0;
  startText = MetUi::FindText("start text.txt");
  MetUi::SetText(startText, MetGetText(kPromptText));
  wave = Rnd::View::Find("wave.view");
  backTexts = MetUi::FindTexts("backtext%d.txt", kBackLines);
  MetUi::Show(backTexts, false);
  // Ids count up from the first one, so the three lines take 625, 626 and 627. The text table has
  // to keep such a block consecutive and in display order; the legal lines below do the same with
  // 620 to 623.
  for (int i = 0; i < kBackLines; ++i) MetUi::SetText(backTexts[i], MetGetText(kFirstBackText + i));
  legalTexts = MetUi::FindTexts("flp_legal%d.txt", kLegalLines);
  MetUi::Show(legalTexts, false);
  for (int i = 0; i < kLegalLines; ++i) MetUi::SetText(legalTexts[i], MetGetText(kFirstLegalText + i));
  SetVisible(false);
}

void MetLogoScreen::ShowTexts(bool show) {
  MetUi::Show(legalTexts, show);
  MetUi::Show(backTexts, show);
  MetUi::Show(startText, show);
}

void MetLogoScreen::Enter() {
  MetScreen::Enter();
  ShowTexts(true);
}

void MetLogoScreen::OnEnterDone() {
  lastActivity = MetSystemTimeNs();
  // Read again on each entry, while idleSeconds is read once in the constructor. A script that
  // changes the idle time has no effect on a screen that already exists.
  attractOn = ScriptEvalBool(ExprId::UseAttractMode) ? 1 : 0;
  PlaySound("SND_MET_VORNATICA");
}

void MetLogoScreen::Update(float now) {
  const int64_t time = MetSystemTimeNs();
  const InputPoller* poller = TheApp().GetGameManager()->GetInputPoller();
  if (poller && poller->HadActivity()) {
    lastActivity = time;
  } else if (attractOn && !attractDue) {
    const int64_t idleMs = MetElapsedMs(lastActivity, time);
    // The comparison is strict: with 30 idle seconds, 30000 ms still waits and 30001 ms leaves.
    // Widening before the multiplication keeps a large script value from overflowing int.
    // attractDue then stops later frames from calling Leave again.
    if (int64_t{idleSeconds} * kMsPerSecond < idleMs) {
      attractDue = 1;
      Leave();
    }
  }
  IdleUpdate(now);
  fader->Update(now);
}

void MetLogoScreen::IdleUpdate(float now) {
  if (wave) wave->SetFrame(now);
}

void MetLogoScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Back:
      LeaveTowards(kExitBack, {});
      break;
    case MetMenuEventType::Select:
    case MetMenuEventType::Start:
      PlaySound("SND_MET_SLIDE");
      LeaveTowards(kExitForward, {});
      break;
    default:
      break;
  }
}

void MetLogoScreen::OnExitDone() {
  // Tested before exitDirection because the idle path calls Leave without choosing a direction.
  // Clearing the flag lets the next visit time out again.
  if (attractDue) {
    attractDue = 0;
    if (auto* loading = dynamic_cast<MetLoadGameScreen*>(FindScreen(MetName::kLoadGame))) loading->SetPlaybackMode(1);
    ShowScreen(MetName::kLoadGame);
  } else if (exitDirection == kExitForward) {
    // MetMainScreen::OnEnterDone recognises this name and then picks its default button instead of
    // keeping an old selection.
    MetSharedState::Get()->nextScreen = MetName::kLogo;
    ShowScreen(MetName::kHelp);
    ShowScreen(MetName::kLeftGizmoSmall);
    ShowScreen(MetName::kTopLogo);
    ShowScreen(MetName::kMain);
    FocusScreen(MetName::kMain);
  } else {
    // The screen goes into the renderer's list for the length of the fade; OnFadeOutDone takes it
    // out again.
    fader->FadeOut(this, 1, kQuitFade, renderer->GetClock());
    renderer->AddScreen(this);
  }
  ShowTexts(false);
}

void MetLogoScreen::OnFadeOutDone() {
  renderer->RemoveScreen(this);
  ShowScreen(MetName::kDemoFinish);
  FocusScreen(MetName::kDemoFinish);
}
