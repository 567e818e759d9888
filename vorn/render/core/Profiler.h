#pragma once

#include <array>
#include <cstdint>

#include "vorn/core/ZuStr.h"

/// A stopwatch on the cycle counter. Starts may nest; time counts until the last of them is stopped.
struct TimerSlot {
  uint32_t startTick = 0;
  uint32_t accumTicks = 0;
  ZuStr name;
  int nesting = 0;

  void Start();
  void Stop();
};

/// The named timers behind the statistics display.
class Profiler {
 public:
  /// Named by the main loop, the graphics device and the render manager, in that order.
  enum Slot {
    kAppPredraw = 0,
    kAppDraw,
    kNetPoll,
    kAppBank,
    kSetup = 8,
    kVram,
    kBillboard,
    kVert,
    kPrim,
    kSync,
    kCallback = 14,
    kAnim,
    kUpdateWorldXfm,
    kDraw,
    kSwap,
    kFrame,
    kNumSlots
  };
  using Slots = std::array<TimerSlot, kNumSlots>;

  static constexpr float kMsPerTick = 1.0f / 294912;

  TimerSlot& operator[](Slot slot) { return mSlots[slot]; }
  /// The timers as the last `EndFrame` found them.
  const Slots& LastSlots() const { return mLastSlots; }
  float LastMilliseconds(int slot) const { return static_cast<float>(mLastSlots[slot].accumTicks) * kMsPerTick; }
  /// Keeps this frame's timers for display and clears them for the next.
  void EndFrame();

  TimerSlot& FrameTimer() { return mFrameTimer; }
  /// Two words beside the timers, which each restart of the frame timer clears.
  std::array<uint32_t, 2>& FrameWords() { return mFrameWords; }
  void RestartFrame();

 private:
  Slots mSlots;
  Slots mLastSlots;
  std::array<uint32_t, 2> mFrameWords{};
  TimerSlot mFrameTimer;
};

inline Profiler TheProfiler;
