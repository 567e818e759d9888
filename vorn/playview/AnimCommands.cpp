// The script commands that drive the animation of any render object by name, and the one that fixes the arena's
// screen level.

#include "vorn/core/Console.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/TnlArena.h"
#include "vorn/render/core/anim/Animatable.h"
#include "vorn/script/ZuModule.h"

namespace {

/// The named animatable and the numbers after it; anything else raises a TypeError.
Rnd::Animatable& Target(const ZuArgs& args, int expected) {
  if (args.Count() != expected) {
    RaiseTypeError(MakeString("incorrect # of args; expected %d, got %d", expected, args.Count()));
  }
  const ZuStr name = args.String(0);
  auto* anim = dynamic_cast<Rnd::Animatable*>(Rnd::Manager::Find(name));
  if (!anim) RaiseTypeError(MakeString("%s: not animatable", name.c_str()));
  return *anim;
}

const ZuCommand kAnimFrame("anim_frame", [](const ZuArgs& args) {
  Rnd::Animatable& anim = Target(args, 2);
  anim.SetFrame(args.Float(1));
});

const ZuCommand kAnimSpeed("anim_speed", [](const ZuArgs& args) {
  Rnd::Animatable& anim = Target(args, 2);
  SetAnimSpeed(anim, args.Float(1));
});

const ZuCommand kAnimOffset("anim_offset", [](const ZuArgs& args) {
  Rnd::Animatable& anim = Target(args, 2);
  SetAnimOffset(anim, args.Float(1));
});

const ZuCommand kAnimMinMax("anim_minmax", [](const ZuArgs& args) {
  Rnd::Animatable& anim = Target(args, 3);
  const float min = args.Float(1), max = args.Float(2);
  SetAnimMinMax(anim, min, max);
});

const ZuCommand kTestArena("test_arena", [] {
  if (TnlArena* arena = TnlArena::Get()) arena->LockLevel();
});

}  // namespace
