/*
 * Declares the messages numbered 300 to 322 about track choice, highlighted bars, powerups,
 * effects and text. Player pointers are borrowed and a clone copies just the pointer, so a queued
 * message must not outlive its player. None overrides Save or Load, so through the registry's byte
 * framings a message arrives with default fields and a null player. Track -1 has a special meaning
 * in several of them, whereas the default track of 0 is an ordinary number.
 */
#pragma once

// What the rules tell the play view and one another about tracks and powerups. No message owns its player.

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/Message.h"
#include "vorn/core/msg/PowerupType.h"
#include "vorn/core/time/Tick.h"

class Player;

struct TrackSelectMsg : MessageOf<TrackSelectMsg, 300, "TrackSelectMsg"> {
  TrackSelectMsg() = default;
  // The time is the first argument, but members are set in the order they are declared, track
  // first; keep the initializer list in that order when adding a field.
  TrackSelectMsg(Sch::Tick time, Player* player, int track, int order, int tag)
      : track(track), order(order), tag(tag), time(time), player(player) {}

  void Print(std::ostream& out) const override;

  int track = 0;  ///< -1 when the player has left
  int order = 0;  ///< the player's place on that track; 0 is in front
  int tag = 0;
  Sch::Tick time = Sch::kUnsetTick;
  Player* player = nullptr;
};

// Has its own id, so a handler for TrackSelectMsg does not receive it; a sink that wants both must
// list a handler for both. It carries no tag.
struct RemoteTrackSelectMsg : MessageOf<RemoteTrackSelectMsg, 301, "RemoteTrackSelectMsg"> {
  RemoteTrackSelectMsg() = default;
  RemoteTrackSelectMsg(Sch::Tick time, Player* player, int track, int order)
      : track(track), order(order), time(time), player(player) {}

  void Print(std::ostream& out) const override;

  int track = 0;  ///< -1 when the player has left
  int order = 0;  ///< the player's place on that track; 0 is in front
  Sch::Tick time = Sch::kUnsetTick;
  Player* player = nullptr;
};

/// Shows or removes the highlighted bars ahead of a player.
struct SeekerMsg : MessageOf<SeekerMsg, 302, "SeekerMsg"> {
  SeekerMsg() = default;
  // Leaves the bar range at zero, which suits switching off; to show bars use the constructor
  // below, which turns on itself.
  SeekerMsg(Player* player, bool on) : player(player), on(on) {}
  SeekerMsg(Player* player, int firstBar, int bars, int track, Sch::Tick time)
      : player(player), firstBar(firstBar), bars(bars), track(track), on(true), time(time) {}

  void Print(std::ostream& out) const override;

  Player* player = nullptr;
  int firstBar = 0;
  // A count, not an end: firstBar 4 with bars 2 covers bars 4 and 5.
  int bars = 0;
  int track = 0;
  bool on = false;
  Sch::Tick time = Sch::kUnsetTick;
};

/// Gives the player a powerup.
struct CaughtPowerbarMsg : MessageOf<CaughtPowerbarMsg, 303, "CaughtPowerbarMsg"> {
  CaughtPowerbarMsg() = default;
  CaughtPowerbarMsg(PowerupType type, Player* player) : type(type), player(player) {}

  void Print(std::ostream& out) const override;

  PowerupType type = PowerupType::None;
  Player* player = nullptr;
};

struct ChoosePowerupMsg : MessageOf<ChoosePowerupMsg, 304, "ChoosePowerupMsg"> {
  ChoosePowerupMsg() = default;
  // The slot and the type are passed separately and not checked against one another, so the sender
  // must keep them consistent. Print shows the slot alone.
  ChoosePowerupMsg(int selection, PowerupType type, Player* player)
      : selection(selection), player(player), type(type) {}

  void Print(std::ostream& out) const override;

  int selection = 0;  ///< the slot, or -1
  Player* player = nullptr;
  PowerupType type = PowerupType::None;
};

struct PowerupCountMsg : MessageOf<PowerupCountMsg, 305, "PowerupCountMsg"> {
  PowerupCountMsg() = default;
  PowerupCountMsg(int slot, int count, Player* player) : slot(slot), count(count), player(player) {}

