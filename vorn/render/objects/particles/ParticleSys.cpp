/*
 * Keeps the pool of records from which a particle system draws, together with its settings, saving
 * and loading. Each record is either on the free list of the pool's owner or on the active list of
 * one system, and both lists run through the records themselves. Several systems may share one
 * owner's pool, each with its own active list. `UsePool` is the one place where a pool is rebuilt,
 * and construction, loading, copying and changes of size or owner all go through it. It frees the
 * old particles before the owner changes, so that they return to the right pool.
 */
#include "vorn/render/objects/particles/ParticleSys.h"

#include <algorithm>

#include "vorn/render/objects/EnumNames.h"
#include "vorn/render/objects/material/Mat.h"

namespace Rnd {
namespace {

constexpr int kRevision = 6;
constexpr size_t kFirstPoolSize = 10;
/// A record stores only the size of its pool, so the length of the file does not bound it.
constexpr uint32_t kMaxStoredPoolSize = 1 << 16;

constexpr const char* kModeNames[] = {"Point", "Line"};

Plane ReadPlane(Stream& in) {
  // The point is read in its own statement because the order of arguments is not fixed, and in the
  // stream it comes before the normal.
  const auto point = ReadValue<Vector3>(in);
  return Plane::Through(point, ReadValue<Vector3>(in));
}

uint32_t ReadPoolSize(Stream& in, const ZuStr& name) {
  const auto size = ReadValue<uint32_t>(in);
  if (size <= kMaxStoredPoolSize) return size;
  DebugNotify(TheDebug, "%s cannot have %u particles\n", name.c_str(), size);
  in.Reject();
  // An oversized pool counts as empty, so the caller can carry on: 65536 is accepted and 65537 is
  // not.
  return 0;
}

void PrintParticle(Debug& out, const Particle& particle) {
  out << "\n\tpos:" << particle.pos << "\n\tprevPos:" << particle.prevPos << "\n\tvel:" << particle.vel;
  out << "\n\tcol:" << AsColor{particle.col} << "\n\tcolVel:" << AsColor{particle.colVel} << "size:" << particle.size;
  out << " deathFrame:" << particle.deathFrame << " birthFrame:" << particle.birthFrame;
}

}  // namespace

ParticleSys::ParticleSys(const ZuStr& name) : Object(name) { UsePool(this, kFirstPoolSize); }

// Records borrowed from another system have to return to its free list before this one is gone.
ParticleSys::~ParticleSys() {
  FreeAllParticles();
  NotifyDeleted();
}

void ParticleSys::Print(Debug& out) const {
  Composite::Print(out);
  if (out.DetailLevel() < 1) return;
  const Settings& s = mSettings;
  out << "[ParticleSys]\nlife:" << s.life << " posLow:" << s.posLow << " posHigh:" << s.posHigh;
  out << "\nspeed:" << s.speed << " pitch:" << s.pitch << " yaw:" << s.yaw << "\nemitRate:" << s.emitRate
      << " size:" << s.size;
  out << "\nstartColorLow:" << AsColor{s.startColorLow} << "\nstartColorHigh:" << AsColor{s.startColorHigh};
  out << "\nendColorLow:" << AsColor{s.endColorLow} << "\nendColorHigh:" << AsColor{s.endColorHigh};
  out << "\ncollide:" << s.collide << " collidePlane:" << s.collidePlane;
  out << "\nforce:" << s.force << " mat:" << mMat << " mode:" << NameIn(kModeNames, s.mode);
  out << "\nnumParticles:" << mParticles.size() << " lineLength:" << mLineLength;
  out << "\nbubblePeriod:" << s.bubblePeriod << " bubbleSize:" << s.bubbleSize;
  out << "\nbubble:" << s.bubble << " readZ:" << s.readZ << " particlesOwner:" << ParticlesOwner() << "\n";
  if (out.DetailLevel() < 2) return;
  PrintList(out << "particles:", mParticles, [&](const Particle& particle) { PrintParticle(out, particle); }) << "\n";
}

void ParticleSys::Save(Stream& out) const {
  Composite::Save(out << kRevision);
  const Settings& s = mSettings;
  out << s.life << s.posLow << s.posHigh << s.speed << s.pitch << s.yaw << s.emitRate << s.size;
  out << s.startColorLow << s.startColorHigh << s.endColorLow << s.endColorHigh;
  // The plane is stored as a point and a normal. With a unit normal, normal * -d lies on the
  // plane: for +z and d = -3 the point is (0, 0, 3), which `ReadPlane` turns back into a plane.
  out << s.collide << s.collidePlane.Normal() * -s.collidePlane.d << s.collidePlane.Normal();
  // This is the size of the system's own list, so a system that shares another's pool stores 0.
  WriteCount(out << s.force << mMat << s.mode, mParticles.size());
  out << mLineLength << s.bubblePeriod << s.bubbleSize << s.bubble << s.readZ << ParticlesOwner();
}

// Fields are read in the order in which `Save` writes them, and those an older revision lacks keep
// their present values. The pool is set up last because its owner comes at the end of the record.
void ParticleSys::Load(Stream& in) {
  const auto revision = ReadUnsignedRevision(in, kRevision, kClassName);
  if (!revision) return;
  if (*revision >= 1) Composite::Load(in);
  LoadEmitter(in, *revision);
  in >> mSettings.force >> mMat >> mSettings.mode;
  const uint32_t poolSize = ReadPoolSize(in, Name());
  if (*revision >= 3) SetLineLength(ReadValue<int32_t>(in));
  if (*revision >= 4) in >> mSettings.bubblePeriod >> mSettings.bubbleSize >> mSettings.bubble;
  if (*revision >= 5) in >> mSettings.readZ;
  UsePool(*revision >= 6 ? ReadObject<ParticleSys>(in) : ParticlesOwner(), poolSize);
}

void ParticleSys::LoadEmitter(Stream& in, int revision) {
  Settings& s = mSettings;
  in >> s.life >> s.posLow >> s.posHigh >> s.speed >> s.pitch >> s.yaw >> s.emitRate >> s.size;
  in >> s.startColorLow >> s.startColorHigh >> s.endColorLow >> s.endColorHigh;
  if (revision >= 2) {
    s.collidePlane = ReadPlane(in >> s.collide);
  } else {
    // Older records hold a list of planes. They are read and dropped only to bring the stream to
    // the next field.
    for (int planes = ReadCount(in, 2 * sizeof(Vector3)); planes > 0; --planes) ReadPlane(in);
  }
}

void ParticleSys::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const ParticleSys&>(*source);
  Composite::Copy(source, flags);
  mSettings = from.mSettings;
  mMat = from.mMat;
  if (flags & kCopySharePool || !from.mParticlesOwner.IsSelf()) {
    // The count matters only when the source draws from this very system, which then stays its own
    // owner and keeps its pool size.
    UsePool(from.ParticlesOwner(), mParticles.size());
  } else {
    // The records are copied with their contents, but `UsePool` marks them all as free, so the
    // copy starts with no active particles.
    UsePool(this, 0, &from.mParticles);
  }
}

