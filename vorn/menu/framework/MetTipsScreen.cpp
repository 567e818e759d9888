/*
 * Shows one page of a chain of tips and takes the player to a neighbouring page or out of the
 * tips. LoadView has to run before Enter, since it finds the label material and gives a derived
 * page the chance to fill the title, info and screenshot name that Enter reads. Enter starts the
 * image load, and Update polls it and puts the picture on the mesh once there is one. A button
 * press only picks an exit direction; the target screen is shown in OnExitDone, after this page
 * has gone.
 */
#include "vorn/menu/framework/MetTipsScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace {

// The play mode in which leaving the tips leads to the player-count screen; any other mode leads
// to the online welcome screen.
constexpr int kLocalPlay = 2;

}  // namespace

MetTipsScreen::MetTipsScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder,
                             const ZuStr& panel, const ZuStr& backScreen, const ZuStr& nextScreen)
    : MetScreen(renderer, loadZone, prefix, folder, panel), backScreen(backScreen), nextScreen(nextScreen) {}

void MetTipsScreen::LoadView() {
  MetScreen::LoadView();
  // Object names are built from the screen's prefix: "abc" looks for "abc_label.mat". The result
  // may be null, which Update tests for.
  labelMat = Rnd::Mat::Find(MakeString("%s_label.mat", prefix.c_str()));
}

// Looks the mesh up again on each call instead of keeping a pointer. It can return null, so
// callers must test it.
Rnd::Mesh* MetTipsScreen::ScreenshotMesh() const {
  return Rnd::Mesh::Find(MakeString("%s_screen.shot.mesh", prefix.c_str()));
}

void MetTipsScreen::Enter() {
  MetScreen::Enter();
  MetScreenTitleScreen::SetTitle(title);
  MetHelpScreen::SetLegend(MetGetText(MetText::kTipsLegend));
  if (!screenshotFile.Empty()) {
    // Hidden until Update finds a loaded picture, so that the mesh does not come up without its
    // image.
    if (Rnd::Mesh* mesh = ScreenshotMesh()) mesh->SetShowing(false);
    screenshot.LoadImage(MetPicturePath::TipsPic(screenshotFile, TheApp().GetPlayMode()));
  }
}

void MetTipsScreen::OnEnterDone() {
  // The info line waits for the end of the entry transition and is started with the renderer's
  // current clock.
  if (!info.Empty()) MetHelpScreen::ShowInfo(info, renderer->GetClock());
}

void MetTipsScreen::Update(float) {
  screenshot.SwapIfLoaded();
  Rnd::Mesh* mesh = ScreenshotMesh();
  if (!mesh) return;
  // Visibility is decided afresh on every update: hidden by default, shown again just below if
  // there is a front texture.
  mesh->SetShowing(false);
  if (Rnd::Tex* front = screenshot.GetFront()) {
    mesh->SetShowing(true);
    // Stage 0 exists only if the material has stages at all, so an empty list must be ruled out
    // before GetStage(0).
    if (labelMat && !labelMat->Stages().empty()) labelMat->GetStage(0).SetTex(front);
  }
}

void MetTipsScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Select:
      LeaveFor(kExitNext);
      break;
    case MetMenuEventType::Back:
      LeaveFor(kExitBack);
      break;
    case MetMenuEventType::Square:
      // The qualified call runs the base class's back handling for this pad even if a derived page
      // overrides OnBack.
      MetScreen::OnBack(event.pad);
      LeaveFor(kExitTips);
      break;
    default:
      break;
  }
}

// The one way out for all three buttons. The direction given here is what OnExitDone later
// switches on: Select gives kExitNext, which is 1, so nextScreen is shown.
void MetTipsScreen::LeaveFor(Exit exit) {
  FocusScreen("");
  LeaveTowards(exit, {});
}

void MetTipsScreen::Leave() {
  // The title bar is a screen of its own and does not go away with this page. The next tips page
  // brings it back through SetTitle in its Enter.
  HideScreen(MetScreenTitleScreen::kName);
  MetScreen::Leave();
}

void MetTipsScreen::OnExitDone() {
  switch (exitDirection) {
    case kExitBack:
      ShowScreen(backScreen);
      FocusScreen(backScreen);
      break;
    case kExitNext:
      ShowScreen(nextScreen);
      FocusScreen(nextScreen);
      break;
    // The default case serves kExitTips.
    default:
      if (TheApp().GetPlayMode() == kLocalPlay) {
        ShowScreen("MetLeftGizmoScreen");
        ShowScreen("MetLocNumPlayersScreen");
        FocusScreen("MetLocNumPlayersScreen");
      } else {
        ShowScreen("MetNetWelcomeScreen");
        FocusScreen("MetNetWelcomeScreen");
      }
      break;
  }
}
