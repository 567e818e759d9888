/*
 * Runs a menu panel from loading to leaving: queues its render file, finds the view and animations
 * once the file is in, and steps enter, blink and exit on the renderer's clock. ShowScreen enters
 * the named screen at once if it is ready, or sets showPending so that its Poll does so after
 * loading. The animation steps only raise enterDone or exitDone; the next Poll acts on the flag
 * and calls the subclass hook. Screens with the same panel share one resource record, so hiding
 * the drawables for one hides them for the others.
 */
#include "vorn/menu/framework/MetScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

// In the initialiser list `panel` is the parameter, so resourceName can be built although the
// member panel is declared after it. A null renderer is accepted here, but Enter, Leave and Poll
// need one.
MetScreen::MetScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder, const ZuStr& panel)
    : renderer(renderer), prefix(prefix), resourceName(panel + ".rnd"), panel(panel), loadZone(loadZone) {
  if (renderer) renderer->AddSink(this);
  if (!folder.Empty() && !panel.Empty()) LoadResources(folder, panel);
}

MetScreen::~MetScreen() {
  if (renderer) renderer->RemoveScreen(this);
  // The qualified call runs the base version: the subclass part is already gone, so an overriding
  // OnDestroy is not reached from here.
  MetScreen::OnDestroy();
  if (renderer) renderer->RemoveSink(this);
}

MetScreenResource* MetScreen::Resource() const {
  const auto& resources = MetScreenResourceTable();
  // Uses find, not [], so that asking for a screen without a file adds no empty entry.
  const auto found = resources.find(resourceName);
  return found == resources.end() ? nullptr : found->second.get();
}

void MetScreen::LoadResources(const ZuStr& folder, const ZuStr& /*panel*/) {
  // The key is the panel name without its folder. The first screen queues the file in its own
  // zone; a later one with the same panel finds the record and returns.
  auto& record = MetScreenResourceTable()[resourceName];
  if (record) return;
  record = std::make_unique<MetScreenResource>();
  record->loader = std::make_unique<RndAsyncLoader>(folder + "/", resourceName, loadZone);
  record->loader->Queue();
}

// Asks the loader itself and not record->loaded, so it can be true before PollResources has marked
// the file.
bool MetScreen::IsReady() {
  MetScreenResource* record = Resource();
  if (!record || !record->loader) return false;
  record->loader->StopIfFailed();
  float progress = 0;
  if (!record->loader->GetProgress(progress)) return false;
  if (viewPending) LoadView();
  return true;
}

void MetScreen::SetVisible(bool show) {
  if (view) view->SetShowing(show);
  if (!showResourceObjects) return;
  // Every drawable of the file, variants too: a screen that keeps a part of its panel hidden hides it again after its
  // enter has shown it.
  if (MetScreenResource* record = Resource(); record && record->loader) {
    for (Rnd::Drawable* drawable : record->loader->Drawables()) drawable->SetShowing(show);
  }
}

void MetScreen::LoadView() {
  LoadAnims();
  view = Rnd::View::Find(panel + ".view");
  if (!view) Fatal(" the screen %s doesn't have a valid view!\n", panel.c_str());
  view->ClearAnims();
  // Keeps the panel unseen between loading and Enter.
  SetVisible(false);
  viewPending = 0;
}

void MetScreen::LoadAnims() {
  eeAnim = Rnd::View::Find(prefix + "_EE.anim");
  bfAnim = Rnd::View::Find(prefix + "_BF.anim");
  // Without an "_EE" animation the length is 0, so an enter started at 1000 is over at the first
  // frame after 1000.
  enterLength = eeAnim ? eeAnim->EndFrame() : 0.0f;
}

MetScreen* MetScreen::FindScreen(const ZuStr& name) {
  const auto& screens = MetScreenRegistry::Screens();
  const auto found = screens.find(name);
  return found == screens.end() ? nullptr : found->second.screen.get();
}

MetScreen* MetScreen::FindEndScreen(MetRenderer* /*renderer*/, const ZuStr& name) {
  MetScreen* screen = FindScreen(name);
  if (!screen) Fatal("PROBLEM end screen is not found!\n");
  return screen;
}

void MetScreen::ShowScreen(const ZuStr& name) {
  MetScreen* target = FindScreen(name);
  if (!target || !renderer) return;
  renderer->AddScreen(target);
  if (target->IsReady()) {
    renderer->AttachView(target->view);
    target->Enter();
  } else {
    // The target's Poll attaches the view and enters once the file is in.
    target->showPending = 1;
  }
}

void MetScreen::HideScreen(const ZuStr& name) {
  if (MetScreen* target = FindScreen(name)) target->Leave();
}

