/*
 * Fades a black rectangle in or out by computing its alpha from the clock value passed to Update.
 * FadeIn and FadeOut store the end time and a linear ramp, and Update applies the ramp, then goes
 * idle and tells the listener at the end. Init must have found the rectangle for anything to be
 * drawn.
 */
#include "vorn/menu/framework/widgets/MetFader.h"

#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"

void MetFader::Init(MetRenderer* owner) {
  renderer = owner;
  mode = Mode::Idle;
  inStart = outStart = kNone;
  rect = Rnd::Manager::Find<Rnd::Mesh>(kRectName);
  if (rect) rect->SetShowing(false);
}

void MetFader::AttachView() {
  if (renderer) renderer->AttachView(Rnd::View::Find(kViewName));
}

void MetFader::DetachView() {
  if (renderer) renderer->DetachView(Rnd::View::Find(kViewName));
}

void MetFader::SetRect(bool show, float rectAlpha) {
  // Recorded before the check, so Alpha follows the fade even without a rectangle.
  alpha = rectAlpha;
  if (!rect) return;
  if (show) rect->SetVertColors({0, 0, 0, rectAlpha});
  rect->SetShowing(show);
}

void MetFader::FadeIn(FadeUser* user, int keep, float duration, float now) {
  // A fade-out that kept its rectangle leaves the view attached, so it is detached before being
  // attached again.
  DetachView();
  if (rect) rect->SetShowing(true);
  listener = user;
  keepShown = keep;
  inStart = now;
  inEnd = now + duration;
  mode = Mode::FadingIn;
  // The ramp runs from 0 to 1: starting at 10 with duration 2, slope is 0.5 and offset -5, which
  // gives 0.5 at time 11. The duration is the divisor and must not be zero.
  slope = 1 / (inEnd - inStart);
  offset = -slope * inStart;
  AttachView();
}

void MetFader::FadeOut(FadeUser* user, int keep, float duration, float now) {
  outStart = now;
  outEnd = now + duration;
  listener = user;
  keepShown = keep;
  mode = Mode::FadingOut;
  slope = 1 / (outEnd - outStart);
  offset = -slope * outStart;
  AttachView();
}

bool MetFader::Update(float now) {
  if (mode == Mode::Idle) return true;
  float t = now;
  if (mode == Mode::FadingIn) {
    if (inEnd <= now) {
      // Idle is set before the listener is called, so a fade started from the callback keeps its
      // own mode.
      mode = Mode::Idle;
      t = inEnd;
      inStart = kNone;
      DetachView();
      SetRect(false, alpha);
      if (listener) listener->OnFadeInDone();
    }
    // From black to clear; at the end the rectangle is left clear in a view that is no longer drawn.
    SetRect(true, 1 - (slope * t + offset));
    return false;
  }
  if (outEnd <= now) {
    t = outEnd;
    outStart = kNone;
    mode = Mode::Idle;
    if (!keepShown) {
      DetachView();
      SetRect(false, alpha);
    }
    if (listener) listener->OnFadeOutDone();
  }
  // From clear to black; with keepShown the black rectangle stays in the scene.
  SetRect(true, slope * t + offset);
  return false;
}
