#pragma once

#include "vorn/render/core/anim/Animatable.h"
#include "vorn/render/core/anim/SharedKeys.h"
#include "vorn/render/objects/Keys.h"

namespace Rnd {

class ParticleSys;

/// Animates a particle system's start colour, end colour and emit rate. The keys give the low end of each range;
/// the high end keeps its distance from it for a colour, and its ratio to it for the rate.
class ParticleSysAnim : public Animatable {
 public:
  RND_OBJECT_CLASS(ParticleSysAnim);

  static constexpr int kCopyShareKeys = 0x80;

  explicit ParticleSysAnim(const ZuStr& name);
  ~ParticleSysAnim() override;

  float EndFrame() const override;
  void UpdateFrame(float frame) override;

  ParticleSys* GetParticleSys() const { return mParticleSys; }
  void SetParticleSys(ParticleSys* system);

  /// Whose keys are played and edited. Another owner empties this animation's own.
  ParticleSysAnim* FramesOwner() const { return mKeys.Owner(); }
  void SetFramesOwner(ParticleSysAnim* owner) { mKeys.SetOwner(owner); }

  Keys<Vector4>& StartColorKeys() { return mKeys.Played().startColor; }
  Keys<Vector4>& EndColorKeys() { return mKeys.Played().endColor; }
  Keys<float>& EmitRateKeys() { return mKeys.Played().emitRate; }

 private:
  struct KeyLists {
    Keys<Vector4> startColor, endColor;
    Keys<float> emitRate;
  };

  float mEmitRateRatio = 0;  ///< As last measured; it serves while the low end is 0.
  Ref<ParticleSys> mParticleSys{this};
  SharedKeys<ParticleSysAnim, KeyLists> mKeys{this, &ParticleSysAnim::mKeys};
};

}  // namespace Rnd
