#pragma once

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Clock.h"

class PhraseMgr;
class Player;
class Quantizer;
class TrackData;
struct AutoCatchMsg;
struct DeployedPowerupMsg;
struct InvalidateSeekerMsg;
struct PitchRiffMsg;
struct TrackSelectMsg;

/// Judges the presses of the front player of a catch track against the track's gems, counts the bars caught cleanly,
/// shows the phrase to go for (the seeker) and captures phrases and sections for the player. Everything it reports
/// goes through its own source; muffed phrases and powerups also go to the player itself, caught bars only to it.
class GenericCatcher : public MsgSink, public MsgSource {
 public:
  virtual void Start() {}
  virtual void Stop() {}
  virtual void SetAllOwners(int unused, Player* player) = 0;
  /// No phrase attempt is under way.
  virtual bool IsIdle() const = 0;
};

class Catcher : public GenericCatcher {
 public:
  /// `slop` is the catch window on either side of a gem, in ticks.
  Catcher(PhraseMgr& phraseMgr, const Quantizer& quantizer, const TrackData& track, Sch::TickClock& clock,
          int phraseBars, Sch::Tick slop);
  ~Catcher() override;

  void OnMsg(Message& message) override;
  /// Posts the first gem check, and in network play the first mirrored gem.
  void Start() override;
  void Stop() override;
  void SetAllOwners(int unused, Player* player) override;
  bool IsIdle() const override { return mBarsCaught == 0; }

  Player* GetPlayer() const { return mPlayer; }
  Sch::Tick GetSlop() const { return mSlop; }

 protected:
  virtual void Miss(Sch::Tick tick, int lane);
  virtual void Hit(Sch::Tick tick, int lane);
  /// Captures the phrase that ends with `lastBar`.
  virtual void Capture(int lastBar, int bars, bool automatic) = 0;
  virtual void OnBarCaught(int bar) = 0;

  /// Sends a message, then hands it to the player's own sink.
  void Award(Message& message);

  PhraseMgr& mPhraseMgr;
  const TrackData& mTrackData;
  Player* mPlayer;
  int mTrack;

 private:
  class CheckGemCmd;
  class FakeGemCmd;

  void OnPitch(const PitchRiffMsg& press);
  void OnTrackSelect(const TrackSelectMsg& select);
  void OnAutoCatch(AutoCatchMsg& autoCatch);
  void OnInvalidateSeeker(const InvalidateSeekerMsg& invalidate);
  void OnDeployed(const DeployedPowerupMsg& deployed);

  int BarOf(Sch::Tick tick) const;
  bool IsCatchable(int bar) const;
  Sch::Tick SnapToGem(Sch::Tick tick) const;
  Sch::Tick NextGemTick(Sch::Tick tick) const;
  Sch::Tick CheckTick(Sch::Tick gemTick) const;
  void CompleteBar(int bar, int nextGemBar);
  void ScheduleCheck(Sch::Tick tick);
  void PostGem(Sch::Tick gemTick);
  void EnterBar(int bar);
  void MuffPhrase(int bar, Sch::Tick tick);
  void Retarget(int bar);
  void SetPhrase(int first, int bars);
  void SeekerOff();
  void ScheduleFakeGem(Sch::Tick tick);
  void FakeGem(Sch::Tick gemTick);

  Sch::TickClock& mClock;
  Sch::CmdID mCheckCmdId, mFakeGemCmdId;
  /// Divides ticks into bars; the bars are turned back into ticks at 1920 a bar.
  int mTicksPerBar;
  int mPhraseBars;
  Sch::Tick mSlop;
  Sch::Tick mLastCaughtTick = -1;
  Sch::Tick mLastMissTick = -1;
  Sch::Tick mLastFakeGemTick = -1;
  int mBarHits = 0;
  int mBarMisses = 0;
  int mBarSpoiled = 0;
  int mCurrentBar = 0;
  int mBarsCaught = 0;
  int mLastMuffedBar = -1;
  int mPhraseStart = 0;
  int mPhraseEnd = 0;
  bool mPhraseActive = false;
};

/// Solo play: phrases of two bars, and a capture wins the whole section.
class SingleCatcher : public Catcher {
 public:
  SingleCatcher(PhraseMgr& phraseMgr, const Quantizer& quantizer, const TrackData& track, Sch::TickClock& clock,
                Sch::Tick slop)
      : Catcher(phraseMgr, quantizer, track, clock, 2, slop) {}

 protected:
  void Capture(int lastBar, int bars, bool automatic) override;
  void OnBarCaught(int bar) override;
};

/// Every other play mode: bars are won one by one.
class MultiCatcher : public Catcher {
 public:
  MultiCatcher(PhraseMgr& phraseMgr, const Quantizer& quantizer, const TrackData& track, Sch::TickClock& clock,
               Sch::Tick slop)
      : Catcher(phraseMgr, quantizer, track, clock, 1, slop) {}

 protected:
  void Capture(int lastBar, int bars, bool automatic) override;
  void OnBarCaught(int) override {}
};
