#pragma once

#include <vector>

#include "vorn/render/core/View.h"

namespace Rnd {

/// Cycles a set of views. Each shows for a window of frames in every cycle, and when its window ends it moves on by
/// `LoopDist`, so that a few sections make an endless landscape. A section's index must be below `NumSections`.
class Arena : public Composite<Animatable, Collideable, Drawable, Transformable> {
 public:
  RND_OBJECT_CLASS(Arena);

  explicit Arena(const ZuStr& name) : Object(name) {}
  ~Arena() override { NotifyDeleted(); }

  const Vector3& LoopDist() const { return mLoopDist; }
  void SetLoopDist(const Vector3& distance);
  float LoopFrames() const { return mLoopFrames; }
  /// 0 is noticed and refused.
  void SetLoopFrames(float frames);

  int NumSections() const { return static_cast<int>(mSections.size()); }
  void SetNumSections(int count);
  View* SectionView(int index) const { return mViews[index]; }
  void SetSectionView(int index, View* view);
  float SectionStart(int index) const { return mSections[index].frame - mSections[index].delta; }
  float SectionEnd(int index) const { return mSections[index].frame; }
  void SetSectionFrames(int index, float start, float end);
  /// Whether the view moves on with each cycle.
  bool Teleport(int index) const { return mSections[index].teleport; }
  void SetTeleport(int index, bool teleport);
  /// Whether the section is ordered for drawing by the start of its window, not the end.
  bool SortStart(int index) const { return mSections[index].sortStart; }
  void SetSortStart(int index, bool sortStart) { mSections[index].sortStart = sortStart; }

  void UpdateFrame(float frame) override;
  /// Draws the section furthest ahead first.
  bool DrawShowing() override;
  bool UpdateWorldXfm(const Transformable* parent = nullptr, bool force = false) override;
  /// Asks the showing sections, and not the arena's own list.
  void Collide(const Segment& segment, HitList& hits) override;

 private:
  struct Section {
    float frame = 0;  ///< The end of the window within a cycle.
    float delta = 0;  ///< The length of the window.
    bool teleport = true;
    bool sortStart = true;
    int32_t loop = 0;  ///< The cycles applied so far.
  };

  /// What the last frame update put in the draw order: a section's view, held without a reference.
  struct DrawEntry {
    View* view = nullptr;
    float key = 0;
  };

  void SetLoop(int index, int loop);
  /// A view that no section holds any longer may be deleted: no entry may point at it.
  void ForgetDrawn(const View* released);
  void ResetSections(int first);
  void MoveView(int index, float loops);
  void UpdateSection(int index);
  float SortKey(int index) const;
  static bool AcceptLoopFrames(float frames);

  Vector3 mLoopDist;
  float mLoopFrames = 1000;
  std::vector<Section> mSections;
  RefVector<View> mViews{this};       ///< One for each section.
  std::vector<DrawEntry> mDrawOrder;  ///< One for each section, as of the last frame update.
  bool mInSections = false;
};

}  // namespace Rnd
