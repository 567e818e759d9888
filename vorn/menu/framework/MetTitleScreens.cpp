/*
 * Runs the title bar, the logo above the menus and the publisher's presentation at start-up. The
 * title bar is reached by name through static methods, so that screens need no pointer to it. The
 * presentation is a chain of steps: Enter notes the time, Update starts the fade-in, its end
 * creates the other screens and allows the fade-out, and the end of that leaves the screen, after
 * which OnExitDone plays the intro and starts the menus. Two flags shared by all instances make
 * the intro and the skipped fade-out chance happen once a run.
 */
#include "vorn/menu/framework/MetTitleScreens.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/app/MainLoop.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/media/Intro.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/playview/Renderer.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetScreenTitleScreen);
MET_REGISTER_SCREEN(MetTopLogoScreen);
MET_REGISTER_SCREEN(MetKeloScreen);

namespace {

/// The three strings of a screen's row of the registry's table.
const MetScreenRow& Row(const char* name) { return *MetFindScreenRow(name); }

// Both hold for one run: the intro plays once, and the first chance of a fade-out is let pass.
bool gIntroPending = true;
bool gFadeOutDelay = true;

constexpr const char* kEndGameGizmo = "MetEndGameGizmoScreen";

}  // namespace

// The title bar.

MetScreenTitleScreen::MetScreenTitleScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, Row(kName).prefix, Row(kName).folder, Row(kName).panel) {}

MetScreen* MetScreenTitleScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetScreenTitleScreen(renderer, loadZone);
}

void MetScreenTitleScreen::SetTitle(const ZuStr& text) {
  // The cast gives null if no screen has this name or if it is of another type; the title is then
  // dropped silently.
  if (auto* bar = dynamic_cast<MetScreenTitleScreen*>(FindScreen(kName))) bar->ShowTitle(text);
}

void MetScreenTitleScreen::UpdateTitle(const ZuStr& text) {
  if (auto* bar = dynamic_cast<MetScreenTitleScreen*>(FindScreen(kName))) bar->SetTitleText(text);
}

void MetScreenTitleScreen::ShowTitle(const ZuStr& newTitle) {
  // The title has to be stored before the show, because Enter copies it into the text object.
  title = newTitle;
  ShowScreen(kName);
}

void MetScreenTitleScreen::SetTitleText(const ZuStr& newTitle) {
  title = newTitle;
  // Before LoadView there is no text object. The title is kept all the same, and Enter writes it
  // later.
  if (text) text->SetText(title);
}

void MetScreenTitleScreen::Enter() {
  // Written before the base Enter, so that the bar does not come in with the previous title.
  if (text) text->SetText(title);
  MetScreen::Enter();
}

void MetScreenTitleScreen::Leave() { MetScreen::Leave(); }

void MetScreenTitleScreen::LoadView() {
  MetScreen::LoadView();
  text = Rnd::Manager::Find<Rnd::Text>(kTextName);
}

// The top logo.

MetTopLogoScreen::MetTopLogoScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, Row(kName).prefix, Row(kName).folder, Row(kName).panel) {
  showResourceObjects = 0;
}

MetScreen* MetTopLogoScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetTopLogoScreen(renderer, loadZone);
}

// Replaces the base LoadView instead of extending it: the view is looked up by a fixed name, and a
// missing one ends the program. The wave is optional, and without it Update does nothing.
void MetTopLogoScreen::LoadView() {
  LoadAnims();
  view = Rnd::View::Find("logo_panel.view");
  if (!view) Fatal(" the screen %s doesn't have a valid view!\n", "logo_panel");
  view->ClearAnims();
  viewPending = 0;
  waveView = Rnd::View::Find("wave.view");
}

void MetTopLogoScreen::Update(float now) {
  // The wave's frame is the clock value itself, so it keeps running as long as updates come.
  if (waveView) waveView->SetFrame(now);
}

// The publisher logo.

void MetKeloScreen::ResetRunFlags() {
  gIntroPending = true;
  gFadeOutDelay = true;
}

MetKeloScreen::MetKeloScreen(MetRenderer* renderer, int loadZone)
    : MetFadeScreen(renderer, loadZone, Row(kName).prefix, Row(kName).folder, Row(kName).panel) {}

