#pragma once

// Phrases, gems, scores and attacks in the running game. No message owns its player or phrase.
// A `lane` is a gem's value, and a `height` runs across the track from 0 to 1.

#include "vorn/core/msg/Gem.h"
#include "vorn/core/msg/Message.h"
#include "vorn/core/msg/PowerupType.h"

class Phrase;

/// Both ranges are in bars, and exclude their ends.
struct PhraseCapturedMsg : MessageOf<PhraseCapturedMsg, 400, "PhraseCapturedMsg"> {
  PhraseCapturedMsg() = default;
  PhraseCapturedMsg(int sectionStart, int sectionEnd, int phraseStart, int phraseEnd, int track, Player* player,
                    int points, int juice, bool countsForStreak)
      : sectionStart(sectionStart),
        sectionEnd(sectionEnd),
        phraseStart(phraseStart),
        phraseEnd(phraseEnd),
        track(track),
        player(player),
        points(points),
        juice(juice),
        countsForStreak(countsForStreak) {}

  void Print(std::ostream& out) const override;

  int sectionStart = 0;
  int sectionEnd = 0;
  int phraseStart = 0;
  int phraseEnd = 0;
  int track = 0;
  Player* player = nullptr;
  int points = 0;
  int juice = 0;
  bool countsForStreak = false;
};

struct SectionCapturedMsg : MessageOf<SectionCapturedMsg, 401, "SectionCapturedMsg"> {
  SectionCapturedMsg() = default;
  SectionCapturedMsg(int sectionStart, int sectionEnd, int track, Player* player, bool automatic)
      : sectionStart(sectionStart), sectionEnd(sectionEnd), track(track), player(player), automatic(automatic) {}

  void Print(std::ostream& out) const override;

  int sectionStart = 0;
  int sectionEnd = 0;  ///< the first bar after it
  int track = 0;
  Player* player = nullptr;
  bool automatic = false;
};

/// News of one bar. Only the fields that `Has` confirms mean anything.
struct BarStatusMsg : MessageOf<BarStatusMsg, 402, "BarStatusMsg"> {
  enum Field : unsigned { kOwner = 1, kEnabled = 2, kPowerup = 4, kEffects = 8, kEverything = 255 };

  BarStatusMsg() = default;
  BarStatusMsg(int bar, int track, Player* player) : bar(bar), track(track), player(player), valid(kOwner) {}
  BarStatusMsg(int bar, int track, uint64_t effects) : bar(bar), track(track), effects(effects), valid(kEffects) {}
  BarStatusMsg(int bar, int track, Player* player, bool enabled, bool bulkRefresh, PowerupType powerup,
               uint64_t effects)
      : bar(bar),
        track(track),
        player(player),
        enabled(enabled),
        bulkRefresh(bulkRefresh),
        powerup(powerup),
        effects(effects),
        valid(kEverything) {}

  bool Has(Field field) const { return (valid & field) != 0; }

  void Print(std::ostream& out) const override;

  int bar = 0;
  int track = 0;
  Player* player = nullptr;  ///< the owner
  bool enabled = false;
  bool bulkRefresh = false;
  PowerupType powerup = PowerupType::None;
  uint64_t effects = 0;  ///< a bit for each powerup type
  unsigned valid = 0;
};

struct ClearGemsMsg : MessageOf<ClearGemsMsg, 403, "ClearGemsMsg"> {
  ClearGemsMsg() = default;
  ClearGemsMsg(int bar, int track) : bar(bar), track(track) {}

  int bar = 0;
  int track = 0;
};

struct ClearGemMsg : MessageOf<ClearGemMsg, 404, "ClearGemMsg"> {
  ClearGemMsg() = default;
  ClearGemMsg(Sch::Tick time, int track, int lane) : time(time), track(track), lane(lane) {}

  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
  int lane = 0;
};

/// A gem to draw.
struct GemMsg : MessageOf<GemMsg, 405, "GemMsg"> {
  GemMsg() = default;
  GemMsg(Sch::Tick time, int track, int lane, Player* player, bool ghost = false)
      : time(time), track(track), lane(lane), player(player), ghost(ghost) {}

  void Print(std::ostream& out) const override;

  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
  int lane = 0;
  Player* player = nullptr;  ///< the owner
  bool ghost = false;
};