  void Print(std::ostream& out) const override;

  int slot = 0;
  int count = 0;
  Player* player = nullptr;
};

/// The fields after `player` matter only to some types.
struct DeployedPowerupMsg : MessageOf<DeployedPowerupMsg, 306, "DeployedPowerupMsg"> {
  DeployedPowerupMsg() = default;
  // The defaults let a type that needs no target or place pass two arguments; the victim is then
  // null, so a receiver must test it before use.
  DeployedPowerupMsg(PowerupType type, Player* player, Player* victim = nullptr, int bar = 0, int bars = 0,
                     int track = 0)
      : type(type), player(player), victim(victim), bar(bar), bars(bars), track(track) {}

  PowerupType type = PowerupType::None;
  Player* player = nullptr;
  Player* victim = nullptr;
  int bar = 0;
  int bars = 0;
  int track = 0;
};

// Shares its fields with CaughtPowerbarMsg but not its id, so Dispatch keeps the two apart.
struct PowerupFailedMsg : MessageOf<PowerupFailedMsg, 307, "PowerupFailedMsg"> {
  PowerupFailedMsg() = default;
  PowerupFailedMsg(PowerupType type, Player* player) : type(type), player(player) {}

  PowerupType type = PowerupType::None;
  Player* player = nullptr;
};

/// A jam effect was switched on or off.
struct RemixFXMsg : MessageOf<RemixFXMsg, 308, "RemixFXMsg"> {
  RemixFXMsg() = default;
  RemixFXMsg(int track, int bar, PowerupType type, bool on, Player* player)
      : track(track), bar(bar), type(type), on(on), player(player) {}

  int track = 0;
  int bar = 0;
  // Nothing here restricts this to the jam effects, 5 to 10; the sender must see to that.
  PowerupType type = PowerupType::None;
  bool on = false;
  Player* player = nullptr;
};

struct NearestTrackMsg : MessageOf<NearestTrackMsg, 309, "NearestTrackMsg"> {
  NearestTrackMsg() = default;
  explicit NearestTrackMsg(int track) : track(track) {}

  // A default-made message has track 0 and is therefore no reset; a reset must be asked for with
  // -1.
  bool IsReset() const { return track == -1; }

  void Print(std::ostream& out) const override;

  int track = 0;
};

struct DisplayPointerMsg : MessageOf<DisplayPointerMsg, 310, "DisplayPointerMsg"> {
  DisplayPointerMsg() = default;
  DisplayPointerMsg(int position, int track, Player* player) : position(position), track(track), player(player) {}
  /// Removes the pointer.
  DisplayPointerMsg(int position, Player* player) : DisplayPointerMsg(position, -1, player) {}

  // Depends on the track alone, so a null player does not hide the pointer, and a default-made
  // message counts as shown.
  bool IsShown() const { return track != -1; }

  void Print(std::ostream& out) const override;

  int position = 0;
  int track = 0;
  Player* player = nullptr;
};

/// A text for the play view to show.
struct TextMsg : MessageOf<TextMsg, 311, "TextMsg"> {
  TextMsg() = default;
  explicit TextMsg(ZuStr text, int value = 0) : text(std::move(text)), value(value) {}

  ZuStr text;
  int value = 0;
};

/// A Python statement to run.
struct ScriptMsg : MessageOf<ScriptMsg, 312, "ScriptMsg"> {
  ScriptMsg() = default;
  explicit ScriptMsg(ZuStr script) : script(std::move(script)) {}

  ZuStr script;
};

struct LoopToggleMsg : MessageOf<LoopToggleMsg, 313, "LoopToggleMsg"> {
  LoopToggleMsg() = default;
  LoopToggleMsg(bool on, Player* player) : on(on), player(player) {}

  bool on = false;
  Player* player = nullptr;
};

struct AdvanceSectionToggleMsg : MessageOf<AdvanceSectionToggleMsg, 314, "AdvanceSectionToggleMsg"> {
  AdvanceSectionToggleMsg() = default;
  AdvanceSectionToggleMsg(Sch::Tick time, bool advanced) : advanced(advanced), time(time) {}

