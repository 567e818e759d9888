/*
 * Sets up and updates what one player sees in the tunnel, and moves the first camera between its
 * split-screen and full-screen pictures. Scene objects of a view are found by controller number
 * plus one, while its panel group and activator go by player index. Each update runs the view's
 * parts first, then the intro path up to tick 0, then a crippler shake if one is under way. The
 * camera move is a separate object that blends two poses by one ramp, 0 for split and 1 for full.
 */
#include "vorn/playview/tunnel/TnlPlayerView.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Player.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/tunnel/TnlColours.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kCamMoveTicks = 480;

bool HasController(const Player& player) { return player.GetController() != Player::kNoController; }

int LocalPlayers() {
  const GrooveWorld* world = TheApp().GetWorld();
  return world ? world->GetNumLocalPlayers() : 0;
}

}  // namespace

// The player must not be null. The camera number feeds later initialisers, and members are
// initialised in the order of their declaration, so it has to stay declared ahead of them.
TnlPlayerView::TnlPlayerView(Player* player, int index, AppTunnel* tunnel)
    : mCamNumber(player->GetController() + 1),
      mCam(HasController(*player) ? Rnd::Cam::Find(MakeString("tnl cam%d", mCamNumber)) : nullptr),
      mLocalView(Rnd::View::Find(MakeString("tnl local%d.view", mCamNumber))),
      mTunnel(tunnel),
      mIndex(index),
      mPlayer(player),
      mActivator(index, player->GetName(), this),
      mGrid(*tunnel, mCamNumber),
      mSabre(index, player->GetName()),
      mSeeker(index, ColourFromName(player->GetName())) {
  mCripActPath = TnlFind<Rnd::TransAnim>("crip act path");
  mCripCamPath = TnlFind<Rnd::TransAnim>("crip cam path");
  Rnd::Tunnel* tunnelObject = TheTunnel();
  Rnd::Tunnel::PanelGroup* group = tunnelObject ? tunnelObject->GetPanelGroup(index) : nullptr;
  mCripActTarget = Rnd::Transformable::Find(MakeString("activator fx%d", index));
  // Back to the default transform, so that a shake cut short earlier leaves no offset behind.
  if (mCripActTarget) mCripActTarget->SetLocalXfm({});
  if (HasController(*player)) {
    if (group) group->SetTrans(Rnd::Transformable::Find(MakeString("tnl cam slide%d", mCamNumber)));
    mCamFx = Rnd::Transformable::Find(MakeString("tnl cam fx%d", mCamNumber));
    if (mCamFx) mCamFx->SetLocalXfm({});
    mIntroAnim = TnlFind<Rnd::TransAnim>(MakeString("tnl cam intro%d.tnm", LocalPlayers()));
  } else if (group) {
    group->SetTrans(nullptr);
  }
  // Without an intro path, Update leaves the camera where it is.
  if (TheApp().GetJukeboxMode()) mIntroAnim = nullptr;
}

TnlPlayerView::~TnlPlayerView() { mSabre.Clear(); }

void TnlPlayerView::Update(float now, float nowMs) {
  mActivator.Update(now, nowMs);
  mGrid.Update(now);
  mSabre.Update(now);
  mSeeker.Update();
  if (mIntroAnim && now <= 0) {
    // Views with the same number of local players find the same path object, so each claims it for
    // its own camera before setting the frame.
    mIntroAnim->SetTrans(mCam);
    mIntroAnim->SetFrame(now);
  }
  if (mCripStart == kNoShake) return;
  const float t = now - mCripStart;
  if (mCamFx && mCripCamPath) {
    mCripCamPath->SetTrans(mCamFx);
    mCripCamPath->SetFrame(t);
  }
  if (mCripActPath) {
    mCripActPath->SetTrans(mCripActTarget);
    mCripActPath->SetFrame(t);
  }
  // Tested after the paths are set, so they receive one frame past the limit before the shake
  // ends.
  if (t > kShakeTicks) mCripStart = kNoShake;
}