/// A line to draw for a held note.
struct DurGemMsg : MessageOf<DurGemMsg, 406, "DurGemMsg"> {
  DurGemMsg() = default;
  DurGemMsg(int track, Sch::Tick start, float startHeight, Sch::Tick end, float endHeight, bool live, Player* player)
      : track(track),
        start(start),
        startHeight(startHeight),
        end(end),
        endHeight(endHeight),
        live(live),
        player(player) {}

  int track = 0;
  Sch::Tick start = Sch::kUnsetTick;
  float startHeight = 0;
  Sch::Tick end = Sch::kUnsetTick;
  float endHeight = 0;
  bool live = false;  ///< made from input, not from a stored phrase
  Player* player = nullptr;
};

/// A sustained note begins or ends.
struct SusGemMsg : MessageOf<SusGemMsg, 407, "SusGemMsg"> {
  enum class Stage { Begin = 0, End = 2 };

  SusGemMsg() = default;
  SusGemMsg(int id, Stage stage, int track, Sch::Tick time, float height, Player* player)
      : id(id), stage(stage), track(track), time(time), height(height), player(player) {}

  int id = 0;  ///< pairs an end with its beginning
  Stage stage = Stage::Begin;
  int track = 0;
  Sch::Tick time = Sch::kUnsetTick;
  float height = 0;
  Player* player = nullptr;
};

/// An attempt to catch a gem.
struct CatchMsg : MessageOf<CatchMsg, 408, "CatchMsg"> {
  CatchMsg() = default;
  CatchMsg(Sch::Tick time, int track, int lane, bool hit, Player* player, int gemIndex = 0, int gemCount = 0)
      : time(time), track(track), lane(lane), hit(hit), player(player), gemIndex(gemIndex), gemCount(gemCount) {}

  Sch::Tick time = Sch::kUnsetTick;  ///< of the gem for a hit, otherwise of the press
  int track = 0;
  int lane = 0;
  bool hit = false;
  Player* player = nullptr;
  int gemIndex = 0;  ///< within the phrase; -1 when the attempt is spoilt
  int gemCount = 0;  ///< of the phrase
};

struct PitchMsg : MessageOf<PitchMsg, 409, "PitchMsg"> {
  PitchMsg() = default;
  PitchMsg(Sch::Tick time, int track, int lane, Player* player)
      : time(time), track(track), lane(lane), player(player) {}

  Sch::Tick time = Sch::kUnsetTick;
  int track = 0;
  int lane = 0;
  Player* player = nullptr;
};

struct ContCtrlMsg : MessageOf<ContCtrlMsg, 410, "ContCtrlMsg"> {
  ContCtrlMsg() = default;
  ContCtrlMsg(Sch::Tick time, int controller, int value) : time(time), controller(controller), value(value) {}

  void Print(std::ostream& out) const override;

  Sch::Tick time = Sch::kUnsetTick;
  int controller = 0;
  int value = 0;
};

struct NowBarMsg : MessageOf<NowBarMsg, 411, "NowBarMsg"> {
  NowBarMsg() = default;
  NowBarMsg(int track, Player* player, float height) : track(track), player(player), height(height) {}

  void Print(std::ostream& out) const override;

  int track = 0;
  Player* player = nullptr;
  float height = 0;
};

struct AxeButtonMsg : MessageOf<AxeButtonMsg, 412, "AxeButtonMsg"> {
  AxeButtonMsg() = default;
  AxeButtonMsg(bool pressed, bool autoRelease, Player* player)
      : pressed(pressed), autoRelease(autoRelease), player(player) {}

  bool pressed = false;
  bool autoRelease = false;
  Player* player = nullptr;
};

struct PhraseMuffedMsg : MessageOf<PhraseMuffedMsg, 413, "PhraseMuffedMsg"> {
  PhraseMuffedMsg() = default;
  PhraseMuffedMsg(Player* player, int track, Sch::Tick time, int tries)
      : track(track), player(player), time(time), tries(tries) {}

  void Print(std::ostream& out) const override;

  int track = 0;
  Player* player = nullptr;
  Sch::Tick time = Sch::kUnsetTick;
  int tries = 0;
};

/// A command to whoever carries it out, which tells the sender so.
struct CmdMsg : Message {
  bool handled = false;  ///< set by a receiver that acts on it
};

