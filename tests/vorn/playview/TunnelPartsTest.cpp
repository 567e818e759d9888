/*
 * Checks the parts of the play view's tunnel one at a time against a running game of the sample
 * disc. A test typically builds a message, hands it to the tunnel or queues it at the renderer,
 * steps Update to chosen ticks, and then reads the result from accessors or from scene objects
 * looked up by name. Much of the timing is tested at the last tick before a change and the first
 * one after it, so those numbers are exact and depend on the order of the updates. The fixture
 * starts a solo game before the test body runs; a test that needs other players, or a second game,
 * ends that one and starts again, which replaces the renderer, tunnel and player pointers.
 */
#include <array>
#include <cmath>

#include "tests/vorn/playview/TunnelFixture.h"
#include "vorn/core/Console.h"
#include "vorn/core/Random.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/net/Packets.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/tunnel/TnlActivator.h"
#include "vorn/playview/tunnel/TnlEffects.h"
#include "vorn/playview/tunnel/TnlPanelAnim.h"
#include "vorn/playview/tunnel/TnlPlayerView.h"
#include "vorn/playview/tunnel/TnlShared.h"
#include "vorn/playview/tunnel/TnlStrings.h"
#include "vorn/playview/tunnel/track/TnlGemMeshes.h"
#include "vorn/playview/tunnel/track/TnlLattice.h"
#include "vorn/playview/tunnel/track/TnlNowRing.h"
#include "vorn/playview/tunnel/track/TnlTrackFx.h"
#include "vorn/playview/tunnel/track/TnlTrigger.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"
#include "vorn/render/objects/tunnel/Tunnel.h"
#include "vorn/script/ScriptEval.h"

