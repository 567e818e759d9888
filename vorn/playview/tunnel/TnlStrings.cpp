/*
 * Draws the lines of lasting gems and lights a flare where the music's position meets them. A
 * duration is bent to the wall by repeated halving; it ends up either as a segment in the string
 * that its track and measure share, or as a curve in a list kept in order of measure. Sustained
 * gems take a trail from a fixed pool and give it back some time after their stop. Update drops
 * old curves, then walks the window measure by measure under a point budget, and last moves the
 * trails. A track needs its AddTrack first, because its strings also supply material and width for
 * curves and trails.
 */
#include "vorn/playview/tunnel/TnlStrings.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/playview/tunnel/TnlShared.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/math/Geometry.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kTrailLength = 720;
constexpr float kTrailLinger = 480;
// Slightly smaller than the 0.97 at which TnlPlaceOnRing puts objects.
constexpr float kWallScale = 0.96f;
/// A midpoint that the tunnel moves off the chord by more than 0.01 units gets a point of its own.
constexpr float kBendSquared = 0.0001f;

int gStringNumber = 1;

// Truncation is toward zero, so ticks less than a bar before 0 also count as measure 0.
int MeasureOf(float tick) { return static_cast<int>(std::trunc(tick / kBarTicks)); }

Vector3 WallPoint(int track, float tick, float position) {
  const Rnd::Tunnel* tunnel = TheTunnel();
  if (!tunnel) return {};
  return tunnel->ScaledRingXfm(track, tick, position, kWallScale).pos;
}

// The origin stands for an empty slot, so a real point there would be taken as unset. WallPoint
// also gives the origin when there is no tunnel.
bool IsUnset(const Vector3& slot) { return slot.x == 0 && slot.y == 0 && slot.z == 0; }

/// Where the segment crosses the plane, both ends included; a segment parallel to the plane never does.
bool Crossing(const Vector3& a, const Vector3& b, const Plane& plane, Vector3& at) {
  // Equal distances mean that the segment is parallel to the plane, or lies in it, and has no
  // single crossing point.
  if (plane.Distance(a) == plane.Distance(b)) return false;
  const Segment segment{a, b};
  float t = 0;
  if (!segment.IntersectPlane(plane, t)) return false;
  at = segment.At(t);
  return true;
}

/// A new string, named with the next number, drawn before every string made earlier.
std::unique_ptr<Rnd::String> NewString(Rnd::View* view) {
  auto string = Rnd::Create<Rnd::String>(MakeString("<tnlstr%04d>", ++gStringNumber));
  if (view) view->AddDrawFirst(string.get());
  return string;
}

/// The first pair of points, `step` apart, that the plane cuts.
bool FirstCrossing(Rnd::String& string, int step, const Plane& plane, Vector3& at) {
  for (int i = 0; i + 1 < string.NumPoints(); i += step) {
    if (Crossing(string.PointAt(i).pos, string.PointAt(i + 1).pos, plane, at)) return true;
  }
  return false;
}

}  // namespace

void TnlMeasureString::AddSegment(int forMeasure, const Vector4& colour, const Vector3& from, const Vector3& to) {
  // The row may still hold a measure that has passed. Counting from 0 again overwrites its points,
  // and SetNumPoints below cuts off the rest.
  if (measure != forMeasure) {
    measure = forMeasure;
    segments = 0;
  }
  // Segment n owns points 2n and 2n + 1: the third segment has n = 2, raises the count to 6 and
  // fills points 4 and 5.
  const int n = segments++;
  string->SetNumPoints(2 * segments);
  string->SetPointColor(2 * n, colour);
  string->SetPointPos(2 * n, from);
  string->SetPointColor(2 * n + 1, colour);
  string->SetPointPos(2 * n + 1, to);
}

// The points stay in the string, but the measure no longer matches, so ShowFor gives 0 and Update
// does not test them for a crossing.
void TnlMeasureString::Clear() {
  measure = kCleared;
  segments = 0;
  Hide();
}

int TnlMeasureString::ShowFor(int forMeasure) {
  if (measure != forMeasure) {
    Hide();
    return 0;
  }
  string->SetShowing(true);
  return string->NumPoints();
}

void TnlMeasureString::Hide() { string->SetShowing(false); }

bool TnlMeasureString::FindCrossing(const Plane& plane, Vector3& at) const {
  return FirstCrossing(*string, 2, plane, at);
}

bool TnlSustainTrail::Start(int onTrack, const Vector4& colour, int gemId, float tick, float across, Rnd::Mat* mat,
                            float width) {
  if (id != kFree) return false;
  string->SetWidth(width);
  string->SetMat(mat);
  string->SetShowing(true);
  id = gemId;
  stopped = false;
  track = onTrack;
  position = across;
  // Both ends begin at the same place; the line gets its length as Update moves the head.
  tail = head = tick;
  const Vector3 at = WallPoint(track, tick, position);
  for (int point = 0; point < 2; ++point) {
    string->SetPointColor(point, colour);
    string->SetPointPos(point, at);
  }
  return true;
}

