#pragma once

/// The menus' view of the controllers. The renderer turns every raw event into at most one `MetMenuEvent` through
/// `MetMenuInputMap`, and `MetMenuRepeat` turns a held direction into repeated events for the focus screen. Screens
/// see nothing else.

#include <array>
#include <cstdint>
#include <map>

#include "vorn/core/msg/ControllerEvent.h"

class MetScreen;

/// What a menu event means to a screen.
enum class MetMenuEventType : int32_t {
  None = -1,  ///< only inside the map: no event
  Release = 0,
  Up = 1,
  Down = 2,
  Left = 3,
  Right = 4,
  Select = 5,
  Back = 6,
  Circle = 7,
  Square = 8,
  Select9 = 9,  ///< the select button
  Start = 10,
  L1 = 11,
  L2 = 12,
  R1 = 13,
  R2 = 14,
  Key = 15,
  Stick2Left = 16,
  Stick2Right = 17,
  Stick2Down = 18,
  Stick2Up = 19,
  L3 = 20,
  R3 = 21,
};

/// One menu input event. `data` is the key code of a key, the raw button or axis of a repeat, and 0 otherwise.
struct MetMenuEvent {
  MetMenuEventType type = MetMenuEventType::None;
  int32_t pad = 0;
  int32_t data = 0;

  int Type() const { return static_cast<int>(type); }
};

/// The joystick ids of raw controller events.
namespace MetJoy {
inline constexpr int kTriangle = 1;
inline constexpr int kCircle = 2;
inline constexpr int kCross = 3;
inline constexpr int kSquare = 4;
inline constexpr int kL2 = 5;
inline constexpr int kR2 = 6;
inline constexpr int kL1 = 7;
inline constexpr int kR1 = 8;
inline constexpr int kSelect = 9;
inline constexpr int kStart = 10;
inline constexpr int kR3 = 11;
inline constexpr int kL3 = 12;
inline constexpr int kUp = 13;
inline constexpr int kRight = 14;
inline constexpr int kDown = 15;
inline constexpr int kLeft = 16;
inline constexpr int kLeftX = 100;
inline constexpr int kLeftY = 101;
inline constexpr int kRightX = 102;
inline constexpr int kRightY = 103;
}  // namespace MetJoy

/// The system time of the menus' input and clock: the cycle counter's milliseconds less the scheduler's base, in
/// nanoseconds. Only its differences mean anything, and they jump when the scheduler's base moves.
int64_t MetSystemTimeNs();
/// Rounds a difference of two such times to milliseconds.
int64_t MetElapsedMs(int64_t from, int64_t to);

/// Raw controller event to menu event. A stick gives one event when pushed to an end and the next only after it has
/// come back through its middle zone; the hold flags are kept per pad (0 to 4) and axis.
class MetMenuInputMap {
 public:
  static constexpr int kPads = 5;

  /// False, with `out.type` None, when the event means nothing to the menus.
  bool Translate(const ControllerEvent& event, MetMenuEvent& out);
  /// Low below 0.1, high above 0.9, release in between; None while the axis stays held at an end.
  MetMenuEventType AxisEvent(int axis, int pad, MetMenuEventType low, MetMenuEventType high, float value);

 private:
  std::array<std::map<int, bool>, kPads> mHeld;
};

/// Repeats a held direction to the focus screen, one entry per pad 1 to 4. After a press the countdown runs down by
/// the whole time since the press at every update, so the first repeat comes some 19 frames later at 60 Hz; then one
/// every 50 ms times the focus screen's repeat factor.
class MetMenuRepeat {
 public:
  static constexpr int kPads = 4;
  static constexpr int kDelayMs = 3000;
  static constexpr float kIntervalMs = 50.0f;

  /// A press (re)starts the pad's entry, the release of its button stops it; the release of another button is
  /// ignored. Pads outside 1 to 4 are ignored.
  void Press(const MetMenuEvent& event, int button, int pad, int64_t now = MetSystemTimeNs());
  /// Sends due repeats to `focus`, which may be null.
  void Update(MetScreen* focus, int64_t now = MetSystemTimeNs());
  void Reset();

  bool Repeating(int pad) const { return pad >= 1 && pad <= kPads && mEntries[pad - 1].type != 0; }

 private:
  struct Entry {
    int countdown = 0;
    int button = 0;
    int type = 0;
    int64_t pressTime = 0;
  };

  std::array<Entry, kPads> mEntries{};
};
