#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vorn/core/time/Tick.h"

class Player;

/// The controllers' vibration during a game: a metronome that pulses the small motor slightly ahead of every beat,
/// and short patterns when a powerup hits or helps a player. Everything runs on the game clock, so vibration follows
/// the music and stops when it stops. Commands still queued when the manager goes act on nothing.
class ForceFeedbackMgr {
 public:
  enum Pattern { kAutocatch = 0, kBump = 1, kCrippled = 2, kNeutralized = 3, kCaughtPowerup = 4 };
  /// Each blocks vibration.
  enum Flag : uint8_t {
    kManyPlayers = 1,
    kPlayback = 2,
    kReplay = 4,
    kPaused = 8,
    kStopped = 16,
    kSwitchedOff = 32,
  };

  ForceFeedbackMgr();
  ~ForceFeedbackMgr();

  /// The current manager, or null.
  static ForceFeedbackMgr* Get();

  void SetControllerCount(int count);
  void SetPlayback(bool on) { SetFlag(kPlayback, on); }
  void SetWorldSwitch(bool replay) { SetFlag(kReplay, replay); }
  void SetPaused(bool paused) { SetFlag(kPaused, paused); }
  void SetEnabled(bool enabled) { SetFlag(kSwitchedOff, !enabled); }
  void StopAll();
  void StartMetronome(Sch::Tick delay);

  void SetSmallMotor(int controller, int value);
  void SetLargeMotor(int controller, int value);
  void SetMotors(int controller, int small, int large);
  void SetBusy(int controller, int busy);
  void PlayPattern(int controller, int pattern);
  void PlayerPattern(const Player* player, Pattern pattern);
  /// The patterns of a player's autocatch, bump, cripple and neutralize, and of a caught powerup.
  void PlayerPattern0(const Player* player) { PlayerPattern(player, kAutocatch); }
  void PlayerPattern1(const Player* player) { PlayerPattern(player, kBump); }
  void PlayerPattern2(const Player* player) { PlayerPattern(player, kCrippled); }
  void PlayerPattern3(const Player* player) { PlayerPattern(player, kNeutralized); }
  void PlayerPattern4(const Player* player) { PlayerPattern(player, kCaughtPowerup); }

  uint8_t GetFlags() const { return mFlags; }
  int64_t GetPulseDuration() const { return mPulseDuration; }
  int GetPulsePeriod() const { return mPulsePeriod; }

  /// The command steps.
  void BeginMetronome();
  void Pulse();

 private:
  struct Motors {
    int busy = 0;
    int large = 0;
    int small = 0;
  };
  struct PatternInfo {
    int small = 0;
    int large = 0;
    int count = 0;
    int length = 0;
  };

  void LoadSettings();
  void SetFlag(uint8_t flag, bool on);
  void AllMotorsOff();
  bool Allowed() const { return mFlags == 0; }
  bool Ticking() const { return mFlags == 0 || mFlags == kPaused; }
  Motors* Controller(int controller);
  void Apply(int controller);

  uint8_t mFlags = 0;
  std::vector<Motors> mControllers;
  std::array<PatternInfo, 5> mPatterns{};
  int64_t mPulseDuration = 0;
  int mPulsePeriod = Sch::kTicksPerBeat;
};