bool TnlSustainTrail::Stop(int gemId, float tick) {
  if (id == kFree || id != gemId) return false;
  // This must come before the flag is set, because a stopped trail no longer moves its head. A
  // tick behind the head leaves the head where it is.
  Update(tick);
  stopped = true;
  return true;
}

void TnlSustainTrail::Update(float now) {
  if (id == kFree) return;
  if (head < now && !stopped) {
    head = now;
    string->SetPointPos(1, WallPoint(track, head, position));
    // A trail begun at 1000 and still running at 1900 would be 900 long, so its tail moves up to
    // 1180.
    if (head - tail > kTrailLength) {
      tail = head - kTrailLength;
      string->SetPointPos(0, WallPoint(track, tail, position));
    }
  }
  // The head of a running trail keeps up with `now`, so only a stopped one grows old enough to be
  // freed: stopped at 2000, it goes once `now` is past 2480.
  if (now - head > kTrailLinger) {
    string->SetShowing(false);
    id = kFree;
  }
}

bool TnlSustainTrail::FindCrossing(float now, Vector3& at) const {
  // A running trail passes only if Update has already brought its head to `now`; a stopped one
  // fails as soon as `now` is past its head.
  if (id == kFree || now < tail || head < now) return false;
  at = WallPoint(track, now, position);
  return true;
}

void TnlCurveString::Init(Rnd::View* view, int onTrack, int ofMeasure, const Vector3 (&slots)[kSlots],
                          const Vector4& colour, Rnd::Mat* mat, float width) {
  track = onTrack;
  measure = ofMeasure;
  string = NewString(view);
  string->SetLinePairs(false);
  string->SetWidth(width);
  string->SetMat(mat);
  string->SetShowing(false);
  for (const Vector3& slot : slots) {
    // Slots that the subdivision left empty are skipped, so the remaining points join up in order
    // from start to end.
    if (IsUnset(slot)) continue;
    const int index = string->NumPoints();
    string->SetNumPoints(index + 1);
    string->SetPointPos(index, slot);
    string->SetPointColor(index, colour);
  }
}

int TnlCurveString::Show() {
  string->SetShowing(true);
  return string->NumPoints();
}

void TnlCurveString::Hide() { string->SetShowing(false); }

bool TnlCurveString::FindCrossing(const Plane& plane, Vector3& at) const {
  return FirstCrossing(*string, 1, plane, at);
}

TnlStrings::TnlStrings(AppTunnel* owner, int budget) : mBudget(budget), mOwner(owner) {
  // The entries stay null until AddTrack fills the column of a track.
  mGrid.resize(kRows * kColumns);
  mView = TnlFind<Rnd::View>("tnl strings");
  mTrails.resize(kTrails);
  for (TnlSustainTrail& trail : mTrails) {
    trail.string = NewString(mView);
    trail.string->SetLinePairs(false);
    trail.string->SetNumPoints(2);
    trail.string->SetShowing(false);
  }
}

TnlStrings::~TnlStrings() {
  mGrid.clear();
  mTrails.clear();
  mCurves.clear();
}

TnlMeasureString* TnlStrings::GetMeasureString(int track, int measure) const {
  if (track < 0 || track >= kColumns) return nullptr;
  // Measures eight apart share a row, as 3 and 11 do. The remainder of a negative measure is
  // negative, so -3 is lifted to row 5.
  int row = measure % kRows;
  if (row < 0) row += kRows;
  return mGrid[row * kColumns + track].get();
}

void TnlStrings::AddTrack(int track, Rnd::Mat* mat, float width) {
  if (track < 0 || track >= kColumns) return;
  for (int row = 0; row < kRows; ++row) {
    auto record = std::make_unique<TnlMeasureString>();
    record->track = track;
    record->string = NewString(mView);
    record->string->SetLinePairs(true);
    record->string->SetMat(mat);
    record->string->SetWidth(width);
    mGrid[row * kColumns + track] = std::move(record);
  }
}

// Both end slots must be set on entry. The middle slot is filled only if the wall there is far
// enough from the middle of the chord, and then each half is tried in turn; a flat stretch keeps
// its inner slots empty.
void TnlStrings::Subdivide(int track, Vector3 (&slots)[kSlots], int lo, int hi, float tlo, float plo, float thi,
                           float phi) const {
  const int mid = static_cast<int>((lo + hi) * 0.5f);
  // Neighbouring slots have none between them: for 0 and 1 the middle truncates to 0.
  if (mid == lo || mid == hi) return;
  const float tm = (tlo + thi) * 0.5f;
  const float pm = (plo + phi) * 0.5f;
  const Vector3 m = WallPoint(track, tm, pm);
  const Vector3 chord = (slots[lo] + slots[hi]) * 0.5f;
  const Vector3 off = chord - m;
  if (Dot(off, off) <= kBendSquared) return;
  slots[mid] = m;
  Subdivide(track, slots, lo, mid, tlo, plo, tm, pm);
  Subdivide(track, slots, mid, hi, tm, pm, thi, phi);
}

