#pragma once

#include "vorn/render/core/math/Vector.h"

class AppTunnel;
class Player;
namespace Rnd {
class Mat;
class Mesh;
class MeshAnim;
}  // namespace Rnd

/// One change of one bar panel: who owns it, its powerup and whether it is open, shown by the panel's material, its
/// vertex colour and the lattice colour around it. It is applied at once, or animated from its start tick: a panel
/// that a player takes plays "panel erase.msnm" and then shows its owner, an erased one shows the erase effect
/// first, and an instrument panel that appears plays "panel show.msnm".
class TnlPanelAnim {
 public:
  enum class Kind { Ordinary = 0, Axe = 1, Scratch = 2, Vocal = 3 };

  TnlPanelAnim(int track, int bar, Player* owner, int powerup, Kind kind, bool enabled, int slot);

  void SetStart(float tick) { mStartTick = tick; }
  float StartTick() const { return mStartTick; }
  void PickMaterial();
  void Apply() const;
  /// False once the change has shown and the record may go.
  bool Step(float now, AppTunnel& tunnel);

  Rnd::Mat* Mat() const { return mMat; }
  const Vector4& Colour() const { return mColour; }

 private:
  int mTrack;
  int mBar;
  Rnd::Mesh* mCell = nullptr;
  Player* mOwner;
  int mPowerup;
  Kind mKind;
  bool mEnabled;
  int mSlot;
  Vector4 mColour = {1, 1, 1, 1};
  Rnd::Mat* mMat = nullptr;
  float mStartTick = 1.0e9f;
  float mDuration = 0;
  Rnd::MeshAnim* mAnim = nullptr;
};
