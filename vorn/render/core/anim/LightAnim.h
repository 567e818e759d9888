#pragma once

#include "vorn/render/core/Light.h"
#include "vorn/render/core/anim/Animatable.h"
#include "vorn/render/core/anim/SharedKeys.h"
#include "vorn/render/objects/Keys.h"

namespace Rnd {

/// Drives the three colours of a light; one without keys is left alone.
/// It may use another animation's keys, and keeps a copy when that owner is deleted.
class LightAnim : public Animatable {
 public:
  RND_OBJECT_CLASS(LightAnim);

  explicit LightAnim(const ZuStr& name) : Object(name) {}
  ~LightAnim() override { NotifyDeleted(); }

  Light* GetLight() const { return mLight; }
  void SetLight(Light* light) { mLight = light; }
  LightAnim* KeysOwner() const { return mKeys.Owner(); }
  /// Any owner but this animation itself costs it its own keys.
  void SetKeysOwner(LightAnim* owner) { mKeys.SetOwner(owner); }
  /// Empties this animation's own lists unless it owns its keys.
  void ClearUnownedKeys() { mKeys.ClearUnowned(); }

  /// The owner's lists.
  Keys<Vector4>& AmbientKeys() const { return mKeys.Played().ambient; }
  Keys<Vector4>& DiffuseKeys() const { return mKeys.Played().diffuse; }
  Keys<Vector4>& SpecularKeys() const { return mKeys.Played().specular; }

  void UpdateFrame(float frame) override;
  float EndFrame() const override { return LastFrame(AmbientKeys(), DiffuseKeys(), SpecularKeys()); }

 private:
  struct Colors {
    Keys<Vector4> ambient, diffuse, specular;
  };

  Ref<Light> mLight{this};
  SharedKeys<LightAnim, Colors> mKeys{this, &LightAnim::mKeys};
};

}  // namespace Rnd
