/*
 * Builds the decorative menu panels from one base that looks up a list of views by name and sets
 * their frame from the menu clock. The concrete screens differ in the prefix, panel and view names
 * they pass to it. MetEqualiserPanel adds a view that stays hidden while the panel enters and
 * leaves.
 */
#include "vorn/menu/framework/widgets/MetGizmoPanel.h"

#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/render/core/View.h"

// Just the concrete screens are registered; MetGizmoPanel and MetEqualiserPanel serve as bases and
// have no Create.
MET_REGISTER_SCREEN(MetLeftGizmoScreen);
MET_REGISTER_SCREEN(MetLeftGizmoSmallScreen);
MET_REGISTER_SCREEN(MetRightGizmoScreen);
MET_REGISTER_SCREEN(MetEndGameGizmoScreen);

namespace {

constexpr const char* kFolder = "metagame/shared";

}  // namespace

// Stores the names without looking them up, so Update has nothing to animate until LoadView has
// run.
MetGizmoPanel::MetGizmoPanel(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& panel,
                             std::vector<ZuStr> viewNames)
    : MetScreen(renderer, loadZone, prefix, kFolder, panel), viewNames(std::move(viewNames)) {}

void MetGizmoPanel::Update(float now) {
  for (Rnd::View* animated : views) {
    if (animated) animated->SetFrame(now);
  }
}

void MetGizmoPanel::LoadView() {
  MetScreen::LoadView();
  // Emptied first so that loading again does not list the views twice. A name that finds no view
  // leaves a null, which Update skips.
  views.clear();
  for (const ZuStr& name : viewNames) views.push_back(Rnd::View::Find(name));
}

MetLeftGizmoScreen::MetLeftGizmoScreen(MetRenderer* renderer, int loadZone)
    : MetGizmoPanel(renderer, loadZone, "lll", "left_panel_large", {"lll_gizmo.view", "lll_gizmo_kscope.view"}) {}

// The screen is made with new and returned as a plain pointer, so releasing it is up to the
// receiver.
MetScreen* MetLeftGizmoScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetLeftGizmoScreen(renderer, loadZone);
}

MetLeftGizmoSmallScreen::MetLeftGizmoSmallScreen(MetRenderer* renderer, int loadZone)
    : MetGizmoPanel(renderer, loadZone, "lls", "left_panel_small", {"lls_gyro.view", "lls_gizmo_kscope.view"}) {}

MetScreen* MetLeftGizmoSmallScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetLeftGizmoSmallScreen(renderer, loadZone);
}

MetEqualiserPanel::MetEqualiserPanel(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& panel,
                                     std::vector<ZuStr> viewNames, ZuStr equaliser)
    : MetGizmoPanel(renderer, loadZone, prefix, panel, std::move(viewNames)), equaliser(std::move(equaliser)) {}

void MetEqualiserPanel::ShowEqualiser(bool show) {
  // The qualified call runs Drawable's own SetShowing and passes over any override in View.
  if (Rnd::View* view = Rnd::View::Find(equaliser)) view->Rnd::Drawable::SetShowing(show);
}

void MetEqualiserPanel::Enter() {
  MetGizmoPanel::Enter();
  // Has to follow the base Enter, which would otherwise show the equaliser again.
  ShowEqualiser(false);
}

void MetEqualiserPanel::Leave() {
  ShowEqualiser(false);
  MetGizmoPanel::Leave();
}

void MetEqualiserPanel::OnEnterDone() { ShowEqualiser(true); }

// The equaliser view is also among the animated ones, so its frame keeps up with the clock while
// it is hidden.
MetRightGizmoScreen::MetRightGizmoScreen(MetRenderer* renderer, int loadZone)
    : MetEqualiserPanel(renderer, loadZone, "rpl", "right_panel_large",
                        {"rpl_gizmo.view", "rpl_gizmo_eq.view", "rpl_gizmo_kscope.view"}, "rpl_gizmo_eq.view") {}

MetScreen* MetRightGizmoScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetRightGizmoScreen(renderer, loadZone);
}

MetEndGameGizmoScreen::MetEndGameGizmoScreen(MetRenderer* renderer, int loadZone)
    : MetEqualiserPanel(renderer, loadZone, "egg", "end_game_gizmo", {"egg_eq.view"}, "egg_eq.view") {}

MetScreen* MetEndGameGizmoScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetEndGameGizmoScreen(renderer, loadZone);
}
