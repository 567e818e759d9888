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

/// What every action of a player carries: who, and at which tick.
struct PlayerTickMsg : Message {
  PlayerTickMsg() = default;
  PlayerTickMsg(Sch::Tick time, Player* player) : player(player), time(time) {}

  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
};

/// An action of a player on one track.
struct PlayerTrackMsg : PlayerTickMsg {
  PlayerTrackMsg() = default;
  PlayerTrackMsg(Sch::Tick time, Player* player, int track) : PlayerTickMsg(time, player), track(track) {}

  int track = 0;
};

/// A play button that went down or came up.
struct RiffButtonMsg : PlayerTrackMsg {
  RiffButtonMsg() = default;
  RiffButtonMsg(Sch::Tick time, int button, Player* player, int track)
      : PlayerTrackMsg(time, player, track), button(button) {}

  void Print(std::ostream& out) const override;

  int button = 0;
};

/// A stick's position on one track.
struct AxisPositionMsg : PlayerTrackMsg {
  AxisPositionMsg() = default;
  AxisPositionMsg(Sch::Tick time, Player* player, float value, int track)
      : PlayerTrackMsg(time, player, track), value(value) {}

  void Print(std::ostream& out) const override;

  float value = 0;
};

/// A reading of the powerup controls.
struct PowerInputMsg : PlayerTickMsg {
  PowerInputMsg() = default;
  PowerInputMsg(Sch::Tick time, Player* player, int value) : PlayerTickMsg(time, player), value(value) {}

  void Print(std::ostream& out) const override;

  int value = 0;
};

/// Asks for the track to the left.
struct RotLeftMsg : MessageOf<RotLeftMsg, 101, "RotLeftMsg", PlayerTickMsg> {
  using MessageOf::MessageOf;
};

/// Asks for the track to the right.
struct RotRightMsg : MessageOf<RotRightMsg, 102, "RotRightMsg", PlayerTickMsg> {
  using MessageOf::MessageOf;
};

/// A play button went down.
struct PitchRiffMsg : MessageOf<PitchRiffMsg, 103, "PitchRiffMsg", RiffButtonMsg> {
  using MessageOf::MessageOf;
};

/// A play button came up.
struct StopRiffMsg : MessageOf<StopRiffMsg, 104, "StopRiffMsg", RiffButtonMsg> {
  using MessageOf::MessageOf;
};

struct PlaybackModeMsg : MessageOf<PlaybackModeMsg, 105, "PlaybackModeMsg", PlayerTickMsg> {
  using MessageOf::MessageOf;
};

struct AxisRegisterMsg : MessageOf<AxisRegisterMsg, 106, "AxisRegisterMsg", AxisPositionMsg> {
  using MessageOf::MessageOf;
};

struct AxisFXMsg : MessageOf<AxisFXMsg, 107, "AxisFXMsg", AxisPositionMsg> {
  using MessageOf::MessageOf;
};

struct AxisYPowMsg : MessageOf<AxisYPowMsg, 108, "AxisYPowMsg", PowerInputMsg> {
  using MessageOf::MessageOf;
};

struct AxisXPowMsg : MessageOf<AxisXPowMsg, 109, "AxisXPowMsg", PowerInputMsg> {
  using MessageOf::MessageOf;
};

/// `value` is 1 for a press.
struct ButtonPowMsg : MessageOf<ButtonPowMsg, 110, "ButtonPowMsg", PowerInputMsg> {
  using MessageOf::MessageOf;
};

struct EraseMsg : MessageOf<EraseMsg, 111, "EraseMsg", PlayerTrackMsg> {
  EraseMsg() = default;
  EraseMsg(Sch::Tick time, Player* player, int track, bool repeat) : Super(time, player, track), repeat(repeat) {}

  void Print(std::ostream& out) const override;

  bool repeat = false;  ///< the second press within 0.4 s
};

struct EraseOffMsg : MessageOf<EraseOffMsg, 112, "EraseOffMsg", PlayerTrackMsg> {
  using MessageOf::MessageOf;

  void Print(std::ostream& out) const override;
};

struct AdvanceSectionMsg : MessageOf<AdvanceSectionMsg, 113, "AdvanceSectionMsg", PlayerTrackMsg> {
  using MessageOf::MessageOf;
};

struct LoopToolMsg : MessageOf<LoopToolMsg, 114, "LoopToolMsg", PlayerTrackMsg> {
  using MessageOf::MessageOf;
};

/// From the input map it names no player; from a player, that player and its new ghost mode.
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
