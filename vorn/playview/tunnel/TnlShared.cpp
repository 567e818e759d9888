/*
 * Places render objects in the tunnel, names and copies them, and borrows particle systems whose
 * settings must be given back. The placing routines ask for the current tunnel on each call and
 * leave the object where it was when there is none. A particle holder saves the rates and force of
 * its system when it is made, changes the live system while it lasts, and restores the saved
 * values when released.
 */
#include "vorn/playview/tunnel/TnlShared.h"

#include <cmath>
#include <utility>

#include "vorn/core/Console.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kRingScale = 0.97f;
int gObjectNumber = 1;

}  // namespace

// The angle is in radians. The y row and column stay those of the identity, so only x and z turn;
// a quarter turn makes the first row {0, 0, -1}.
Matrix3 TnlAxisTurn(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

void TnlReportMissing(const char* name) {
  ConsolePrint(MakeString("The play view needs the render object \"%s\"", name));
}

int TnlColourIndex(const ZuStr& name) {
  if (name == "null") return 0;
  if (name == "green") return 1;
  if (name == "purple") return 4;
  if (name == "red") return 2;
  if (name == "yellow") return 3;
  return 0;
}

// The slot is not clamped: 1 gives 0.315 + 0.185 = 0.5, while 3 would give 1.13.
float TnlLaneOffset(int slot) { return static_cast<float>(slot) * 0.315f + 0.185f; }

ZuStr TnlMakeObjectName() { return MakeString("<apptnl%04d>", ++gObjectNumber); }

void TnlPlaceOnRing(Rnd::Transformable& object, int track, float frame, float lane) {
  const Rnd::Tunnel* tunnel = TheTunnel();
  if (!tunnel) return;
  object.SetLocalXfm(tunnel->ScaledRingXfm(track, frame, lane, kRingScale));
  object.UpdateWorldXfm();
}

void TnlPlaceOnPath(Rnd::Transformable& object, float frame) {
  const Rnd::Tunnel* tunnel = TheTunnel();
  if (!tunnel) return;
  object.SetLocalXfm(tunnel->PathTransform(frame));
  object.UpdateWorldXfm();
}

void TnlAttachToView(Rnd::Drawable& drawable, Rnd::Transformable& transformable, Rnd::View& view) {
  view.AddTrans(&transformable);
  view.AddDraw(&drawable);
}

// The caller owns the copy, and the parent is handed a plain pointer to it.
std::unique_ptr<Rnd::Mesh> TnlMakeMeshCopy(const Rnd::Mesh* source, Rnd::Drawable& parent) {
  if (!source) return nullptr;
  auto copy = Rnd::Create<Rnd::Mesh>(TnlMakeObjectName());
  copy->Copy(source, Rnd::Mesh::kCopyShareFaces);
  parent.AddDraw(copy.get());
  return copy;
}

TnlMeshPair TnlMeshPair::Find(const char* first, const char* second) {
  TnlMeshPair pair;
  pair.first = Rnd::Mesh::Find(first);
  pair.second = Rnd::Mesh::Find(second);
  return pair;
}

void TnlMeshPair::SetShowing(bool showing) const {
  if (first) first->SetShowing(showing);
  if (second) second->SetShowing(showing);
}

// The alpha is set on the material itself, so other meshes with that material fade too.
void TnlMeshPair::SetAlpha(float alpha) const {
  if (first && first->GetMat()) first->GetMat()->SetAlpha(alpha);
}

TnlPsHolder::TnlPsHolder(Rnd::ParticleSys* system) : mSystem(system) {
  if (!mSystem) return;
  // The settings must be read before Stop, which sets the live rates to 0.
  const auto& settings = mSystem->GetSettings();
  mRateLow = settings.emitRate.x;
  mRateHigh = settings.emitRate.y;
  mForce = settings.force;
  mSystem->SetShowing(true);
  Stop();
  mSystem->FreeAllParticles();
}

// The saved values are taken over, not read again, since the system may be stopped at this moment.
// The other holder is left null and restores nothing.
TnlPsHolder::TnlPsHolder(TnlPsHolder&& other) noexcept
    : mSystem(std::exchange(other.mSystem, nullptr)),
      mRateLow(other.mRateLow),
      mRateHigh(other.mRateHigh),
      mForce(other.mForce) {}

TnlPsHolder& TnlPsHolder::operator=(TnlPsHolder&& other) noexcept {
  if (this != &other) {
    // The system held so far gets its own settings back before this holder takes another.
    Release();
    mSystem = std::exchange(other.mSystem, nullptr);
    mRateLow = other.mRateLow;
    mRateHigh = other.mRateHigh;
    mForce = other.mForce;
  }
  return *this;
}

TnlPsHolder::~TnlPsHolder() { Release(); }

void TnlPsHolder::Release() {
  if (!mSystem) return;
  mSystem->SetEmitRate(mRateLow, mRateHigh);
  mSystem->SetForce(mForce);
  // A null system makes a second release do nothing.
  mSystem = nullptr;
}

void TnlPsHolder::Stop() const {
  if (mSystem) mSystem->SetEmitRate(0, 0);
}

void TnlPsHolder::Restart() const {
  if (!mSystem) return;
  mSystem->FreeAllParticles();
  mSystem->SetEmitRate(mRateLow, mRateHigh);
}

void TnlPsHolder::SetColour(const Vector4& colour) const {
  if (!mSystem) return;
  mSystem->SetStartColor({1, 1, 1, 1}, {colour.x, colour.y, colour.z, 1});
  mSystem->SetEndColor({colour.x, colour.y, colour.z, 0}, {colour.x, colour.y, colour.z, 0});
}

// Each call starts from the saved force, so turns do not add up: two calls with 30 degrees leave
// it at 30.
void TnlPsHolder::Aim(const Matrix3& m) const {
  if (mSystem) mSystem->SetForce(mForce * m);
}
