#pragma once

#include "vorn/game/players/Player.h"
#include "vorn/music/muse/ActiveFilter.h"

namespace Sch {
class TickClock;
}

/// The mirror of a player at another console of a network game. What that console reports becomes the messages a
/// local player's input would make, so that every game object treats remote and local players alike.
class NetPlayer : public Player, public FilterLover {
 public:
  NetPlayer(int id, int startTrack, const ZuStr& name, const ZuStr& userName, Sch::TickClock* clock);

  int GetTrack() const override { return mTrack; }
  int GetTrackOrder() const override { return mOrder; }
  bool IsLastGemCaught() const override { return mLastGemCaught; }
  /// A remote player's notes are never judged here.
  bool IsFreestyle(int) const override { return true; }
  void Start() override;

  void OnMsg(Message& message) override;

 private:
  static constexpr Sch::Time kFilterPeriod = 30'000'000;

  void OnFilteredValue(float value) override;

  int mTrack;
  int mOrder = 0;
  int mRiffLane = -1;
  bool mLastGemCaught = false;
  Sch::TickClock* mClock;
  ActiveFilter mFilter;
  float mLastAxisValue = 0;
};
