/*
 * Replays a remote player's update packets as riff and axis messages. OnMsg compares the reported
 * lane with the last one to stop and start riffs, and passes the axis value to the filter, whose
 * output returns through OnFilteredValue. Messages it has no handler for go to the base class.
 */
#include "vorn/game/players/NetPlayer.h"

#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/net/Packets.h"

namespace {
/// Moves a player's points to 0 whatever they were.
constexpr int kDropAllPoints = -1'000'000;
}  // namespace

NetPlayer::NetPlayer(int id, int startTrack, const ZuStr& name, const ZuStr& userName, Sch::TickClock* clock)
    : Player(id, name, userName), mTrack(startTrack), mClock(clock), mFilter(clock, this, kFilterPeriod) {}

void NetPlayer::Start() {
  Player::Start();
  Send(TrackSelectMsg(mClock->GetTick(), this, mTrack, 0, 0));
}

void NetPlayer::OnMsg(Message& message) {
  const bool handled = Dispatch(
      message,
      [&](const PlayerUpdatePacket& update) {
        if (update.player.Get() != this) return;
        mLastGemCaught = update.caught;
        const int lane = update.btn;
        if (lane != mRiffLane) {
          const Sch::Tick now = mClock->GetTick();
          // The old lane stops before the new one starts: a change from 0 to 2 sends a stop for 0,
          // then a start for 2. A negative lane means none.
          if (mRiffLane >= 0) Send(StopRiffMsg(now, mRiffLane, this, mTrack));
          if (lane >= 0) Send(PitchRiffMsg(now, lane, this, mTrack));
          mRiffLane = lane;
        }
        if (mClock->IsRunning()) mFilter.SetTarget(update.reg);
      },
      [&](const TrackSelectMsg& select) {
        if (select.player != this) return;
        mTrack = select.track;
        mOrder = select.order;
        if (mTrack == kNoTrack) AddPoints(kDropAllPoints, true);
      });
  if (!handled) Player::OnMsg(message);
}

void NetPlayer::OnFilteredValue(float value) {
  // Only a changed filter value becomes a message.
  if (value == mLastAxisValue) return;
  Send(AxisRegisterMsg(mClock->GetTick(), this, value, mTrack));
  mLastAxisValue = value;
}
