#pragma once

#include <array>
#include <vector>

#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/msg/MusicMsgs.h"

class Player;
struct TrackSelectMsg;

/// What a mixer asks of the running game.
class MixerGame {
 public:
  virtual bool IsWon() const = 0;
  virtual bool IsNullPlayer(const Player& player) const = 0;
  /// Whether this is the local player on the first controller, around whom tracks are panned.
  virtual bool IsListener(const Player& player) const = 0;

 protected:
  ~MixerGame() = default;
};

/// Owns a track's expression and, in levels that want it, its pan; all other MIDI passes. Expression is the product of
/// four factors, of which the last lowers a track that nobody plays as more and more tracks are captured.
class Mixer : public MsgSink {
 public:
  /// The track of a backing or intro mixer.
  static constexpr int kNoTrack = -1;

  /// The controllers that a mixer consumes. Any value above 0 mutes.
  static constexpr uint8_t kMuteController = 46;
  static constexpr uint8_t kFirstFactorController = 47;

  /// Reads the current level's panning and attenuations.
  Mixer(int track, uint8_t channel, const MixerGame& game);

  void SetOutput(MsgSink* output) { mOutput = output; }

  void OnMsg(Message& message) override;

 private:
  static constexpr uint8_t kFull = 127;
  static constexpr int kPresence = 3;

  void OnMidi(StdMidiMsg& message);
  void OnTrackSelect(const TrackSelectMsg& message);
  void UpdatePresence();
  void SetFactor(int factor, uint8_t value);
  void SetMuted(bool muted);
  void SendController(uint8_t controller, uint8_t value);

  int mTrack;
  uint8_t mChannel;
  const MixerGame& mGame;
  MsgSink* mOutput = nullptr;
  bool mWackoPanning;
  std::vector<int> mAttenuations;

  const Player* mPlayer = nullptr;  ///< Also null for the null player.
  int mCapturedTracks = 0;
  std::array<uint8_t, 4> mFactors{kFull, kFull, kFull, kFull};
  uint8_t mExpression = kFull;
  bool mMuted = false;
};
