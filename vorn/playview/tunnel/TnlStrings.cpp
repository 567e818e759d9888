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
constexpr float kWallScale = 0.96f;
/// A midpoint that the tunnel moves off the chord by more than 0.01 units gets a point of its own.
constexpr float kBendSquared = 0.0001f;

int gStringNumber = 1;

int MeasureOf(float tick) { return static_cast<int>(std::trunc(tick / kBarTicks)); }

Vector3 WallPoint(int track, float tick, float position) {
  const Rnd::Tunnel* tunnel = TheTunnel();
  if (!tunnel) return {};
  return tunnel->ScaledRingXfm(track, tick, position, kWallScale).pos;
}

bool IsUnset(const Vector3& slot) { return slot.x == 0 && slot.y == 0 && slot.z == 0; }

/// Where the segment crosses the plane, both ends included; a segment parallel to the plane never does.
bool Crossing(const Vector3& a, const Vector3& b, const Plane& plane, Vector3& at) {
  if (plane.Distance(a) == plane.Distance(b)) return false;
  const Segment segment{a, b};
  float t = 0;
  if (!segment.IntersectPlane(plane, t)) return false;
  at = segment.At(t);
  return true;
}

}  // namespace

TnlStrings::TnlStrings(AppTunnel* owner, int budget) : mBudget(budget), mOwner(owner) {
  mGrid.resize(kRows * kColumns);
  mView = TnlFind<Rnd::View>("tnl strings");
  mTrails.resize(kTrails);
  for (Trail& trail : mTrails) {
    trail.string = MakeString();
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

std::unique_ptr<Rnd::String> TnlStrings::MakeString() const {
  auto string = Rnd::Create<Rnd::String>(::MakeString("<tnlstr%04d>", ++gStringNumber));
  if (mView) mView->AddDrawFirst(string.get());
  return string;
}

TnlStrings::MeasureString* TnlStrings::GetMeasureString(int track, int measure) const {
  if (track < 0 || track >= kColumns) return nullptr;
  int row = measure % kRows;
  if (row < 0) row += kRows;
  return mGrid[row * kColumns + track].get();
}

void TnlStrings::AddTrack(int track, Rnd::Mat* mat, float width) {
  if (track < 0 || track >= kColumns) return;
  for (int row = 0; row < kRows; ++row) {
    auto record = std::make_unique<MeasureString>();
    record->track = track;
    record->string = MakeString();
    record->string->SetLinePairs(true);
    record->string->SetMat(mat);
    record->string->SetWidth(width);
    mGrid[row * kColumns + track] = std::move(record);
  }
}

void TnlStrings::Subdivide(int track, Vector3 (&slots)[kSlots], int lo, int hi, float tlo, float plo, float thi,
                           float phi) const {
  const int mid = static_cast<int>((lo + hi) * 0.5f);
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
  MeasureString* record = GetMeasureString(track, MeasureOf(startTick));
  if (!record) return;
  const int measure = MeasureOf(startTick);
  Vector3 slots[kSlots] = {};
  slots[0] = WallPoint(track, startTick, startPos);
  slots[kSlots - 1] = WallPoint(track, endTick, endPos);
  Subdivide(track, slots, 0, kSlots - 1, startTick, startPos, endTick, endPos);

  if (IsUnset(slots[kSlots / 2])) {
    if (record->measure != measure) {
      record->measure = measure;
      record->segments = 0;
    }
    const int n = record->segments++;
    Rnd::String& string = *record->string;
    string.SetNumPoints(2 * record->segments);
    string.SetPointColor(2 * n, colour);
    string.SetPointPos(2 * n, slots[0]);
    string.SetPointColor(2 * n + 1, colour);
    string.SetPointPos(2 * n + 1, slots[kSlots - 1]);
    return;
  }

  const auto at = std::find_if(mCurves.begin(), mCurves.end(), [&](const Curve& c) { return c.measure >= measure; });
  Curve& curve = *mCurves.insert(at, Curve{track, measure, MakeString()});
  Rnd::String& string = *curve.string;
  string.SetLinePairs(false);
  string.SetWidth(record->string->Width());
  string.SetMat(record->string->GetMat());
  string.SetShowing(false);
  for (const Vector3& slot : slots) {
    if (IsUnset(slot)) continue;
    const int index = string.NumPoints();
    string.SetNumPoints(index + 1);
    string.SetPointPos(index, slot);
    string.SetPointColor(index, colour);
  }
}

void TnlStrings::ClearMeasure(int track, int measure) {
  if (MeasureString* record = GetMeasureString(track, measure)) {
    record->measure = MeasureString::kCleared;
    record->segments = 0;
    record->string->SetShowing(false);
  }
  auto it = std::find_if(mCurves.begin(), mCurves.end(), [&](const Curve& c) { return c.measure >= measure; });
  while (it != mCurves.end() && it->measure == measure) {
    it = it->track == track ? mCurves.erase(it) : std::next(it);
  }
}

void TnlStrings::StartSustain(int track, const Vector4& colour, int id, float tick, float position) {
  const MeasureString* column = GetMeasureString(track, 0);
  if (!column || id == Trail::kFree) return;
  const auto free = std::find_if(mTrails.begin(), mTrails.end(), [](const Trail& t) { return t.id == Trail::kFree; });
  if (free == mTrails.end()) return;
  Trail& trail = *free;
  trail.string->SetWidth(column->string->Width());
  trail.string->SetMat(column->string->GetMat());
  trail.string->SetShowing(true);
  trail.id = id;
  trail.stopped = false;
  trail.track = track;
  trail.position = position;
  trail.tail = trail.head = tick;
  const Vector3 at = WallPoint(track, tick, position);
  for (int point = 0; point < 2; ++point) {
    trail.string->SetPointColor(point, colour);
    trail.string->SetPointPos(point, at);
  }
}

void TnlStrings::StopSustain(int id, float tick) {
  const auto trail = std::find_if(mTrails.begin(), mTrails.end(), [&](const Trail& t) { return t.id == id; });
  if (trail == mTrails.end() || id == Trail::kFree) return;
  UpdateTrail(*trail, tick);
  trail->stopped = true;
}

void TnlStrings::UpdateTrail(Trail& trail, float now) const {
  if (trail.id == Trail::kFree) return;
  if (trail.head < now && !trail.stopped) {
    trail.head = now;
    trail.string->SetPointPos(1, WallPoint(trail.track, trail.head, trail.position));
    if (trail.head - trail.tail > kTrailLength) {
      trail.tail = trail.head - kTrailLength;
      trail.string->SetPointPos(0, WallPoint(trail.track, trail.tail, trail.position));
    }
  }
  if (now - trail.head > kTrailLinger) {
    trail.string->SetShowing(false);
    trail.id = Trail::kFree;
  }
}

void TnlStrings::ShowWithin(Rnd::String& string, bool linePairs, bool test, const Plane& plane, int& shown) const {
  string.SetShowing(true);
  shown += string.NumPoints();
  if (!test) return;
  const int step = linePairs ? 2 : 1;
  for (int i = 0; i + 1 < string.NumPoints(); i += step) {
    Vector3 at;
    if (Crossing(string.PointAt(i).pos, string.PointAt(i + 1).pos, plane, at)) {
      mOwner->StringFlare(at);
      return;
    }
  }
}

void TnlStrings::Update(float now) {
  const int first = MeasureOf(now - kBeatTicks);
  while (!mCurves.empty() && mCurves.front().measure < first) mCurves.pop_front();

  const Rnd::Tunnel* tunnel = TheTunnel();
  const Transform path = tunnel ? tunnel->PathTransform(now) : Transform{};
  const Plane plane = Plane::Through(path.pos, path.rot.row1);
  int shown = 0;
  auto curve = mCurves.begin();
  for (int measure = first; measure < first + kRows; ++measure) {
    const bool test = measure <= first + 1;
    for (int track = 0; track < kColumns; ++track) {
      MeasureString* record = GetMeasureString(track, measure);
      if (!record) continue;
      if (shown < mBudget && record->measure == measure) {
        ShowWithin(*record->string, true, test, plane, shown);
      } else {
        record->string->SetShowing(false);
      }
    }
    while (curve != mCurves.end() && curve->measure < measure) ++curve;
    for (; curve != mCurves.end() && curve->measure == measure; ++curve) {
      if (shown < mBudget) {
        ShowWithin(*curve->string, false, test, plane, shown);
      } else {
        curve->string->SetShowing(false);
      }
    }
  }
  for (Trail& trail : mTrails) {
    UpdateTrail(trail, now);
    if (trail.id != Trail::kFree && trail.tail <= now && now <= trail.head) {
      mOwner->StringFlare(WallPoint(trail.track, now, trail.position));
    }
  }
}