void ParticleSys::Replace(Object* from, Object* to) {
  Composite::Replace(from, to);
  mMat.Replace(from, to);
  // A sharer of a deleted owner keeps a copy of its records.
  if (ParticlesOwner() == from) UsePool(dynamic_cast<ParticleSys*>(to), 0, &ParticlesOwner()->mParticles);
}

void ParticleSys::StartAnim() {
  FreeAllParticles();
  Animatable::StartAnim();
}

// Takes the head of the owner's free list and puts it at the head of this system's active list.
// With A, B free and C active, B is left free and the active list is A, C. Pointing `prev` at the
// record itself marks it as in use although nothing precedes it.
Particle* ParticleSys::AllocParticle() {
  Particle*& freeHead = ParticlesOwner()->mFreeHead;
  Particle* particle = freeHead;
  if (!particle) return nullptr;
  freeHead = particle->next;
  particle->prev = particle;
  particle->next = mActiveHead;
  if (mActiveHead) mActiveHead->prev = particle;
  return mActiveHead = particle;
}

// The particle must be on this system's own active list. Null is accepted, and a record already
// free is reported and left alone; both return null, which ends a caller's loop.
Particle* ParticleSys::FreeParticle(Particle* particle) {
  if (!particle) return nullptr;
  if (!particle->prev) {
    TheDebug << "Tried to refree particle from " << this << "\n";
    return nullptr;
  }
  Particle* next = particle->next;
  // The head is recognised by `mActiveHead`, not by `prev`, which for a head says only that the
  // record is in use.
  const bool first = particle == mActiveHead;
  (first ? mActiveHead : particle->prev->next) = next;
  // A new head takes over the old head's mark of being in use.
  if (next) next->prev = particle->prev;
  particle->prev = nullptr;
  // `next` now links the free list, so the active successor had to be saved earlier. The record
  // freed last is the first to be taken again.
  particle->next = std::exchange(ParticlesOwner()->mFreeHead, particle);
  return next;
}

