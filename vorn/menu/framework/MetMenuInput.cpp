/*
 * Turns raw controller events into menu events and repeats a held direction for the focus screen.
 * Translate settles the event type, handing the stick axes to AxisEvent, whose hold flags let one
 * push through once. The repeat half is separate: Press records a pad's event and time, and Update
 * later compares that time with the clock and calls the focus screen's HandleInput. Both halves
 * treat Release, whose value is 0, as the idle state.
 */
#include "vorn/menu/framework/MetMenuInput.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/core/time/Timer.h"
#include "vorn/menu/framework/MetScreen.h"

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr float kLowZone = 0.1f;
// The high end is compared in double: 0.9f itself lies in the middle zone.
constexpr double kHighZone = 0.8999999985098839;

using Type = MetMenuEventType;

/// The types of joystick buttons 1 to 16.
constexpr Type kButtonTypes[] = {
    Type::Back,    Type::Circle, Type::Select, Type::Square, Type::L2, Type::R2,    Type::L1,   Type::R1,
    Type::Select9, Type::Start,  Type::R3,     Type::L3,     Type::Up, Type::Right, Type::Down, Type::Left,
};

}  // namespace

// Without a scheduler the plain millisecond clock stands in, widened to 64 bits before it is
// scaled. Times from the two sources have different bases, so a difference must not mix them.
int64_t MetSystemTimeNs() {
  Sch::Scheduler* scheduler = TheApp().GetScheduler();
  return scheduler ? scheduler->GetTimer().SinceBase() : static_cast<int64_t>(GetTimeMs()) * kNsPerMs;
}

// Half a millisecond is added before the division: 1,499,999 ns gives 1, 1,500,000 ns gives 2.
int64_t MetElapsedMs(int64_t from, int64_t to) { return (to - from + kNsPerMs / 2) / kNsPerMs; }

bool MetMenuInputMap::Translate(const ControllerEvent& event, MetMenuEvent& out) {
  out.pad = event.port;
  out.type = Type::None;
  if (event.device == InputDevice::Key) {
    if (event.value > 0.0f) {
      out.type = Type::Key;
      out.data = event.button;
    }
  } else if (event.device == InputDevice::Joy) {
    const int id = event.button;
    if (id >= MetJoy::kTriangle && id <= MetJoy::kLeft) {
      // Ids start at 1 and the table at 0, so id 3 reads entry 2, Select. A nonzero value counts
      // as a press.
      out.type = event.value == 0.0f ? Type::Release : kButtonTypes[id - 1];
    } else if (id == MetJoy::kLeftX) {
      out.type = AxisEvent(id, event.port, Type::Left, Type::Right, event.value);
    } else if (id == MetJoy::kLeftY) {
      out.type = AxisEvent(id, event.port, Type::Up, Type::Down, event.value);
    } else if (id == MetJoy::kRightX) {
      out.type = AxisEvent(id, event.port, Type::Stick2Left, Type::Stick2Right, event.value);
    } else if (id == MetJoy::kRightY) {
      out.type = AxisEvent(id, event.port, Type::Stick2Up, Type::Stick2Down, event.value);
    } else {
      out.pad = 1;
    }
  }
  return out.type != Type::None;
}

MetMenuEventType MetMenuInputMap::AxisEvent(int axis, int pad, MetMenuEventType low, MetMenuEventType high,
                                            float value) {
  // Pads outside the table share the last map rather than reach past it.
  bool& held = mHeld[pad >= 0 && pad < kPads ? pad : kPads - 1][axis];
  // Both ends share one flag: 0.05 gives `low`, and a jump from there straight to 0.95 gives None.
  if (value < kLowZone || static_cast<double>(value) > kHighZone) {
    if (held) return Type::None;
    held = true;
    return value < kLowZone ? low : high;
  }
  held = false;
  return Type::Release;
}

void MetMenuRepeat::Press(const MetMenuEvent& event, int button, int pad, int64_t now) {
  if (pad < 1 || pad > kPads) return;
  Entry& entry = mEntries[pad - 1];
  if (event.type == Type::Release && button != entry.button) return;
  entry.button = button;
  // A matching release takes this path too: its type is 0, which Update skips as idle.
  entry.type = event.Type();
  entry.pressTime = now;
  entry.countdown = kDelayMs;
}

void MetMenuRepeat::Update(MetScreen* focus, int64_t now) {
  if (!focus) return;
  const int interval = static_cast<int>(focus->GetRepeatFactor() * kIntervalMs);
  for (int i = 0; i < kPads; ++i) {
    Entry& entry = mEntries[i];
    if (entry.type == 0) continue;
    const int64_t elapsed = MetElapsedMs(entry.pressTime, now);
    if (entry.countdown > 0) {
      // `pressTime` stays put during the countdown, so the amounts taken off grow: about 17, 33,
      // then 50 ms at 60 Hz. That uses up the 3000 in about 19 updates, not in three seconds.
      entry.countdown -= static_cast<int>(elapsed);
    } else if (elapsed >= interval) {
      focus->HandleInput({static_cast<Type>(entry.type), i + 1, entry.button});
      entry.pressTime = now;
      // The screen may have changed the focus, which resets every entry.
    }
  }
}

void MetMenuRepeat::Reset() {
  // Clearing the type is enough, since Press fills in the other fields again.
  for (Entry& entry : mEntries) entry.type = 0;
}
