#pragma once

#include "vorn/core/msg/MsgSource.h"
#include "vorn/gameplay/PlayContext.h"
#include "vorn/music/muse/Tasks.h"

class PhraseMgr;
class Player;
class Quantizer;
class TrackData;
struct EraseMsg;
struct PitchRiffMsg;
struct TrackSelectMsg;

/// Turns the presses of the player on a freely played track into music and into the track's phrases. It has a bar
/// tick, which its score-track graph starts and stops; being a task it is shared, so hold it in a `RefPtr`.
class Pitcher : public MsgSink, public MsgSource, public TickTask {
 public:
  explicit Pitcher(Sch::TickClock& clock) : TickTask(&clock, Sch::kTicksPerBar, false) {}
  ~Pitcher() override { Stop(); }

 protected:
  /// The bars that an erase press covers, from `first` to before `end`: its own bar, or on a repeated press its
  /// whole section.
  struct ErasedBars {
    int first = 0;
    int end = 0;
    bool any = false;  ///< whether a phrase went
  };

  /// Deletes the phrases of `eraser`, and those of nobody, in the bars that `erase` covers, and plays the erase
  /// sound when one went.
  static ErasedBars EraseBars(PhraseMgr& phrases, const TrackData& track, const EraseMsg& erase, const Player* eraser);
};

/// A riff track's pitcher: every press plays the riff that the level holds for the lane and writes it into the bar's
/// phrase as a gem, so that the player composes the bar. In a scored game only inside a freestyle range.
class NotePitcher : public Pitcher {
 public:
  static constexpr int kLoopBars = 2;

  NotePitcher(PhraseMgr& phraseMgr, const Quantizer& quantizer, Sch::TickClock& clock, const TrackData& track,
              bool gameRules, bool editOwnBars);

  void OnMsg(Message& message) override;

 protected:
  bool OnTick(Sch::Tick tick) override;

 private:
  void OnPitch(const PitchRiffMsg& press);
  void OnErase(const EraseMsg& erase);
  void OnTrackSelect(const TrackSelectMsg& select);
  bool CanEdit(int bar, int current);
  void AddNote(int lane, Sch::Tick tick);
  void UpdateSeeker(int bar, bool force);
  void SeekerOff();

  PhraseMgr& mPhraseMgr;
  const Quantizer& mQuantizer;
  int mTrack;
  Player* mPlayer;
  Sch::Tick mLastNoteTick = Sch::kUnsetTick;
  int mEditBar = -1;
  bool mGameRules;
  int mLoopBars = kLoopBars;
  bool mEditOwnBars;
  const TrackData& mTrackData;
};
