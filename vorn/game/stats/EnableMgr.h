#pragma once

#include <array>
#include <vector>

#include "vorn/core/ExprId.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/time/Tick.h"
#include "vorn/music/muse/MultiMuse.h"

class Gamer;
class PlayMap;
class Player;
class TrackData;

/// Decides, track by track and bar by bar, whether a track may be played, and tells the views when that changes.
class EnableMgr {
 public:
  static constexpr int kStateTracks = 8;

  virtual ~EnableMgr() = default;

  /// After the phrase database holds the new owner.
  virtual void OnPhraseOwnersChanged(int track, int songBar, Player* previousOwner) = 0;
  /// A `from` beyond `to` opens the track for good.
  virtual void EnableUntil(int /*track*/, int /*from*/, int /*to*/) {}
  virtual void ResetTrack(int /*track*/) {}
  virtual bool IsTrackEnabled(int track, int playBar) = 0;
};

/// A track is enabled at a song bar when every track of its criteria owns its phrase there. The rules can also open a
/// track up to a bar, or block it. Criteria name main tracks; -1 means never.
class GameEnableMgr : public EnableMgr {
 public:
  /// Reads the criteria of tracks 1 to `trackCount` from the scripts.
  GameEnableMgr(ExprId criteria, int trackCount, Gamer* owner, bool permanent);
  /// Every track is always enabled.
  GameEnableMgr(int trackCount, Gamer* owner, bool permanent);

  void OnPhraseOwnersChanged(int track, int songBar, Player* previousOwner) override;
  void EnableUntil(int track, int from, int to) override;
  void ResetTrack(int track) override;
  bool IsTrackEnabled(int track, int playBar) override;

  const std::vector<int>& Criteria(int track) const { return mCriteria.at(track); }

 private:
  using States = std::array<bool, kStateTracks>;

  void ReadCriteria(ExprId expression);
  States ComputeStates(int songBar) const;
  bool DependenciesMet(int track, const States& states) const;
  bool IsTrack(int track) const { return track >= 0 && track < mTrackCount; }
  void Invalidate(int track, int from, int to);

  int mTrackCount;
  std::vector<std::vector<int>> mCriteria;
  std::vector<int> mOpenBefore;
  Gamer* mOwner;
  PlayMap* mPlayMap;
  bool mPermanent;
};

/// In jams a vocal track is enabled where a note of it sounds; every other track always.
class LocalJamEnableMgr : public EnableMgr {
 public:
  LocalJamEnableMgr();

  void OnPhraseOwnersChanged(int, int, Player*) override {}
  bool IsTrackEnabled(int track, int playBar) override;

 private:
  std::array<TrackData*, kStateTracks> mTracks{};
};

/// Tells whether a note of a bar's events sounds beyond a threshold.
class NoteFinder : public MsgSink {
 public:
  void Scan(const MuseEvents& events, Sch::Tick threshold);
  bool Found() const { return mFound; }

  void OnMsg(Message& message) override;

 private:
  bool mFound = false;
  Sch::Tick mThreshold = Sch::kUnsetTick;
  Sch::Tick mEventTick = 0;  ///< in the bar, of the event being scanned
};
