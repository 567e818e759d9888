#pragma once

#include <list>

#include "vorn/render/core/ChildList.h"
#include "vorn/render/core/FrameFilter.h"

namespace Rnd {

/// An object whose look depends on a frame number. It sees that number through its filters, and so do its children.
class Animatable : public virtual Object {
 public:
  static Animatable* Find(const ZuStr& name) { return Manager::Find<Animatable>(name); }

  /// Animates this subtree. Filters that have a level advance with every call.
  void SetFrame(float frame);
  float Frame() const { return mFrame; }
  float FilteredFrame() const { return mFilteredFrame; }
  /// Applies a filtered frame to this object alone.
  virtual void UpdateFrame(float) {}
  /// The last frame that changes anything, as this object sees it after its own filters.
  virtual float EndFrame() const;
  /// Makes the subtree start over.
  virtual void StartAnim();

  const ChildList<Animatable>& Anims() const { return mAnims; }
  void AddAnim(Animatable* child) { mAnims.Add(child); }
  void RemoveAnim(const Animatable* child) { mAnims.Remove(child); }
  void ClearAnims() { mAnims.Clear(); }
  Animatable* AnimParent() const { return mAnims.FindParent(); }

  /// A pointer to a filter holds until that filter is removed, or the object is loaded or copied into.
  std::list<FrameFilter>& Filters() { return mFilters; }
  const std::list<FrameFilter>& Filters() const { return mFilters; }
  /// Null outside the chain.
  FrameFilter* Filter(int index);
  void AddFilter(const FrameFilter::Variant& filter) { mFilters.emplace_back(filter); }
  void AddScaleOffset(float scale, float offset) { AddFilter(ScaleOffset{scale, offset}); }
  void AddMinMaxLoop(float min, float max, bool loop) { AddFilter(MinMaxLoop{min, max, loop}); }
  void AddZeroOrder(float level, float maxDelta) { AddFilter(ZeroOrder{level, maxDelta}); }
  void AddFirstOrder(float level, float ratio) { AddFilter(FirstOrder{level, ratio}); }
  void AddSecondOrder(float level, float spring, float damper) { AddFilter(SecondOrder{level, spring, damper}); }
  /// A negative index removes the first filter, one past the end none.
  void RemoveFilter(int index);
  float ApplyFilters(float frame);
  float InvertFilters(float frame) const;

  void Print(Debug& out) const override;
  void Save(Stream& out) const override;
  void Load(Stream& in) override;
  void Copy(const Object* source, int flags) override;
  void Replace(Object* from, Object* to) override { mAnims.Replace(from, to); }

 protected:
  Animatable() {}

 private:
  ChildList<Animatable> mAnims{this, &Animatable::mAnims};
  std::list<FrameFilter> mFilters;
  float mFrame = 0;
  float mFilteredFrame = 0;
};

}  // namespace Rnd
