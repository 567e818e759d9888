/*
 * Maps the music's position to a frame of one material animation and resets it at both ends of its
 * own life.
 */
#include "vorn/playview/tunnel/track/TnlLattice.h"

#include <algorithm>

#include "vorn/render/objects/material/MatAnim.h"

TnlLattice::TnlLattice() {
  mAnim = Rnd::MatAnim::Find("lattice.mnm");
  if (mAnim) mAnim->SetFrame(0);
}

TnlLattice::~TnlLattice() {
  if (mAnim) mAnim->SetFrame(0);
}

void TnlLattice::Update(float now) const {
  // Started at tick 1000, it shows frame 4000 at tick 5000.
  if (mAnim && now >= mStartTick) mAnim->SetFrame(std::min(now - mStartTick, kLastFrame));
}
