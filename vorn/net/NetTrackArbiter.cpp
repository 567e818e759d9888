/*
 * Turns track requests from local messages and from packets into changes on a single
 * `TrackSelector`, and has it send its table when a selection took effect. A local request travels
 * through the game clock before it reaches `Select`, while a guest's update reaches it directly.
 * Bumps and departures work on the selector without passing through `Select`.
 */
#include "vorn/net/NetTrackArbiter.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/core/time/Command.h"
#include "vorn/game/TrackSelector.h"
#include "vorn/game/players/Player.h"
#include "vorn/net/Packets.h"

NetTrackArbiter::NetTrackArbiter(const std::vector<Player*>& players)
    : mSelector(std::make_unique<TrackSelector>(players, true)), mSelf(std::make_shared<NetTrackArbiter*>(this)) {}

// Empties the shared slot first, so that even someone who holds a strong reference to it at this
// moment finds null instead of a dangling arbiter.
NetTrackArbiter::~NetTrackArbiter() { *mSelf = nullptr; }

void NetTrackArbiter::Poll() { mSelector->Poll(); }

void NetTrackArbiter::Select(Player* player, int track, int tag) {
  // A player of no record, or one that names no player, changes nothing.
  if (!player || !mSelector->FindRecord(player)) return;
  // `SelectTrack` tells whether the request changed anything; a refused or repeated one causes no
  // traffic.
  if (mSelector->SelectTrack(player, track, tag)) mSelector->SendTracksUpdate(false);
}

void NetTrackArbiter::OnMsg(Message& message) {
  Dispatch(
      message,
      [&](const TrackSelectMsg& select) {
        Player* player = select.player;
        // A player numbered -1 is ignored, and without a game clock the request is dropped, not
        // applied at once.
        if (!player || player->GetNumber() == -1) return;
        Sch::TickClock* clock = TheApp().GetGameClock();
        if (!clock) return;
        std::weak_ptr<NetTrackArbiter*> self = mSelf;
        const int track = select.track;
        const int tag = select.tag;
        clock->PostIn(Sch::MakeCommand("TrackSelectCmd",
                                       [self, player, track, tag] {
                                         if (auto arbiter = self.lock(); arbiter && *arbiter) {
                                           (*arbiter)->Select(player, track, tag);
                                         }
                                       }),
                      kLocalDelay);
      },
      [&](const PlayerUpdatePacket& update) { Select(update.player.Get(), update.trk, update.v); },
      [&](const BumpPacket& bump) {
        Player* victim = bump.player.Get();
        if (!victim || !mSelector->FindRecord(victim)) return;
        // The victim's new track is published before the bump is applied. The second send is
        // unconditional, so a bump is announced even when the track stayed the same.
        if (mSelector->SelectTrack(victim, bump.tr, bump.v)) mSelector->SendTracksUpdate(false);
        mSelector->Bump(victim, bump.v);
        mSelector->SendTracksUpdate(true);
      },
      [&](const PlayerLeftGameMsg& left) {
        Player* player = Player::FindById(left.playerId);
        if (player && mSelector->FindRecord(player)) mSelector->SelectTrack(player, -1, 0);
      });
}