  bool advanced = false;             ///< whether the play map moved on to the next section
  Sch::Tick time = Sch::kUnsetTick;  ///< the first tick of the bar
};

struct ShowEraseEffectMsg : MessageOf<ShowEraseEffectMsg, 315, "ShowEraseEffectMsg"> {
  ShowEraseEffectMsg() = default;
  ShowEraseEffectMsg(Player* player, int track, int firstBar, int endBar, bool wholeSection)
      : player(player), track(track), firstBar(firstBar), endBar(endBar), wholeSection(wholeSection) {}

  Player* player = nullptr;
  int track = 0;
  // With firstBar 4 and endBar 8 the erased bars are 4 to 7, four in all.
  int firstBar = 0;
  int endBar = 0;  ///< the first bar that stays
  bool wholeSection = false;
};

struct PlaybackToggleMsg : MessageOf<PlaybackToggleMsg, 316, "PlaybackToggleMsg"> {
  PlaybackToggleMsg() = default;
  explicit PlaybackToggleMsg(bool on) : on(on) {}

  bool on = false;
};

struct InvalidateSeekerMsg : MessageOf<InvalidateSeekerMsg, 317, "InvalidateSeekerMsg"> {
  InvalidateSeekerMsg() = default;
  // Takes the bar before the track; both are ints, so swapped arguments would compile unnoticed.
  InvalidateSeekerMsg(int bar, int track) : bar(bar), track(track) {}

  int bar = 0;
  int track = 0;
};

/// The bars are those of the song, not of the play map.
struct InvalidateTrackMsg : MessageOf<InvalidateTrackMsg, 318, "InvalidateTrackMsg"> {
  InvalidateTrackMsg() = default;
  InvalidateTrackMsg(int firstBar, int lastBar, int track) : firstBar(firstBar), lastBar(lastBar), track(track) {}
  /// The whole song.
  explicit InvalidateTrackMsg(int track) : InvalidateTrackMsg(0, kBeyondAnySong, track) {}

  // Stands for an end past the last bar, so the sender need not know the song's length; a receiver
  // must limit it to the real length before using it as an index.
  static constexpr int kBeyondAnySong = 100'000;

  void Print(std::ostream& out) const override;

  int firstBar = 0;
  int lastBar = 0;
  int track = 0;
};

// Has the fields of InvalidateTrackMsg but no whole-song constructor, so both bars must be given.
struct RefreshNetMsg : MessageOf<RefreshNetMsg, 319, "RefreshNetMsg"> {
  RefreshNetMsg() = default;
  RefreshNetMsg(int firstBar, int lastBar, int track) : firstBar(firstBar), lastBar(lastBar), track(track) {}

  void Print(std::ostream& out) const override;

  int firstBar = 0;
  int lastBar = 0;
  int track = 0;
};

struct BeginPhraseCatchMsg : MessageOf<BeginPhraseCatchMsg, 320, "BeginPhraseCatchMsg"> {
  BeginPhraseCatchMsg() = default;
  // The points and the multiplier are kept apart; nothing here multiplies them, so a receiver that
  // wants a total must do so itself.
  BeginPhraseCatchMsg(Player* player, int points, int multiplier)
      : player(player), points(points), multiplier(multiplier) {}

  Player* player = nullptr;
  int points = 0;  ///< what the phrase is worth
  int multiplier = 0;
};

struct TracksOnMsg : MessageOf<TracksOnMsg, 321, "TracksOnMsg"> {
  TracksOnMsg() = default;
  TracksOnMsg(int bar, int tracks) : bar(bar), tracks(tracks) {}

  void Print(std::ostream& out) const override;

  int bar = 0;
  int tracks = 0;  ///< how many
};

struct FreestyleFXMsg : MessageOf<FreestyleFXMsg, 322, "FreestyleFXMsg"> {
  FreestyleFXMsg() = default;
  FreestyleFXMsg(int track, Sch::Tick start, Sch::Tick end) : track(track), start(start), end(end) {}

  int track = 0;
  // Both ticks start at 0, unlike the time fields above, which start at kUnsetTick, so a test for
  // an unset time does not fit here.
  Sch::Tick start = 0;
  Sch::Tick end = 0;
};
