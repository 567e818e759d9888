/*
 * Keeps a list of births and works out from it where each copy stands. `UpdateFrame` drops copies
 * whose age has left the path, then adds those that have fallen due; `DrawShowing` places each
 * survivor by its age and draws the subject there. A view or mesh is a single object moved and
 * drawn again for each copy, whereas a multimesh or particle system is filled first and drawn
 * once. Particles are matched to instances by position in their lists, so changes to one must be
 * followed in the other.
 */
#include "vorn/render/core/Generator.h"

#include <algorithm>

#include "vorn/core/Random.h"
#include "vorn/render/core/Reentry.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"

namespace Rnd {
namespace {

constexpr int kRevision = 7;
/// Far more than can be drawn. It keeps a damaged rate from using up the memory.
constexpr size_t kMaxInstances = 1 << 16;

/// All render code shares one generator, so the order and number of the draws matter.
float Between(Generator::Range range) {
  constexpr float kBelowOne = 0x1.fffffep-1f;
  // Converting a large integer to float can round it up to 2^31, which would make the unit exactly
  // 1 without this limit.
  const float unit = std::min(static_cast<float>(QuickRand()) * 0x1p-31f, kBelowOne);
  // A unit of 0 gives `high`, and growing units move towards `low`: for 100 to 200, 0.25 gives
  // 175.
  return unit * (range.low - range.high) + range.high;
}

// A limit of zero draws no random number, so turning an axis on shifts the sequence for all later
// draws.
float RandomTurn(float maxDegrees) { return maxDegrees > 0 ? Radians(Between({-maxDegrees, maxDegrees})) : 0; }

}  // namespace

void Generator::SetPath(TransAnim* path, float start, float end) {
  mPath = path;
  // The marker is resolved once, here; later changes to the path's length do not reach the
  // settings.
  mSettings.pathStartFrame = path && start == kWholePath ? path->StartFrame() : start;
  mSettings.pathEndFrame = path && end == kWholePath ? path->EndFrame() : end;
}

void Generator::SetBirthCam(Cam* cam) { mBirthCam = cam; }

void Generator::SetSubject(View* view, Mesh* mesh, MultiMesh* multiMesh, ParticleSys* system) {
  mView = view;
  mMesh = mesh;
  mMultiMesh = multiMesh;
  mParticleSys = system;
  SyncParticles();
}

void Generator::SyncParticles() {
  if (!mParticleSys) return;
  // Starting from no particles restores one for each instance, as far as the pool allows.
  mParticleSys->FreeAllParticles();
  for (int count = NumInstances(); count > 0; --count) AddParticle();
}

void Generator::AddParticle() {
  if (Particle* particle = mParticleSys->AllocParticle()) mParticleSys->InitParticle(particle);
}

void Generator::UpdateFrame(float frame) {
  // A subject that has this generator below it would lead back here; the nested call must stop.
  const Reentry reentry(mInSubject);
  if (reentry.Nested()) return;
  if (mNextGenFrame == kNotStarted) {
    mNextGenFrame = frame;
    return;
  }
  // This comes before the births because it makes room below the instance limit and may set the
  // next birth back.
  RemoveDead(frame);
  if (mView && !mSettings.animateFromStart) mView->SetFrame(FilteredFrame());
  // Tested after the removal, so copies already born still age and disappear when births are
  // stopped.
  if (mSettings.rate.low < 0) return;

  // Births older than one life would be dead already, so a jump ahead skips them: with life 50, a
  // steady rate of 10 and a next birth at 100, frame 1000 resumes at 950 and makes six copies.
  // After a jump back, the wait is at most `rate.high`.
  mNextGenFrame = std::min(std::max(mNextGenFrame, frame - Life()), frame + mSettings.rate.high);
  while (mNextGenFrame <= frame && MayGiveBirth()) {
    GiveBirth();
    const float born = mNextGenFrame;
    mNextGenFrame += Between(mSettings.rate);
    // A gap of zero, or one too small to change the float, would repeat this birth until the limit
    // is reached. The negated test also stops on NaN.
    if (!(mNextGenFrame > born)) break;
  }
}

void Generator::RemoveDead(float frame) {
  mParticleCursor = mParticleSys ? mParticleSys->FirstParticle() : nullptr;
  for (auto instance = mInstances.begin(); instance != mInstances.end();) {
    const float age = frame - instance->frameOrg;
    // Time has run backwards past this birth, so it is due again. The list runs newest first, so
    // the earliest one wins: births at 30, 20 and 10 with frame 15 leave 20 as the next.
    if (age < 0) mNextGenFrame = instance->frameOrg;
    const bool alive = age >= 0 && age <= Life();
    instance = alive ? instance + 1 : mInstances.erase(instance);
    if (mParticleCursor) {
      // The cursor steps once for each instance, dead or alive, or the pairs would shift.
      mParticleCursor = alive ? mParticleCursor->next : mParticleSys->FreeParticle(mParticleCursor);
    }
  }
}

bool Generator::MayGiveBirth() const {
  if (mInstances.size() >= kMaxInstances) return false;
  if (!mBirthCam) return true;
  const Transform& camera = mBirthCam->WorldXfm();
  const Vector3 sight = WorldXfm().pos - camera.pos;
  // The sign of the projection on the camera's `row1` tells front from behind; exactly beside the
  // camera still passes.
  if (mSettings.birthFrontOnly && Dot(sight, camera.rot.row1) < 0) return false;
  return !mBirthDistTest || Dot(sight, sight) <= mSettings.birthSquareDist;
}

void Generator::GiveBirth() {
  const Vector3& limit = mSettings.pathVarMax;
  // Braces evaluate their elements from left to right, which keeps the random draws in x, y, z
  // order.
  const Vector3 turn = {RandomTurn(limit.x), RandomTurn(limit.y), RandomTurn(limit.z)};
  const float size = mSettings.scale.low < mSettings.scale.high ? Between(mSettings.scale) : mSettings.scale.low;
  // The birth is dated when it was due, not when the update ran, so several births in one update
  // keep their spacing.
  mInstances.push_front({mNextGenFrame, Transform{Matrix3::FromEuler(turn)} * WorldXfm(), {size, size, size}});
  if (mParticleSys) AddParticle();
}

bool Generator::DrawShowing() {
  const Reentry reentry(mInSubject);
  if (reentry.Nested()) return false;
  // Without a path no copy can be placed, but the generator's own list is still drawn.
  if (!mPath) return true;

  void (Generator::*drawInstance)(const Instance&) = nullptr;
  if (mView) {
    drawInstance = &Generator::DrawInstanceView;
  } else if (mMesh) {
    drawInstance = &Generator::DrawInstanceMesh;
  } else if (mMultiMesh) {
    // One entry for each instance, so the cursor cannot run past the end.
    mMultiMesh->Transforms().resize(mInstances.size());
    mMultiMeshCursor = mMultiMesh->Transforms().begin();
    drawInstance = &Generator::DrawInstanceMultiMesh;
  } else if (mParticleSys) {
    mParticleCursor = mParticleSys->FirstParticle();
    drawInstance = &Generator::DrawInstanceParticle;
  }
  if (drawInstance) {
    for (const Instance& instance : mInstances) (this->*drawInstance)(instance);
  }

  if (mMultiMesh) {
    mMultiMesh->Draw();
  } else if (mParticleSys) {
    mParticleSys->Draw();
  }
  return true;
}

Transform Generator::Place(const Instance& instance) const {
  const float direction = mSettings.pathEndFrame > mSettings.pathStartFrame ? 1 : -1;
  // On a path from 100 to 40, an age of 10 gives frame 90.
  Transform xfm = mPath->MakeTransform(mSettings.pathStartFrame + Age(instance) * direction);
  // Only the rotation is scaled, so a copy's size does not stretch its way along the path.
  xfm.rot = ScaleMatrixRows(instance.scale, xfm.rot);
  return xfm * instance.xfmMod;
}

void Generator::DrawInstanceView(const Instance& instance) {
  mView->SetLocalXfm(Place(instance));
  if (mSettings.animateFromStart) mView->SetFrame(Age(instance));
  // The new local transform must reach the world transforms before the draw, or the copy would
  // appear at the previous place.
  mView->UpdateWorldXfm();
  mView->Draw();
}

void Generator::DrawInstanceMesh(const Instance& instance) {
  mMesh->SetLocalXfm(Place(instance));
  mMesh->UpdateWorldXfm();
  mMesh->Draw();
}

void Generator::DrawInstanceMultiMesh(const Instance& instance) { *mMultiMeshCursor++ = Place(instance); }

void Generator::DrawInstanceParticle(const Instance& instance) {
  // A copy born while the pool was empty has no particle, and shows nothing.
  if (!mParticleCursor) return;
  mParticleCursor->pos = Place(instance).pos;
  mParticleCursor = mParticleCursor->next;
}

void Generator::Print(Debug& out) const {
  Composite::Print(out);
  if (out.DetailLevel() < 1) return;
  const Settings& s = mSettings;
  out << "[Generator]\npath:" << mPath << " mesh:" << mMesh << " birthFrontOnly:" << s.birthFrontOnly << "\n";
  out << "birthSquareDist:" << s.birthSquareDist << " birthCam:" << mBirthCam << "\n";
  out << "rateGenLow:" << s.rate.low << " rateGenHigh:" << s.rate.high << "\n";
  out << "scaleGenLow:" << s.scale.low << " scaleGenHigh:" << s.scale.high << "\n";
  out << "pathVarMax:(" << s.pathVarMax.x << " " << s.pathVarMax.y << " " << s.pathVarMax.z << ")\n";
  out << "view:" << mView << " animateFromStart:" << s.animateFromStart << "\n";
  out << "multiMesh:" << mMultiMesh << " particleSys:" << mParticleSys << "\n";
  if (out.DetailLevel() < 2) return;
  PrintList(out << "instances:", mInstances, [&](const Instance& instance) {
    out << "(frameOrg: " << instance.frameOrg << " xfmMod:" << instance.xfmMod << ")";
  });
  out << "\npathEndFrame:" << s.pathEndFrame << " pathStartFrame:" << s.pathStartFrame << "\n";
}

void Generator::Save(Stream& out) const {
  const Settings& s = mSettings;
  Composite::Save(out << kRevision);
  out << mMesh << mPath << s.birthFrontOnly << s.birthSquareDist << mBirthCam;
  out << s.rate.low << s.rate.high << s.scale.low << s.scale.high << s.pathVarMax;
  out << mView << s.animateFromStart << s.pathEndFrame << s.pathStartFrame << mMultiMesh << mParticleSys;
}

void Generator::Load(Stream& in) {
  const std::optional<int> revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  if (*revision >= 2) Composite::Load(in);
  mInstances.clear();

  in >> mMesh >> mPath;
  // The flag must be read for every revision before 7, even when false, or the following fields
  // would be misaligned.
  if (*revision < 7 && ReadValue<bool>(in)) DebugNotify(TheDebug, "%s no longer supports childOfGen\n", Name().c_str());
  LoadBirthRules(in, *revision);
  // Only revision 3 has these two values; they are read to step over them.
  if (*revision == 3) {
    ReadValue<ZuStr>(in);
    ReadValue<int32_t>(in);
  }
  if (*revision >= 4) in >> mView;
  if (*revision >= 5) in >> mSettings.animateFromStart;
  if (*revision >= 6) {
    in >> mSettings.pathEndFrame >> mSettings.pathStartFrame;
  } else {
    mSettings.pathStartFrame = 0;
    if (mPath) mSettings.pathEndFrame = mPath->EndFrame();
  }
  if (*revision >= 7) in >> mMultiMesh >> mParticleSys;
  // The instances were cleared above, so this empties the particle system.
  SyncParticles();
}

void Generator::LoadBirthRules(Stream& in, int revision) {
  Settings& s = mSettings;
  if (revision < 1) {
    in >> s.rate.high >> s.scale.high;
    // Revision 0 holds a single rate and a single scale, which become both ends of their ranges.
    s.rate.low = s.rate.high;
    s.scale.low = s.scale.high;
    s.pathVarMax = {};
  }
  in >> s.birthFrontOnly >> s.birthSquareDist >> mBirthCam;
  if (revision >= 1) in >> s.rate.low >> s.rate.high >> s.scale.low >> s.scale.high >> s.pathVarMax;
  // Revisions before 3 hold the plain distance, so 5 becomes 25.
  if (revision < 3) s.birthSquareDist *= s.birthSquareDist;
}

void Generator::Copy(const Object* source, int flags) {
  Composite::Copy(source, flags);
  const auto& other = dynamic_cast<const Generator&>(*source);
  mInstances.clear();
  mPath = other.mPath;
  mBirthCam = other.mBirthCam;
  mSettings = other.mSettings;
  // Comes after the instances are cleared, since it gives the particle system one particle for
  // each.
  SetSubject(other.mView, other.mMesh, other.mMultiMesh, other.mParticleSys);
}

void Generator::Replace(Object* from, Object* to) {
  Composite::Replace(from, to);
  ReplaceRefs(from, to, mMesh, mPath, mBirthCam, mView, mMultiMesh, mParticleSys);
}

}  // namespace Rnd
