#pragma once

#include <memory>

#include "vorn/render/core/math/Vector.h"

namespace Rnd {
class Mat;
class Mesh;
class View;
}  // namespace Rnd

/// The erase effect of one bar panel: a copy of the panel flies in from outside the tunnel (or from inside, played
/// backwards) in 200 ticks, flashes for 400 and fades in 200. It is drawn in "tnl transparent".
class TnlTrackFx {
 public:
  enum class State { Idle = 0, FlyIn = 1, Flash = 2, Fade = 3 };

  /// The material "tunnel erase<index>", made as a copy of "tunnel erase0" when the render file has none.
  explicit TnlTrackFx(int index);
  TnlTrackFx(const TnlTrackFx&) = delete;
  TnlTrackFx& operator=(const TnlTrackFx&) = delete;
  ~TnlTrackFx();

  void Start(int track, int bar, bool forward);
  void Update(float now);
  bool IsFree() const { return mState == State::Idle; }
  State GetState() const { return mState; }
  const Rnd::Mesh* Mesh() const { return mMesh.get(); }
  Rnd::Mat* Mat() const { return mMat; }

 private:
  void SetLook(float alpha, bool add) const;

  float mStartTick = 1.0e9f;
  State mState = State::Idle;
  int mTrack;
  float mDir = 1;
  Vector3 mOffset;
  std::unique_ptr<Rnd::Mesh> mMesh;
  Rnd::Mat* mMat = nullptr;
  /// Made here when the render file lacks it, and so also deleted here.
  std::unique_ptr<Rnd::Mat> mOwnMat;
  Rnd::View* mView = nullptr;
};
