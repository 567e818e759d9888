#pragma once

#include <vector>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Tick.h"
#include "vorn/music/level/TrackData.h"

class MultiMuse;

/// Measures the lowest and highest note of the `NoteMsg`s it hears; 127 and 0 while it has heard none.
class RiffRangeFinder : public MsgSink {
 public:
  void OnMsg(Message& message) override;

  int low = 127;
  int high = 0;
};

/// The range of a phrase's notes, as a fresh finder measures it.
void FindRange(const MultiMuse& phrase, int& low, int& high);
/// The first and last note; 20 and 120 for an empty chord.
void HarmonyRange(const Harmony& harmony, int& low, int& high);
/// The nearest chord note; half-way goes down.
int HarmonySnap(const Harmony& harmony, int note);

/// Moves every note of an axe riff by an amount that the stick chooses and snaps it onto the chord that the track holds
/// at that moment. A note-off carries the pitch that its note-on got.
class PitchPicker : public MsgSink, public MsgSource {
 public:
  explicit PitchPicker(const TrackData& track);

  void OnMsg(Message& message) override;

  int PickPitch(Sch::Tick tick, int key) const;

 private:
  struct KeyPitch {
    int key, pitch;
  };

  int CachedPitch(Sch::Tick tick, int key);
  void NoteOn(Sch::Tick tick, uint8_t status, int key, uint8_t velocity);
  void NoteOff(Sch::Tick tick, uint8_t status, int key);

  const TrackData& mTrackData;
  int mAxisScale = 512;
  std::vector<KeyPitch> mActive;
  std::vector<KeyPitch> mCache;
  Sch::Tick mCacheTick = -1;
  int mRiffLow = 60, mRiffHigh = 60;
  int mTrack;
  Player* mPlayer;
};
