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

/// The straight lines of one track in one measure, as separate segments of one string.
struct TnlMeasureString {
  static constexpr int kNewMeasure = -100;
  static constexpr int kCleared = -1000;

  /// One more segment; a segment of another measure first empties the string for that measure.
  void AddSegment(int forMeasure, const Vector4& colour, const Vector3& from, const Vector3& to);
  /// No measure, no segments, hidden; the string keeps its points.
  void Clear();
  /// Shown when it holds `forMeasure`, and then its point count; else hidden, and 0.
  int ShowFor(int forMeasure);
  void Hide();
  /// The first segment that the plane cuts, both ends included.
  bool FindCrossing(const Plane& plane, Vector3& at) const;

  std::unique_ptr<Rnd::String> string;
  int track = 0;
  int measure = kNewMeasure;
  int segments = 0;
};

/// The trail of one sustained gem; free while `id` is -1.
struct TnlSustainTrail {
  static constexpr int kFree = -1;

  /// False while the trail is busy.
  bool Start(int onTrack, const Vector4& colour, int gemId, float tick, float across, Rnd::Mat* mat, float width);
  /// Brings the trail up to `tick` and stops it there; false when it shows another gem.
  bool Stop(int gemId, float tick);
  /// The head follows `now` until the stop, the tail at most 720 ticks behind; 480 ticks after the head the trail is
  /// free again.
  void Update(float now);
  /// Whether `now` lies on a trail in use, and the point there.
  bool FindCrossing(float now, Vector3& at) const;

  std::unique_ptr<Rnd::String> string;
  int id = kFree;
  bool stopped = false;
  int track = 0;
  float position = 0;
  float tail = 0;
  float head = 0;
};

/// One curved duration line.
struct TnlCurveString {
  static constexpr int kSlots = 9;

  /// A hidden string through the slots that are set, in the view.
  void Init(Rnd::View* view, int onTrack, int ofMeasure, const Vector3 (&slots)[kSlots], const Vector4& colour,
            Rnd::Mat* mat, float width);
  /// Shows the string and gives its point count.
  int Show();
  void Hide();
  /// The first pair of neighbouring points that the plane cuts.
  bool FindCrossing(const Plane& plane, Vector3& at) const;

  int track = 0;
  int measure = 0;
  std::unique_ptr<Rnd::String> string;
};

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
  static constexpr int kSlots = TnlCurveString::kSlots;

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
  TnlMeasureString* GetMeasureString(int track, int measure) const;
  const std::vector<TnlSustainTrail>& Trails() const { return mTrails; }
  const std::list<TnlCurveString>& Curves() const { return mCurves; }

 private:
  void Subdivide(int track, Vector3 (&slots)[kSlots], int lo, int hi, float tlo, float plo, float thi, float phi) const;

  int mBudget;
  std::vector<std::unique_ptr<TnlMeasureString>> mGrid;
  std::vector<TnlSustainTrail> mTrails;
  std::list<TnlCurveString> mCurves;
  Rnd::View* mView = nullptr;
  AppTunnel* mOwner;
};