struct EnableFreestyleMsg : MessageOf<EnableFreestyleMsg, 414, "EnableFreestyleMsg", CmdMsg> {
  EnableFreestyleMsg() = default;
  EnableFreestyleMsg(int bar, Player* player) : bar(bar), player(player) {}

  int bar = 0;
  Player* player = nullptr;  ///< who deploys it
};

/// A powerup that a player deploys against a bar of a track.
struct PowerupDeployMsg : Message {
  PowerupDeployMsg() = default;
  PowerupDeployMsg(int bar, Player* player, int track) : bar(bar), track(track), player(player) {}

  /// The deployer's name.
  void Print(std::ostream& out) const override;

  bool handled = false;  ///< set by a receiver that acts on it
  int bar = 0;
  int track = 0;
  Player* player = nullptr;  ///< who deploys it
};

struct NeutralizeMsg : MessageOf<NeutralizeMsg, 415, "NeutralizeMsg", PowerupDeployMsg> {
  using MessageOf::MessageOf;
};

struct PlayersTrackNeutralizedMsg : MessageOf<PlayersTrackNeutralizedMsg, 416, "PlayersTrackNeutralizedMsg"> {
  PlayersTrackNeutralizedMsg() = default;
  PlayersTrackNeutralizedMsg(Player* player, int points) : points(points), player(player) {}

  void Print(std::ostream& out) const override;

  int reserved = 0;          ///< every sender leaves it 0
  int points = 0;            ///< the change of the score
  Player* player = nullptr;  ///< the victim
};

struct JamEffectMsg : MessageOf<JamEffectMsg, 417, "JamEffectMsg"> {
  JamEffectMsg() = default;
  JamEffectMsg(int bar, int track, PowerupType type, Player* player)
      : bar(bar), track(track), type(type), player(player) {}

  int bar = 0;
  int track = 0;
  PowerupType type = PowerupType::None;
  Player* player = nullptr;
};

/// A player's amount has changed. It is read from the player when asked for.
struct PlayerAmountMsg : Message {
  PlayerAmountMsg() = default;
  PlayerAmountMsg(Player* player, int maximum) : player(player), maximum(maximum) {}

  int PlayerNumber() const;

  void Print(std::ostream& out) const override;

  Player* player = nullptr;
  int maximum = 0;

 protected:
  /// The share of the maximum.
  float FillOf(int amount) const;
};

/// A player's amount of juice has changed.
struct JuiceAmountMsg : MessageOf<JuiceAmountMsg, 418, "JuiceAmountMsg", PlayerAmountMsg> {
  using MessageOf::MessageOf;

  int Juice() const;
  /// The share of the maximum.
  float GetFraction() const { return FillOf(Juice()); }
};

/// A player's amount of points has changed.
struct PointAmountMsg : MessageOf<PointAmountMsg, 419, "PointAmountMsg", PlayerAmountMsg> {
  using MessageOf::MessageOf;

  int Points() const;
  /// The share of the maximum.
  float Fill() const { return FillOf(Points()); }
};

struct PhraseMsg : MessageOf<PhraseMsg, 425, "PhraseMsg"> {
  PhraseMsg() = default;
  PhraseMsg(Phrase* phrase, int bar, int track) : bar(bar), track(track), phrase(phrase) {}

  void Print(std::ostream& out) const override;

  int bar = 0;
  int track = 0;
  Phrase* phrase = nullptr;
};

struct BumpMsg : MessageOf<BumpMsg, 426, "BumpMsg", PowerupDeployMsg> {
  using MessageOf::MessageOf;
};

struct AddGemMsg : MessageOf<AddGemMsg, 437, "AddGemMsg"> {
  AddGemMsg() = default;
  explicit AddGemMsg(Gem gem) : gem(gem) {}

  Gem gem;
};

struct AutoCatchMsg : MessageOf<AutoCatchMsg, 500, "AutoCatchMsg", PowerupDeployMsg> {
  using MessageOf::MessageOf;

  void Print(std::ostream& out) const override;
};

struct CrippleMsg : MessageOf<CrippleMsg, 501, "CrippleMsg", PowerupDeployMsg> {
  using MessageOf::MessageOf;

  void Print(std::ostream& out) const override;
};
