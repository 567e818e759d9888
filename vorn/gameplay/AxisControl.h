#pragma once

#include <array>

#include "vorn/core/msg/MsgSource.h"

class TrackData;

/// Remembers each player's now-bar height on an axe track and announces it when the stick moves on the track or a
/// player arrives there.
class AxisControl : public MsgSink, public MsgSource {
 public:
  explicit AxisControl(const TrackData& track);

  void OnMsg(Message& message) override;

 private:
  int mTrack;
  std::array<float, 4> mHeight{0.5f, 0.5f, 0.5f, 0.5f};
};
