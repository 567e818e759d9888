/*
 * Plays three lists of colour keys onto a light. Playback reads the lists of the keys' owner,
 * while printing, saving and loading work on this animation's own lists, which stay empty while
 * another owns the keys.
 */
#include "vorn/render/core/anim/LightAnim.h"

namespace Rnd {
namespace {

constexpr int kRevision = 0;

}  // namespace

void LightAnim::UpdateFrame(float frame) {
  if (!mLight) return;
  // A colour without a value at this frame is handed back its current one, so a single call can
  // set all three.
  mLight->SetColors(ValueAt(AmbientKeys(), frame).value_or(mLight->Ambient()),
                    ValueAt(DiffuseKeys(), frame).value_or(mLight->Diffuse()),
                    ValueAt(SpecularKeys(), frame).value_or(mLight->Specular()));
}

void LightAnim::Print(Debug& out) const {
  Object::Print(out);
  Animatable::Print(out);
  if (out.DetailLevel() <= 0) return;
  out << "[LightAnim]\nlight:" << mLight << " keysOwner:" << KeysOwner() << "\nambientKeys:" << mKeys.Own().ambient;
  out << "\ndiffuseKeys:" << mKeys.Own().diffuse << "\nspecularKeys:" << mKeys.Own().specular << "\n";
}

void LightAnim::Save(Stream& out) const {
  Animatable::Save(out << kRevision);
  const Colors& keys = mKeys.Own();
  out << mLight << keys.ambient << keys.diffuse << keys.specular << KeysOwner();
}

void LightAnim::Load(Stream& in) {
  if (!ReadRevision(in, kRevision, kClassName)) return;
  Animatable::Load(in);
  Colors& keys = mKeys.Own();
  in >> mLight >> keys.ambient >> keys.diffuse >> keys.specular;
  LightAnim* owner = ReadObject<LightAnim>(in);
  // Must follow the reads above: an owner other than this animation empties the lists just read.
  SetKeysOwner(owner);
  // An owner's name that finds no light animation leaves no keys to play, and the light as it is.
  if (!owner) keys = {};
}

void LightAnim::Copy(const Object* source, int flags) {
  Animatable::Copy(source, flags);
  const auto& other = dynamic_cast<const LightAnim&>(*source);
  mLight = other.mLight;
  // With the flag, a source that owns its keys becomes the owner here; without it, its lists are
  // copied.
  mKeys.Copy(other.mKeys, flags & kCopyShareLightKeys);
}

void LightAnim::Replace(Object* from, Object* to) {
  Animatable::Replace(from, to);
  mLight.Replace(from, to);
  mKeys.Replace(from, to);
}

}  // namespace Rnd
