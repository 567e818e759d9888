/*
 * Keeps a camera's projections and frustums in step with its settings and its world transform, and
 * converts points between world, viewport and screen. Changes run down a chain: UpdateYRatio calls
 * UpdateProjection, which rebuilds the view-space matrices and calls UpdateWorldProjection to
 * combine them with the world transform. Changes to the lens, rectangle or target enter that chain
 * at the step they affect, and a move enters at the last. One pointer, shared by all cameras,
 * names the current one.
 */
#include "vorn/render/objects/camera/Cam.h"

#include <algorithm>

#include "host/base/Float.h"
#include "vorn/render/objects/material/Tex.h"

namespace Rnd {
namespace {

using host::Divide;

constexpr int kRevision = 8;
constexpr float kMaxFarOverNear = 1000;

Cam* currentCam = nullptr;

}  // namespace

Cam::Cam(const ZuStr& name) : Object(name) { UpdateProjection(); }

Cam::~Cam() {
  // Keeps Current from returning a deleted camera; another camera that is current stays so.
  if (currentCam == this) currentCam = nullptr;
  NotifyDeleted();
}

Cam* Cam::Current() { return currentCam; }

void Cam::SetCurrent(Cam* cam) { currentCam = cam; }

void Cam::Register() {
  Rnd::Register<Cam>();
  currentCam = nullptr;
}

void Cam::Print(Debug& out) const {
  Composite::Print(out);
  if (out.DetailLevel() < 1) return;
  const Rect& rect = mScreenRect;
  out << "[Cam]\nnearPlane:" << mNearPlane << " farPlane:" << mFarPlane << " fov:" << mFov;
  out << "\nscreenRect:(x:" << rect.x << " y:" << rect.y << " w:" << rect.w << " h:" << rect.h << ")";
  out << "\nzRange:" << mZRange << " targetTex:" << mTargetTex << "\n";
  if (out.DetailLevel() < 2) return;
  out << "yRatio:" << mYRatio << " localProject:" << mLocalProject << "\nworldProject:" << mWorldProject;
  out << "\nlocalFrustrum:" << mLocalFrustum << "\nworldFrustrum:" << mWorldFrustum;
  out << "\ninvWorldProject:" << mInvWorldProject << "\n";
}

void Cam::Save(Stream& out) const {
  Composite::Save(out << kRevision);
  out << mNearPlane << mFarPlane << mFov << mScreenRect.x << mScreenRect.y << mScreenRect.w << mScreenRect.h;
  out << mZRange << mTargetTex;
}

void Cam::Load(Stream& in) {
  const auto revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  Transformable::Load(in);
  Drawable::Load(in);
  if (*revision >= 8) Collideable::Load(in);
  in >> mNearPlane >> mFarPlane >> mFov;
  // Older revisions hold extra integers here and below. They are read and dropped so that the
  // fields after them are found in the right place.
  if (*revision <= 1) ReadValue<int32_t>(in);
  in >> mScreenRect.x >> mScreenRect.y >> mScreenRect.w >> mScreenRect.h;
  if (*revision == 1 || *revision == 2) ReadValue<int32_t>(in);
  if (*revision >= 4) in >> mZRange;
  if (*revision >= 5) in >> mTargetTex;
  if (*revision == 6) ReadValue<int32_t>(in);
  // The matrices and frustums are not in the record, so they are derived again from the loaded
  // fields.
  UpdateYRatio();
}

void Cam::Copy(const Object* source, int flags) {
  // The source must be a Cam; the reference cast throws for another class.
  const auto& from = dynamic_cast<const Cam&>(*source);
  Composite::Copy(source, flags);
  mNearPlane = from.mNearPlane;
  mFarPlane = from.mFarPlane;
  mFov = from.mFov;
  mScreenRect = from.mScreenRect;
  mZRange = from.mZRange;
  mTargetTex = from.mTargetTex;
  UpdateYRatio();
}

void Cam::Replace(Object* from, Object* to) {
  Composite::Replace(from, to);
  mTargetTex.Replace(from, to);
}

bool Cam::DrawShowing() {
  currentCam = this;
  return true;
}

bool Cam::UpdateWorldXfm(const Transformable* parent, bool force) {
  const bool moved = Transformable::UpdateWorldXfm(parent, force);
  // The world matrices depend on the world transform, so they are rebuilt just when the base class
  // reports a change.
  if (moved) UpdateWorldProjection();
  return moved;
}

void Cam::CollideScreen(const Vector2& point, HitList& hits) {
  const Rect& rect = mScreenRect;
  // The bounds are strict: a point exactly on the rectangle's edge misses.
  const bool inside = rect.x < point.x && point.x < rect.x + rect.w && rect.y < point.y && point.y < rect.y + rect.h;
  if (Showing() && inside) hits.push_back({this, 0});
  Collideable::CollideScreen(point, hits);
}

void Cam::SetFrustum(float nearPlane, float farPlane, float fov) {
  // Limits the ratio of far to near: a far plane of 5000 raises a near plane of 1 to 5.
  mNearPlane = std::max(nearPlane, farPlane / kMaxFarOverNear);
  mFarPlane = farPlane;
  mFov = fov;
  UpdateProjection();
}

void Cam::SetScreenRect(const Rect& rect) {
  mScreenRect = rect;
  UpdateProjection();
}

void Cam::SetTargetTex(Tex* tex) {
  mTargetTex = tex;
  if (tex) {
    // The blank image keeps the texture's size, but its depth becomes 16 or 32 bits; 24 turns into
    // 32.
    tex->SetImage(tex->GetWidth(), tex->GetHeight(), tex->GetBpp() > 16 ? 32 : 16, "", tex->GetMipMapK(), 0);
    tex->Reload();
  }
  UpdateYRatio();
}

void Cam::UpdateYRatio() {
  // The width check avoids a division by zero. A target of 512 by 256 gives a ratio of 0.5.
  if (mTargetTex && mTargetTex->GetWidth() > 0) {
    mYRatio = static_cast<float>(mTargetTex->GetHeight()) / static_cast<float>(mTargetTex->GetWidth());
  }
  UpdateProjection();
}

void Cam::UpdateProjection() {
  // Height over width of the viewport itself: a ratio of 0.75 with a rectangle of full width and
  // half height gives 0.375.
  const float aspect = Divide(mYRatio * mScreenRect.h, mScreenRect.w);
  mLocalFrustum.Set(mNearPlane, mFarPlane, mFov, aspect);
  if (mFov == 0) {
    // The orthographic view spans x from 0 to 1 and z from 0 down to -aspect. Thus x = 0 maps to
    // -1 and x = 1 to 1, while z = 0 maps to -1, the top. The inverse puts points at y = 0.
    mLocalProject = {{{2, 0, 0}, {0, 0, 0}, {0, Divide(-2, aspect), 0}}, {-1, -1, 0}};
    mInvLocalProject = {{{0.5f, 0, 0}, {0, 0, -aspect / 2}, {0, 0, 0}}, {0.5f, 0, -aspect / 2}};
  } else {
    // At a right angle the scale is 1, so a point 10 to the right and 10 ahead projects to 10 over
    // depth 10, the right edge. View y becomes the depth by which callers divide.
    const float scale = Divide(1, std::tan(mFov / 2));
    mLocalProject = {{{scale, 0, 0}, {0, 0, 1}, {0, Divide(-scale, aspect), 0}}, {}};
    mInvLocalProject = {{{Divide(1, scale), 0, 0}, {0, 0, Divide(-aspect, scale)}, {0, 1, 0}}, {}};
  }
  UpdateWorldProjection();
}

void Cam::UpdateWorldProjection() {
  const Transform& world = WorldXfm();
  // A transpose undoes a rotation but not a scale, so this inverse holds for world transforms
  // without scaling. It must be ready before the world projection is built from it.
  const Matrix3 unturn = world.rot.Transposed();
  mInvWorldXfm = {unturn, -world.pos * unturn};
  mWorldFrustum = mLocalFrustum.Transform(world);
  mWorldProject = mInvWorldXfm * mLocalProject;
  mInvWorldProject = mInvLocalProject * world;
}

bool Cam::SphereOutside(const Sphere& sphere) const { return mWorldFrustum.SphereOutside(sphere); }

bool Cam::SphereInside(const Sphere& sphere) const { return mWorldFrustum.SphereInside(sphere); }

// Measured along the viewing direction, not as distance from the eye; points behind the camera
// count as positive too.
float Cam::ViewDepth(const Vector3& point) const { return std::abs((point * mInvWorldXfm).y); }

float Cam::ProjectedSize(const Sphere& sphere) const {
  // The viewport is 2 units wide after projection, so radius over half the width equals diameter
  // over the whole. With a right-angle view, radius 1 at depth 10 gives 0.1 of the viewport, which
  // the rectangle's width turns into a share of the screen.
  return Divide(sphere.radius * mLocalProject.rot.row0.x, ViewDepth(sphere.centre)) * mScreenRect.w;
}

Vector2 Cam::WorldToScreen(const Vector3& point) const {
  const Vector3 projected = point * mWorldProject;
  if (projected.z == 0) return {0.5f, 0.5f};
  return {(projected.x / projected.z + 1) / 2, (projected.y / projected.z + 1) / 2};
}

Vector3 Cam::ScreenToWorld(const Vector2& position) const {
  return Vector3{2 * position.x - 1, 2 * position.y - 1, 1} * mInvWorldProject;
}

Segment Cam::ScreenRay(const Vector2& position, float length) const {
  const Vector3 through = ScreenToWorld(ScreenToViewport(position));
  // Orthographic rays are parallel, so each starts at its own point and runs along the camera's
  // forward axis. Perspective rays start at the eye and pass through the point at depth 1.
  if (mFov == 0) return {through, through + WorldXfm().rot.row1 * length};
  const Vector3& eye = WorldXfm().pos;
  return {eye, eye + Normalize(through - eye) * length};
}

Vector2 Cam::ViewportToScreen(const Vector2& position) const {
  return {mScreenRect.x + position.x * mScreenRect.w, mScreenRect.y + position.y * mScreenRect.h};
}

Vector2 Cam::ScreenToViewport(const Vector2& position) const {
  // Reverses ViewportToScreen: with a rectangle from x = 0.5 and 0.5 wide, screen x 0.75 is
  // viewport x 0.5.
  return {Divide(position.x - mScreenRect.x, mScreenRect.w), Divide(position.y - mScreenRect.y, mScreenRect.h)};
}

}  // namespace Rnd
