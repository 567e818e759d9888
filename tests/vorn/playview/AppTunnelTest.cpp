/*
 * Plays messages and updates into a running game's tunnel and checks the gems, flashes, grid
 * lines, boundary text and cameras that follow. Times are in ticks, 480 to a beat and 1920 to a
 * bar, and are given relative to the fixture's current time where a message needs one. Messages
 * change the tunnel's state at once, while what depends on time is brought forward by Update. The
 * last test needs no messages: it runs over the loaded animations directly.
 */
#include <gtest/gtest.h>

#include "tests/vorn/playview/TunnelFixture.h"
#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/Renderer.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/playview/tunnel/track/TnlBoundary.h"
#include "vorn/playview/tunnel/track/TnlGemMeshes.h"
#include "vorn/playview/tunnel/track/TnlGrid.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace test {
namespace {

// Of three gems sent, one is kept. The second lies 481 ticks back, one more than a beat, and the
// third names track 8, while the tracks run from 0 to 7.
TEST_F(Tunnel, AGemIsOneInstanceAtItsRingTransformUnlessItLiesABeatBehind) {
  ASSERT_EQ(mPlayer->GetName(), "green");
  // Near gems take the finer level at once.
  const size_t before = Instances("gem_hex_g1.mm");
  GemMsg gem(Ahead(50), 3, 1, mPlayer);
  mTunnel->OnMsg(gem);
  GemMsg late(Ahead(-481), 4, 1, mPlayer);
  mTunnel->OnMsg(late);
  GemMsg outside(Ahead(60), 8, 1, mPlayer);
  mTunnel->OnMsg(outside);
  // Frames without gems let the count limit fall to nothing; it regrows by one a frame.
  mTunnel->Update(mNow + 1);
  mTunnel->Update(mNow + 2);
  ASSERT_EQ(mTunnel->GemMeshes().Gems().size(), 1u);
  EXPECT_EQ(mTunnel->GemMeshes().Gems().front().mKind, mTunnel->ColourGem(1));
  ASSERT_EQ(Instances("gem_hex_g1.mm"), before + 1);
  // The transform is compared exactly, so the expected value has to be worked out from the same
  // float time and lane offset that the tunnel uses.
  EXPECT_EQ(Rnd::MultiMesh::Find("gem_hex_g1.mm")->Transforms().back(),
            TheTunnel()->RingXfm(3, static_cast<float>(gem.time), AppTunnel::LaneOffset(1)));
  EXPECT_EQ(mTunnel->GemMeshes().Gems().size(), 1u);
}

TEST_F(Tunnel, AHitFlashesForTenUpdatesAndAMissLeavesAMark) {
  CatchMsg hit(Ahead(0), 2, 0, true, mPlayer);
  mTunnel->OnMsg(hit);
  EXPECT_EQ(mTunnel->NumLiveFlashes(), 1);
  // The time stays the same throughout, so a flash's life is counted in updates: it is still there
  // after ten and gone after the eleventh.
  for (int update = 1; update <= 10; ++update) mTunnel->Update(mNow);
  EXPECT_EQ(mTunnel->NumLiveFlashes(), 1);
  mTunnel->Update(mNow);
  EXPECT_EQ(mTunnel->NumLiveFlashes(), 0);

  // A miss goes through the gem list like a gem, but with the kind MissGem gives.
  CatchMsg miss(Ahead(10), 2, 2, false, mPlayer);
  mTunnel->OnMsg(miss);
  mTunnel->Update(mNow);
  ASSERT_EQ(mTunnel->GemMeshes().Gems().size(), 1u);
  EXPECT_EQ(mTunnel->GemMeshes().Gems().front().mKind, mTunnel->MissGem());
  // A lane beyond the catcher's three lights none of its targets, but its flash and its mark lie where that lane
  // would; a track outside the tunnel draws nothing.
  CatchMsg farHit(Ahead(10), 2, 7, true, mPlayer);
  mTunnel->OnMsg(farHit);
  EXPECT_EQ(mTunnel->NumLiveFlashes(), 1);
  CatchMsg farMiss(Ahead(20), 2, 7, false, mPlayer);
  mTunnel->OnMsg(farMiss);
  ASSERT_EQ(mTunnel->GemMeshes().Gems().size(), 2u);
  EXPECT_EQ(mTunnel->GemMeshes().Gems().back().mLane, AppTunnel::LaneOffset(7));
  EXPECT_EQ(mTunnel->GemMeshes().Gems().back().mKind, mTunnel->MissGem());
  CatchMsg badTrack(Ahead(10), -3, 1, false, mPlayer);
  mTunnel->OnMsg(badTrack);
  EXPECT_EQ(mTunnel->GemMeshes().Gems().size(), 2u);
}

TEST_F(Tunnel, TheGridRunsTwoBarsAheadOnThePlayersTrackAndRecyclesItsLines) {
  const TnlGrid* grid = mTunnel->PlayerGrid(mPlayer);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->Lines().size(), 16u);
  for (const TnlGridLine& line : grid->Lines()) ASSERT_NE(line.mMesh, nullptr);
  EXPECT_EQ(grid->Lines()[5].tick, 1200);
  TrackSelectMsg select(0, mPlayer, 6, 0, 0);
  mTunnel->OnMsg(select);
  // Choosing a track moves the lines at once, without an update.
  EXPECT_EQ(grid->Lines()[5].mMesh->LocalXfm(), TheTunnel()->ScaledRingXfm(6, 1200, 0.5f, 0.97f));
  // A line more than a beat behind moves on by two bars.
  mTunnel->Update(1681);
  EXPECT_EQ(grid->Lines()[6].tick, 1440);
  EXPECT_EQ(grid->Lines()[5].tick, 1200 + 3840);
  EXPECT_EQ(grid->Lines()[2].tick, 480 + 3840);
  EXPECT_EQ(grid->Lines()[2].mMesh->LocalXfm(), TheTunnel()->ScaledRingXfm(6, 4320, 0.5f, 0.97f));
  // Track -1 means that the player is on no track, and the next update hides the lines.
  TrackSelectMsg left(0, mPlayer, -1, 0, 0);
  mTunnel->OnMsg(left);
  mTunnel->Update(1682);
  for (const TnlGridLine& line : grid->Lines()) EXPECT_FALSE(line.mMesh->Showing());
}

