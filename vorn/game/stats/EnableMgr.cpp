/*
 * Answers whether a track may be played at a bar and sends invalidation messages when that may
 * have changed. GameEnableMgr turns phrase ownership at a song bar into one flag per main track
 * and checks a track's criteria against those flags. LocalJamEnableMgr ignores ownership and
 * searches vocal tracks for sounding notes with a NoteFinder.
 */
#include "vorn/game/stats/EnableMgr.h"

#include "vorn/core/msg/MusicMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Gamer.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/ScoreTrackGraph.h"
#include "vorn/gameplay/phrases/PhraseDatabase.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/script/ScriptEval.h"

namespace {

constexpr int kNever = -1;

PlayMap* CurrentPlayMap() {
  GrooveWorld* world = GrooveWorld::Get();
  return world ? world->GetPlayMap() : nullptr;
}

}  // namespace

GameEnableMgr::GameEnableMgr(ExprId criteria, int trackCount, Gamer* owner, bool permanent)
    : GameEnableMgr(trackCount, owner, permanent) {
  ReadCriteria(criteria);
}

GameEnableMgr::GameEnableMgr(int trackCount, Gamer* owner, bool permanent)
    : mTrackCount(std::max(trackCount, 0)),
      mCriteria(mTrackCount),
      mOpenBefore(mTrackCount, -1),
      mOwner(owner),
      mPlayMap(CurrentPlayMap()),
      mPermanent(permanent) {}

void GameEnableMgr::ReadCriteria(ExprId expression) {
  mCriteria.assign(mTrackCount, {});
  for (int i = 0; i < mTrackCount; ++i) {
    std::vector<int> listed;
    ScriptEvalIntList(listed, expression, i + 1);
    // Scripts count from 1, the stored criteria from 0: a list of 1, 3 and 9 becomes 0, 2 and
    // kNever, and that last entry keeps the criteria unmet.
    for (int track : listed) {
      // Criteria name main tracks 1 to 8; anything else can never be met.
      mCriteria[i].push_back(track >= 1 && track <= kStateTracks ? track - 1 : kNever);
    }
  }
}

GameEnableMgr::States GameEnableMgr::ComputeStates(int songBar) const {
  States states{};
  for (int t = 0; t < kStateTracks; ++t) {
    ScoreTrackGraph* graph = mOwner ? mOwner->GetGraph(t) : nullptr;
    if (!graph) continue;
    const Player* owner = graph->GetPhraseDatabase().GetOwner(songBar);
    states[t] = owner && !owner->IsNull();
  }
  return states;
}

bool GameEnableMgr::DependenciesMet(int track, const States& states) const {
  for (int needed : mCriteria[track]) {
    // kNever has to be tested first, since as an index it would lie before the array. Empty
    // criteria skip the loop and count as met.
    if (needed == kNever || !states[needed]) return false;
  }
  return true;
}

bool GameEnableMgr::IsTrackEnabled(int track, int playBar) {
  if (!IsTrack(track)) return false;
  // The bound is in play bars, so it is checked before the bar is mapped to a song bar. It is
  // exclusive: 8 opens bars 0 to 7.
  if (playBar < mOpenBefore[track]) return true;
  if (mCriteria[track].empty()) return true;
  const int songBar = mPlayMap ? mPlayMap->Normalize(playBar) : playBar;
  return DependenciesMet(track, ComputeStates(songBar));
}

void GameEnableMgr::OnPhraseOwnersChanged(int changed, int songBar, Player* previousOwner) {
  States states = ComputeStates(songBar);
  std::vector<bool> now(mTrackCount);
  for (int i = 0; i < mTrackCount; ++i) now[i] = DependenciesMet(i, states);
  // The database already holds the new owner, so the state before the change is rebuilt by putting
  // back the previous owner's flag for the changed track alone. Tracks whose answer differs
  // between the two states are the ones to update.
  if (changed >= 0 && changed < kStateTracks) states[changed] = previousOwner && !previousOwner->IsNull();
  for (int i = 0; i < mTrackCount; ++i) {
    if (DependenciesMet(i, states) == now[i]) continue;
    if (mPermanent) {
      // This clears the criteria, and empty criteria are met under any ownership, so later changes
      // do not flip the track back.
      EnableUntil(i, 0, -1);
    } else {
      Invalidate(i, songBar, songBar + 1);
    }
  }
}

void GameEnableMgr::EnableUntil(int track, int from, int to) {
  if (!IsTrack(track)) return;
  if (from > to) {
    mCriteria[track].clear();
  } else {
    mOpenBefore[track] = to;
  }
  Invalidate(track, 0, mPlayMap ? mPlayMap->GetLength() : 0);
}

void GameEnableMgr::ResetTrack(int track) {
  // Bars below mOpenBefore stay open, since IsTrackEnabled checks that bound before the criteria.
  if (IsTrack(track)) mCriteria[track] = {kNever};
}

void GameEnableMgr::Invalidate(int track, int from, int to) {
  if (MsgSource* source = mOwner ? mOwner->GetTrackSource(track) : nullptr) {
    source->Send(InvalidateTrackMsg(from, to, track));
  }
}

LocalJamEnableMgr::LocalJamEnableMgr() {
  GrooveWorld* world = GrooveWorld::Get();
  LevelData* level = world ? world->GetLevelData() : nullptr;
  if (!level) return;
  // Tracks that the level does not have stay null and count as not owned.
  for (int t = 0; t < std::min(kStateTracks, level->GetNumTracks()); ++t) mTracks[t] = level->GetTrack(t);
}

bool LocalJamEnableMgr::IsTrackEnabled(int track, int playBar) {
  if (track < 0 || track >= kStateTracks || !mTracks[track]) return false;
  const TrackData& data = *mTracks[track];
  if (data.GetMode() != TrackMode::Vocal) return true;
  NoteFinder finder;
  // A note begun in the previous bar counts if it ends past the bar line: started 100 ticks before
  // the line, it counts with a length of 150 but not with 100. Bar 0 has no bar before it.
  if (playBar > 0) finder.Scan(data.MidiAt(playBar - 1), Sch::kTicksPerBar);
  finder.Scan(data.MidiAt(playBar), 0);
  return finder.Found();
}

// mFound is not cleared here, so successive scans add up and a new question needs a new finder.
void NoteFinder::Scan(const MuseEvents& events, Sch::Tick threshold) {
  mThreshold = threshold;
  for (const auto& event : events) {
    if (!event.value) continue;
    mEventTick = event.tick;
    Receive(*event.value);
  }
}

void NoteFinder::OnMsg(Message& message) {
  const auto* note = message.As<NoteMsg>();
  if (!note) return;
  const Sch::Tick start = mEventTick;
  const Sch::Tick end = AddTicks(start, note->duration);
  // Both comparisons are strict: with a threshold of 0, a note at tick 0 counts if its length is
  // above 0.
  if (mThreshold < start || mThreshold < end) mFound = true;
}
