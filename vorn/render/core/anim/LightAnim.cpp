#include "vorn/render/core/anim/LightAnim.h"

namespace Rnd {
namespace {

constexpr int kRevision = 0;

}  // namespace

void LightAnim::SetKeysOwner(LightAnim* owner) {
  mKeysOwner = owner;
  ClearUnownedKeys();
}

void LightAnim::ClearUnownedKeys() {
  if (!mKeysOwner.IsSelf()) mKeys = {};
}

void LightAnim::UpdateFrame(float frame) {
  if (!mLight) return;
  mLight->SetColors(ValueAt(AmbientKeys(), frame).value_or(mLight->Ambient()),
                    ValueAt(DiffuseKeys(), frame).value_or(mLight->Diffuse()),
                    ValueAt(SpecularKeys(), frame).value_or(mLight->Specular()));
}

void LightAnim::Print(Debug& out) const {
  Object::Print(out);
  Animatable::Print(out);
  if (out.DetailLevel() <= 0) return;
  out << "[LightAnim]\nlight:" << mLight << " keysOwner:" << KeysOwner() << "\nambientKeys:" << mKeys.ambient;
  out << "\ndiffuseKeys:" << mKeys.diffuse << "\nspecularKeys:" << mKeys.specular << "\n";
}

void LightAnim::Save(Stream& out) const {
  Animatable::Save(out << kRevision);
  out << mLight << mKeys.ambient << mKeys.diffuse << mKeys.specular << KeysOwner();
}

void LightAnim::Load(Stream& in) {
  if (!ReadRevision(in, kRevision, kClassName)) return;
  Animatable::Load(in);
  in >> mLight >> mKeys.ambient >> mKeys.diffuse >> mKeys.specular >> mKeysOwner;
  ClearUnownedKeys();
}

void LightAnim::Copy(const Object* source, int flags) {
  Animatable::Copy(source, flags);
  const auto& other = dynamic_cast<const LightAnim&>(*source);
  mLight = other.mLight;
  if (other.mKeysOwner.IsSelf() && !(flags & kCopyShareLightKeys)) {
    mKeysOwner = this;
    mKeys = other.mKeys;
  } else {
    SetKeysOwner(other.mKeysOwner);
  }
}

void LightAnim::Replace(Object* from, Object* to) {
  Animatable::Replace(from, to);
  mLight.Replace(from, to);
  if (const LightAnim* deleted = mKeysOwner.Replace(from, to)) mKeys = deleted->mKeys;
}

}  // namespace Rnd
