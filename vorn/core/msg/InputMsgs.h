#pragma once

// Controller events, the actions that the input map makes of them, and changes of a player's state.
// `track` is the one that the player had selected, or -1. No message owns its player.

#include "vorn/core/msg/ControllerEvent.h"
#include "vorn/core/msg/Message.h"
#include "vorn/core/time/Tick.h"

class Player;

struct RawControllerMsg : MessageOf<RawControllerMsg, 100, "RawControllerMsg"> {
  RawControllerMsg() = default;
  RawControllerMsg(Sch::Tick time, ControllerEvent event) : event(event), time(time) {}

  void Print(std::ostream& out) const override;

  ControllerEvent event;
  Sch::Tick time = Sch::kUnsetTick;
};

/// Asks for the track to the left.
struct RotLeftMsg : MessageOf<RotLeftMsg, 101, "RotLeftMsg"> {
  RotLeftMsg() = default;
  RotLeftMsg(Sch::Tick time, Player* player) : player(player), time(time) {}

  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
};

/// Asks for the track to the right.
struct RotRightMsg : MessageOf<RotRightMsg, 102, "RotRightMsg"> {
  RotRightMsg() = default;
  RotRightMsg(Sch::Tick time, Player* player) : player(player), time(time) {}

  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
};

/// A play button went down.
struct PitchRiffMsg : MessageOf<PitchRiffMsg, 103, "PitchRiffMsg"> {
  PitchRiffMsg() = default;
  PitchRiffMsg(Sch::Tick time, int button, Player* player, int track)
      : button(button), player(player), time(time), track(track) {}

  void Print(std::ostream& out) const override;

  int button = 0;
  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
};

/// A play button came up.
struct StopRiffMsg : MessageOf<StopRiffMsg, 104, "StopRiffMsg"> {
  StopRiffMsg() = default;
  StopRiffMsg(Sch::Tick time, int button, Player* player, int track)
      : button(button), player(player), time(time), track(track) {}

  void Print(std::ostream& out) const override;

  int button = 0;
  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
};

struct PlaybackModeMsg : MessageOf<PlaybackModeMsg, 105, "PlaybackModeMsg"> {
  PlaybackModeMsg() = default;
  PlaybackModeMsg(Sch::Tick time, Player* player) : player(player), time(time) {}

  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
};

struct AxisRegisterMsg : MessageOf<AxisRegisterMsg, 106, "AxisRegisterMsg"> {
  AxisRegisterMsg() = default;
  AxisRegisterMsg(Sch::Tick time, Player* player, float value, int track)
      : player(player), value(value), time(time), track(track) {}

  void Print(std::ostream& out) const override;

  Player* player = nullptr;
  float value = 0;
  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
};

struct AxisFXMsg : MessageOf<AxisFXMsg, 107, "AxisFXMsg"> {
  AxisFXMsg() = default;
  AxisFXMsg(Sch::Tick time, Player* player, float value, int track)
      : player(player), value(value), time(time), track(track) {}

  void Print(std::ostream& out) const override;

  Player* player = nullptr;
  float value = 0;
  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
};

struct AxisYPowMsg : MessageOf<AxisYPowMsg, 108, "AxisYPowMsg"> {
  AxisYPowMsg() = default;
  AxisYPowMsg(Sch::Tick time, Player* player, int value) : player(player), value(value), time(time) {}

  void Print(std::ostream& out) const override;

  Player* player = nullptr;
  int value = 0;
  Sch::Tick time = Sch::kUnsetTick;
};

struct AxisXPowMsg : MessageOf<AxisXPowMsg, 109, "AxisXPowMsg"> {
  AxisXPowMsg() = default;
  AxisXPowMsg(Sch::Tick time, Player* player, int value) : player(player), value(value), time(time) {}

  void Print(std::ostream& out) const override;

  Player* player = nullptr;
  int value = 0;
  Sch::Tick time = Sch::kUnsetTick;
};

struct ButtonPowMsg : MessageOf<ButtonPowMsg, 110, "ButtonPowMsg"> {
  ButtonPowMsg() = default;
  ButtonPowMsg(Sch::Tick time, Player* player, int value) : player(player), value(value), time(time) {}

  void Print(std::ostream& out) const override;

  Player* player = nullptr;
  int value = 0;  ///< 1 for a press
  Sch::Tick time = Sch::kUnsetTick;
};

struct EraseMsg : MessageOf<EraseMsg, 111, "EraseMsg"> {
  EraseMsg() = default;
  EraseMsg(Sch::Tick time, Player* player, int track, bool repeat)
      : player(player), time(time), track(track), repeat(repeat) {}

  void Print(std::ostream& out) const override;

  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
  bool repeat = false;  ///< the second press within 0.4 s
};

struct EraseOffMsg : MessageOf<EraseOffMsg, 112, "EraseOffMsg"> {
  EraseOffMsg() = default;
  EraseOffMsg(Sch::Tick time, Player* player, int track) : player(player), time(time), track(track) {}

  void Print(std::ostream& out) const override;

  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
};

struct AdvanceSectionMsg : MessageOf<AdvanceSectionMsg, 113, "AdvanceSectionMsg"> {
  AdvanceSectionMsg() = default;
  AdvanceSectionMsg(Sch::Tick time, Player* player, int track) : player(player), time(time), track(track) {}

  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
};

struct LoopToolMsg : MessageOf<LoopToolMsg, 114, "LoopToolMsg"> {
  LoopToolMsg() = default;
  LoopToolMsg(Sch::Tick time, Player* player, int track) : player(player), time(time), track(track) {}

  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
};

/// From the input map a request; from the player, its new ghost mode.
struct ToggleGhostMsg : MessageOf<ToggleGhostMsg, 115, "ToggleGhostMsg"> {
  ToggleGhostMsg() = default;
  explicit ToggleGhostMsg(Player* player, bool on = false) : player(player), on(on) {}

  Player* player = nullptr;
  bool on = false;
};

/// A multiplier powerup was deployed at `bar`.
struct MultiplierMsg : MessageOf<MultiplierMsg, 116, "MultiplierMsg"> {
  MultiplierMsg() = default;
  MultiplierMsg(Player* player, int bar, int amount) : player(player), bar(bar), amount(amount) {}

  Player* player = nullptr;
  int bar = 0;
  int amount = 0;
};

struct MultiplierStateMsg : MessageOf<MultiplierStateMsg, 117, "MultiplierStateMsg"> {
  MultiplierStateMsg() = default;
  MultiplierStateMsg(Player* player, int level, int bonus) : player(player), level(level), bonus(bonus) {}

  Player* player = nullptr;
  int level = 0;  ///< from 1
  int bonus = 0;  ///< 2 while a multiplier powerup lasts
};

struct StreakOverMsg : MessageOf<StreakOverMsg, 118, "StreakOverMsg"> {
  StreakOverMsg() = default;
  explicit StreakOverMsg(int value) : value(value) {}

  int value = 0;
};

/// From a catcher to its player, for each bar it completes.
struct CaughtBarMsg : MessageOf<CaughtBarMsg, 119, "CaughtBarMsg"> {
  CaughtBarMsg() = default;
  CaughtBarMsg(Player* player, int bar) : player(player), bar(bar) {}

  Player* player = nullptr;
  int bar = 0;
};
