#pragma once

class PlayMap;
class TrackData;

namespace Sch {
class TempoMap;
}

/// What a running game knows of its level's music.
class LevelData {
 public:
  virtual ~LevelData() = default;

  /// The score tracks are those that players play. A track that the level does not have is null.
  virtual int GetNumTracks() const = 0;
  virtual TrackData* GetTrack(int index) = 0;
  virtual int GetNumBackingTracks() const = 0;
  virtual TrackData* GetBackingTrack(int index) = 0;
  virtual TrackData* GetControlTrack() = 0;

  virtual Sch::TempoMap* GetTempoMap() = 0;
  virtual PlayMap* GetPlayMap() = 0;
  virtual int GetArrangedLength() const = 0;
};
