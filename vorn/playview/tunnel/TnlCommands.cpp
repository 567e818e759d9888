// The script commands that switch parts of the playing tunnel on and off. Those that act on the running tunnel do
// nothing outside a game; the others act on whatever objects of their names are loaded.

#include "vorn/music/synth/SoundEffects.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/playview/tunnel/TnlPlayerView.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/tunnel/Tunnel.h"
#include "vorn/script/ZuModule.h"

namespace {

/// With no argument, the drawable's showing flag; else shows it when the first argument is non-zero.
ZuResult ShowDrawableCommand(const ZuArgs& args, Rnd::Drawable* drawable) {
  if (!drawable) return {};
  if (args.Count() == 0) return drawable->Showing() ? 1 : 0;
  drawable->SetShowing(args.Switch(0));
  return {};
}

ZuResult ShowNamed(const ZuArgs& args, std::initializer_list<const char*> names) {
  ZuResult result;
  for (const char* name : names) result = ShowDrawableCommand(args, Rnd::Drawable::Find(name));
  return result;
}

const ZuCommand kCrates("crates", [] {
  AppTunnel* tunnel = AppTunnel::Get();
  if (!tunnel) return;
  tunnel->SetCrateMode(!tunnel->CrateMode());
  PlayCheatSound();
});

const ZuCommand kNoLattice("nolattice", [] {
  Rnd::Tunnel* tunnel = TheTunnel();
  if (!tunnel || !AppTunnel::Get()) return;
  PlayCheatSound();
  const bool lattice = tunnel->ShowLattice(), panels = tunnel->ShowPanels();
  if (lattice && panels) {
    tunnel->SetShowLattice(false);
  } else if (!lattice && panels) {
    tunnel->SetShowPanels(false);
  } else {
    tunnel->SetShowLattice(true);
    tunnel->SetShowPanels(true);
  }
});

const ZuCommand kActivator("activator", [](const ZuArgs& args) {
  return ShowDrawableCommand(args, Rnd::Drawable::Find("activator0"));
});

const ZuCommand kNowRing("nowring", [](const ZuArgs& args) {
  return ShowDrawableCommand(args, Rnd::Drawable::Find("nowring.view"));
});

const ZuCommand kSections("sections", [](const ZuArgs& args) {
  return ShowNamed(args, {"boundary msg", "boundary_ring.mesh", "boundary.view"});
});

const ZuCommand kSeeker("seeker", [](const ZuArgs& args) -> ZuResult {
  AppTunnel* tunnel = AppTunnel::Get();
  if (!tunnel) return {};
  // Nobody may play on the first controller.
  TnlPlayerView* view = tunnel->FindPlayerViewByController(0);
  if (!view) return {};
  if (args.Count() == 0) return view->Seeker().Showing() ? 1 : 0;
  const bool on = args.Switch(0);
  view->Seeker().SetShowing(on);
  view->Sabre().SetShowing(on);
  return {};
});

const ZuCommand kFadeActivator("fade_activator", [](const ZuArgs& args) {
  const char* names[] = {"act_g tar up.mat", "act_g.mat", "scratch_g.mat", "ptr_g_axe.mat", "scratchplate_g.mat"};
  Rnd::Mat* mats[std::size(names)];
  for (size_t i = 0; i < std::size(names); ++i) {
    mats[i] = Rnd::Mat::Find(names[i]);
    if (!mats[i]) return;
  }
  args.Require(1, "wrong # args for fade_activator");
  const float alpha = args.Float(0);
  for (Rnd::Mat* mat : mats) mat->SetAlpha(alpha);
});

const ZuCommand kHudEnable("hud_enable", [](const ZuArgs& args) {
  return ShowNamed(args, {"HUD1 energy.mesh", "HUD1 score0.mesh", "HUD1 pos.view", "HUD1 pup0.mesh"});
});

}  // namespace