void MetScreen::FocusScreen(const ZuStr& name) {
  if (!renderer) return;
  if (name.Empty()) {
    renderer->SetInputEnabled(0);
    return;
  }
  MetScreen* target = FindScreen(name);
  if (!target) return;
  if (target->IsReady()) {
    renderer->SetFocusScreen(target);
    renderer->SetInputEnabled(1);
    target->OnFocus();
  } else {
    // Poll honours this only together with showPending: it gives the focus right after the delayed
    // Enter.
    target->focusPending = 1;
  }
}

void MetScreen::Enter() {
  renderer->SetScreenEntered(1);
  SetVisible(true);
  StartEnterAnim(renderer->GetClock());
}

void MetScreen::Leave() { StartExitAnim(renderer->GetClock()); }

void MetScreen::ConfirmChoice(Rnd::Button* button) {
  const float now = renderer->GetClock();
  FocusScreen("");
  MetHelpScreen::ShowInfo("", now);
  StartBlink(button, kConfirmBlinks, now, kConfirmBlinkPeriod);
}

void MetScreen::LeaveBack(std::initializer_list<const char*> hidden) {
  MetHelpScreen::ShowInfo("", renderer->GetClock());
  LeaveTowards(kExitBack, hidden);
}

void MetScreen::LeaveTowards(int direction, std::initializer_list<const char*> hidden) {
  // Set before Leave so that OnExitDone can read it. The hidden screens keep their own direction.
  exitDirection = direction;
  for (const char* name : hidden) HideScreen(name);
  Leave();
}

void MetScreen::DrawView() {
  if (view) view->Draw();
}

void MetScreen::OnSelect(int) { PlaySound("SND_MET_SLIDE"); }
void MetScreen::OnBack(int) { PlaySound("SND_MET_LEAVE"); }
void MetScreen::OnUpDown(int) { PlaySound("SND_MET_HIGH"); }
void MetScreen::OnLeft(int) { PlaySound("SND_MET_CYCLE_L"); }
void MetScreen::OnRight(int) { PlaySound("SND_MET_CYCLE_R"); }
void MetScreen::OnError() { PlaySound("SND_MET_ERROR"); }

void MetScreen::StartBlink(Rnd::Button* button, int count, float start, float period) {
  if (!button) return;
  blinkTime = start;
  blinkToggles = 2 * count;
  blinkPeriod = period;
  blinkCount = 0;
  blinkButton = button;
  button->SetState(Rnd::Button::kMarked);
}

// With count 2 and period 30, blinkToggles is 4. A blink begun at 1000 first toggles on the first
// frame after 1030, and each further period counts from the frame that toggled. The button goes
// highlighted, marked, highlighted; the fourth toggle leaves it highlighted and calls OnBlinkDone.
void MetScreen::UpdateBlink(float now) {
  if (blinkTime == 0.0f || !(blinkTime + blinkPeriod < now)) return;
  ++blinkCount;
  blinkButton->SetState(blinkCount % 2 ? Rnd::Button::kHighlighted : Rnd::Button::kMarked);
  if (blinkCount < blinkToggles) {
    blinkTime = now + blinkPeriod;
    return;
  }
  blinkButton->SetState(Rnd::Button::kHighlighted);
  // The blink fields are cleared after the hook, so a blink started on this screen inside
  // OnBlinkDone does not last.
  OnBlinkDone(blinkButton);
  blinkButton = nullptr;
  blinkTime = 0.0f;
  blinkCount = 0;
}

void MetScreen::StartEnterAnim(float start) {
  enterStart = start;
  exitStart = 0.0f;
  if (eeAnim) eeAnim->SetFrame(enterLength);
}

// Ends in two steps. With start 1000 and length 50, frame 50 shows at 1000 and frame 0 at 1050;
// the first call after 1050 sets enterDone, and the next call makes the screen active, which lets
// HandleInput pass events.
void MetScreen::UpdateEnterAnim(float now) {
  if (enterDone) {
    enterDone = 0;
    active = 1;
    // Cleared before OnEnterDone, so an enter or exit started in the hook keeps its own start
    // time.
    enterStart = 0.0f;
    forcedLeave = 0;
    OnEnterDone();
  }
  if (enterStart == 0.0f) return;
  if (eeAnim) eeAnim->SetFrame(enterStart + enterLength - now);
  if (enterStart + enterLength < now) enterDone = 1;
}

void MetScreen::StartExitAnim(float start) {
  exitStart = start;
  active = 0;
  enterStart = 0.0f;
  // Cancels a show that still waits for its file; otherwise Poll would return early and the exit
  // would not run.
  showPending = 0;
  // An enter that ended in the last frame must not make the leaving screen active.
  enterDone = 0;
}