namespace test {
namespace {

// Ticks in a bar: four beats of 480. Bar n starts at n * 1920, so bar 2 starts at 3840.
constexpr float kBar = 1920;

/// The first track of the level in one of the modes, or −1.
int TrackOfMode(std::initializer_list<TrackMode> modes) {
  // The track number decides, not the order of the modes: with {Catch, Pitch}, a Pitch track 1
  // wins over a Catch track 3. The search stops at eight tracks, the number of sides the tests
  // use.
  LevelData& level = *TheApp().GetLevelData();
  for (int track = 0; track < level.GetNumTracks() && track < 8; ++track) {
    for (TrackMode mode : modes) {
      if (level.GetTrack(track)->GetMode() == mode) return track;
    }
  }
  // Callers compare with 0 before they index anything by the result where the level might lack
  // such a track.
  return -1;
}

// Adds shortcuts to the fixture for reaching the player's view and for stepping time. The
// accessors look the view up anew on each call, so they follow mTunnel and mPlayer after another
// Start.
class TunnelParts : public Tunnel {
 protected:
  TnlPlayerView& View() { return *mTunnel->FindPlayerView(mPlayer); }
  TnlActivator& Activator() { return View().Activator(); }
  // Hands the selection straight to the tunnel, without the renderer's queue, so its effects can
  // be checked on the next line. Track −1 stands for no track; `order` is the place in the stack
  // of players on that track, 0 being the front.
  void Select(int track, int order = 0) {
    TrackSelectMsg select(0, mPlayer, track, order, 0);
    mTunnel->OnMsg(select);
  }
  /// The renderer's tick becomes `tick`, and what it was sent is delivered.
  void At(Sch::Tick tick) {
    // The clock has to move before the flush, because the renderer takes its tick from it while
    // delivering. The assertion is fatal only to this helper: a failure is recorded, but the
    // calling test carries on.
    TheApp().GetGameClock()->SetTick(tick);
    mRenderer->FlushMessages();
    ASSERT_EQ(mRenderer->GetTick(), static_cast<float>(tick));
  }
  /// A tick a frame from `now` on.
  void Frames(int count, float now) {
    // Repeated calls with the same `now` go over the same ticks again. That is fine for turns and
    // fades that advance by a fixed step per update, which is what the tests count here; effects
    // timed in ticks are driven by Update directly.
    for (int i = 0; i < count; ++i) mTunnel->Update(now + static_cast<float>(i));
  }
};

TEST_F(TunnelParts, AMultiplierRunsChevronsAlongTheCatchersBodyUntilItEnds) {
  Rnd::Mat* body = Rnd::Mat::Find("act_g.mat");
  Rnd::Tex* plain = Rnd::Tex::Find("act_g.bmp");
  Rnd::Tex* lit = Rnd::Tex::Find("act_mult_g.tex");
  ASSERT_TRUE(body && plain && lit);
  ASSERT_FALSE(body->Stages().empty());
  // A reference, not a copy: the texture and the offset are read through it again after the
  // messages and updates below.
  const Rnd::Mat::Stage& stage = body->Stages().front();
  EXPECT_EQ(stage.GetTex(), plain);

  // The last argument is the multiplier: 2 switches the chevrons on, and 0 further down switches
  // them off.
  MultiplierStateMsg on(mPlayer, 1, 2);
  mTunnel->OnMsg(on);
  EXPECT_EQ(stage.GetTex(), lit);
  TnlCatcher& catcher = Activator().Catcher();
  // The catcher is updated directly, in milliseconds. 250 and 1250 are one full period of 1000
  // apart and must give the same offset, while 500 is a quarter of a period later and must not.
  catcher.Update(250);
  const float quarter = stage.xfm.pos.x;
  catcher.Update(500);
  EXPECT_NE(stage.xfm.pos.x, quarter) << "the chevrons move";
  catcher.Update(1250);
  EXPECT_FLOAT_EQ(stage.xfm.pos.x, quarter) << "once a second, over and over";

  MultiplierStateMsg off(mPlayer, 1, 0);
  mTunnel->OnMsg(off);
  EXPECT_EQ(stage.GetTex(), plain);
}

TEST_F(TunnelParts, APitchStrikesTheCatcherEvenWhereItsFlashCannotBePlaced) {
  const int capture = TrackOfMode({TrackMode::Catch, TrackMode::Pitch});
  ASSERT_GE(capture, 0);
  Select(capture);
  // Lane 2 must not be current yet, or the check after the pitch would pass without the catcher
  // having been struck.
  ASSERT_NE(Activator().Catcher().Lane(), 2);
  // A track outside the tunnel has no ring for the flash; the catcher is struck all the same.
  PitchMsg outside(Ahead(0), 8, 2, mPlayer);
  mTunnel->OnMsg(outside);
  EXPECT_EQ(Activator().Catcher().Lane(), 2);
  EXPECT_EQ(mTunnel->NumLiveFlashes(), 0);
  // Counterpart with a track that does exist: the lane changes as before, and this time one flash
  // is placed as well.
  PitchMsg inside(Ahead(0), capture, 0, mPlayer);
  mTunnel->OnMsg(inside);
  EXPECT_EQ(Activator().Catcher().Lane(), 0);
  EXPECT_EQ(mTunnel->NumLiveFlashes(), 1);
}

TEST_F(TunnelParts, TheCatcherShowsOnCaptureTracksAndLightsTheStruckLaneForTenFrames) {
  const int capture = TrackOfMode({TrackMode::Catch, TrackMode::Pitch});
  const int other = TrackOfMode({TrackMode::Axe, TrackMode::Scratch, TrackMode::Vocal});
  ASSERT_GE(capture, 0);
  ASSERT_GE(other, 0);
  Rnd::View* catcher = Rnd::View::Find("catcher_g");
  Rnd::Mesh* lane = Rnd::Mesh::Find("act_gtar2.mesh");
  Rnd::Mat* up = Rnd::Mat::Find("act_g tar up.mat");
  Rnd::Mat* down = Rnd::Mat::Find("act_g tar dn.mat");
  ASSERT_TRUE(catcher && lane && up && down);

  // A capture track shows the catcher. The catch on lane 2 swaps that lane's material to the
  // pressed one, and the swap is undone by counting updates: nine leave it pressed, the tenth
  // releases it.
  Select(capture);
  EXPECT_TRUE(catcher->Showing());
  CatchMsg hit(Ahead(0), capture, 2, true, mPlayer);
  mTunnel->OnMsg(hit);
  EXPECT_EQ(lane->GetMat(), down);
  EXPECT_EQ(Activator().Catcher().Lane(), 2);
  Frames(9, mNow);
  EXPECT_EQ(lane->GetMat(), down);
  Frames(1, mNow);
  EXPECT_EQ(lane->GetMat(), up);

  Select(other);
  EXPECT_FALSE(catcher->Showing());
  // The same catch on the capture track is sent again while the player stands on an instrument
  // track. The material must stay as it is, since the lane was already released above.
  mTunnel->OnMsg(hit);
  EXPECT_EQ(lane->GetMat(), up) << "a hidden catcher is not struck";

  Select(-1);
  EXPECT_FALSE(catcher->Showing());
  // Without a track the pointer meshes are hidden too. A pair may have no first mesh, hence the
  // null check.
  for (const TnlMeshPair& pair : Activator().Pointer().Pairs()) {
    if (pair.first) {
      EXPECT_FALSE(pair.first->Showing());
    }
  }
  EXPECT_EQ(mTunnel->PlayerTrack(mPlayer), -1);
}

TEST_F(TunnelParts, TheActivatorTurnsTheShortWayAndStacksBehindThePlayersInFront) {
  // From track 0 to track 4 is half a turn; it goes the short way at 0.15 a frame and lands on the target.
  Select(4, 1);
  // A track takes an eighth of a turn, counted down from a full one, so track 4 lies at half a
  // turn, about 3.1416. Twenty frames of 0.15 cover 3.0 and fall short; the 21st would reach 3.15
  // and is cut to the target, which is why exact equality holds.
  const float target = (1.0f - 4 * 0.125f) * 6.283185f;
  Frames(20, mNow);
  EXPECT_NE(Activator().Angle(), target);
  Frames(1, mNow);
  EXPECT_EQ(Activator().Angle(), target);

  // The second player on a track rides 75 ticks further back once the stack ramp has run its 480 ticks.
  mTunnel->Update(mNow + 480);
  const float now = mNow + 480;
  TheTunnel()->SetFrame(now);
  const Rnd::Transformable* slide = Rnd::Transformable::Find("tnl cam slide1");
  ASSERT_NE(slide, nullptr);
  // The slide is expected 537.5 ticks behind the music on the path: the base offset of 500 and
  // another 37.5, half of the 75. The base offset itself stays at −500, so the stack distance is
  // kept apart from it.
  EXPECT_NEAR(slide->LocalXfm().pos.y, TheTunnel()->PathTransform(now - 500 - 37.5f).pos.y, 1e-3f);
  EXPECT_EQ(Activator().BaseOffset(), -500);

  // A player who leaves the game still turns to the place of track −1 and takes the stack place that came with it.
  Select(-1, 0);
  Frames(40, now);
  // The same formula with track −1 gives one and an eighth turns, and the angle is not wrapped
  // back below a full turn. Forty frames allow 6 radians, more than the half turn that the short
  // way can need at most.
  EXPECT_EQ(Activator().Angle(), (1.0f + 0.125f) * 6.283185f);
  EXPECT_EQ(Activator().StackPlace(), 0);
  mTunnel->Update(now + 960);
  TheTunnel()->SetFrame(now + 960);
  // By now the ramp to place 0 has run out as well, so the additional distance is gone and the
  // plain 500 ticks remain.
  EXPECT_NEAR(slide->LocalXfm().pos.y, TheTunnel()->PathTransform(now + 960 - 500).pos.y, 1e-3f);
}

TEST_F(TunnelParts, TheAxeSpinsWhileHeldAndAnAutomaticPressLetsGoAfter300Milliseconds) {
  const int axe = TrackOfMode({TrackMode::Axe});
  ASSERT_GE(axe, 0);
  Select(axe);
  TnlPointer& pointer = Activator().Pointer();
  ASSERT_NE(pointer.Pairs()[0].first, nullptr);
  // On an axe track the first pointer pair shows and the third does not, so the pointer's shape
  // follows the mode of the track.
  EXPECT_TRUE(pointer.Pairs()[0].first->Showing());
  EXPECT_FALSE(pointer.Pairs()[2].first->Showing());
  // The tempo counts microseconds per beat; dividing by 480 ticks and by 1000 gives milliseconds
  // per tick. A tempo of 500000 gives about 1.04. Dividing milliseconds by this factor turns them
  // into ticks for Update.
  const float msPerTick = static_cast<float>(TheApp().GetGameClock()->GetTempoMap().GetTempo()) / 480000.0f;
  // The first flag says whether the button is down, the second whether the press was automatic. A
  // real press has no time limit, so a full second later the pointer still spins, until the
  // release arrives.
  AxeButtonMsg held(true, false, mPlayer);
  mTunnel->OnMsg(held);
  mTunnel->Update(1000);
  mTunnel->Update(1000 + 1000 / msPerTick);
  EXPECT_TRUE(pointer.Spinning()) << "a held axe spins on";
  AxeButtonMsg released(false, false, mPlayer);
  mTunnel->OnMsg(released);
  EXPECT_FALSE(pointer.Spinning());

  AxeButtonMsg tapped(true, true, mPlayer);
  mTunnel->OnMsg(tapped);
  const float start = 3000;
  // This update gives the automatic press its starting time. The checks at 290 and 310
  // milliseconds then lie on either side of the limit, with 10 to spare for rounding in the
  // conversion to ticks.
  mTunnel->Update(start);
  mTunnel->Update(start + 290 / msPerTick);
  EXPECT_TRUE(pointer.Spinning());
  mTunnel->Update(start + 310 / msPerTick);
  EXPECT_FALSE(pointer.Spinning());
}

TEST_F(TunnelParts, LowJuiceBlinksTheActivatorAtAnEighthNoteInASoloGame) {
  Rnd::Mat* body = Rnd::Mat::Find("act_g.mat");
  ASSERT_NE(body, nullptr);
  // A fifth of 800 is 160, so 152 is just below the warning level and the 160 set later is exactly
  // on it. The message makes the tunnel look at the juice again, so the player's value must be set
  // first.
  mPlayer->SetJuice(152, 800);
  JuiceAmountMsg low(mPlayer, 800);
  mTunnel->OnMsg(low);
  EXPECT_TRUE(Activator().LowJuice());
  mTunnel->Update(2000);
  EXPECT_EQ(body->Alpha(), 1);
  // An eighth note lasts 240 ticks, and the body is dimmed for half of it. 121 ticks after the
  // bright sample is just past that half.
  mTunnel->Update(2000 + 121);
  EXPECT_EQ(body->Alpha(), 0.5f);
  mPlayer->SetJuice(160, 800);
  JuiceAmountMsg fifth(mPlayer, 800);
  mTunnel->OnMsg(fifth);
  EXPECT_FALSE(Activator().LowJuice()) << "a fifth is not below a fifth";
  // One tick later the blink would still be in its dim half; full alpha here shows that ending the
  // warning restores the body at once.
  mTunnel->Update(2000 + 122);
  EXPECT_EQ(body->Alpha(), 1);
}

TEST_F(TunnelParts, TheCountInShowsTheIntroThenTheActivatorOneBarBeforeTheSong) {
  Rnd::View* intro = Rnd::View::Find("act_g intro.view");
  Rnd::Mesh* activator = Rnd::Mesh::Find("activator0");
  Rnd::View* rot = Rnd::View::Find("activator rot0");
  Rnd::View* local = Rnd::View::Find("tnl local1.view");
  Rnd::Cam* cam = Rnd::Cam::Find("tnl cam1");
  const Rnd::TransAnim* flight = View().IntroAnim();
  ASSERT_TRUE(intro && activator && rot && local && cam && flight);
  // Until the last bar of the count-in the activator's rotation view hangs in the player's local
  // view; it is taken out again below.
  EXPECT_TRUE(local->Draws().Contains(rot));

  // The count-in runs on negative ticks up to 0, where the song begins. During it the camera is
  // placed by the intro flight, so its transform equals the animation's at the same tick.
  mTunnel->Update(-6000);
  EXPECT_TRUE(intro->Showing());
  EXPECT_FALSE(activator->Showing());
  EXPECT_EQ(cam->LocalXfm(), flight->MakeTransform(-6000));
  // −2000 and −1900 lie on either side of −1920, one bar before the song. Crossing it brings the
  // activator, ends the ring's intro and moves the activator to its LastBar state.
  mTunnel->Update(-2000);
  EXPECT_TRUE(mTunnel->NowRing().InIntro());
  mTunnel->Update(-1900);
  EXPECT_TRUE(activator->Showing());
  EXPECT_FALSE(local->Draws().Contains(rot));
  EXPECT_FALSE(mTunnel->NowRing().InIntro());
  EXPECT_EQ(Activator().IntroState(), TnlActivator::Intro::LastBar);
  mTunnel->Update(0);
  // Kept by value, because the next update writes the camera's transform again and the two have to
  // be compared.
  const Transform atZero = cam->LocalXfm();
  mTunnel->Update(1);
  EXPECT_FALSE(intro->Showing());
  EXPECT_EQ(Activator().IntroState(), TnlActivator::Intro::Playing);
  EXPECT_EQ(cam->LocalXfm(), atZero) << "the flight stops where the path leaves the camera at 0";
}

TEST_F(TunnelParts, TheNowRingHidesTheTracksWherePlayersStandOnceTheSongNears) {
  const auto& meshes = mTunnel->NowRing().Meshes();
  ASSERT_EQ(meshes.size(), 8u);
  for (const Rnd::Mesh* mesh : meshes) ASSERT_NE(mesh, nullptr);
  // The game has not come near the song yet, so taking a track hides nothing. The update to −1000
  // is what makes the ring start leaving out the player's track.
  Select(3);
  EXPECT_TRUE(meshes[3]->Showing()) << "during the count-in every track shows";
  mTunnel->Update(-1000);
  EXPECT_FALSE(meshes[3]->Showing());
  EXPECT_TRUE(meshes[0]->Showing());
  // From here on a selection takes effect in the message itself, without an update: the old track
  // returns and the new one is hidden. With no track selected there is nothing to leave out.
  Select(5);
  EXPECT_TRUE(meshes[3]->Showing());
  EXPECT_FALSE(meshes[5]->Showing());
  Select(-1);
  for (const Rnd::Mesh* mesh : meshes) EXPECT_TRUE(mesh->Showing());
}

TEST_F(TunnelParts, TheSeekerFadesOutMovesWhileInvisibleAndFadesIn) {
  TnlSeeker& seeker = View().Seeker();
  // The player's seeker draws through panel group 0, so the group shows the range that is really
  // displayed, which lags behind the requested one during a fade.
  const Rnd::Tunnel::PanelGroup& group = *TheTunnel()->GetPanelGroup(0);
  SeekerMsg on(mPlayer, 4, 3, 2, 0);
  mTunnel->OnMsg(on);
  // The alpha loses a fifth per frame, so after five frames only a rounding remainder may be left.
  // The sixth lands on 0 exactly, and that is the frame in which the panels take the new range;
  // five more bring it back to 1.
  Frames(5, mNow);
  EXPECT_NEAR(seeker.Alpha(), 0, 1e-5f);
  EXPECT_NE(group.Start(), 4) << "the old range stays while it fades";
  Frames(1, mNow);
  EXPECT_EQ(seeker.Alpha(), 0);
  EXPECT_EQ(group.Start(), 4);
  EXPECT_EQ(group.Count(), 3);
  EXPECT_EQ(group.Side(), 2);
  Frames(5, mNow);
  EXPECT_EQ(seeker.Alpha(), 1);
  EXPECT_EQ(group.Color().w, 1);

  // The same range again starts no fade.
  mTunnel->OnMsg(on);
  Frames(1, mNow);
  EXPECT_EQ(seeker.Alpha(), 1);

  // A hidden seeker still fades, but the panels keep no range until it shows again.
  seeker.SetShowing(false);
  SeekerMsg moved(mPlayer, 8, 2, 5, 0);
  mTunnel->OnMsg(moved);
  // Ten frames are enough to fade out and move. The count of 0 keeps the panels empty for as long
  // as the seeker is hidden.
  Frames(10, mNow);
  EXPECT_EQ(group.Count(), 0);
  // Showing it again hands the remembered range to the panels right away, with no update in
  // between.
  seeker.SetShowing(true);
  EXPECT_EQ(group.Start(), 8);
  EXPECT_EQ(group.Side(), 5);

  // The short form of the message carries no range and switches the seeker off, which fades it to
  // 0 and leaves it there.
  SeekerMsg off(mPlayer, false);
  mTunnel->OnMsg(off);
  Frames(10, mNow);
  EXPECT_EQ(seeker.Alpha(), 0);
}

TEST_F(TunnelParts, TheSabreRunsThroughTheSeekersGemsGrowsAndWigglesAfterACatch) {
  const int track = TrackOfMode({TrackMode::Catch});
  ASSERT_GE(track, 0);
  const TrackData& data = *TheApp().GetLevelData()->GetTrack(track);
  int bar = 0;
  while (bar < 64 && data.GemsAt(bar).size() < 2) ++bar;
  // Two gems at least are needed for a line between gems; with one, the spacing check below would
  // have nothing to test.
  ASSERT_LT(bar, 64);
  SeekerMsg on(mPlayer, bar, 1, track, 0);
  mTunnel->OnMsg(on);
  TnlSabre& sabre = View().Sabre();
  // A reference to the sabre's own points, so it shows the list emptied at the end of the test.
  const auto& points = sabre.Points();
  int gems = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    gems += points[i].isGem;
    if (i > 0) {
      // The stretch between two gems is filled with extra points no more than 60 ticks apart;
      // `isGem` tells the real gems from these, and so the count below matches the level data.
      EXPECT_LE(points[i].tick - points[i - 1].tick, 60.0f) << i;
    }
  }
  EXPECT_EQ(gems, static_cast<int>(data.GemsAt(bar).size()));
  // Gem ticks are stored relative to their bar, so the bar's start is added: a gem at 240 in bar 3
  // belongs at 240 + 3 * 1920 = 6000.
  EXPECT_EQ(points.front().tick, static_cast<float>(data.GemsAt(bar).front().tick) + bar * kBar);
  EXPECT_EQ(points.front().lane, TnlLaneOffset(data.GemsAt(bar).front().value));
  const Rnd::ParticleSys* glows = Rnd::ParticleSys::Find("gem_glow0.ps");
  ASSERT_NE(glows, nullptr);
  EXPECT_EQ(glows->NumActiveParticles(), gems);

