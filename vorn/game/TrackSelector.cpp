/*
 * Keeps one record per player with its track, its place in that track's queue and a tag. Input
 * messages arrive in OnMsg and become SelectTrack or Bump calls, which renumber the queues and
 * announce the records they touch. Poll sends the whole state at intervals, and Reconcile takes
 * such a state from a packet and overwrites the records that differ.
 */
#include "vorn/game/TrackSelector.h"

#include <algorithm>
#include <set>

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Player.h"
#include "vorn/net/Packets.h"

TrackSelector::TrackSelector(const std::vector<Player*>& players, bool silent) : mSilent(silent) {
  for (Player* player : players) mRecords.push_back({player, player->GetTrack(), 0, 0});
}

int TrackSelector::Now() const {
  GrooveWorld* world = GrooveWorld::Get();
  return world ? static_cast<int>(world->GetClock().GetTick()) : 0;
}

TrackSelector::Record* TrackSelector::FindRecord(const Player* player) {
  for (Record& record : mRecords)
    if (record.player == player) return &record;
  return nullptr;
}

void TrackSelector::Announce(const Record& record, int tick) {
  Send(TrackSelectMsg(tick, record.player, record.track, record.order, record.tag));
}

void TrackSelector::AnnounceEmpty(int track, int tick) { Send(TrackSelectMsg(tick, &NullPlayer::Get(), track, 0, 0)); }

// Puts the player at the end of the new track's queue and closes the gap in the old one. If the
// player at place 1 leaves a queue of 0, 1 and 2, the last moves up to 1 and the first stays.
bool TrackSelector::SelectTrack(Player* player, int track, int tag) {
  Record* r = FindRecord(player);
  if (!r) return false;
  // A silent selector takes over the tag even if the track turns out to be the same.
  if (mSilent) r->tag = tag;
  if (r->track == track) return false;
  r->tag = tag;
  const int tick = Now();
  // The old track and place are kept because the record is overwritten before the loop that closes
  // the gap.
  const int oldTrack = r->track;
  const int oldOrder = r->order;
  int order = 0;
  // With places 0 and 1 taken the player gets 2; on an empty track the order stays 0.
  for (const Record& q : mRecords)
    if (&q != r && q.track == track) order = std::max(order, q.order + 1);
  r->track = track;
  r->order = order;
  bool occupied = false;
  for (Record& q : mRecords) {
    if (&q == r || q.track != oldTrack) continue;
    occupied = true;
    if (q.order > oldOrder) {
      --q.order;
      if (!mSilent) Announce(q, tick);
    }
  }
  if (!mSilent) {
    // No record is left to announce an emptied track, so it is announced under the null player.
    if (!occupied) AnnounceEmpty(oldTrack, tick);
    Announce(*r, tick);
  }
  return true;
}

// Moves the player to place 0 and pushes back those who were ahead. From place 2, the players at 0
// and 1 go to 1 and 2, while those behind keep their places.
bool TrackSelector::Bump(Player* player, int tag) {
  Record* r = FindRecord(player);
  if (!r) return false;
  if (mSilent) r->tag = tag;
  if (r->order == 0) return false;
  r->tag = tag;
  const int tick = Now();
  Player* bumped = nullptr;
  for (Record& q : mRecords) {
    if (&q == r || q.track != r->track || q.order >= r->order) continue;
    // The front player has to be noted before the increment moves it off place 0.
    if (q.order == 0) bumped = q.player;
    ++q.order;
    if (!mSilent) Announce(q, tick);
  }
  r->order = 0;
  if (!mSilent) {
    Announce(*r, tick);
    Send(DeployedPowerupMsg(PowerupType::Bumper, r->player, bumped, 0, 0, r->track));
    if (GrooveWorld* world = GrooveWorld::Get()) {
      BumpPacket packet(r->player, r->tag, r->track);
      world->SendToGame(packet);
    }
  }
  return true;
}

