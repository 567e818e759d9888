/*
 * Adjusts the filters that map an animation's frame, remembers the tunnel found last and links
 * views into each other's lists. The setters rely on the filter's place, first for scale-offset
 * and last for min-max-loop, and stop with Fatal when it is not there.
 */
#include "vorn/playview/AnimFilters.h"

#include "vorn/core/Console.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

Rnd::Tunnel* gTunnel = nullptr;

Rnd::ScaleOffset& FirstScaleOffset(Rnd::Animatable& anim) {
  Rnd::ScaleOffset* filter = anim.Filters().empty() ? nullptr : anim.Filters().front().As<Rnd::ScaleOffset>();
  if (!filter) Fatal("%s must have scale-offset filter in slot 1", anim.Name().c_str());
  return *filter;
}

}  // namespace

void FindTunnelObject() { gTunnel = Rnd::Tunnel::Find("tunnel"); }

Rnd::Tunnel* TheTunnel() { return gTunnel; }

void SetAnimSpeed(Rnd::Animatable& anim, float speed) {
  Rnd::ScaleOffset& filter = FirstScaleOffset(anim);
  const float frame = anim.Frame();
  // Taken before the scale changes. At frame 100 with a filtered frame of 100, speed 2 gives the
  // offset 100 - 200 = -100, and 100 * 2 - 100 is 100 again, so the animation does not jump.
  const float filtered = filter.Apply(frame);
  filter.scale = speed;
  filter.offset = filtered - frame * speed;
}

void SetAnimOffset(Rnd::Animatable& anim, float offset) { FirstScaleOffset(anim).offset = offset; }

void SetAnimMinMax(Rnd::Animatable& anim, float min, float max) {
  Rnd::MinMaxLoop* filter = anim.Filters().empty() ? nullptr : anim.Filters().back().As<Rnd::MinMaxLoop>();
  if (!filter) Fatal("%s must have min-max-loop filter in last slot", anim.Name().c_str());
  filter->min = min;
  filter->max = max;
}

void AddToView(Rnd::View& parent, Rnd::View& child) {
  parent.AddDraw(&child);
  parent.AddAnim(&child);
  parent.AddTrans(&child);
}

void RemoveFromView(Rnd::View& parent, Rnd::View& child) {
  parent.RemoveDraw(&child);
  parent.RemoveAnim(&child);
  parent.RemoveTrans(&child);
  parent.RemoveCollide(&child);
}