  // One point every 25 ticks from the first update on.
  const float start = mNow;
  mTunnel->Update(start);
  // 250 ticks at 25 per point reveal ten points. The sabre must have at least ten, or the number
  // would be capped by its length instead.
  mTunnel->Update(start + 250);
  ASSERT_GE(points.size(), 10u);
  EXPECT_EQ(sabre.Revealed(), 10);
  mTunnel->OnMsg(on);
  EXPECT_EQ(sabre.Revealed(), 10) << "the same range keeps what is built";

  CatchMsg early(Ahead(0), track, 1, true, mPlayer, 5);
  // The time is put one tick before the bar's start. The sabre compares the catch's time with its
  // range, so this one leaves it still, while the catch on the first tick of the bar sets it
  // moving.
  early.time = static_cast<Sch::Tick>(bar * kBar - 1);
  mTunnel->OnMsg(early);
  EXPECT_EQ(sabre.WiggleLevel(), 0) << "a catch before the sabre's bars";
  CatchMsg hit(static_cast<Sch::Tick>(bar * kBar), track, 1, true, mPlayer, 5);
  mTunnel->OnMsg(hit);
  EXPECT_FLOAT_EQ(sabre.WiggleLevel(), 0.58f);
  // The wiggle dies away with time: after these further 250 ticks it must be weaker than at the
  // catch but not gone.
  mTunnel->Update(start + 500);
  EXPECT_GT(sabre.WiggleLevel(), 0);
  EXPECT_LT(sabre.WiggleLevel(), 0.58f);