// A bar is marked when three things hold together: the track's mode is Pitch or Catch, the bar's
// cell is enabled, and the null player owns it. Each step below breaks one condition and puts it
// back before the next.
TEST_F(Tunnel, TheGridMarksOnlyOpenBarsOfCaptureTracks) {
  const LevelData& level = *TheApp().GetLevelData();
  for (int track = 0; track < 8; ++track) {
    const TrackMode mode = const_cast<LevelData&>(level).GetTrack(track)->GetMode();
    const bool capture = mode == TrackMode::Pitch || mode == TrackMode::Catch;
    BarCell& cell = *mRenderer->GetBarCell(track, 3);
    cell.enabled = 1;
    cell.owner = &NullPlayer::Get();
    EXPECT_EQ(mTunnel->GridHidden(track, 3), !capture) << track;
    cell.owner = mPlayer;
    EXPECT_TRUE(mTunnel->GridHidden(track, 3)) << track;
    cell.owner = &NullPlayer::Get();
    cell.enabled = 0;
    EXPECT_TRUE(mTunnel->GridHidden(track, 3)) << track;
  }
  // A track number past the last one counts as hidden.
  EXPECT_TRUE(mTunnel->GridHidden(8, 3));
}

// The boundary's bar and text are recorded whenever the bar changes. With three sections the texts
// would be "START||FINAL\nSECTION|FINISH|": four entries, one more than there are sections, where
// the empty one is the ordinary boundary before section 1.
TEST_F(Tunnel, TheBoundaryReadsStartThenMovesFromSectionToSectionToTheFinish) {
  const auto* msg = Rnd::Manager::Find<Rnd::Text>("boundary msg");
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(mTunnel->Boundary().Bar(), 0);
  EXPECT_EQ(msg->PreWrapText(), "START");
  PlayMap& map = *TheApp().GetPlayMap();
  std::vector<int> bars;
  std::string texts;
  // Half-beat steps keep a boundary from being passed over, and two extra bars let the finish be
  // reached.
  for (float now = 0; now < (map.PlayLength() + 2) * 1920.0f; now += 240) {
    mTunnel->Update(now);
    if (bars.empty() || bars.back() != mTunnel->Boundary().Bar()) {
      bars.push_back(mTunnel->Boundary().Bar());
      texts += std::string(msg->PreWrapText().View()) + "|";
    }
  }
  ASSERT_EQ(bars.size(), static_cast<size_t>(map.NumInstances()) + 1);
  EXPECT_EQ(bars.back(), map.PlayLength());
  std::string expected = "START|";
  for (int section = 1; section < map.NumInstances(); ++section) {
    expected += section == map.NumInstances() - 1 ? "FINAL\nSECTION|" : "|";
  }
  EXPECT_EQ(texts, expected + "FINISH|");
}

