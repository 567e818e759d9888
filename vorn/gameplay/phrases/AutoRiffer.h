#pragma once

#include <array>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Clock.h"

class AxePhraseMaker;
class Player;
class Quantizer;
class Riff;
class TrackData;

/// Turns the riff buttons of an axe track's player into music: while a button is held the riff that the track holds
/// for it plays again and again on the riff's grid. Riff starts and stops go to the player and the play view.
class AutoRiffer : public MsgSink, public MsgSource {
 public:
  static constexpr int kButtons = 4;

  AutoRiffer(Sch::TickClock& clock, const Quantizer& quantizer, const TrackData& track);
  ~AutoRiffer() override;

  /// Both are needed before the first riff: the synth hears an all-notes-off before each riff.
  void SetMusicSink(MsgSink* sink) { mMusicSink = sink; }
  void SetPhraseMaker(AxePhraseMaker* maker) { mPhraseMaker = maker; }

  void OnMsg(Message& message) override;

 private:
  class RepeatCmd;

  void StartRiff(Sch::Tick tick);
  void StopRiffing(Sch::Tick tick);
  void Announce(bool pressed);
  bool IsBarEditable(Sch::Tick tick) const;

  int mTrack;
  const Quantizer& mQuantizer;
  const TrackData& mTrackData;
  Riff* mRiff = nullptr;
  std::array<bool, kButtons> mHeld{};
  Sch::TickClock& mClock;
  Sch::CmdID mRepeatId;
  MsgSink* mMusicSink = nullptr;
  AxePhraseMaker* mPhraseMaker = nullptr;
  Player* mPlayer;
};