MetScreen* MetKeloScreen::Create(MetRenderer* renderer, int loadZone) { return new MetKeloScreen(renderer, loadZone); }

void MetKeloScreen::LoadView() {
  MetScreen::LoadView();
  // The loaded view stays hidden until Update starts the fade-in, which keeps the opening wait
  // black.
  SetVisible(false);
}

// Does not call the base Enter. It only arms the fade-in: Update does the rest once the black time
// is over.
void MetKeloScreen::Enter() {
  SetVisible(false);
  showOnFadeIn = true;
  // Zero in fadeInDue or fadeOutDue means that no fade is waiting. With a clock of 1000 here, the
  // fade-in starts on the first update later than 1480.
  fadeInDue = renderer->GetClock();
}

// Answers whether the fade-out may begin; the checks run in order and stop at the first that is
// not ready. The last one needs the end-game gizmo screen to exist, so this must not be called
// before OnFadeInDone has created the screens. The progress fraction is required by the call but
// not used.
bool MetKeloScreen::SharedAssetsLoaded() {
  float fraction = 0;
  if (!renderer->ArenaPackProgress(fraction)) return false;
  if (MetServices().avatarAssetsLoaded && !MetServices().avatarAssetsLoaded()) return false;
  MetScreen* gizmo = FindScreen(kEndGameGizmo);
  // Without it the logo would wait for ever.
  if (!gizmo) Fatal("MetKeloScreen: %s is not registered\n", kEndGameGizmo);
  return gizmo->IsReady();
}

void MetKeloScreen::Update(float now) {
  fader->Update(now);
  if (fadeInDue != 0.0f && fadeInDue + kBlackTime < now) {
    // Cleared so that the fade starts once and not on every later update.
    fadeInDue = 0.0f;
    fader->FadeIn(this, 0, kFadeTime, now);
    // The view becomes visible only after the fade-in has been started, and only once for each
    // Enter.
    if (std::exchange(showOnFadeIn, false)) SetVisible(true);
  }
  // The assets are polled last, so SharedAssetsLoaded is not called until 480 units after the
  // fade-in's end. If they are late, the logo stays up and the test is repeated on each update.
  if (fadeOutDue != 0.0f && fadeOutDue + kBlackTime < now && SharedAssetsLoaded()) {
    if (MetServices().setupNameBurner) MetServices().setupNameBurner();
    // On the first chance of a run this returns with fadeOutDue still set, so the next update gets
    // here again, calls the hook above once more and then starts the fade.
    if (std::exchange(gFadeOutDelay, false)) return;
    fadeOutDue = 0.0f;
    fader->FadeOut(this, 0, kFadeTime, now);
  }
}

void MetKeloScreen::OnFadeInDone() {
  // The screens must exist before fadeOutDue is set, since that is what lets Update reach the
  // check for the gizmo screen.
  MetScreenRegistry::CreateAllScreens(renderer);
  fadeOutDue = renderer->GetClock();
}

void MetKeloScreen::OnFadeOutDone() {
  SetVisible(false);
  Leave();
}

void MetKeloScreen::OnExitDone() {
  // The exchange reads and clears the flag in one step, so a later exit in the same run neither
  // plays the movie nor starts the menus again.
  if (!std::exchange(gIntroPending, false)) return;
  PlayIntroMovie();
  Renderer::LoadCommon();
  // Set before the menus start, so that the screens they open can already read it.
  if (MetSharedState* state = MetSharedState::Get()) state->nextScreen = kName;
  StartMenusAfterIntro();
}

void MetKeloScreen::StartMenusAfterIntro() {
  // The lines below still read the renderer member, so this object must stay alive until the
  // function returns.
  renderer->RemoveScreen(this);
  renderer->ClearBackgroundView();
  // Installed before the bank load below, so that the callback is in force while that load runs.
  SetBankLoadCallback(&MainLoop::OnBusyWait);
  if (Synth* synth = TheApp().GetSynth()) synth->LoadMetagameBank();
  renderer->StartMenus();
  MetVornEndedMsg ended(MetVornEndedMsg::Result::NoResult);
  // Sent last, when the menus have been started and can react to it.
  renderer->Receive(ended);
}
