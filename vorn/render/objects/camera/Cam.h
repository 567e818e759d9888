#pragma once

#include "vorn/render/core/Collideable.h"
#include "vorn/render/core/Composite.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Transformable.h"

namespace Rnd {

class Tex;

/// A viewpoint, a projection and a viewport. Drawing a camera makes it current for everything drawn after it.
///
/// View space has x to the right, y forward and z up. Viewport positions run from 0 to 1 across the camera's
/// rectangle, screen positions across the whole screen; both start at the top left.
class Cam : public Composite<Transformable, Drawable, Collideable> {
 public:
  RND_OBJECT_CLASS(Cam);

  struct Rect {
    float x = 0, y = 0, w = 1, h = 1;
  };

  /// The height of the screen over its width.
  static constexpr float kScreenYRatio = 0.75f;

  explicit Cam(const ZuStr& name);
  ~Cam() override;

  /// The camera drawn last; null at the start and once that camera is deleted.
  static Cam* Current();
  static void SetCurrent(Cam* cam);
  /// Makes "Cam" create plain cameras again, and leaves no camera current.
  static void Register();

  bool DrawShowing() override;
  bool UpdateWorldXfm(const Transformable* parent = nullptr, bool force = false) override;
  void CollideScreen(const Vector2& point, HitList& hits) override;

  /// `fov` is the full horizontal angle, or 0 for an orthographic camera. Near is at least a thousandth of far.
  void SetFrustum(float nearPlane, float farPlane, float fov);
  float NearPlane() const { return mNearPlane; }
  float FarPlane() const { return mFarPlane; }
  float Fov() const { return mFov; }
  float YRatio() const { return mYRatio; }

  const Rect& ScreenRect() const { return mScreenRect; }
  void SetScreenRect(const Rect& rect);
  /// The share of the depth buffer's range that the camera draws into, nearest first.
  const Vector2& ZRange() const { return mZRange; }
  void SetZRange(const Vector2& range) { mZRange = range; }

  /// What the camera draws into, or null for the screen. Setting a texture replaces its image by a blank one.
  Tex* TargetTex() const { return mTargetTex; }
  virtual void SetTargetTex(Tex* tex);

  /// Takes the ratio from the target, if there is one, and updates the projection.
  virtual void UpdateYRatio();
  void UpdateProjection();
  void UpdateWorldProjection();

  const Transform& InvWorldXfm() const { return mInvWorldXfm; }
  /// From view space to (x, y, depth), where x and y over depth run from -1 to 1 across and down the viewport.
  const Transform& LocalProject() const { return mLocalProject; }
  const Transform& WorldProject() const { return mWorldProject; }
  const Frustum& LocalFrustum() const { return mLocalFrustum; }
  const Frustum& WorldFrustum() const { return mWorldFrustum; }

  bool SphereOutside(const Sphere& sphere) const;
  bool SphereInside(const Sphere& sphere) const;
  float ViewDepth(const Vector3& point) const;
  /// The sphere's diameter as a fraction of the screen's width.
  float ProjectedSize(const Sphere& sphere) const;

  /// The viewport position of a world point; the centre for one at depth 0.
  Vector2 WorldToScreen(const Vector3& point) const;
  /// The world point at depth 1 under a viewport position.
  Vector3 ScreenToWorld(const Vector2& position) const;
  /// The line of sight through a screen position.
  Segment ScreenRay(const Vector2& position, float length) const;
  Vector2 ViewportToScreen(const Vector2& position) const;
  Vector2 ScreenToViewport(const Vector2& position) const;
  /// Only the back end knows of pixels: a plain camera answers with the screen position.
  virtual Vector2 ViewportToPixels(const Vector2& position) const { return ViewportToScreen(position); }

 protected:
  float mYRatio = kScreenYRatio;

 private:
  float mNearPlane = 1;
  float mFarPlane = 1000;
  float mFov = kHalfPi;
  Vector2 mZRange{0, 1};
  Rect mScreenRect;
  Ref<Tex> mTargetTex{this};

  Transform mInvWorldXfm;
  Transform mLocalProject;
  Transform mInvLocalProject;
  Transform mWorldProject;
  Transform mInvWorldProject;
  Frustum mLocalFrustum;
  Frustum mWorldFrustum;
};

}  // namespace Rnd