void TnlStrings::AddDuration(int track, const Vector4& colour, float startTick, float startPos, float endTick,
                             float endPos) {
  // The whole line belongs to the measure of its start, even if it ends in a later one.
  const int measure = MeasureOf(startTick);
  TnlMeasureString* record = GetMeasureString(track, measure);
  if (!record) return;
  Vector3 slots[kSlots] = {};
  slots[0] = WallPoint(track, startTick, startPos);
  slots[kSlots - 1] = WallPoint(track, endTick, endPos);
  Subdivide(track, slots, 0, kSlots - 1, startTick, startPos, endTick, endPos);

  // Slot 4 is the first that the subdivision tries. If it is empty no other inner slot was
  // reached, and the line is straight enough for one segment.
  if (IsUnset(slots[kSlots / 2])) {
    record->AddSegment(measure, colour, slots[0], slots[kSlots - 1]);
    return;
  }
  // A new curve comes before the older curves of its measure.
  const auto at =
      std::find_if(mCurves.begin(), mCurves.end(), [&](const TnlCurveString& c) { return c.measure >= measure; });
  TnlCurveString& curve = *mCurves.emplace(at);
  curve.Init(mView, track, measure, slots, colour, record->string->GetMat(), record->string->Width());
}

void TnlStrings::ClearMeasure(int track, int measure) {
  if (TnlMeasureString* record = GetMeasureString(track, measure)) record->Clear();
  auto it = std::find_if(mCurves.begin(), mCurves.end(), [&](const TnlCurveString& c) { return c.measure >= measure; });
  // The list is in order of measure, so the curves of this one lie together and the walk can stop
  // at the first later one. Those of other tracks are stepped over.
  while (it != mCurves.end() && it->measure == measure) {
    it = it->track == track ? mCurves.erase(it) : std::next(it);
  }
}

void TnlStrings::StartSustain(int track, const Vector4& colour, int id, float tick, float position) {
  // Any row would do, since AddTrack gives all rows of a track the same material and width. The id
  // -1 is refused because it marks a free trail.
  const TnlMeasureString* column = GetMeasureString(track, 0);
  if (!column || id == TnlSustainTrail::kFree) return;
  for (TnlSustainTrail& trail : mTrails) {
    if (trail.Start(track, colour, id, tick, position, column->string->GetMat(), column->string->Width())) return;
  }
}

void TnlStrings::StopSustain(int id, float tick) {
  for (TnlSustainTrail& trail : mTrails) {
    if (trail.Stop(id, tick)) return;
  }
}

void TnlStrings::Update(float now) {
  // Going back a beat keeps a measure in the window for one beat after its end.
  const int first = MeasureOf(now - kBeatTicks);
  while (!mCurves.empty() && mCurves.front().measure < first) mCurves.pop_front();

  const Rnd::Tunnel* tunnel = TheTunnel();
  const Transform path = tunnel ? tunnel->PathTransform(now) : Transform{};
  const Plane plane = Plane::Through(path.pos, path.rot.row1);
  int shown = 0;
  Vector3 at;
  auto curve = mCurves.begin();
  for (int measure = first; measure < first + kRows; ++measure) {
    // Only the two oldest measures on show can reach the now plane.
    const bool test = measure <= first + 1;
    for (int track = 0; track < kColumns; ++track) {
      TnlMeasureString* record = GetMeasureString(track, measure);
      if (!record) continue;
      if (shown >= mBudget) {
        // The string may still be on show from the last frame, so running out of budget has to
        // hide it.
        record->Hide();
        continue;
      }
      const int points = record->ShowFor(measure);
      // The budget is checked before a string and not within it: with a budget of 100 and 98
      // shown, a string of 6 points is still drawn, and those after it are hidden.
      shown += points;
      if (test && points > 0 && record->FindCrossing(plane, at)) mOwner->StringFlare(at);
    }
    while (curve != mCurves.end() && curve->measure < measure) ++curve;
    for (; curve != mCurves.end() && curve->measure == measure; ++curve) {
      if (shown >= mBudget) {
        curve->Hide();
        continue;
      }
      shown += curve->Show();
      if (test && curve->FindCrossing(plane, at)) mOwner->StringFlare(at);
    }
  }
  for (TnlSustainTrail& trail : mTrails) {
    // The trail moves first, so that the head of a running one has reached `now` when the crossing
    // is tested. Trails do not count toward the budget.
    trail.Update(now);
    if (trail.FindCrossing(now, at)) mOwner->StringFlare(at);
  }
}
