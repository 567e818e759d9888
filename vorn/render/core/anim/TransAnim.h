#pragma once

#include <vector>

#include "vorn/render/core/Composite.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Transformable.h"
#include "vorn/render/core/anim/Animatable.h"
#include "vorn/render/core/anim/SharedKeys.h"
#include "vorn/render/core/math/TcbKey.h"

namespace Rnd {

/// Moves a transformable by keys of rotation, translation and scale; without a target it serves as a path.
/// It may evaluate another animation's keys with its own options, and keeps a copy when that owner is deleted.
class TransAnim : public Composite<Animatable, Drawable> {
 public:
  enum class Interp : int32_t { Linear = 0, TCB = 1 };

  RND_OBJECT_CLASS(TransAnim);

  explicit TransAnim(const ZuStr& name) : Object(name) {}
  ~TransAnim() override { NotifyDeleted(); }

  /// Where there are no keys, the position and rotation of `base` stay; scale keys multiply what is there.
  Transform MakeTransform(float frame, const Transform& base = {}) const;
  void UpdateFrame(float frame) override;
  /// An empty key list counts as frame 0 in both.
  virtual float StartFrame() const;
  float EndFrame() const override;

  Transformable* Trans() const { return mTrans; }
  void SetTrans(Transformable* target) { mTrans = target; }
  TransAnim* FramesOwner() const { return mKeys.Owner(); }
  /// Any owner but this animation itself costs it its own keys.
  void SetFramesOwner(TransAnim* owner) { mKeys.SetOwner(owner); }

  /// The owner's keys. Whoever edits a list sorts it afterwards, which also recomputes its tangents.
  std::vector<TcbRotKey>& RotKeys() const { return mKeys.Played().rot; }
  std::vector<TcbKey>& TransKeys() const { return mKeys.Played().trans; }
  std::vector<TcbKey>& ScaleKeys() const { return mKeys.Played().scale; }
  void SortRotKeys();
  void SortTransKeys();
  void SortScaleKeys();
  /// Moves the inner translation keys in time, so that the path is travelled at an even speed.
  void NormalizeTransSpeed();

  Interp RotInterp() const { return mOptions.rotInterp; }
  Interp TransInterp() const { return mOptions.transInterp; }
  Interp ScaleInterp() const { return mOptions.scaleInterp; }
  void SetRotInterp(Interp interp) { mOptions.rotInterp = interp; }
  void SetTransInterp(Interp interp) { mOptions.transInterp = interp; }
  void SetScaleInterp(Interp interp) { mOptions.scaleInterp = interp; }
  /// The translation repeats end to end, and the other keys repeat with it.
  bool RepeatTrans() const { return mOptions.repeatTrans; }
  void SetRepeatTrans(bool repeat) { mOptions.repeatTrans = repeat; }
  /// Y points in the direction of travel, in place of the rotation keys.
  bool FollowPath() const { return mOptions.followPath; }
  void SetFollowPath(bool follow) { mOptions.followPath = follow; }

 private:
  struct KeyLists {
    std::vector<TcbRotKey> rot;
    std::vector<TcbKey> trans;
    std::vector<TcbKey> scale;
  };

  struct Options {
    Interp rotInterp = Interp::Linear;
    Interp transInterp = Interp::TCB;
    Interp scaleInterp = Interp::Linear;
    bool repeatTrans = false;
    bool followPath = false;
  };

  /// Brings `frame` into the span of the translation keys, and answers how far the repetitions have moved on.
  Vector3 Repeat(float& frame) const;
  Matrix3 Heading(float frame) const;
  void AdoptOldKeys(KeyLists old);

  Ref<Transformable> mTrans{this};
  SharedKeys<TransAnim, KeyLists> mKeys{this, &TransAnim::mKeys};
  Options mOptions;
};

}  // namespace Rnd
