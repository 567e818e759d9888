#pragma once

// Small routines and holders that the parts of the playing tunnel share.

#include <memory>

#include "vorn/core/ZuStr.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/math/Transform.h"
#include "vorn/render/core/math/Vector.h"

namespace Rnd {
class Drawable;
class Mesh;
class ParticleSys;
class Transformable;
class View;
}  // namespace Rnd

void TnlReportMissing(const char* name);
/// A render object that the tunnel needs, by name; one that is missing or of another class is reported and gives
/// null, whose uses are then skipped.
template <class T>
T* TnlFind(const char* name) {
  T* object = Rnd::Manager::Find<T>(name);
  if (!object) TnlReportMissing(name);
  return object;
}

/// "null" 0, "green" 1, "red" 2, "yellow" 3, "purple" 4; 0 for any other name, which must match exactly.
int TnlColourIndex(const ZuStr& name);
/// Where across a track a gem of slot 0, 1 or 2 lies: 0.185, 0.5 and 0.815.
float TnlLaneOffset(int slot);
/// "<apptnl%04d>" with a counter that lasts the whole run; the first name is "<apptnl0002>".
ZuStr TnlMakeObjectName();

/// Just inside the tunnel's wall on the track at the frame, and placed in the world at once. Nothing without a
/// tunnel.
void TnlPlaceOnRing(Rnd::Transformable& object, int track, float frame, float lane);
/// A turn about the tunnel's axis.
Matrix3 TnlAxisTurn(float angle);
/// On the tunnel's centre line at the frame.
void TnlPlaceOnPath(Rnd::Transformable& object, float frame);
/// The view places and draws the object, after what it drew already.
void TnlAttachToView(Rnd::Drawable& drawable, Rnd::Transformable& transformable, Rnd::View& view);
/// A copy of `source` that shares its faces, named by `TnlMakeObjectName` and drawn last by `parent`; null without
/// a source.
std::unique_ptr<Rnd::Mesh> TnlMakeMeshCopy(const Rnd::Mesh* source, Rnd::Drawable& parent);

/// Two meshes shown together, of which the first one's material fades. Either may be missing.
struct TnlMeshPair {
  Rnd::Mesh* first = nullptr;
  Rnd::Mesh* second = nullptr;

  static TnlMeshPair Find(const char* first, const char* second);
  void SetShowing(bool showing) const;
  void SetAlpha(float alpha) const;
};

/// A particle system whose emission an effect switches off and on. It remembers the rates and the force that the
/// system had when the holder was made and gives them back when the holder goes, so it moves but never copies.
class TnlPsHolder {
 public:
  TnlPsHolder() = default;
  /// Shows the system, stops its emission and frees its particles; a null system makes a holder that does nothing.
  explicit TnlPsHolder(Rnd::ParticleSys* system);
  TnlPsHolder(TnlPsHolder&& other) noexcept;
  TnlPsHolder& operator=(TnlPsHolder&& other) noexcept;
  TnlPsHolder(const TnlPsHolder&) = delete;
  TnlPsHolder& operator=(const TnlPsHolder&) = delete;
  ~TnlPsHolder();

  Rnd::ParticleSys* System() const { return mSystem; }
  void Stop() const;
  /// Frees the particles and emits at the saved rates again.
  void Restart() const;
  /// New particles start between white and the colour and fade out to transparent.
  void SetColour(const Vector4& colour) const;
  /// The saved force, turned by `m`.
  void Aim(const Matrix3& m) const;

 private:
  void Release();

  Rnd::ParticleSys* mSystem = nullptr;
  float mRateLow = 0;
  float mRateHigh = 0;
  Vector3 mForce;
};
