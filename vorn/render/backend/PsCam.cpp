/*
 * Turns a camera into the numbers that later draws need. DrawShowing picks the drawing target,
 * then ComputeState fills the one Shared record and makes the camera current; the block writers,
 * the vertex work and the sphere test read that record afterwards. What they produce therefore
 * follows the camera drawn last, and changing a camera has no effect on them until it is drawn
 * again. DefaultCam returns null until Init has run.
 */
#include "vorn/render/backend/PsCam.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "host/base/Float.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/PsTex.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
using gfx::Matrix;
using gfx::Vector;
using host::Divide;

/// The guard band keeps 2 % clear of the GS's limits.
constexpr float kGuardMargin = 0.51f;
constexpr float kDepthShare = 0.95f;
constexpr float kDepthBias = 0.0005f;
constexpr float kWindowCentre = gfx::kWindowCentre;
constexpr Vector3 kDefaultCamPos{0, -150, 0};

std::unique_ptr<Cam>& DefaultCamHolder() {
  static std::unique_ptr<Cam> cam;
  return cam;
}

// Widens a side plane by scaling its y part, y being the depth axis, and keeps its point nearest
// the origin in place. For a plane through the origin with g = 2, normal (0.8, 0.6, 0) becomes
// (0.8, 1.2, 0) before normalising, so the edge moves from x = -0.75y to x = -1.5y.
Plane Widened(const Plane& plane, float g) {
  const Vector3 point = plane.Normal() * -plane.d;
  const Vector3 normal = Normalize({plane.a, plane.b * g, plane.c});
  return {normal.x, normal.y, normal.z, -Dot(normal, point)};
}

float Clamp01(float value) { return std::clamp(host::Finite(value), 0.0f, 1.0f); }

}  // namespace

// Rows are the axes and the last row the position, so points multiply from the left and products
// read from object to clip.
Matrix ToMatrix(const Transform& xfm) {
  const Matrix3& r = xfm.rot;
  return {{{{r.row0.x, r.row0.y, r.row0.z, 0},
            {r.row1.x, r.row1.y, r.row1.z, 0},
            {r.row2.x, r.row2.y, r.row2.z, 0},
            {xfm.pos.x, xfm.pos.y, xfm.pos.z, 1}}}};
}

PsCam::Shared& PsCam::GetShared() {
  static Shared shared;
  return shared;
}

void PsCam::Init() {
  SetCreateHook<Cam, PsCam>();
  std::unique_ptr<Cam>& cam = DefaultCamHolder();
  cam = CreateInternal<Cam>("[default cam]");
  cam->SetLocalXfm({Matrix3{}, kDefaultCamPos});
  cam->UpdateWorldXfm();
}

void PsCam::Terminate() {
  DefaultCamHolder().reset();
  Cam::Register();
}

PsCam* PsCam::DefaultCam() { return dynamic_cast<PsCam*>(DefaultCamHolder().get()); }

bool PsCam::DrawShowing() {
  Ps& ps = Ps::Device();
  int width = ps.Width(), height = ps.Height();
  if (auto* target = dynamic_cast<PsTex*>(TargetTex())) {
    target->SetRenderTarget();
    width = target->GetWidth();
    height = target->GetHeight();
  } else if (Cam::Current() && Cam::Current()->TargetTex()) {
    // The camera before this one drew into a texture, so drawing goes back to the frame.
    // ComputeState must come after this test, as it replaces Cam::Current().
    ps.SyncDrawEnv();
  }
  ComputeState(width, height);
  return true;
}