void TrackSelector::Rotate(Player* player, int delta) {
  Record* r = FindRecord(player);
  if (!r) return;
  // The second remainder wraps negative results: from track 0, a delta of -1 gives -1 and then 7.
  // A player on no track, at -1, goes to 0 or to 6.
  SelectTrack(player, ((r->track + delta) % kTrackCount + kTrackCount) % kTrackCount, r->tag + 1);
}

void TrackSelector::SendTracksUpdate(bool bump) {
  TracksUpdatePacket packet(true, bump);
  for (const Record& record : mRecords)
    packet.entries.push_back({record.player->GetNumber(), record.track, record.order, record.tag});
  if (GrooveWorld* world = GrooveWorld::Get()) world->SendToGame(packet);
  mLastSend = mPollCount;
}

void TrackSelector::Poll() {
  ++mPollCount;
  // Counting from 0, the first update goes out on poll 31. Any other call of SendTracksUpdate
  // restarts the wait.
  if (mPollCount > mLastSend + kPollsBetweenUpdates) SendTracksUpdate(false);
}

void TrackSelector::Reconcile(const TracksUpdatePacket& packet) {
  constexpr int kTagBits = 0x3FFF;
  for (const auto& entry : packet.entries) {
    Player* player = Player::FindById(entry.playerId);
    const Record* r = player ? FindRecord(player) : nullptr;
    // One mismatched tag on a player with a controller here drops the whole packet. This pass runs
    // before any record changes, so a late mismatch cannot leave half of the packet applied. Only
    // the low 14 bits count: a tag of 16385 matches 1.
    if (r && player->GetController() != Player::kNoController && (r->tag & kTagBits) != entry.tag) return;
  }
  std::set<int> oldTracks, newTracks;
  std::vector<Record*> changed;
  Player* bumper = nullptr;
  Player* bumped = nullptr;
  int bumpTrack = 0;
  for (const auto& entry : packet.entries) {
    Player* player = Player::FindById(entry.playerId);
    Record* r = player ? FindRecord(player) : nullptr;
    // A record for a player that is not in this game, or for a track that does not exist, is no state of ours.
    if (!r || entry.track < -1 || entry.track >= kTrackCount) continue;
    // Both sets also take in records that do not change, or a track where a player stays could be
    // announced as empty.
    oldTracks.insert(r->track);
    newTracks.insert(entry.track);
    if (r->track == entry.track && r->order == entry.order) continue;
    if (r->track != entry.track) {
      r->track = entry.track;
    } else {
      // Within one track, the player arriving at place 0 is taken as the bumper and the one
      // leaving it as the bumped.
      if (entry.order == 0) bumper = r->player, bumpTrack = r->track;
      if (r->order == 0) bumped = r->player;
    }
    r->order = entry.order;
    changed.push_back(r);
  }
  const int tick = Now();
  for (int track = 0; track < kTrackCount; ++track)
    if (oldTracks.contains(track) && !newTracks.contains(track)) AnnounceEmpty(track, tick);
  // Announcements wait until every record is updated, so a listener that looks at the records sees
  // the finished state.
  for (const Record* r : changed) Announce(*r, tick);
  if (packet.bump && bumper && bumped) Send(DeployedPowerupMsg(PowerupType::Bumper, bumper, bumped, 0, 0, bumpTrack));
}

void TrackSelector::OnMsg(Message& message) {
  Dispatch(
      message,
      [&](const RotLeftMsg& rotate) {
        if (rotate.player && rotate.player->GetController() != Player::kNoController) Rotate(rotate.player, -1);
      },
      [&](const RotRightMsg& rotate) {
        if (rotate.player && rotate.player->GetController() != Player::kNoController) Rotate(rotate.player, 1);
      },
      [&](BumpMsg& bump) {
        Record* r = FindRecord(bump.player);
        if (r && Bump(bump.player, r->tag + 1)) bump.handled = true;
      },
      [&](const TracksUpdatePacket& packet) { Reconcile(packet); },
      [&](const PlayerLeftGameMsg& left) {
        // Track -1 takes the player out of its queue, but the record stays in the list.
        if (Player* player = Player::FindById(left.playerId)) SelectTrack(player, -1, 0);
      });
}
