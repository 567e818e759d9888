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
  alpha = rectAlpha;
  if (!rect) return;
  if (show) rect->SetVertColors({0, 0, 0, rectAlpha});
  rect->SetShowing(show);
}

void MetFader::FadeIn(FadeUser* user, int keep, float duration, float now) {
  DetachView();
  SetRect(true, 1);
  listener = user;
  keepShown = keep;
  inStart = now;
  inEnd = now + duration;
  mode = Mode::FadingIn;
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
  if (mode == Mode::FadingIn) {
    if (inEnd <= now) {
      mode = Mode::Idle;
      inStart = kNone;
      DetachView();
      SetRect(false, 0);
      // The listener may start the next fade at once.
      if (listener) listener->OnFadeInDone();
      return false;
    }
    SetRect(true, 1 - (slope * now + offset));
    return false;
  }
  if (outEnd <= now) {
    outStart = kNone;
    mode = Mode::Idle;
    if (keepShown) {
      SetRect(true, 1);
    } else {
      DetachView();
      SetRect(false, 1);
    }
    if (listener) listener->OnFadeOutDone();
    return false;
  }
  SetRect(true, slope * now + offset);
  return false;
}
