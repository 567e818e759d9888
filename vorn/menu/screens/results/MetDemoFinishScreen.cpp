/*
 * Plays the closing picture as a chain of fades: Enter starts the fade-in, confirm starts the
 * fade-out, and OnFadeOutDone takes the screen down and quits. The fadingIn flag makes HandleEvent
 * ignore confirm until OnFadeInDone has cleared it.
 */
#include "vorn/menu/screens/results/MetDemoFinishScreen.h"

#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"

MET_REGISTER_SCREEN(MetDemoFinishScreen);

MetDemoFinishScreen::MetDemoFinishScreen(MetRenderer* renderer, int loadZone)
    : MetFadeScreen(renderer, loadZone, "fde", "metagame/_Net", "fdemo_end") {}

MetScreen* MetDemoFinishScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetDemoFinishScreen(renderer, loadZone);
}

void MetDemoFinishScreen::LoadView() {
  MetScreen::LoadView();
  SetVisible(false);
}

void MetDemoFinishScreen::Enter() {
  MetScreen::Enter();
  // Raised before FadeIn, so that a fade which reported its end at once would still leave the flag
  // cleared.
  fadingIn = 1;
  fader->FadeIn(this, 0, kFadeTime, renderer->GetClock());
}

void MetDemoFinishScreen::HandleEvent(const MetMenuEvent& event) {
  if (fadingIn || event.type != MetMenuEventType::Select) return;
  FocusScreen("");
  fader->FadeOut(this, 0, kFadeTime, renderer->GetClock());
}

void MetDemoFinishScreen::Update(float now) { fader->Update(now); }

void MetDemoFinishScreen::OnFadeOutDone() {
  SetVisible(false);
  renderer->RemoveScreen(this);
  renderer->DetachView(view);
  TheApp().GetGameManager()->QuitApplication();
}
