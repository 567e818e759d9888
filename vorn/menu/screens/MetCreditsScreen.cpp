/*
 * Plays the credits from the elapsed menu clock: LoadView finds the animation and builds the
 * entries, Enter rewinds them and notes the start time, and Update turns the time since then into
 * a frame until the run is over.
 */
#include "vorn/menu/screens/MetCreditsScreen.h"

#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/widgets/MetCredits.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/camera/Cam.h"

MET_REGISTER_SCREEN(MetCreditsScreen);

MetCreditsScreen::MetCreditsScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "cred", "metagame/Shared", "credit") {
  showResourceObjects = 0;
}

MetCreditsScreen::~MetCreditsScreen() = default;

MetScreen* MetCreditsScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetCreditsScreen(renderer, loadZone);
}

void MetCreditsScreen::LoadView() {
  MetScreen::LoadView();
  scroll = Rnd::TransAnim::Find("Group_credit.tnm");
  // Without the animation the end is 0, so the screen still leaves by itself once kLinger has
  // passed.
  endFrame = scroll ? scroll->EndFrame() : 0.0f;
  if (scroll) scroll->SetFrame(0.0f);
  credits = std::make_unique<MetCredits>("cpic_", "ctxt_", Rnd::Cam::Find("credit_cam.cam"), 1);
  credits->Build();
}

void MetCreditsScreen::Enter() {
  if (credits) credits->Reset();
  SetVisible(true);
  enterStart = 0.0f;
  active = 1;
  startTime = renderer->GetClock();
  OnEnterDone();
}

void MetCreditsScreen::HandleEvent(const MetMenuEvent& event) {
  if (event.type == MetMenuEventType::Back) Leave();
}

void MetCreditsScreen::Update(float now) {
  const float t = now - startTime;
  if (scroll) scroll->SetFrame(t);
  // With an end frame of 2400, the first update past 2500 leaves; until then SetFrame gets times
  // beyond the end. The return skips the entries' update on that last call.
  if (t > endFrame + kLinger) {
    Leave();
    return;
  }
  if (credits) credits->Update();
}

void MetCreditsScreen::OnExitDone() {
  if (credits) credits->HideAll();
  ShowScreen(MetName::kHelp);
  ShowScreen(MetName::kRightGizmo);
  MetUi::ShowAndFocus(*this, {MetName::kOptions});
}
