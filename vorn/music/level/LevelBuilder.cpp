/*
 * Assembles a level in stages. The constructor reads the script into the play map and makes the
 * score tracks, `BeginTrack` hands out tracks to be filled, and `Finish` closes the score tracks
 * once their events are in.
 */
#include "vorn/music/level/LevelBuilder.h"

#include <ostream>

#include "vorn/core/ExprId.h"
#include "vorn/script/ScriptEval.h"

namespace {

// This is 120 beats per minute, and it stands until `SetTempo` is called again.
constexpr int kDefaultMicrosecondsPerBeat = 500'000;
/// A tutorial waits in the section that holds this bar.
constexpr int kTutorialHoldBar = 14;

}  // namespace

LevelBuilder::LevelBuilder(int numTracks) {
  const bool tutorial = ScriptEvalBool(ExprId::IsTutorial);
  SetTempo(kDefaultMicrosecondsPerBeat);
  ReadSections();
  for (int i = 0; i < numTracks; ++i) mScoreTracks.push_back(std::make_unique<TrackData>(i, mPlayMap, mMaxBarScore));
  // The form names sections by number, so the sections must be read first; the tutorial's hold is
  // set on the finished map.
  ReadSongForm();
  if (tutorial) mPlayMap.Hold(kTutorialHoldBar);
}

void LevelBuilder::ReadSections() {
  std::vector<int> bounds;
  std::vector<ZuStr> names;
  ScriptEvalIntList(bounds, ExprId::SectionBoundaries);
  ScriptEvalStringList(names, ExprId::SectionNames);
  // Makes the index below valid for every boundary: with five boundaries and three names, the last
  // two sections get empty names, and surplus names are dropped.
  names.resize(bounds.size());
  for (size_t i = 0; i < bounds.size(); ++i) mPlayMap.AddSection(bounds[i], names[i]);
}

void LevelBuilder::ReadSongForm() {
  std::vector<int> instances;
  ScriptEvalIntList(instances, ExprId::SectionInstances);
  for (const int section : instances) mPlayMap.AppendInstance(section);
  mPlayMap.Finish();
}

TrackData* LevelBuilder::BeginTrack(TrackKind kind, int index) {
  switch (kind) {
    case TrackKind::Backing:
      return FindOrMake(mBackingTracks, index);
    case TrackKind::Intro:
      return FindOrMake(mIntroTracks, index);
    case TrackKind::Score:
      // Score tracks are fixed in number by the constructor, so an index out of range gives null
      // instead of a new track.
      return GetTrack(index);
    case TrackKind::Control:
      return FindOrMake(mControlTracks, 0);
    default:
      return nullptr;
  }
}

TrackData* LevelBuilder::Find(const Tracks& tracks, int index) {
  return index >= 0 && index < std::ssize(tracks) ? tracks[index].get() : nullptr;
}

TrackData* LevelBuilder::FindOrMake(Tracks& tracks, size_t index) {
  // Asking for index 2 of an empty list leaves slots 0 and 1 null until they are asked for; `Find`
  // and `Print` allow for that. Growing the list moves only the owning pointers, so track pointers
  // given out earlier stay valid.
  if (index >= tracks.size()) tracks.resize(index + 1);
  if (!tracks[index]) tracks[index] = std::make_unique<TrackData>(TrackData::kNoNumber, mPlayMap, mMaxBarScore);
  return tracks[index].get();
}

void LevelBuilder::SetTempo(int microsecondsPerBeat) { mTempoMap = MakeRef<Sch::TempoMap>(microsecondsPerBeat); }

void LevelBuilder::Finish(bool soloPlay) {
  for (const auto& track : mScoreTracks) track->Finish(soloPlay);
}

void LevelBuilder::Print(std::ostream& out) const {
  const auto print = [&](const char* label, const Tracks& tracks) {
    for (size_t i = 0; i < tracks.size(); ++i) {
      if (tracks[i]) tracks[i]->Print(out << label << i << ':');
    }
  };
  print("Score Track#", mScoreTracks);
  print("Backing Track#", mBackingTracks);
  print("Intro Track#", mIntroTracks);
}