  SeekerMsg off(mPlayer, false);
  mTunnel->OnMsg(off);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(glows->NumActiveParticles(), 0);
}

TEST_F(TunnelParts, StraightDurationsShareTheirMeasuresStringAndSustainsTrailTheMusic) {
  TnlStrings& strings = mTunnel->Strings();
  // A track has to be given its material and width here before it can take durations; track 3 is
  // left out on purpose and has no string further down.
  strings.AddTrack(2, Rnd::Mat::Find("string gem mat"), 0.08f);
  const Vector4 green = {0, 1, 0, 1};
  // A duration runs from a tick and lane to another tick and lane. This one and the next both lie
  // in measure 0, so their two points each end up in one string of four.
  strings.AddDuration(2, green, 100, 0.5f, 400, 0.5f);
  strings.AddDuration(2, green, 900, 0.2f, 1200, 0.2f);
  const TnlMeasureString* row = strings.GetMeasureString(2, 0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->measure, 0);
  EXPECT_EQ(row->string->NumPoints(), 4);
  EXPECT_TRUE(strings.Curves().empty()) << "the sample tunnel runs straight";
  // The last point is the end of the second line: tick 1200, lane 0.2, drawn at 0.96 of the ring's
  // size, slightly inside the wall.
  EXPECT_EQ(row->string->PointAt(3).pos, TheTunnel()->ScaledRingXfm(2, 1200, 0.2f, 0.96f).pos);
  EXPECT_EQ(strings.GetMeasureString(2, -8), row) << "rows wrap, negative measures too";

  // Measure 8 falls on the same row as measure 0 and takes it over: the four old points go, and
  // the two of this line remain. The pointer `row` stays valid throughout.
  strings.AddDuration(2, green, 8 * kBar + 10, 0.5f, 8 * kBar + 300, 0.5f);
  EXPECT_EQ(row->measure, 8);
  EXPECT_EQ(row->string->NumPoints(), 2);
  // Clearing marks the row and hides its string but leaves the points in place, so the number of
  // points alone does not tell whether a row is in use.
  strings.ClearMeasure(2, 8);
  EXPECT_EQ(row->measure, TnlMeasureString::kCleared);
  EXPECT_FALSE(row->string->Showing());
  EXPECT_EQ(row->string->NumPoints(), 2);

  // A line crossing the plane of the music's position lights one flare there.
  strings.AddDuration(2, green, 500, 0.5f, 700, 0.5f);
  // At 600 the line from 500 to 700 is halfway through the music's position. The system holds
  // other particles as well, so lit ones are told by a full alpha.
  mTunnel->Update(600);
  EXPECT_TRUE(row->string->Showing());
  int lit = 0;
  for (const Rnd::Particle* p = mTunnel->StringFlareSystem()->FirstParticle(); p; p = p->next) lit += p->col.w == 1;
  EXPECT_EQ(lit, 1);
  EXPECT_EQ(strings.GetMeasureString(3, 0), nullptr) << "a track without strings";

  // Seven sustains with ids 0 to 6 are started and six trails exist, so the last is dropped
  // without disturbing the others.
  for (int id = 0; id < 7; ++id) strings.StartSustain(2, green, id, 1000, 0.5f);
  int busy = 0;
  for (const auto& trail : strings.Trails()) busy += trail.id != TnlSustainTrail::kFree;
  EXPECT_EQ(busy, 6) << "a seventh sustain finds no trail";
  mTunnel->Update(2000);
  // The head rides at the current tick and the tail 720 ticks behind it, here at 1280, already
  // past the start at 1000.
  EXPECT_EQ(strings.Trails()[0].head, 2000);
  EXPECT_EQ(strings.Trails()[0].tail, 2000 - 720);
  // A stopped sustain keeps its trail for another 480 ticks: 2100 + 480 = 2580 still has it, and
  // the tick after frees and hides it for reuse.
  strings.StopSustain(0, 2100);
  mTunnel->Update(2580);
  EXPECT_EQ(strings.Trails()[0].id, 0);
  mTunnel->Update(2581);
  EXPECT_EQ(strings.Trails()[0].id, TnlSustainTrail::kFree);
  EXPECT_FALSE(strings.Trails()[0].string->Showing());
}

TEST_F(TunnelParts, DurationsOverABendAreCurvesThatGoOnceTheirMeasureFallsBehind) {
  // A path that turns sharply within the first bar.
  auto bend = Rnd::Create<Rnd::TransAnim>("test bend");
  bend->SetTransInterp(Rnd::TransAnim::Interp::Linear);
  // Each key is a position and its tick. The corners at 480 and 960 lie inside the duration
  // tested, and the last key is set far out so that the path covers the ticks used here.
  bend->TransKeys() = {{{0, 0, 0}, 0}, {{0, 20, 0}, 480}, {{40, 20, 0}, 960}, {{40, 60, 0}, 1920}, {{40, 99, 0}, 9e6f}};
  bend->SortTransKeys();
  // The tunnel works with a plain pointer to its path, while `bend` owns the new one. The old path
  // has to be put back at the end, before `bend` goes out of scope.
  Rnd::TransAnim* straight = TheTunnel()->Path();
  TheTunnel()->SetPath(bend.get());
  TnlStrings& strings = mTunnel->Strings();
  strings.AddTrack(2, Rnd::Mat::Find("string gem mat"), 0.08f);
  strings.AddDuration(2, {1, 0, 0, 1}, 0, 0.5f, 1900, 0.5f);
  ASSERT_EQ(strings.Curves().size(), 1u);
  const Rnd::String& curve = *strings.Curves().front().string;
  // On a bent path two points no longer follow the wall, so the duration becomes a curve of its
  // own with points in between, 3 to 9 of them, instead of joining its measure's string.
  EXPECT_GE(curve.NumPoints(), 3);
  EXPECT_LE(curve.NumPoints(), 9);
  EXPECT_FALSE(curve.Showing());
  // Measure 0 ends at 1920 and its curves are kept for one more beat, so 2399 is the last tick
  // that has this one. The curve stays hidden until an update shows it.
  mTunnel->Update(2399);
  ASSERT_EQ(strings.Curves().size(), 1u);
  EXPECT_TRUE(strings.Curves().front().string->Showing());
  mTunnel->Update(2400);
  EXPECT_TRUE(strings.Curves().empty());
  TheTunnel()->SetPath(straight);
}

TEST_F(TunnelParts, GhostGemsFadeInAndOutOverSevenFrames) {
  Rnd::View* target = Rnd::View::Find("ghost1.view");
  Rnd::Mat* mat = mTunnel->GhostMat(3);
  ASSERT_TRUE(target && mat);
  // Ghosts start out invisible and are put into the given view at once; the updates only raise the
  // alpha of their material.
  mTunnel->GhostOn(3, target);
  EXPECT_EQ(mat->Alpha(), 0);
  EXPECT_FALSE(target->Draws().empty());
  // The step is 0.15 a frame: six frames reach 0.9, the seventh would give 1.05 and is cut to 1.
  // The fade value then returns to 0, which means that no fade is running.
  Frames(6, mNow);
  EXPECT_LT(mat->Alpha(), 1);
  Frames(1, mNow);
  EXPECT_EQ(mat->Alpha(), 1);
  EXPECT_EQ(mTunnel->GhostFade(3), 0);

  mTunnel->GhostOff(3);
  Frames(1, mNow);
  EXPECT_NEAR(mat->Alpha(), 0.85f, 1e-5f);
  // After one frame at 0.85, five more leave about 0.1, and the next cuts the rest to exactly 0.
  Frames(5, mNow);
  EXPECT_GT(mat->Alpha(), 0);
  Frames(1, mNow);
  EXPECT_EQ(mat->Alpha(), 0);
  EXPECT_EQ(mTunnel->GhostFade(3), 0);

  // The ghosts of a player's track follow it.
  ToggleGhostMsg ghost(mPlayer, true);
  mTunnel->OnMsg(ghost);
  // The player starts on track 0. A positive value is a fade in and a negative one a fade out,
  // each being the change of alpha per frame.
  EXPECT_EQ(mTunnel->GhostFade(0), 0.15f);
  Select(6);
  EXPECT_EQ(mTunnel->GhostFade(0), -0.15f) << "the track it leaves";
  // From track 0 to 6 the short way is a quarter turn, 11 frames at 0.15, and the fade takes 7
  // more; 30 frames cover both.
  Frames(30, mNow);
  EXPECT_EQ(mTunnel->GhostFade(6), 0) << "the ghosts of the new track came on once it settled";
  EXPECT_EQ(mTunnel->GhostMat(6)->Alpha(), 1);
}

TEST_F(TunnelParts, AnErasedPanelFliesInFlashesAndFades) {
  const auto& fxs = mTunnel->TrackFxs();
  ASSERT_EQ(fxs.size(), 8u);
  EXPECT_NE(Rnd::Mat::Find("tunnel erase5"), nullptr) << "made from the first one";
  EXPECT_EQ(fxs[5]->Mat(), Rnd::Mat::Find("tunnel erase5"));
  // The ticks below count from this update: flying in at 100, flashing at 200, fading at 600 and
  // free again at 800. The first free effect is taken, so the panel shows up in number 0.
  mTunnel->Update(1000);
  ASSERT_TRUE(mTunnel->StartTrackFx(3, 2, true));
  const TnlTrackFx& fx = *fxs[0];
  EXPECT_TRUE(fx.Mesh()->Showing());
  mTunnel->Update(1100);
  EXPECT_EQ(fx.GetState(), TnlTrackFx::State::FlyIn);
  EXPECT_FLOAT_EQ(fx.Mat()->Alpha(), 1);
  mTunnel->Update(1200);
  EXPECT_EQ(fx.GetState(), TnlTrackFx::State::Flash);
  EXPECT_EQ(fx.Mesh()->Origin(), (Vector3{0, 0, 0}));
  mTunnel->Update(1600);
  EXPECT_EQ(fx.GetState(), TnlTrackFx::State::Fade);
  mTunnel->Update(1800);
  EXPECT_TRUE(fx.IsFree());
  EXPECT_FALSE(fx.Mesh()->Showing());

  // Eight effects are the whole supply, and a start is refused rather than cutting one short. The
  // return value is the caller's sign that nothing will be shown.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(mTunnel->StartTrackFx(i, 1, false));
  EXPECT_FALSE(mTunnel->StartTrackFx(0, 1, false)) << "all eight are busy";
  EXPECT_FALSE(mTunnel->StartTrackFx(9, 1, false));
}

TEST_F(TunnelParts, TheCameraGoesFullScreenAndBackWithoutShowingViewsOfMissingPlayers) {
  Rnd::Cam* cam = Rnd::Cam::Find("tnl cam1");
  // A copy of the original rectangle, needed to check that the way back ends exactly where the
  // camera came from.
  const Rnd::Cam::Rect split = cam->ScreenRect();
  TnlCamIntro& intro = mTunnel->CamIntro();
  intro.GoFull();
  // The move is spread over several updates, so it is stepped by 60 ticks until it has come to
  // rest. The second loop continues from the same tick, 600.
  for (float t = 0; t <= 600; t += 60) mTunnel->Update(t);
  EXPECT_EQ(cam->ScreenRect().y, 0.1f);
  EXPECT_EQ(cam->ScreenRect().h, 0.8f);
  EXPECT_EQ(intro.GetState(), TnlCamIntro::State::AtRest);
  intro.GoSplit();
  for (float t = 600; t <= 1200; t += 60) mTunnel->Update(t);
  EXPECT_EQ(cam->ScreenRect().y, split.y);
  EXPECT_EQ(intro.GetState(), TnlCamIntro::State::AtRest);
  // The lookups are dereferenced directly, so the scene must hold the views and cameras of players
  // 2 to 4 even in a solo game, where they stay hidden.
  for (int n = 2; n <= 4; ++n) {
    EXPECT_FALSE(Rnd::View::Find(MakeString("tnl local%d.view", n))->Showing()) << n;
    EXPECT_FALSE(Rnd::Cam::Find(MakeString("outer cam%d", n))->Showing()) << n;
  }
}

TEST_F(TunnelParts, APlayerWithoutAControllerHasTheLocalViewOfNumberZeroButNoCamera) {
  // Camera number 0 leads to the name \"tnl local0.view\", so a view of that name is made for the
  // lookup to find. The player is declared before its view and therefore outlives it.
  const auto local0 = Rnd::Create<Rnd::View>("tnl local0.view");
  Player remote(1, "blue", "far away");
  TnlPlayerView view(&remote, 1, mTunnel);
  EXPECT_EQ(view.CamNumber(), 0);
  EXPECT_EQ(view.LocalView(), local0.get());
  EXPECT_EQ(view.Cam(), nullptr);
  EXPECT_EQ(view.IntroAnim(), nullptr);
}

TEST_F(TunnelParts, ACripplerHitShakesTheCameraAndTheActivatorFor5000Ticks) {
  TnlPlayerView& view = View();
  Rnd::Transformable* fx = Rnd::Transformable::Find("tnl cam fx1");
  ASSERT_NE(fx, nullptr);
  // The shake includes its end: 1000 + 5000 = 6000 still belongs to it. One tick later the start
  // goes back to 1.0e9, a tick far beyond the song that stands for no shake.
  view.SetCripStart(1000);
  mTunnel->Update(1100);
  EXPECT_NE(fx->LocalXfm(), Transform{});
  mTunnel->Update(6000);
  EXPECT_EQ(view.CripStart(), 1000);
  mTunnel->Update(6001);
  EXPECT_EQ(view.CripStart(), 1.0e9f);
}

TEST_F(TunnelParts, ScriptCommandsSwitchPartsOfTheTunnel) {
  Rnd::Tunnel& tunnel = *TheTunnel();
  std::string cycle;
  // The command steps through three combinations of lattice and panels, starting with both shown.
  // The fourth call proves that the cycle closes, as it gives the first result again.
  for (int i = 0; i < 4; ++i) {
    ScriptExecString("zu.nolattice()");
    cycle += MakeString("(%d,%d)", tunnel.ShowLattice(), tunnel.ShowPanels());
  }
  EXPECT_EQ(cycle, "(0,1)(0,0)(1,1)(0,1)");
  ScriptExecString("zu.crates()");
  EXPECT_TRUE(mTunnel->CrateMode());
  // The argument is cut to a whole number before it is tested. The sabre follows the seeker's
  // switch.
  ScriptExecString("zu.seeker(0.5)");
  EXPECT_FALSE(View().Seeker().Showing()) << "0.5 converts to 0";
  EXPECT_FALSE(View().Sabre().IsShowing());
  // A string holding a number is accepted as well.
  ScriptExecString("zu.seeker('1')");
  EXPECT_TRUE(View().Seeker().Showing());
  ScriptExecString("zu.fade_activator(0.25)");
  EXPECT_EQ(Rnd::Mat::Find("ptr_g_axe.mat")->Alpha(), 0.25f);
  ScriptExecString("zu.nowring(0)");
  EXPECT_FALSE(Rnd::View::Find("nowring.view")->Showing());
  // 2 to the 32nd has only zeros in its low 32 bits, and so has −2 to the 40th below. Both must
  // count as true, so the whole value has to be tested, not a shortened one.
  ScriptExecString("zu.nowring(2 ** 32)");
  EXPECT_TRUE(Rnd::View::Find("nowring.view")->Showing()) << "a value is not cut to its low 32 bits";
  ScriptExecString("zu.seeker(-2 ** 40)");
  EXPECT_TRUE(View().Seeker().Showing());

  EndGame();
  // With no game running, these commands have no tunnel to act on; they must do nothing, and must
  // not leave a setting for the next game to pick up.
  ScriptExecString("zu.crates()");
  ScriptExecString("zu.seeker(1)");
  Start(1);
  EXPECT_FALSE(mTunnel->CrateMode());
  EXPECT_TRUE(Rnd::View::Find("nowring.view")->Showing()) << "each game shows the now ring again";
  // The material belongs to the scene rather than to one game, so the 0.25 set above would remain
  // if the new game did not put it back.
  EXPECT_EQ(Rnd::Mat::Find("ptr_g_axe.mat")->Alpha(), 1);
}

TEST_F(TunnelParts, AnActivatorWhoseObjectsAreMissingSaysNothing) {
  TakeText();
  { TnlActivator spare(7, "green", &View()); }
  // The spare activator has already been destroyed here, so the text covers its destructor as well
  // as its constructor.
  EXPECT_EQ(Text().find("activator"), std::string::npos) << Text();
}

TEST_F(TunnelParts, ACapturedBarShowsItsOwnerAQuarterOfTheWayToItsBar) {
  At(3840);
  BarStatusMsg captured(10, 2, mPlayer, true, false, PowerupType::None, 0);
  // Receive only queues the message. The second call of At with an unchanged tick is there to
  // deliver it.
  mRenderer->Receive(captured);
  At(3840);
  ASSERT_EQ(mTunnel->NumPanelAnims(), 1u);
  // Bar 10 starts at 19200. From 3840 that is 15360 ahead, and a quarter of it, 3840, makes the
  // panel due at 7680.
  Rnd::Mesh* cell = TheTunnel()->GridCell(2, 10);
  mTunnel->Update(7679);
  EXPECT_NE(TheTunnel()->LatticeSideColor(2, 10), (Vector4{0, 0.5f, 0, 1}));
  mTunnel->Update(7680);
  mTunnel->Update(8160);
  EXPECT_EQ(mTunnel->NumPanelAnims(), 1u) << "the animation runs 480 ticks from 7680";
  mTunnel->Update(8161);
  // Removing the animation does not undo its result: the owner's green at half strength stays on
  // the lattice.
  EXPECT_EQ(mTunnel->NumPanelAnims(), 0u);
  EXPECT_EQ(TheTunnel()->LatticeSideColor(2, 10), (Vector4{0, 0.5f, 0, 1}));
  EXPECT_TRUE(cell->Showing());

  // An unowned bar of a capture track is hidden in a game; a bar that ended more than a beat ago is left alone.
  const int capture = TrackOfMode({TrackMode::Catch, TrackMode::Pitch});
  At(8160);
  mTunnel->ShowPanel(capture, 3, true, &NullPlayer::Get(), -1, 1);
  EXPECT_FALSE(TheTunnel()->GridCell(capture, 3)->Showing());
  // Bar 3 ends at 7680. At 8160, exactly one beat later, it could still be changed; at 8161 it
  // cannot, so the capture by the player leaves the cell hidden.
  At(8161);
  mTunnel->ShowPanel(capture, 3, true, mPlayer, -1, 1);
  EXPECT_FALSE(TheTunnel()->GridCell(capture, 3)->Showing());
}

TEST_F(TunnelParts, APanelTakesItsMaterialFromItsKindPowerupAndSection) {
  using Kind = TnlPanelAnim::Kind;
  // Slots 5 and 6 give the material numbers 1 and 2, four lower. A powerup changes the material of
  // an ordinary panel only: the axe case has one too and still gets its instrument's material.
  const struct {
    Kind kind;
    int powerup;
    int slot;
    const char* mat;
    float alpha;
  } cases[] = {{Kind::Ordinary, -1, 5, "tunnel mat1", 1},
               {Kind::Ordinary, 2, 6, "powerbar mat2", 1},
               {Kind::Axe, 2, 1, "panel axe mat", 0.75f},
               {Kind::Scratch, -1, 0, "panel scratch mat", 0.75f},
               {Kind::Vocal, -1, 3, "panel vox mat", 0.5f}};
  for (const auto& c : cases) {
    const TnlPanelAnim panel(0, 0, mPlayer, c.powerup, c.kind, true, c.slot);
    ASSERT_NE(panel.Mat(), nullptr) << c.mat;
    EXPECT_EQ(std::string(panel.Mat()->Name().c_str()), c.mat) << c.slot;
    EXPECT_EQ(panel.Colour(), (Vector4{1, 1, 1, c.alpha})) << c.mat;
  }
  // A material that the scene lacks leaves the shown panel without one, rather than with the one it had.
  Rnd::Mesh* cell = TheTunnel()->GridCell(0, 0);
  // Gives the cell a material first, so that an Apply that sets none can be told from one that
  // leaves the cell alone. Slot −1 then leads to a name that the scene does not have.
  cell->SetMat(Rnd::Mat::Find("tunnel mat0"));
  const TnlPanelAnim missing(0, 0, mPlayer, -1, Kind::Ordinary, true, -1);
  EXPECT_EQ(missing.Mat(), nullptr);
  missing.Apply();
  EXPECT_TRUE(cell->Showing());
  EXPECT_EQ(cell->GetMat(), nullptr);
}

TEST_F(TunnelParts, AnInstrumentPanelAnimatesOnlyWhenItAppears) {
  Rnd::Mesh* cell = TheTunnel()->GridCell(1, 4);
  // Of the four combinations only hidden to shown animates. In the other three the panel takes its
  // state in one step and is finished.
  const struct {
    bool shownBefore;
    bool enabled;
    bool animates;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
  for (const auto& c : cases) {
    cell->SetShowing(c.shownBefore);
    TnlPanelAnim panel(1, 4, mPlayer, -1, TnlPanelAnim::Kind::Axe, c.enabled, 0);
    panel.SetStart(100);
    // Step returns whether the panel still has work to do. Before its start it does, so it must be
    // kept although it changes nothing yet.
    EXPECT_TRUE(panel.Step(99, *mTunnel)) << "not due yet";
    EXPECT_EQ(cell->Showing(), c.shownBefore) << "nothing changes before the start";
    EXPECT_EQ(panel.Step(100, *mTunnel), c.animates) << c.shownBefore << c.enabled;
    EXPECT_EQ(cell->Showing(), c.enabled) << "an instrument panel shows its state before any animation";
    if (!c.animates) continue;
    EXPECT_EQ(cell->GetMat(), Rnd::Mat::Find("panel axe mat"));
    // The start at 100 plus 480 ticks still counts as running, and 581 ends it.
    EXPECT_TRUE(panel.Step(580, *mTunnel)) << "the animation runs 480 ticks";
    EXPECT_FALSE(panel.Step(581, *mTunnel));
  }
}

TEST_F(TunnelParts, AFlareOnTheWallLightsAtTheMusicsPosition) {
  At(960);
  mTunnel->StringFlareAt(1, 0.25f);
  std::vector<Vector3> lit;
  // The flares wait in the system as dark particles; one that is lit has full alpha. Walking the
  // list therefore finds the single flare among the unused ones.
  for (const Rnd::Particle* p = mTunnel->StringFlareSystem()->FirstParticle(); p; p = p->next) {
    if (p->col.w == 1) lit.push_back(p->pos);
  }
  ASSERT_EQ(lit.size(), 1u);
  // The flare takes the renderer's tick, 960, which is why At comes first, and sits at 0.97 of the
  // ring's size.
  EXPECT_EQ(lit[0], TheTunnel()->ScaledRingXfm(1, 960, 0.25f, 0.97f).pos);

  // The flares are the system's for good: the next game's tunnel finds its pool taken and lights them again.
  Rnd::ParticleSys* flares = mTunnel->StringFlareSystem();
  const auto held = [&] {
    int count = 0;
    for (const Rnd::Particle* p = flares->FirstParticle(); p; p = p->next) ++count;
    return count;
  };
  const int pool = held();
  EXPECT_GT(pool, 1);
  EndGame();
  // Ending the game destroys the tunnel, but the particles stay with the system. `flares` may
  // still be used after it, whereas mTunnel may not until Start sets it again.
  EXPECT_EQ(held(), pool);
  Start(1);
  ASSERT_EQ(mTunnel->StringFlareSystem(), flares);
  Frames(7, 0);
  At(960);
  mTunnel->StringFlareAt(1, 0.25f);
  int lighted = 0;
  for (const Rnd::Particle* p = flares->FirstParticle(); p; p = p->next) lighted += p->col.w == 1;
  EXPECT_EQ(lighted, 1);
  // The second tunnel reuses the particles it finds. If it took its own on top, the number would
  // grow with each game.
  EXPECT_EQ(held(), pool);
}

TEST_F(TunnelParts, ANeutralizerAndAnEraseSweepTheirBarsFasterThanTheMusic) {
  At(0);
  // The last three numbers are the first bar, the number of bars and the track: bars 8 to 11 of
  // track 5.
  DeployedPowerupMsg neutralizer(PowerupType::Neutralizer, mPlayer, nullptr, 8, 4, 5);
  mTunnel->OnMsg(neutralizer);
  ASSERT_EQ(mTunnel->Triggers().size(), 4u);
  // A bar is due a quarter of the way to its start. From tick 0, bar 8 at 15360 gives 3840, and
  // each further bar adds 1920 / 4 = 480.
  const float due[] = {3840, 4320, 4800, 5280};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mTunnel->Triggers()[i].second, due[i]) << i;
  mTunnel->Update(4319);
  EXPECT_EQ(mTunnel->Triggers().size(), 3u);
  EXPECT_FALSE(mTunnel->TrackFxs()[0]->IsFree()) << "bar 8 is being erased";
  mTunnel->Update(6000);
  EXPECT_TRUE(mTunnel->Triggers().empty());

  // A bar count from a packet queues no bars past the end of the song, but every bar up to it.
  DeployedPowerupMsg flood(PowerupType::Neutralizer, mPlayer, nullptr, 0, INT32_MAX, 5);
  mTunnel->OnMsg(flood);
  const int songBars = TheApp().GetPlayMap()->PlayLength();
  // The song must be longer than the tunnel has rings, or the count below could not tell a limit
  // at the song's end from one at the rings.
  ASSERT_GT(songBars, TheTunnel()->NumRings());
  EXPECT_EQ(mTunnel->Triggers().size(), static_cast<size_t>(songBars));
  // Runs far past the end to empty the queue, so that the next part counts its own triggers from
  // zero.
  mTunnel->Update(1e9f);

  // An erase reaches bars that began less than 1900 ticks ago, and bars ahead at a sixth of the way.
  At(1900);
  ShowEraseEffectMsg erase(mPlayer, 1, 0, 4, false);
  mTunnel->OnMsg(erase);
  ASSERT_EQ(mTunnel->Triggers().size(), 3u);
  // Bar 0 began exactly 1900 ticks ago, not less, and is left out, so bar 1 comes first. The cast
  // relies on an erase queueing this type of trigger and no other.
  EXPECT_EQ(static_cast<const TnlPanelFXDelay&>(*mTunnel->Triggers()[0].first).Bar(), 1);
  // Exactly a sixth of the way: a multiplication by a rounded sixth misses bar 3 by a unit in the last place.
  for (int i = 0; i < 3; ++i) {
    const float now = 1900;
    // For bar 1 this is 1900 + (1920 - 1900) / 6, about 1903.3; for bar 3 it is 1900 + 3860 / 6,
    // about 2543.3.
    EXPECT_EQ(mTunnel->Triggers()[i].second, now + (static_cast<float>(i + 1) * kBar - now) / 6) << i;
  }
  // The tracks run from 0 to 7, so track 8 is refused and the three triggers stay as they were.
  ShowEraseEffectMsg outside(mPlayer, 8, 0, 4, false);
  mTunnel->OnMsg(outside);
  EXPECT_EQ(mTunnel->Triggers().size(), 3u);
}

TEST_F(TunnelParts, PlaybackShowsEveryGemAsItsInstrumentAndBack) {
  At(0);
  const int capture = TrackOfMode({TrackMode::Catch, TrackMode::Pitch});
  GemMsg gem(50, capture, 1, mPlayer);
  mTunnel->OnMsg(gem);
  // In play a gem's kind comes from its lane, here lane 1. Playback replaces it by the track's
  // kind, and the way back works only because the gem keeps its lane meanwhile.
  ASSERT_EQ(mTunnel->GemMeshes().Gems().front().mKind, mTunnel->ColourGem(1));
  PlaybackToggleMsg on(true);
  mTunnel->OnMsg(on);
  EXPECT_EQ(mTunnel->GemMeshes().Gems().front().mKind, mTunnel->TrackGem(capture));
  EXPECT_FALSE(Rnd::View::Find("nowring.view")->Showing());
  EXPECT_FALSE(Rnd::View::Find("activator rot0")->Showing());
  PlaybackToggleMsg off(false);
  mTunnel->OnMsg(off);
  EXPECT_EQ(mTunnel->GemMeshes().Gems().front().mKind, mTunnel->ColourGem(1));
  EXPECT_TRUE(Rnd::View::Find("nowring.view")->Showing());
}

TEST_F(TunnelParts, TheLeaderCarriesTheMarkerOnItsActivator) {
  // The fixture has already started a solo game, which has to end before one with four players can
  // begin.
  EndGame();
  Start(4);
  const auto& players = Manager().GetWorld()->GetPlayers();
  const int points[] = {10, 12, 10, 0};
  // The points of all four are set before the message, since the leader is found by comparing
  // players. Player 1 leads alone with 12; the tie at 10 is below it.
  for (int i = 0; i < 4; ++i) players[i]->SetPoints(points[i], 100);
  PointAmountMsg scored(players[1], 100);
  mRenderer->Receive(scored);
  mRenderer->FlushMessages();
  const Rnd::ParticleSys* leader = Rnd::ParticleSys::Find("leader.ps");
  ASSERT_NE(leader, nullptr);
  EXPECT_TRUE(leader->Showing());
  // The marker is attached to the leader's effects view, so it moves along with that activator.
  // The number in the view's name is the player's place in the list.
  EXPECT_TRUE(Rnd::View::Find("activator fx1")->TransList().Contains(leader));
  EXPECT_FALSE(Rnd::View::Find("activator fx0")->TransList().Contains(leader));
}

TEST_F(TunnelParts, ASoloWinStartsTheLatticeAndEndsTheLowJuiceWarning) {
  At(3000);
  Activator().SetLowJuice(true);
  WinMsg win({mPlayer});
  mTunnel->OnMsg(win);
  EXPECT_FALSE(Activator().LowJuice());
  EXPECT_EQ(mTunnel->Lattice().StartTick(), 3000);
  // A win may name no player. It is sent to show that the empty list is handled; there is nothing
  // further to check.
  WinMsg nobody;
  mTunnel->OnMsg(nobody);
}

TEST_F(TunnelParts, ACapturedSectionLightsAFireThatRunsAlongTheTunnelToTheSectionsEnd) {
  At(1000);
  const auto& fires = mTunnel->Fires();
  ASSERT_EQ(fires.size(), 8u);
  EXPECT_FALSE(fires[0]->Start(0, 1, 0, 100, {1, 0, 0, 1}, {1, 0, 0, 1})) << "a fire of id -1 refuses id 0";
  // Two bars from bar 0 on track 3, captured automatically. The section ends at 3840, but the fire
  // starts at the current tick, 1000, not at the section's beginning.
  SectionCapturedMsg captured(0, 2, 3, mPlayer, true);
  mTunnel->OnMsg(captured);
  ASSERT_TRUE(fires[0]->Active());
  const Rnd::ParticleSys* fire = Rnd::ParticleSys::Find("fire0.ps");
  ASSERT_NE(fire, nullptr);
  // The player's own colour is green, so blue shows that the automatic flag picked the colour.
  EXPECT_EQ(fire->GetSettings().startColorHigh, (Vector4{0, 0, 1, 1})) << "an automatic capture burns blue";
  EXPECT_EQ(fire->GetSettings().emitRate.x, 0.25f);
  EXPECT_FALSE(fires[0]->Start(-1, 3, 0, 100, {1, 0, 0, 1}, {1, 0, 0, 1})) << "it runs already";
  mTunnel->Update(1000);
  // Four path frames a tick from 1000 to 3840.
  mTunnel->Update(1709);
  // 2840 frames at four a tick take 710 ticks, so the fire ends at 1710; the two updates lie one
  // tick to each side.
  EXPECT_TRUE(fires[0]->Active());
  mTunnel->Update(1711);
  EXPECT_FALSE(fires[0]->Active());
  EXPECT_EQ(fire->GetSettings().emitRate.x, 0) << "it stops emitting";
  // Start accepts an end before the beginning and reports success; it is the next update that
  // finds the run already over.
  EXPECT_TRUE(fires[1]->Start(-1, 0, 100, 90, {1, 1, 1, 1}, {1, 1, 1, 1}));
  mTunnel->Update(1712);
  EXPECT_FALSE(fires[1]->Active()) << "a run that ends before it begins stops at once";
}

TEST_F(TunnelParts, ACripplerFliesOutComesBackAndShakesItsVictims) {
  At(0);
  CripplePacket packet;
  // The second id belongs to no player of this game. It is skipped and must not keep the effect
  // from reaching the first.
  packet.victims = {PlayerRef::ById(mPlayer->GetId()), PlayerRef::ById(12345)};
  mTunnel->OnMsg(packet);
  const TnlCripFx& crip = *mTunnel->CripFxs()[0];
  ASSERT_EQ(crip.GetState(), TnlCripFx::State::Outward);
  float now = 0;
  while (crip.GetState() != TnlCripFx::State::Hit && now < 20000) mTunnel->Update(now += 10);
  // The loop above steps 10 ticks at a time and gives up at 20000, so an effect that never arrives
  // fails here instead of hanging the test.
  ASSERT_EQ(crip.GetState(), TnlCripFx::State::Hit);
  EXPECT_GT(now, 1300);
  // The shake starts in the very update that reaches Hit, and the effect is idle again one update
  // later.
  EXPECT_EQ(View().CripStart(), now);
  mTunnel->Update(now + 10);
  EXPECT_TRUE(crip.IsIdle());

  CripplePacket nobody;
  nobody.victims = {PlayerRef::ById(4711)};
  mTunnel->OnMsg(nobody);
  EXPECT_TRUE(mTunnel->CripFxs()[0]->IsIdle()) << "ids that name no player are skipped";
}

TEST_F(TunnelParts, FreestyleWindsTwoStringsAheadOfTheMusicForSixBars) {
  At(0);
  const int track = 4;
  FreestyleFXMsg freestyle(track, 0, 0);
  mTunnel->OnMsg(freestyle);
  const auto& strings = mTunnel->FreestyleFxs();
  // One freestyle takes two of the strings, the second mirroring the first, and leaves the third
  // free.
  ASSERT_FALSE(strings[0]->IsIdle());
  ASSERT_FALSE(strings[1]->IsIdle());
  EXPECT_TRUE(strings[2]->IsIdle());
  EXPECT_TRUE(mTunnel->Fires()[2]->Active()) << "the freestyle fire";
  mTunnel->Update(1000);
  // The head at tick 4000; the mirrored string lies across the middle of the track at the same place.
  const Vector3 head = strings[0]->String().PointAt(0).pos;
  // At update 1000 the head is four times as far, at tick 4000. The angle is then 30 degrees past
  // two full turns, so the lane is 0.5 * 0.5 + 0.5 = 0.75 and the scale about 0.923. The mix of
  // float and double constants matters, since the positions are compared exactly.
  const float a = 4000 * 3.1415925f / 960.0f;
  const float lane = static_cast<float>(std::sin(a) * 0.5 + 0.5);
  const float scale = static_cast<float>(std::cos(a) * 0.2f + 0.75);
  EXPECT_EQ(head, TheTunnel()->ScaledRingXfm(track, 4000, lane, scale).pos);
  EXPECT_EQ(strings[0]->Head().LocalXfm().pos, head);
  EXPECT_TRUE(strings[0]->String().Showing());
  // Six bars are 11520 ticks, which the head covers in 2880 at fourfold speed. That tick still
  // belongs to the run; a quarter of a tick later it is over.
  mTunnel->Update(2880);
  EXPECT_FALSE(strings[0]->IsIdle());
  mTunnel->Update(2880.25f);
  EXPECT_TRUE(strings[0]->IsIdle());
  EXPECT_FALSE(strings[0]->String().Showing());
}

TEST_F(TunnelParts, AFreestyleStringGlintsAlongItsWholeLength) {
  // The glints are placed with the shared random numbers; a fixed seed makes the test repeat the
  // same run.
  SharedRand.Seed(7);
  TnlFreestyleFx fx;
  // The string is black, so a red part above 0 can come only from a glint.
  fx.Start(2, {0, 0, 0, 1}, 0, 0, 1);
  std::array<bool, TnlFreestyleFx::kPoints> lit{};
  // Stays below 2880, where the run ends, and collects for each point whether it was lit at some
  // time.
  for (int now = 1; now < 2880; ++now) {
    fx.Update(static_cast<float>(now));
    for (int k = 0; k < TnlFreestyleFx::kPoints; ++k) lit[k] = lit[k] || fx.String().PointAt(k).color.x > 0;
  }
  // A glint lights four neighbouring points from any start that leaves room for all four, the last one included.
  for (int k = 0; k < TnlFreestyleFx::kPoints; ++k) EXPECT_TRUE(lit[k]) << "point " << k;
}

TEST_F(TunnelParts, AWinRaisesTheArmsForFourBarsAndShowsThemOneMore) {
  At(1000);
  WinMsg win({mPlayer});
  mTunnel->OnMsg(win);
  const Rnd::View* arms = Rnd::View::Find("arms.view");
  const Rnd::View* local = Rnd::View::Find("tnl local1.view");
  ASSERT_TRUE(arms && local);
  EXPECT_TRUE(local->Draws().Contains(arms));
  EXPECT_TRUE(arms->Showing());
  const Rnd::ParticleSys* system = Rnd::ParticleSys::Find("arms0.ps");
  // Four bars from 1000 end at 1000 + 7680 = 8680. There the arms stop emitting but stay in view
  // for one more bar, until 10600, so that the last particles can die out.
  mTunnel->Update(8679);
  EXPECT_GT(system->GetSettings().emitRate.x, 0);
  mTunnel->Update(8680);
  EXPECT_EQ(system->GetSettings().emitRate.x, 0);
  EXPECT_TRUE(arms->Showing());
  mTunnel->Update(10600);
  EXPECT_FALSE(arms->Showing());
  EXPECT_TRUE(mTunnel->Arms().Idle());
}

TEST_F(TunnelParts, AFailedFreestyleShowsTheInstrumentTracksArrowsForTwoSeconds) {
  At(0);
  const int instrument = TrackOfMode({TrackMode::Axe, TrackMode::Scratch, TrackMode::Vocal});
  const int capture = TrackOfMode({TrackMode::Catch, TrackMode::Pitch});
  ASSERT_GE(instrument, 0);
  // A failure of another powerup must leave the arrows alone; the instrument track is checked
  // before the right message is sent.
  PowerupFailedMsg other(PowerupType::Crippler, mPlayer);
  mTunnel->OnMsg(other);
  EXPECT_EQ(mTunnel->Arrows()[instrument]->Slot(0), nullptr);
  PowerupFailedMsg failed(PowerupType::Freestyler, mPlayer);
  mTunnel->OnMsg(failed);
  Rnd::View* local = Rnd::View::Find("tnl local1.view");
  // The slot remembers the local view that the arrow was put into, so that the same view can be
  // cleared of it when the time is up.
  EXPECT_EQ(mTunnel->Arrows()[instrument]->Slot(0), local);
  EXPECT_TRUE(local->Draws().Contains(Rnd::Mesh::Find(MakeString("arrow%d.mesh", instrument))));
  EXPECT_EQ(mTunnel->Arrows()[capture]->Slot(0), nullptr);
  const float msPerTick = static_cast<float>(TheApp().GetGameClock()->GetTempoMap().GetTempo()) / 480000.0f;
  // The message arrived at tick 0, so these times count directly from it, 10 milliseconds to each
  // side of the two seconds.
  mTunnel->Update(1990 / msPerTick);
  EXPECT_EQ(mTunnel->Arrows()[instrument]->Slot(0), local);
  mTunnel->Update(2010 / msPerTick);
  EXPECT_EQ(mTunnel->Arrows()[instrument]->Slot(0), nullptr);
  EXPECT_FALSE(local->Draws().Contains(Rnd::Mesh::Find(MakeString("arrow%d.mesh", instrument))));
}

TEST_F(TunnelParts, ABumperSendsTwoBumpsThatEmitThenFade) {
  At(100);
  mTunnel->Update(100);
  // There is no target here, so the null player stands in and gets the second bump in its white.
  DeployedPowerupMsg bump(PowerupType::Bumper, mPlayer, nullptr, 2, 1, 0);
  mTunnel->OnMsg(bump);
  const auto& bumps = mTunnel->BumpFxs();
  EXPECT_EQ(bumps[0]->GetState(), TnlBumpFx::State::Emitting);
  EXPECT_EQ(bumps[1]->GetState(), TnlBumpFx::State::Emitting) << "the target's, though it is nobody";
  EXPECT_EQ(bumps[2]->GetState(), TnlBumpFx::State::Idle);
  EXPECT_EQ(Rnd::Mat::Find("bumpfx1.mat")->Emissive(), (Vector4{1, 1, 1, 1})) << "the null player's colour";
  // The bumps started at 100 and emit for 500 ticks, so 601 finds them fading; 1000 ticks later
  // that has ended too.
  mTunnel->Update(601);
  EXPECT_EQ(bumps[0]->GetState(), TnlBumpFx::State::Fading);
  mTunnel->Update(1601);
  EXPECT_EQ(bumps[0]->GetState(), TnlBumpFx::State::Idle);

  DeployedPowerupMsg mult(PowerupType::Multiplier, mPlayer);
  mTunnel->OnMsg(mult);
  EXPECT_TRUE(mTunnel->MultFx().Active());
  // The effect starts its clock here and not with the message, so the 15860 ticks are counted from
  // 1602.
  mTunnel->Update(1602);
  mTunnel->Update(1602 + 15860 - 1);
  EXPECT_TRUE(mTunnel->MultFx().Active()) << "15860 ticks from the first update";
  mTunnel->Update(1602 + 15860 + 1);
  EXPECT_FALSE(mTunnel->MultFx().Active());
}

}  // namespace
}  // namespace test
