/*
 * Moves a sound's values towards targets over time. Start turns a request into a step and a
 * period, or applies the target at once, and Step advances the ramps each tick. A value is worked
 * out from the target and the distance left, not from the sound's present value, so a change made
 * meanwhile is overwritten.
 */
#include "iop/717snd/players/Ramps.h"

#include "iop/717snd/Engine.h"

namespace snd717 {
namespace {

constexpr size_t kMaxRamps = 64;
constexpr int kFractionBits = 5;

// From 10 to 350 is 340 clockwise, so direction 0 gives -20 and direction 1 gives 340. Exactly 180
// goes clockwise.
int PanDistance(int from, int to, int direction) {
  const int clockwise = WrapAngle(to - from);
  const bool backwards = direction < 0 ? clockwise != 0 : direction == 0 && clockwise > 180;
  return backwards ? clockwise - 360 : clockwise;
}

}  // namespace

void Ramps::Start(Kind kind, int target, int ticks, int mode, int direction) {
  if (kind == Kind::Pitch && mSound.Pitch() == 0) return;
  // This must be noted before the scaling below replaces the special target.
  const bool stops = kind == Kind::Volume && target == kFadeAndStop;
  if (kind == Kind::Volume) target = ScaleVolume(target, mSound.OwnVolume());
  if (kind == Kind::Pan) target = WrapAngle(target);
  if (kind == Kind::Bend) target = std::clamp(target, INT16_MIN, INT16_MAX);
  const int64_t distance =
      kind == Kind::Pan ? PanDistance(Current(kind), target, direction) : int64_t{target} - Current(kind);

  int64_t time = ticks;
  if (kind == Kind::Pan && mode == kTimeOfHalfTurn) time = time * std::abs(distance) / 180;
  // A ramp of a kind that the sound has already is redirected where it stands in the list.
  const auto old = std::ranges::find(mRamps, kind, &Ramp::kind);
  // With the old target 100, the new one 0, the value now 60 and 20 ticks asked, the time is 20 *
  // 60 / 100 = 12. An equal target would divide by zero, so it gets time 0 and is reached at once.
  if (old != mRamps.end() && mode == kKeepSpeed && time > 0) {
    time =
        target == old->target ? 0 : std::max<int64_t>(std::abs(time * distance / (int64_t{target} - old->target)), 1);
  }
  const bool full = old == mRamps.end() && mSound.GetEngine().sounds.RampCount() >= kMaxRamps;
  if (time <= 0 || distance == 0 || full) {
    if (old != mRamps.end()) mRamps.erase(old);
    return Apply({kind, target, stops, 0});
  }

  Ramp ramp{kind, target, stops, distance};
  if (std::abs(distance) < time) {
    // Fewer units than ticks: move by one every few ticks. A distance of 10 in 35 ticks has period
    // 3 and arrives after 30.
    ramp.step = distance < 0 ? -1 : 1;
    ramp.period = ramp.countdown = static_cast<int>(std::min<int64_t>(time / std::abs(distance), INT32_MAX));
  } else if (kind == Kind::Volume || kind == Kind::Pan) {
    // The shift rounds down, so a falling ramp arrives early.
    ramp.step = static_cast<int>(distance * (1 << kFractionBits) / time) >> kFractionBits;
  } else {
    // This truncates towards zero: 100 and -100 in 30 ticks step by 3 and -3, where the shifted
    // form above gives 3 and -4.
    ramp.step = distance / time;
  }
  if (old != mRamps.end()) {
    *old = ramp;
  } else {
    mRamps.push_back(ramp);
  }
}

void Ramps::Step() {
  // A fade that arrives may stop the sound, and the remaining ramps must then leave it alone.
  for (size_t i = mRamps.size(); i-- > 0 && mSound.Active();) {
    Ramp& ramp = mRamps[i];
    if (--ramp.countdown > 0) continue;
    ramp.countdown = ramp.period;
    ramp.remaining = std::abs(ramp.remaining) <= std::abs(ramp.step) ? 0 : ramp.remaining - ramp.step;
    Apply(ramp);
  }
  std::erase_if(mRamps, [](const Ramp& ramp) { return ramp.remaining == 0; });
}

int Ramps::Current(Kind kind) const {
  // The order must match that of Kind.
  const std::array values{mSound.Volume(), mSound.Pan(), mSound.Pitch(), mSound.Bend()};
  return values[static_cast<size_t>(kind)];
}

void Ramps::Apply(const Ramp& ramp) {
  const int value = static_cast<int>(ramp.target - ramp.remaining);
  switch (ramp.kind) {
    case Kind::Volume:
      mSound.SetVolumePan(-value, kKeepPan);
      if (ramp.stops && ramp.remaining == 0) mSound.Stop(Ending::Release);
      return;
    case Kind::Pan:
      return mSound.SetVolumePan(kDefaultVolume, WrapAngle(value));
    case Kind::Pitch:
      return mSound.SetPitch(value);
    case Kind::Bend:
      return mSound.SetBend(value);
  }
}

}  // namespace snd717
