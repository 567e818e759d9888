// The script commands that steer the HUD's pictures that no game message controls. Outside a game they do nothing.

#include "vorn/playview/hud/Overlay.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/script/ZuModule.h"

namespace {

/// The overlay's shared elements, or null outside a game; then the arguments are not looked at.
HudCommon* Common() {
  // Looked up on each call, since the overlay comes and goes with a game while the commands below
  // stay.
  Overlay* overlay = TheOverlay();
  return overlay ? &overlay->Common() : nullptr;
}

const ZuCommand kActivatorLabel("activator_label", [](const ZuArgs& args) {
  if (HudCommon* common = Common()) {
    args.Require(1, "wrong # args for activator_label");
    // Only the ramp's target is set here, with the number as the script gives it.
    common->mLabelSwapRamp.SetTarget(args.Float(0));
  }
});

const ZuCommand kHighlightSnap("highlight_snap", [](const ZuArgs& args) {
  if (HudCommon* common = Common()) {
    args.Require(4, "wrong # args for highlight_snap");
    // Named values keep the arguments read from left to right, which C++ does not promise for the
    // arguments of a call. The order is left, top, right, bottom.
    const float x0 = args.Float(0), y0 = args.Float(1), x1 = args.Float(2), y1 = args.Float(3);
    common->mHilite.Snap(x0, y0, x1, y1);
  }
});

const ZuCommand kHighlightSlide("highlight_slide", [](const ZuArgs& args) {
  if (HudCommon* common = Common()) {
    args.Require(5, "wrong # args for highlight_slide");
    const float x0 = args.Float(0), y0 = args.Float(1), x1 = args.Float(2), y1 = args.Float(3);
    // Counted in ticks, because HudHilite::Update adds it to its tick; 0 puts the box on the
    // rectangle in one step.
    const float duration = args.Float(4);
    common->mHilite.Slide(x0, y0, x1, y1, duration);
  }
});

const ZuCommand kHighlightSetShow("highlight_setshow", [](const ZuArgs& args) {
  if (HudCommon* common = Common()) {
    args.Require(1, "wrong # args for highlight_setshow");
    // Just 1 shows the box; 0, 2 or a negative number hides it.
    common->mHilite.SetShowing(args.Int(0) == 1);
  }
});

const ZuCommand kStickSetShow("analog_stick_setshow", [](const ZuArgs& args) {
  if (HudCommon* common = Common()) {
    args.Require(1, "wrong # args for analog_stick_setshow");
    common->mStick.SetShowing(args.Int(0) == 1);
  }
});

const ZuCommand kControllerSetShow("controller_setshow", [](const ZuArgs& args) {
  if (HudCommon* common = Common()) {
    args.Require(1, "wrong # args for controller_setshow");
    common->mController.SetShowing(args.Int(0) == 1);
  }
});

const ZuCommand kStickSetMat("analog_stick_setmat", [](const ZuArgs& args) {
  if (HudCommon* common = Common()) {
    args.Require(1, "wrong # args for analog_stick_setmat");
    // The stick knows "in_out" and "up_down"; another name leaves its material as it was.
    common->mStick.SetMat(args.String(0));
  }
});

}  // namespace
