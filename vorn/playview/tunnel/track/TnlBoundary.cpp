/*
 * Keeps one marker at a section boundary, starting from bar 0. Each update runs its animation from
 * the distance to the music and, once the boundary has passed, takes the next one from the play
 * map, places the marker there and chooses its text.
 */
#include "vorn/playview/tunnel/track/TnlBoundary.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/hud/HudTexts.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kPassedTicks = 480;
constexpr float kAnimLead = 2000;

}  // namespace

TnlBoundary::TnlBoundary(PlayMap* playMap, bool isGame) : mPlayMap(playMap), mIsGame(isGame) {
  mView = Rnd::View::Find("boundary.view");
  mMsg = Rnd::Manager::Find<Rnd::Text>("boundary msg");
  if (mPlayMap) mLastSlot = mPlayMap->NumInstances();
  Place();
  if (mMsg) mMsg->SetShowing(mIsGame);
  UpdateMessage();
}

void TnlBoundary::Place() {
  const Rnd::Tunnel* tunnel = TheTunnel();
  if (!mView || !tunnel) return;
  mView->SetLocalXfm(tunnel->PathTransform(static_cast<float>(mBar) * kBarTicks));
  mView->UpdateWorldXfm();
}

void TnlBoundary::Update(float now) {
  const float d = now - static_cast<float>(mBar) * kBarTicks;
  // The animation is at frame 0 when the boundary is 2000 ticks ahead and at 2000 when the music
  // reaches it.
  if (mView) mView->SetFrame(d + kAnimLead);
  // A boundary at or past the play length is the last, so the marker stays there.
  if (d <= kPassedTicks || !mPlayMap || mBar >= mPlayMap->PlayLength()) return;
  // One call moves one section at most. Place and UpdateMessage both read the new bar and so must
  // follow.
  mBar = mPlayMap->NextSectionStart(mBar);
  Place();
  UpdateMessage();
}

void TnlBoundary::UpdateMessage() {
  if (!mMsg) return;
  ZuStr text;
  if (mIsGame && mPlayMap) {
    if (mBar == 0) {
      text = MetGetText(hudtext::kStart);
    } else if (mBar >= mPlayMap->PlayLength()) {
      text = MetGetText(hudtext::kFinish);
    } else if (mPlayMap->InstanceInPass(mBar) == mLastSlot - 1) {
      text = MetGetText(hudtext::kFinalSection);
    }
  }
  mMsg->SetText(text);
}
