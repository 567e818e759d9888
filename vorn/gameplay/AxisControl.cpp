/*
 * Flips each stick value into a height (0.25 becomes 0.75) and stores it by player id whatever
 * track the move was for. Only moves on this track are sent at once; a later track selection sends
 * the stored height.
 */
#include "vorn/gameplay/AxisControl.h"

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/music/level/TrackData.h"

AxisControl::AxisControl(const TrackData& track) : mTrack(track.GetNumber()) {}

void AxisControl::OnMsg(Message& message) {
  Dispatch(
      message,
      [&](const AxisRegisterMsg& axis) {
        // A move without a player gets an index one past the end and is dropped, as is an id out
        // of range.
        const auto id = axis.player ? static_cast<unsigned>(axis.player->GetId()) : mHeight.size();
        if (id >= mHeight.size()) return;
        const float height = 1.0f - axis.value;
        mHeight[id] = height;
        if (axis.track == mTrack) Send(NowBarMsg(mTrack, axis.player, height));
      },
      [&](const TrackSelectMsg& select) {
        if (select.track != mTrack || !select.player || select.player->IsNull()) return;
        const auto id = static_cast<unsigned>(select.player->GetId());
        if (id < mHeight.size()) Send(NowBarMsg(mTrack, select.player, mHeight[id]));
      });
}
