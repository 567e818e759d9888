#pragma once

#include "vorn/core/time/TempoMap.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/playmap/PlayMapLinear.h"

/// Owns a level's tracks, tempo and play map. The `LevelConverter` fills it.
class LevelBuilder : public LevelData {
 public:
  enum class TrackKind { None = 0, Backing = 1, Intro = 2, Score = 3, Control = 4 };

  /// Reads the sections and the song form from the current level's script.
  explicit LevelBuilder(int numTracks);

  /// The track to fill next, made on first use; null for `None`.
  TrackData* BeginTrack(TrackKind kind, int index = 0);
  void SetTempo(int microsecondsPerBeat);
  /// Works out the score tracks' points.
  void Finish(bool soloPlay);
  void SetStart(int bar) { mPlayMap.SetStart(bar); }

  int GetNumTracks() const override { return static_cast<int>(mScoreTracks.size()); }
  TrackData* GetTrack(int index) override { return Find(mScoreTracks, index); }
  int GetNumBackingTracks() const override { return static_cast<int>(mBackingTracks.size()); }
  TrackData* GetBackingTrack(int index) override { return Find(mBackingTracks, index); }
  int GetNumIntroTracks() const { return static_cast<int>(mIntroTracks.size()); }
  TrackData* GetIntroTrack(int index) { return Find(mIntroTracks, index); }
  TrackData* GetControlTrack() override { return Find(mControlTracks, 0); }

  Sch::TempoMap* GetTempoMap() override { return mTempoMap.get(); }
  PlayMap* GetPlayMap() override { return &mPlayMap; }
  int GetArrangedLength() const override { return mPlayMap.ArrangedLength(); }
  int GetSongLength() const { return mPlayMap.GetLength(); }

  void Print(std::ostream& out) const;

 private:
  using Tracks = std::vector<std::unique_ptr<TrackData>>;

  void ReadSections();
  void ReadSongForm();
  static TrackData* Find(const Tracks& tracks, int index);
  TrackData* FindOrMake(Tracks& tracks, size_t index);

  RefPtr<Sch::TempoMap> mTempoMap;
  PlayMapLinear mPlayMap{true};
  MaxBarScore mMaxBarScore;
  Tracks mScoreTracks, mBackingTracks, mIntroTracks, mControlTracks;
};
