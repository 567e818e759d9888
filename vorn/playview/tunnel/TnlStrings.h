#pragma once

#include <list>
#include <memory>
#include <vector>

#include "vorn/render/core/math/Vector.h"

class AppTunnel;
struct Plane;
namespace Rnd {
class Mat;
class String;
class View;
}  // namespace Rnd

/// The lines that the tunnel draws for gems that last: a duration gem is a line on the wall of its track from its
/// start to its end, curved through up to nine points where the tunnel bends under it; a sustained gem is a trail
/// that stretches behind the music from its start to its stop. Where the plane of the music's position cuts a line
/// of the two oldest measures on show, or reaches a trail, a flare lights.
///
/// The lines are anchored on the tunnel. A window of eight measures, from that of the position a beat back, is
/// shown, and at most `budget` points a frame: earlier measures, lower tracks and straight lines come first. The
/// straight lines of one track and measure share one string, reused row by row; curves are made for each line and
/// go once their measure falls behind the window.
class TnlStrings {
 public:
  static constexpr int kColumns = 8;
  static constexpr int kRows = 8;
  static constexpr int kTrails = 6;
  static constexpr int kSlots = 9;

  /// The straight lines of one track in one measure, as separate segments of one string.
  struct MeasureString {
    std::unique_ptr<Rnd::String> string;
    int track = 0;
    int measure = kNewMeasure;
    int segments = 0;

    static constexpr int kNewMeasure = -100;
    static constexpr int kCleared = -1000;
  };
  /// The trail of one sustained gem; free while `id` is −1.
  struct Trail {
    std::unique_ptr<Rnd::String> string;
    int id = kFree;
    bool stopped = false;
    int track = 0;
    float position = 0;
    float tail = 0;
    float head = 0;

    static constexpr int kFree = -1;
  };
  /// One curved duration line.
  struct Curve {
    int track = 0;
    int measure = 0;
    std::unique_ptr<Rnd::String> string;
  };

  /// The lines go into the view "tnl strings"; without it they are made but drawn nowhere.
  TnlStrings(AppTunnel* owner, int budget);
  TnlStrings(const TnlStrings&) = delete;
  TnlStrings& operator=(const TnlStrings&) = delete;
  ~TnlStrings();

  /// Gives the track its column of measure strings; tracks without one draw no lines.
  void AddTrack(int track, Rnd::Mat* mat, float width);
  void AddDuration(int track, const Vector4& colour, float startTick, float startPos, float endTick, float endPos);
  /// Removes the lines of the track in the measure.
  void ClearMeasure(int track, int measure);
  /// Nothing while all six trails are busy.
  void StartSustain(int track, const Vector4& colour, int id, float tick, float position);
  void StopSustain(int id, float tick);
  void Update(float now);

  /// The string of the track's column for the measure's row, or null.
  MeasureString* GetMeasureString(int track, int measure) const;
  const std::vector<Trail>& Trails() const { return mTrails; }
  const std::list<Curve>& Curves() const { return mCurves; }

 private:
  std::unique_ptr<Rnd::String> MakeString() const;
  void Subdivide(int track, Vector3 (&slots)[kSlots], int lo, int hi, float tlo, float plo, float thi, float phi) const;
  void UpdateTrail(Trail& trail, float now) const;
  /// Shows a string within the budget and lights one flare where `plane` cuts it, if `test`.
  void ShowWithin(Rnd::String& string, bool linePairs, bool test, const Plane& plane, int& shown) const;

  int mBudget;
  std::vector<std::unique_ptr<MeasureString>> mGrid;
  std::vector<Trail> mTrails;
  std::list<Curve> mCurves;
  Rnd::View* mView = nullptr;
  AppTunnel* mOwner;
};
