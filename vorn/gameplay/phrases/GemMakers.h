#pragma once

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Tick.h"

class Phrase;
class Player;
class TrackData;
struct StdMidiMsg;

/// Turns what the front player of an axe or vocal track plays live into duration gems: a note is 80 ticks long, and a
/// held voice a begin and an end.
class AxeNewGemMaker : public MsgSink, public MsgSource {
 public:
  explicit AxeNewGemMaker(const TrackData& track);

  void OnMsg(Message& message) override;

 private:
  void OnMidi(const StdMidiMsg& midi);

  int mTrack;
  int mOpenSustain = 0;
  float mAxis = 0.5f;
  Player* mPlayer;
};

/// Turns the music of the stored phrases that the phrase manager shows into duration gems.
class AxeOldGemMaker : public MsgSink, public MsgSource {
 public:
  explicit AxeOldGemMaker(const TrackData& track);

  void OnMsg(Message& message) override;

 private:
  void Replay(Message& message);

  int mTrack;
  Sch::Tick mNow = Sch::kUnsetTick;
  Phrase* mPhrase = nullptr;
  Sch::Tick mSustainStart = 0;
  // Its own flag, since a sustain may open at tick 0 of the first bar: a start of 0 cannot stand for none open.
  bool mSustainOpen = false;
};
