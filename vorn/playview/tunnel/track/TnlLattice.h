#pragma once

namespace Rnd {
class MatAnim;
}

/// The lattice animation "lattice.mnm" of the tunnel: idle until started, then 8160 ticks that hold on the last frame.
class TnlLattice {
 public:
  static constexpr float kLastFrame = 8160;

  TnlLattice();
  TnlLattice(const TnlLattice&) = delete;
  TnlLattice& operator=(const TnlLattice&) = delete;
  /// Back to frame 0.
  ~TnlLattice();

  void SetStart(float tick) { mStartTick = tick; }
  float StartTick() const { return mStartTick; }
  void Update(float now) const;

 private:
  Rnd::MatAnim* mAnim = nullptr;
  float mStartTick = 1.0e9f;
};
