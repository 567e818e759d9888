#pragma once

#include <memory>

#include "vorn/core/time/Clock.h"
#include "vorn/game/players/Player.h"

class PowerupCollectionI;
class PowerupPlacer;
class PlayerUpdatePacket;

/// A player at this console, played through one controller. It keeps the selected track and its place in the queue,
/// the capture streak and multiplier, hits and misses, the freestyle span, jam loop and ghost modes and its powerups,
/// announces every change to its sinks and, in network games, sends its state to the other consoles.
class LocalPlayer : public Player {
 public:
  LocalPlayer(int id, int controller, const ZuStr& name, const ZuStr& userName, Sch::TickClock* clock, int startTrack);
  ~LocalPlayer() override;

  /// A sink of the player also hears its powerup collection and placer.
  void AddSink(MsgSink* sink) override;
  void RemoveSink(MsgSink* sink) override;

  int GetController() const override { return mController; }
  int GetTrack() const override { return mTrack; }
  int GetTrackOrder() const override { return mTrackOrder; }
  bool IsLastGemCaught() const override { return mLastGemCaught; }
  void SetRiffTrack(int lane) override;
  void SetFreestyleSpan(int from, int to) override { mFreestyleFrom = from, mFreestyleTo = to; }
  bool IsFreestyle(int bar) const override { return mFreestyleFrom <= bar && bar < mFreestyleTo; }
  int GetLoopMode() const override { return mLoopMode; }
  void Start() override;
  void Stop() override;
  void FrameUpdate() override;
  void SetLastGemCaught() override;
  void ClearLastGemCaught() override;
  int GetMultiplier(int bar) const override;
  int GetLongestStreak() const override { return mLongestStreak; }
  float GetAccuracy() const override;
  int GetPlayMode() const override { return mPlayMode; }
  bool ClaimBar(int bar) override;

  /// The world gives each of its players its powerups before the game starts.
  void SetPowerups(std::unique_ptr<PowerupCollectionI> collection, std::unique_ptr<PowerupPlacer> placer);

  /// Jam games only.
  void SetLoopMode(int mode, Sch::Tick tick);
  void SetGhostMode(int mode);

  int GetStreak() const { return mStreak; }
  int GetStreakLevel() const { return mStreakLevel; }
  int GetBonus() const { return mBonus; }
  int GetHits() const { return mHits; }
  int GetMisses() const { return mMisses; }
  int GetGhostMode() const { return mGhostMode; }
  PowerupCollectionI* GetPowerups() const { return mPowerups.get(); }

  /// The per-bar step, run by the player's own command.
  void OnBarCommand(Sch::Tick tick);

  void OnMsg(Message& message) override;

 private:
  static constexpr int kMinFramesBetweenSends = 6;
  static constexpr int kMaxFramesBetweenSends = 61;
  /// Compared with the float change widened to double.
  static constexpr double kAxisThreshold = 0.05;

  void OnPhraseCaptured(int start, int end, bool countsForStreak);
  void ToggleLoop(Sch::Tick tick);
  void SendMultiplierState();
  void NetworkUpdate();
  void ScheduleBar(Sch::Tick tick);
  bool IsJam() const;

  Sch::TickClock* mClock;
  Sch::CmdID mBarCommand;
  int mController;
  int mTrack;
  int mTag = 0;
  int mTrackOrder = 0;
  int mLoopMode;
  int mGhostMode = 0;
  int mGameKind;
  int mPlayMode;
  int mFreestyleFrom = 0;
  int mFreestyleTo = 0;
  int mLastClaimedBar = -1;
  int mLastPhraseEnd = -1;
  int mLastCaughtBar = -1;
  int mStreak = 0;
  int mLongestStreak = 0;
  int mStreakLevel = 0;
  int mBonus = 0;
  int mBonusEnd = 0;
  int mLevelLimit;
  int mLastMissedBar = -1;
  int mHits = 0;
  int mMisses = 0;
  std::unique_ptr<PowerupCollectionI> mPowerups;
  std::unique_ptr<PowerupPlacer> mPlacer;
  float mAxisValue = 0;
  int mRiffLane = -1;
  int mLastSendFrame = 0;
  bool mLastGemCaught = false;
  std::unique_ptr<PlayerUpdatePacket> mLastUpdate;
  int mFrameCount = 0;
};