void MetScreen::UpdateExitAnim(float now) {
  if (exitDone) {
    exitStart = 0.0f;
    exitDone = 0;
    // StartEnterAnim clears exitStart but not exitDone, so a screen shown again just after its
    // exit ran out gets here with an enter running. It must stay visible and listed.
    if (enterStart != 0.0f) return;
    SetVisible(false);
    renderer->RemoveScreen(this);
    // A forced leave drops a running blink and skips OnExitDone, so nothing the subclass does
    // there follows.
    if (forcedLeave) {
      blinkTime = 0.0f;
      blinkCount = 0;
      blinkButton = nullptr;
      forcedLeave = 0;
    } else {
      OnExitDone();
    }
    return;
  }
  if (exitStart == 0.0f) return;
  if (eeAnim) eeAnim->SetFrame(now - exitStart);
  if (exitStart + enterLength < now) exitDone = 1;
}

void MetScreen::Poll(float now) {
  // Nothing else runs while a show is pending. The poll that sees the load finish only marks the
  // record; the screen enters on a later poll.
  if (showPending) {
    MetScreenResource* record = Resource();
    if (record && record->loaded) {
      if (viewPending) LoadView();
      renderer->AttachView(view);
      Enter();
      showPending = 0;
      if (focusPending) {
        renderer->SetFocusScreen(this);
        renderer->SetInputEnabled(1);
        OnFocus();
        focusPending = 0;
      }
    } else if (record && record->loader) {
      record->loader->StopIfFailed();
      float progress = 0;
      if (record->loader->GetProgress(progress)) record->loaded = true;
    }
    return;
  }
  // Enter comes first, so a screen that has just become active gets its Update in the same frame.
  // Exit comes last because it can take the screen off the renderer's list.
  UpdateEnterAnim(now);
  if (alwaysUpdate || (enterStart == 0.0f && exitStart == 0.0f)) Update(now);
  UpdateBlink(now);
  UpdateExitAnim(now);
}

// Moves frames but leaves the done flags to Poll, so neither OnEnterDone nor OnExitDone runs from
// here.
void MetScreen::AnimateStep(float now) {
  if (showPending) return;
  if (enterStart == 0.0f && exitStart == 0.0f) IdleUpdate(now);
  // The busy-wait may run for seconds: the frame stays within the animation.
  auto clamp = [this](float frame) { return std::clamp(frame, 0.0f, enterLength); };
  if (enterStart != 0.0f && eeAnim) eeAnim->SetFrame(clamp(enterStart + enterLength - now));
  if (exitStart != 0.0f && eeAnim) eeAnim->SetFrame(clamp(now - exitStart));
}

void MetScreen::HandleInput(const MetMenuEvent& event) {
  if (!active) return;
  // With inputEnabled at 0 the direction, select and back handlers are skipped, but HandleEvent
  // still gets the event.
  if (inputEnabled) {
    switch (event.type) {
      case MetMenuEventType::Up:
      case MetMenuEventType::Down:
        OnUpDown(event.pad);
        break;
      case MetMenuEventType::Left:
        OnLeft(event.pad);
        break;
      case MetMenuEventType::Right:
        OnRight(event.pad);
        break;
      case MetMenuEventType::Select:
        OnSelect(event.pad);
        break;
      case MetMenuEventType::Back:
        OnBack(event.pad);
        break;
      default:
        break;
    }
  }
  HandleEvent(event);
}

namespace {

// Asked at each sound, so one screen object changes its sounds as soon as a world exists.
bool InGame() { return TheApp().GetWorld() != nullptr; }

}  // namespace

void MetScreenMultiSoundBank::OnSelect(int) { PlaySound(InGame() ? "SND_MET_MULTI_INGAME_ACTION" : "SND_MET_SLIDE"); }
void MetScreenMultiSoundBank::OnBack(int) { PlaySound(InGame() ? "SND_MET_MULTI_INGAME_ACTION" : "SND_MET_LEAVE"); }
void MetScreenMultiSoundBank::OnUpDown(int) {
  PlaySound(InGame() ? "SND_MET_MULTI_INGAME_NAVIGATION" : "SND_MET_HIGH");
}
void MetScreenMultiSoundBank::OnLeft(int) {
  PlaySound(InGame() ? "SND_MET_MULTI_INGAME_NAVIGATION" : "SND_MET_CYCLE_L");
}
void MetScreenMultiSoundBank::OnRight(int) {
  PlaySound(InGame() ? "SND_MET_MULTI_INGAME_NAVIGATION" : "SND_MET_CYCLE_R");
}

void MetEndGameHookA(MetRenderer*) {}
void MetEndGameHookB(MetRenderer*) {}
void MetEndGameHookC(MetRenderer*) {}