TnlCamIntro::TnlCamIntro(int players, bool playback) : mPlayers(players) {
  mCam = Rnd::Cam::Find("tnl cam1");
  mCamZ = Rnd::Cam::Find("tnl cam1z");
  for (int n = 1; n <= 4; ++n) {
    mOuterCams[n - 1] = Rnd::Cam::Find(MakeString("outer cam%d", n));
    mLocalViews[n - 1] = Rnd::View::Find(MakeString("tnl local%d.view", n));
  }
  mRamp.SetRange(0, 1, kCamMoveTicks);
  if (const Rnd::TransAnim* intro = Rnd::TransAnim::Find(MakeString("tnl cam intro%d.tnm", players))) {
    // The split pose is the first frame of the intro path for this number of players; of its
    // rotation only the pitch is blended.
    const Transform first = intro->MakeTransform(0);
    mFromPitch = first.rot.ToEuler().x;
    mFromPos = first.pos;
  }
  if (mCam) {
    // Rectangle and field of view are taken from the camera as it stands now, so this has to be
    // built while the camera still has its split-screen setup.
    const Rnd::Cam::Rect rect = mCam->ScreenRect();
    mFromRect = {rect.x, rect.y, rect.w, rect.h};
    mFromFov = mCam->Fov();
  }
  if (playback) {
    mRamp.SetTargetNear(1);
    GoFull();
  }
}

void TnlCamIntro::ShowOthers(bool on) const {
  // Only the views of local players that exist come back.
  const int locals = LocalPlayers();
  // The first view is left alone, as it is the one that grows. With two local players, on shows
  // index 1 only, while off hides 1 to 3.
  for (int i = 1; i < 4; ++i) {
    if (on && i >= locals) continue;
    if (mOuterCams[i]) mOuterCams[i]->SetShowing(on);
    if (mLocalViews[i]) mLocalViews[i]->SetShowing(on);
  }
}

void TnlCamIntro::GoFull() {
  mRamp.SetTarget(1);
  mState = State::ToFull;
  // The others vanish before the picture grows, and on the way back return only when the ramp has
  // ended, so the moving picture does not overlap them.
  ShowOthers(false);
}

void TnlCamIntro::GoSplit() {
  mRamp.SetTarget(0);
  mState = State::ToSplit;
}

void TnlCamIntro::Update(float now) {
  if (!mRamp.Update(now)) {
    // Runs once per move, because the state is at rest from the next line on.
    if (mState == State::ToSplit) ShowOthers(true);
    mState = State::AtRest;
    return;
  }
  const float v = mRamp.Value();
  const float pitch = mFromPitch + (mToPitch - mFromPitch) * v;
  const Vector3 pos = mFromPos * (1 - v) + mToPos * v;
  std::array<float, 4> r{};
  // Each part is blended in a straight line: a width going from 0.5 to 1 is 0.625 at v = 0.25.
  for (int i = 0; i < 4; ++i) r[i] = mFromRect[i] + (mToRect[i] - mFromRect[i]) * v;
  const Rnd::Cam::Rect rect{r[0], r[1], r[2], r[3]};
  const float fov = mFromFov + (mToFov - mFromFov) * v;
  if (mCam) mCam->SetLocalXfm({Matrix3::FromEuler({pitch, 0, 0}), pos});
  // The pose is set on the first camera alone, but all three get the same lens and rectangle so
  // that their pictures stay in line.
  for (Rnd::Cam* cam : {mCam, mCamZ, mOuterCams[0]}) {
    if (!cam) continue;
    cam->SetFrustum(cam->NearPlane(), cam->FarPlane(), fov);
    cam->SetScreenRect(rect);
    // Comes last, after both the frustum and the rectangle have changed.
    cam->UpdateProjection();
  }
}
