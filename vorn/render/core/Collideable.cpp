/*
 * Passes each hit query down the list of members, and every level appends to the one hit list of
 * the caller, so a member reached through two parents is asked twice.
 */
#include "vorn/render/core/Collideable.h"

namespace Rnd {
namespace {

constexpr int kRevision = 0;

}  // namespace

void Collideable::Collide(const Segment& segment, HitList& hits) {
  mCollides.ForEach([&](Collideable& member) { member.Collide(segment, hits); });
}

void Collideable::CollideScreen(const Vector2& point, HitList& hits) {
  mCollides.ForEach([&](Collideable& member) { member.CollideScreen(point, hits); });
}

void Collideable::Print(Debug& out) const {
  if (out.DetailLevel() > 0) PrintList(out << "[Collideable]\ncollides:", mCollides) << "\n";
}

void Collideable::Save(Stream& out) const {
  out << kRevision;
  mCollides.Save(out);
}

void Collideable::Load(Stream& in) {
  ReadPartRevision(in, kRevision, "Collideable");
  mCollides.Load(in);
}

void Collideable::Copy(const Object* source, int flags) {
  // The cast to a reference throws `std::bad_cast` if `source` has no Collideable part.
  mCollides.Copy(dynamic_cast<const Collideable&>(*source).mCollides, flags);
}

}  // namespace Rnd
