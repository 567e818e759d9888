/*
 * Plays keyed start colours, end colours and emit rates into the settings of a particle system.
 * UpdateFrame and EndFrame read the played keys, which may belong to another animation, whereas
 * Print and Save read this animation's own. Load has to take the fields in the order in which Save
 * writes them.
 */
#include "vorn/render/objects/particles/ParticleSysAnim.h"

#include "vorn/render/objects/particles/ParticleSys.h"

namespace Rnd {
namespace {

constexpr uint32_t kRevision = 1;

void MoveRange(Vector4& low, Vector4& high, const std::optional<Vector4>& newLow) {
  if (!newLow) return;
  // The high end comes first because it needs the old low: a range of 0.2 to 0.5 moved to 0.6 ends
  // at 0.9.
  high = *newLow + high - low;
  low = *newLow;
}

}  // namespace

ParticleSysAnim::ParticleSysAnim(const ZuStr& name) : Object(name) {}

ParticleSysAnim::~ParticleSysAnim() { NotifyDeleted(); }

void ParticleSysAnim::Print(Debug& out) const {
  Object::Print(out);
  Animatable::Print(out);
  if (out.DetailLevel() < 1) return;
  out << "[ParticleSysAnim]\nparticleSys:" << mParticleSys << " framesOwner:" << FramesOwner();
  const KeyLists& keys = mKeys.Own();
  out << " emitRateRatio:" << mEmitRateRatio << "\nstartColorKeys:" << keys.startColor;
  out << "\nendColorKeys:" << keys.endColor << "\nemitRateKeys:" << keys.emitRate << "\n";
}

void ParticleSysAnim::Save(Stream& out) const {
  Animatable::Save(out << kRevision);
  const KeyLists& keys = mKeys.Own();
  out << mParticleSys << keys.startColor << keys.endColor << keys.emitRate << FramesOwner() << mEmitRateRatio;
}

void ParticleSysAnim::Load(Stream& in) {
  // The revision is an unsigned word: one with its top bit set is newer than any this code reads, not older.
  const auto revision = ReadValue<uint32_t>(in);
  if (in.Fail()) return;
  if (revision > kRevision) return DebugNotify(TheDebug, "Can't load new %s\n", kClassName);
  Animatable::Load(in);
  KeyLists& keys = mKeys.Own();
  in >> mParticleSys >> keys.startColor >> keys.endColor >> keys.emitRate;
  // The owner is set after the keys are read, since naming another owner empties the lists that
  // were just filled.
  SetFramesOwner(ReadObject<ParticleSysAnim>(in));
  if (revision >= 1) in >> mEmitRateRatio;
}

void ParticleSysAnim::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const ParticleSysAnim&>(*source);
  Animatable::Copy(source, flags);
  mParticleSys = from.mParticleSys;
  mEmitRateRatio = from.mEmitRateRatio;
  mKeys.Copy(from.mKeys, flags & kCopyShareKeys);
}

void ParticleSysAnim::Replace(Object* from, Object* to) {
  Animatable::Replace(from, to);
  mParticleSys.Replace(from, to);
  mKeys.Replace(from, to);
}

float ParticleSysAnim::EndFrame() const {
  const KeyLists& keys = mKeys.Played();
  return LastFrame(keys.startColor, keys.endColor, keys.emitRate);
}

void ParticleSysAnim::UpdateFrame(float frame) {
  if (!mParticleSys) return;
  ParticleSys::Settings& settings = mParticleSys->GetSettings();
  MoveRange(settings.startColorLow, settings.startColorHigh, ValueAt(StartColorKeys(), frame));
  MoveRange(settings.endColorLow, settings.endColorHigh, ValueAt(EndColorKeys(), frame));
  if (const auto rate = ValueAt(EmitRateKeys(), frame)) {
    // The ratio is measured before the rate is overwritten. From 2 to 6 it is 3, so a key of 4
    // gives 4 to 12. A key of 0 gives 0 to 0, which no longer holds a ratio, and the stored 3 then
    // spreads the range again at the next nonzero key.
    if (settings.emitRate.x != 0) mEmitRateRatio = settings.emitRate.y / settings.emitRate.x;
    settings.emitRate = {*rate, *rate * mEmitRateRatio};
  }
}

void ParticleSysAnim::SetParticleSys(ParticleSys* system) { mParticleSys = system; }

}  // namespace Rnd