void PsCam::ComputeState(int width, int height) {
  Shared& shared = GetShared();
  const Rect& rect = ScreenRect();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  shared.nearClip = NearPlane();

  const float dx = rect.x + rect.w * 0.5f - 0.5f, dy = rect.y + rect.h * 0.5f - 0.5f;
  const float gx = Divide(kWindowCentre - std::abs(dx * w), rect.w * w * kGuardMargin);
  const float gy = Divide(kWindowCentre - std::abs(dy * h), rect.h * h * kGuardMargin);
  shared.guardScale = {gx, gy, 1, 1};
  if (gx != 0 && gy != 0) shared.guardScaleInv = {1 / gx, 1 / gy, 1, 1};

  const std::array<Plane, 6> local = LocalFrustum().Planes();
  for (int i = 0; i < 6; ++i) {
    const Plane plane = i < 2 ? local[i] : Widened(local[i], i < 4 ? gx : gy);
    shared.guardPlanes[i] = plane.Transform(WorldXfm());
  }

  const float zmax = std::ldexp(1.0f, 8 * Ps::Device().DepthBytesPerPixel()) - 1;
  const float z0 = ZRange().x, z1 = ZRange().y;
  // The depth scale is negative for a rising ZRange, so nearer is larger: with ZRange 0 to 1, the
  // near plane lands at 0.975 of zmax and the far plane at 0.025.
  const float sx = w * rect.w * 0.5f, sy = h * rect.h * 0.5f, sz = zmax / 2 * (z0 - z1) * kDepthShare;
  const float ox = dx * w + kWindowCentre, oy = dy * h + kWindowCentre, oz = zmax / 2 * (2 - z0 - z1);
  shared.viewportScreen = {{sx, sy, sz, 1}, {ox, oy, oz, 1}};
  // The guard matrix divides x and y by gx and gy, so this scale multiplies them back and both
  // routes reach the same pixel.
  shared.guardScreen = {{sx * gx, sy * gy, sz, 1}, {ox, oy, oz, 1}};
  shared.biasScreen = shared.guardScreen;
  shared.biasScreen.offset.z += zmax / 2 * (z1 - z0) * kDepthBias;

  Matrix project = ToMatrix(LocalProject());
  const float nearPlane = NearPlane(), farPlane = FarPlane();
  if (Fov() == 0) {
    project[1].z = Divide(2, farPlane - nearPlane);
    project[3].z = 1 - farPlane * project[1].z;
  } else {
    project[3].w = 0;
    project[1].w = LocalProject().rot.row1.z;
    // Depth over w runs from -1 to 1. With near 1, far 101 and w equal to y, z is 1.02y - 2.02,
    // which gives -1 at near and 101 at far.
    project[1].z = Divide(farPlane + nearPlane, farPlane - nearPlane);
    project[3].z = farPlane - farPlane * project[1].z;
  }
  Matrix guard = project;
  guard[0].x = Divide(guard[0].x, gx);
  guard[2].y = Divide(guard[2].y, gy);
  shared.spriteClipScale = {guard[0].x, -guard[2].y, 0, 0};
  shared.spritePixelScale = {shared.spriteClipScale.x * sx * gx, shared.spriteClipScale.y * sy * gy, 0, 0};
  const Matrix view = ToMatrix(InvWorldXfm());
  shared.worldClip = view * project;
  shared.guardWorldClip = view * guard;

  // Scissor bounds are inclusive, hence the -1: a full rectangle 640 wide gives 0 to 639.
  const int x0 = static_cast<int>(Clamp01(rect.x) * w), x1 = static_cast<int>(Clamp01(rect.x + rect.w) * w) - 1;
  const int y0 = static_cast<int>(Clamp01(rect.y) * h), y1 = static_cast<int>(Clamp01(rect.y + rect.h) * h) - 1;
  Ps::Device().SetReg(gfx::Reg::Scissor_1, Pack(gfx::Scissor{x0, x1, y0, y1}));
  Cam::SetCurrent(this);
  const int left = gfx::kWindowCentre - width / 2, top = gfx::kWindowCentre - height / 2;
  shared.windowRect = {(left + x0) * gfx::kSubpixels, (left + x1) * gfx::kSubpixels, (top + y0) * gfx::kSubpixels,
                       (top + y1) * gfx::kSubpixels};
}

bool PsCam::SphereInsideGuard(const Sphere& sphere) {
  return std::ranges::all_of(GetShared().guardPlanes,
                             [&](const Plane& plane) { return plane.Distance(sphere.centre) - sphere.radius >= 0; });
}

Vector2 PsCam::ViewportToPixels(const Vector2& position) const {
  const Tex* target = TargetTex();
  const float w = static_cast<float>(target ? target->GetWidth() : Ps::Device().Width());
  const float h = static_cast<float>(target ? target->GetHeight() : Ps::Device().Height());
  const Rect& rect = ScreenRect();
  return {(rect.x + position.x * rect.w) * w, (rect.y + position.y * rect.h) * h};
}

void PsCam::UpdateYRatio() {
  if (!TargetTex()) mYRatio = kScreenYRatio;
  Cam::UpdateYRatio();
}

void PsCam::SetTargetTex(Tex* tex) {
  Cam::SetTargetTex(tex);
  if (!tex) mYRatio = kScreenYRatio;
}

}  // namespace Rnd
