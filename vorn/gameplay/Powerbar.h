#pragma once

#include <vector>

#include "vorn/core/msg/MsgSource.h"

class PhraseDatabase;
class PlayMap;
class Rand;
class TrackData;

/// Which bars of a track carry a powerup, for whoever captures them.
class PowerbarMgr : public MsgSource {
 public:
  /// A powerup type, or -1.
  virtual int GetPowerupAt(int playBar) const = 0;
};

/// Carries nothing: jams, the tutorial, and the free instruments.
class JamPowerbarMgr : public PowerbarMgr {
 public:
  int GetPowerupAt(int) const override { return -1; }
};

/// Lays its powerbar out once, from the world's generator, over bars of the track that have gems. A bar beyond one
/// pass of the song answers for its place in the first.
class GamePowerbarMgr : public PowerbarMgr {
 public:
  int GetPowerupAt(int playBar) const override;

 protected:
  struct Settings {
    bool simplified;
    int minGap, maxGap;
  };

  GamePowerbarMgr(PlayMap& playMap, const TrackData& track, Rand& random, int numPlayers, Settings settings);

 private:
  int ChooseType(int bar, int length, Rand& random, int numPlayers) const;

  std::vector<int> mEntries;
  bool mSimplified;
};

/// Multipliers and autocatchers, 8 to 15 bars apart.
class SoloPowerbarMgr : public GamePowerbarMgr {
 public:
  SoloPowerbarMgr(PlayMap& playMap, const TrackData& track, Rand& random, int numPlayers)
      : GamePowerbarMgr(playMap, track, random, numPlayers, {true, 8, 16}) {}
};

/// Every attack, 5 to 9 bars apart, with odds that change over the song and with the number of players.
class MultiPowerbarMgr : public GamePowerbarMgr {
 public:
  MultiPowerbarMgr(PlayMap& playMap, const TrackData& track, Rand& random, int numPlayers)
      : GamePowerbarMgr(playMap, track, random, numPlayers, {false, 5, 10}) {}
};
