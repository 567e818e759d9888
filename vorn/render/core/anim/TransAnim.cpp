/*
 * Evaluates translation, rotation and scale keys at a frame and sets the result as the local
 * transform of a target. MakeTransform does the work: it wraps the frame if the translation
 * repeats, then takes the rotation from the path or from keys, and scales last. Evaluation expects
 * lists sorted by frame with their tangents computed, which the Sort methods do. Keys come from
 * the owner's lists, options from this animation, and saving and loading handle this animation's
 * own lists.
 */
#include "vorn/render/core/anim/TransAnim.h"

#include <algorithm>
#include <cmath>

#include "host/base/Float.h"
#include "vorn/render/objects/Keys.h"

namespace Rnd {
namespace {

using Interp = TransAnim::Interp;

constexpr int kRevision = 2;
constexpr Vector3 kUp = {0, 0, 1};

/// For these two the list must not be empty.
Vector3 ValueAt(const std::vector<TcbKey>& keys, Interp interp, float frame) {
  const auto [from, to, t] = *BracketKeys(keys, frame);
  return interp == Interp::TCB ? TcbKey::Hermite(from, to, t) : Blend(from.value, to.value, t);
}

Quat ValueAt(const std::vector<TcbRotKey>& keys, Interp interp, float frame) {
  const auto [from, to, t] = *BracketKeys(keys, frame);
  return interp == Interp::TCB ? TcbRotKey::SlerpBezier(from, to, t) : Quat::Slerp(from.value, to.value, t);
}

template <class AnyKey>
void SortAndShape(std::vector<AnyKey>& keys, void (AnyKey::*shape)(const AnyKey*, const AnyKey*)) {
  // A stable sort leaves keys that share a frame in the order they had.
  std::ranges::stable_sort(keys, {}, &AnyKey::frame);
  // A lone key has no neighbour to shape it, and for an empty list the subtraction below would
  // wrap around.
  if (keys.size() < 2) return;
  const size_t last = keys.size() - 1;
  for (size_t index = 1; index < last; ++index) (keys[index].*shape)(&keys[index - 1], &keys[index + 1]);
  (keys.front().*shape)(nullptr, &keys[1]);
  (keys.back().*shape)(&keys[last - 1], nullptr);
}

void Sort(std::vector<TcbRotKey>& keys) { SortAndShape(keys, &TcbRotKey::ComputeRotControls); }

void Sort(std::vector<TcbKey>& keys) {
  SortAndShape(keys, &TcbKey::ComputeTangents);
  if (keys.size() != 2) return;
  // With no inner key to lean on, the curve is the straight line.
  const Vector3 chord = keys[1].value - keys[0].value;
  // For values 0 and 10, a tension of 0 makes both tangents 10, the full chord, and a tension of 1
  // makes them 0. This overrides what ComputeTangents set on the facing sides.
  keys[0].outTan = chord * (1 - keys[0].tension);
  keys[1].inTan = chord * (1 - keys[1].tension);
}

template <class AnyKey>
void WriteKeys(Stream& out, const std::vector<AnyKey>& keys) {
  WriteCount(out, keys.size());
  for (const AnyKey& key : keys) {
    // ReadKeys must take the fields in this same order.
    out << key.value << key.tension << key.continuity << key.bias << key.inTan << key.outTan << key.frame;
  }
}

template <class AnyKey>
void ReadKeys(Stream& in, std::vector<AnyKey>& keys) {
  keys.resize(ReadCount(in, sizeof(AnyKey)));
  for (AnyKey& key : keys) {
    in >> key.value >> key.tension >> key.continuity >> key.bias >> key.inTan >> key.outTan >> key.frame;
  }
}
// A translation or scale key is 12 + 3 * 4 + 12 + 12 + 4 = 52 bytes, a rotation key 16 + 3 * 4 +
// 16 + 16 + 4 = 64. Padding or an added field would change the size and stop the build here.
static_assert(sizeof(TcbKey) == 52 && sizeof(TcbRotKey) == 64, "ReadKeys takes these for the stored sizes");

/// Before revision 2, linear keys were stored apart, as bare values and frames.
template <class AnyKey>
void ReadOldKeys(Stream& in, std::vector<AnyKey>& keys) {
  // An old entry takes 16 bytes for a vector key and 20 for a rotation key. The fields that are
  // not stored keep their initial values, and Sort then computes the tangents from them.
  keys.resize(ReadCount(in, sizeof(AnyKey::value) + sizeof(AnyKey::frame)));
  for (AnyKey& key : keys) in >> key.value >> key.frame;
  Sort(keys);
}

template <class AnyKey>
void PrintKeys(Debug& out, const std::vector<AnyKey>& keys) {
  PrintList(out, keys, [&](const AnyKey& key) { out << "(frame:" << key.frame << " value:" << key.value << ")"; })
      << "\n";
}

const char* NameOf(Interp interp) { return interp == Interp::Linear ? "Linear" : interp == Interp::TCB ? "TCB" : ""; }

}  // namespace

Transform TransAnim::MakeTransform(float frame, const Transform& base) const {
  Transform xfm = base;
  if (!TransKeys().empty()) {
    // Runs as its own statement because it changes the frame: the position, and the rotation and
    // scale further down, must all be evaluated at the wrapped one.
    const Vector3 offset = Repeat(frame);
    xfm.pos = ValueAt(TransKeys(), TransInterp(), frame) + offset;
  }
  if (FollowPath()) {
    xfm.rot = Heading(frame);
  } else if (!RotKeys().empty()) {
    xfm.rot = ValueAt(RotKeys(), RotInterp(), frame).ToMatrix();
  }
  if (!ScaleKeys().empty()) xfm.rot = ScaleMatrixRows(ValueAt(ScaleKeys(), ScaleInterp(), frame), xfm.rot);
  return xfm;
}

Vector3 TransAnim::Repeat(float& frame) const {
  // The caller has checked that the list is not empty, as front and back require.
  std::vector<TcbKey>& keys = TransKeys();
  TcbKey &first = keys.front(), &last = keys.back();
  const float period = last.frame - first.frame;
  // A single key, or keys that all share one frame, span no time, and the division below would
  // have a zero divisor.
  if (!RepeatTrans() || period == 0) return {};

  if (TransInterp() == Interp::TCB) {
    // Writes into the owner's list, so others that play these keys see the changed tangent too.
    last.inTan = first.outTan;  // Lets the repetitions join smoothly.
    // Before frame 0 the curve goes on in a straight line along the first tangent. If the first
    // segment lasts 10 frames, frame -5 gives an offset of -0.5 * outTan, and the exchange leaves
    // 0 as the frame to evaluate. A nonzero period implies a second key, so keys[1] exists.
    if (frame < 0) return first.outTan * host::Divide(std::exchange(frame, 0), keys[1].frame - first.frame);
  }
  // With keys from frame 10 to 30 the period is 20. Frame 75 gives floor(3.25) = 3 repetitions and
  // becomes 15; frame 5 gives floor(-0.25) = -1 and becomes 25, with the offset one whole path
  // backwards.
  const float repetitions = std::floor((frame - first.frame) / period);
  frame -= repetitions * period;
  return (last.value - first.value) * repetitions;
}

Matrix3 TransAnim::Heading(float frame) const {
  if (TransKeys().size() < 2) return {};
  const auto [from, to, t] = *BracketKeys(TransKeys(), frame);
  if (TransInterp() == Interp::TCB) return Matrix3::LookAlong(TcbKey::HermiteVelocity(from, to, t), kUp);
  // When both ends of the bracket are the same key, there is no chord to look along.
  return &from == &to ? Matrix3{} : Matrix3::LookAlong(to.value - from.value, kUp);
}

void TransAnim::UpdateFrame(float frame) {
  // The target's present transform is the base, so a part without keys keeps what it has.
  if (mTrans) mTrans->SetLocalXfm(MakeTransform(frame, mTrans->LocalXfm()));
}

float TransAnim::StartFrame() const {
  const auto first = [](const auto& keys) { return keys.empty() ? 0 : keys.front().frame; };
  return std::min({first(TransKeys()), first(RotKeys()), first(ScaleKeys())});
}

float TransAnim::EndFrame() const { return LastFrame(TransKeys(), RotKeys(), ScaleKeys()); }

void TransAnim::SortRotKeys() { Sort(RotKeys()); }

void TransAnim::SortTransKeys() { Sort(TransKeys()); }

void TransAnim::SortScaleKeys() { Sort(ScaleKeys()); }

void TransAnim::NormalizeTransSpeed() {
  std::vector<TcbKey>& keys = TransKeys();
  // With fewer than three keys there is no inner key to move.
  if (keys.size() < 3) return;
  Sort(keys);
  std::vector<float> distances = {0};
  for (size_t index = 1; index < keys.size(); ++index) {
    distances.push_back(distances.back() + TcbKey::SegmentLength(keys[index - 1], keys[index]));
  }
  // Rejects a total length of zero, infinity or NaN before it is used as a divisor. The keys have
  // been sorted by then.
  if (!std::isnormal(distances.back())) return DebugNotify(TheDebug, "Couldn't normalize\n");
  // Tangents do not depend on frames, so the curve keeps its shape and one pass settles it.
  for (size_t index = 1; index + 1 < keys.size(); ++index) {
    // With end frames 0 and 100 and distances 0, 30 and 120, the middle key moves to 100 * 30 /
    // 120 = 25. Distances do not decrease along the path, so the list stays sorted.
    keys[index].frame = Blend(keys.front().frame, keys.back().frame, distances[index] / distances.back());
  }
}

void TransAnim::Print(Debug& out) const {
  Composite::Print(out);
  if (out.DetailLevel() <= 0) return;
  out << "[TransAnim]\ntrans:" << mTrans << " framesOwner:" << FramesOwner() << "\n";
  const KeyLists& keys = mKeys.Own();
  PrintKeys(out << "rotKeys:", keys.rot);
  PrintKeys(out << "transKeys:", keys.trans);
  PrintKeys(out << "scaleKeys:", keys.scale);
  out << "rotInterp:" << NameOf(RotInterp()) << " transInterp:" << NameOf(TransInterp());
  out << " scaleInterp:" << NameOf(ScaleInterp()) << "\n";
  out << "repeatTrans:" << RepeatTrans() << " followPath:" << FollowPath() << "\n";
}

void TransAnim::Save(Stream& out) const {
  Composite::Save(out << kRevision);
  const KeyLists& keys = mKeys.Own();
  out << mTrans << FramesOwner();
  WriteKeys(out, keys.trans);
  WriteKeys(out, keys.rot);
  out << RotInterp() << TransInterp() << RepeatTrans();
  WriteKeys(out, keys.scale);
  out << ScaleInterp() << FollowPath();
}

void TransAnim::Load(Stream& in) {
  // This record's revision is signed: a negative one is older than every form, and has none of their parts.
  const auto revision = ReadValue<int32_t>(in);
  if (in.Fail()) return;
  if (revision > kRevision) return DebugNotify(TheDebug, "Can't load new %s\n", kClassName);
  const bool oldKeys = revision == 0 || revision == 1;
  Composite::Load(in);
  in >> mTrans;
  // Old linear keys are held aside because the interpolation modes, which decide whether they are
  // used, come later in the record.
  KeyLists old;
  if (oldKeys) {
    ReadOldKeys(in, old.rot);
    ReadOldKeys(in, old.trans);
  }
  SetFramesOwner(ReadObject<TransAnim>(in));
  // The lists are read into this animation's own storage even if another owns the keys, so the
  // owner's are not overwritten.
  KeyLists& keys = mKeys.Own();
  ReadKeys(in, keys.trans);
  ReadKeys(in, keys.rot);
  in >> mOptions.rotInterp >> mOptions.transInterp >> mOptions.repeatTrans;
  if (revision == 1) ReadOldKeys(in, old.scale);
  if (revision >= 1) {
    ReadKeys(in, keys.scale);
    in >> mOptions.scaleInterp;
  }
  if (revision == kRevision) in >> mOptions.followPath;
  if (oldKeys) AdoptOldKeys(std::move(old));
  // Setting the same owner again empties the lists read since the first call, unless this
  // animation owns its keys.
  SetFramesOwner(FramesOwner());
}

void TransAnim::AdoptOldKeys(KeyLists old) {
  KeyLists& keys = mKeys.Own();
  // Each linear channel takes its old list in place of the one read in the full form; a TCB
  // channel keeps the latter.
  if (RotInterp() == Interp::Linear) keys.rot = std::move(old.rot);
  if (TransInterp() == Interp::Linear) keys.trans = std::move(old.trans);
  if (ScaleInterp() == Interp::Linear) keys.scale = std::move(old.scale);
  // Old records hold no such flag, so it is derived from the lists that will play: two translation
  // keys and no rotation keys turn it on.
  mOptions.followPath = RotKeys().empty() && TransKeys().size() >= 2;
}

void TransAnim::Copy(const Object* source, int flags) {
  Composite::Copy(source, flags);
  const auto& other = dynamic_cast<const TransAnim&>(*source);
  mTrans = other.mTrans;
  mOptions = other.mOptions;
  // The options above are copied either way, so an animation that shares keys can still play them
  // differently.
  mKeys.Copy(other.mKeys, flags & kCopyShareTransKeys);
}

void TransAnim::Replace(Object* from, Object* to) {
  Composite::Replace(from, to);
  mTrans.Replace(from, to);
  // If the keys' owner is being deleted, its lists are copied here, so they must still exist at
  // this point.
  mKeys.Replace(from, to);
}

}  // namespace Rnd