void ParticleSys::FreeAllParticles() {
  for (Particle* particle = mActiveHead; particle;) particle = FreeParticle(particle);
}

int ParticleSys::NumActiveParticles() const {
  int count = 0;
  for (const Particle* particle = mActiveHead; particle; particle = particle->next) ++count;
  return count;
}

// The change is made on the owner, so calling it on a sharer resizes the pool for all who use it.
// A negative count gives an empty pool.
void ParticleSys::SetNumParticles(int count) { ParticlesOwner()->UsePool(ParticlesOwner(), std::max(count, 0)); }

// A system's own list is empty while it shares another's pool, so when it becomes its own owner
// again it has no records until a size is set.
void ParticleSys::SetParticlesOwner(ParticleSys* owner) { UsePool(owner, mParticles.size()); }

void ParticleSys::UsePool(ParticleSys* owner, size_t count, const std::vector<Particle>* records) {
  FreeAllParticles();
  for (Object* referrer : References()) {
    auto* sharer = dynamic_cast<ParticleSys*>(referrer);
    // The sharers' active lists point into records about to be replaced, so their heads are
    // dropped without walking the lists. Nothing needs freeing, as the free list is rebuilt below.
    if (sharer && sharer->ParticlesOwner() == this) sharer->mActiveHead = nullptr;
  }
  mParticlesOwner = owner;
  if (!mParticlesOwner.IsSelf()) {
    mParticles.clear();
  } else if (records) {
    mParticles = *records;
  } else {
    mParticles.resize(count);
  }
  mFreeHead = nullptr;
  // Walking backwards and pushing each record to the front leaves them in order: three records
  // give 0, 1, 2. Both links must be rewritten, because resizing can move the records and copied
  // ones still point into the pool they came from.
  for (auto record = mParticles.rbegin(); record != mParticles.rend(); ++record) {
    record->prev = nullptr;
    record->next = std::exchange(mFreeHead, &*record);
  }
  mEmitCount = 0;
}

void ParticleSys::SetMat(Mat* mat) { mMat = mat; }

// Lengths of two and more become 1, as a record has room for one earlier position.
void ParticleSys::SetLineLength(int length) { mLineLength = length < 2 ? length : 1; }

void ParticleSys::SetPos(const Vector3& low, const Vector3& high) {
  mSettings.posLow = low;
  mSettings.posHigh = high;
}

void ParticleSys::SetStartColor(const Vector4& low, const Vector4& high) {
  mSettings.startColorLow = low;
  mSettings.startColorHigh = high;
}

void ParticleSys::SetEndColor(const Vector4& low, const Vector4& high) {
  mSettings.endColorLow = low;
  mSettings.endColorHigh = high;
}

}  // namespace Rnd