TEST_F(Tunnel, FourLocalPlayersGetTheQuartersAndTheCamerasComeBackAfterTheGame) {
  EXPECT_TRUE(Rnd::View::Find("outer.view")->Showing());
  EXPECT_FALSE(Rnd::View::Find("tnl local2.view")->Showing());
  EXPECT_FALSE(Rnd::Cam::Find("outer cam2")->Showing());
  // Kept before the first game ends, as the four-player game overwrites the rectangles and has to
  // give them back.
  const Rnd::Cam::Rect loaded = Rnd::Cam::Find("tnl cam2")->ScreenRect();
  EndGame();
  ASSERT_EQ(AppTunnel::Get(), nullptr);

  Start(4);
  ASSERT_EQ(Manager().GetWorld()->GetLocalPlayers().size(), 4u);
  // Fractions of the screen, row by row: player 2 is top right and player 3 bottom left.
  const struct { float x, y; } quarters[] = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}};
  for (int n = 1; n <= 4; ++n) {
    const Rnd::Cam::Rect rect = Rnd::Cam::Find(MakeString("tnl cam%d", n))->ScreenRect();
    EXPECT_EQ(rect.x, quarters[n - 1].x) << n;
    EXPECT_EQ(rect.y, quarters[n - 1].y) << n;
    EXPECT_EQ(rect.w, 0.5f) << n;
    EXPECT_EQ(rect.h, 0.5f) << n;
    EXPECT_EQ(Rnd::Cam::Find(MakeString("outer cam%d", n))->ScreenRect().x, quarters[n - 1].x) << n;
    EXPECT_TRUE(Rnd::View::Find(MakeString("tnl local%d.view", n))->Showing()) << n;
  }
  EXPECT_FALSE(Rnd::View::Find("outer.view")->Showing());
  EXPECT_EQ(AppTunnel::ColourGain(), 2);
  EndGame();
  const Rnd::Cam::Rect back = Rnd::Cam::Find("tnl cam2")->ScreenRect();
  EXPECT_EQ(back.x, loaded.x);
  EXPECT_EQ(back.y, loaded.y);
  EXPECT_EQ(back.h, loaded.h);
}

// Setting a frame must replace the target's scale, not multiply into it. Every loaded animation
// that has scale keys and a target is moved to a frame, away from it and back three times, and its
// rotation and scale matrix must come out exactly equal.
TEST_F(Tunnel, ScaledAnimationsKeepTheSizeOfTheirTargetsFromUpdateToUpdate) {
  // The last bars' countdown once grew a little with every frame until the screen was white.
  int scaled = 0;
  for (const auto& [name, object] : Rnd::Manager::Objects()) {
    auto* anim = dynamic_cast<Rnd::TransAnim*>(object);
    if (!anim || anim->ScaleKeys().empty() || !anim->Trans()) continue;
    ++scaled;
    // One past the first key, so that the frame lies off the key itself.
    const float frame = anim->ScaleKeys().front().frame + 1;
    anim->SetFrame(frame);
    const Matrix3 once = anim->Trans()->LocalXfm().rot;
    for (int update = 1; update <= 3; ++update) {
      anim->SetFrame(frame + static_cast<float>(update));
      anim->SetFrame(frame);
    }
    EXPECT_EQ(anim->Trans()->LocalXfm().rot, once) << name.c_str();
  }
  // Without this count the test would pass even if no animation had been found to check.
  EXPECT_GT(scaled, 20);
}

}  // namespace
}  // namespace test
