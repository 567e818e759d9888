#pragma once

#include <vector>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Tick.h"
#include "vorn/gameplay/phrases/Phrase.h"
#include "vorn/music/muse/Periodical.h"

class PhraseMgr;
class Quantizer;
class TrackData;
struct PlayContext;
struct StdMidiMsg;

/// Records what a player plays on a free instrument into phrases, a bar at a time. A periodical tells it of each bar.
class PhraseMaker : public MsgSink, public MsgSource, public PeriodicalOwner {
 public:
  Sch::Tick StartTick() const override { return 0; }
};

/// The axe's maker. When the player plays in a new bar it opens a phrase there in the player's name and reports the
/// bar as caught; the MIDI of the axe then goes in with the stick's movement, and at the end of the bar the phrase
/// goes to the phrase manager.
class AxePhraseMaker : public PhraseMaker {
 public:
  /// Bar n is reported at tick 1920 n + 6, when everything of the bar before has arrived.
  static constexpr Sch::Tick kBarDelay = 6;

  AxePhraseMaker(PhraseMgr& phraseMgr, const Quantizer& quantizer, const TrackData& track, const PlayContext& context);
  ~AxePhraseMaker() override;

  void OnMsg(Message& message) override;
  Sch::Tick StartTick() const override { return kBarDelay; }
  void OnBar(int bar) override;

  bool IsBarEditable(int bar);
  void Erase(Player* player, Sch::Tick tick, bool wholeSection);

 private:
  struct HeldNote {
    uint8_t note, velocity;
    Sch::Tick tick;
  };

  void OnMidi(const StdMidiMsg& midi);
  void OpenBar(Sch::Tick tick);
  void Record(const MuseMsg& message);
  void FinishPhrase();
  void SeekerOff();

  PhraseMgr& mPhraseMgr;
  int mTrack;
  uint8_t mChannel;
  RefPtr<Phrase> mPhrase;
  int mBar = -1;
  Player* mPlayer;
  std::vector<HeldNote> mHeldNotes;
  const TrackData& mTrackData;
  const PlayContext& mContext;
  bool mBankSwap;
  float mAxis = 0.5f;
  uint8_t mLastProgram = 255;
};
