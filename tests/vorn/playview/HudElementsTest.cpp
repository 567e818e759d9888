/*
 * Checks the HUD elements one by one, without a game around them. Each test first makes render
 * objects under the names an element looks for, then builds the element, gives it a state and
 * calls Update with chosen times. The results are read from the render objects: visibility, text,
 * colour and position. Many elements start their clock at the first Update after a change, which
 * is why the tests make an update that seems to do nothing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/vorn/VornTest.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/playview/hud/HudFind.h"
#include "vorn/playview/hud/Overlay.h"
#include "vorn/playview/tunnel/TnlColours.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/effects/Blur.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/MatAnim.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

/// HUD elements over render objects of their names, made here.
class HudElements : public VornTest {
 protected:
  HudElements() {
    Rnd::Manager::Init();
    // With prefix 1 the elements look for names that begin with "HUD1".
    SetHudPrefix(1);
  }
  // Elements are locals of the test bodies, so they are gone before the objects they point to are
  // deleted here.
  ~HudElements() override { Rnd::Manager::DeleteAll(); }

  template <class T>
  T* Make(const char* name) {
    // The manager keeps the object and deletes it at the end, so the pointer returned is not to be
    // deleted by the test.
    return Rnd::Create<T>(name).release();
  }
};

TEST_F(HudElements, TheCountInDimsTheScreenAndBrightensBeforeTheStart) {
  HudCommon common(1, nullptr, nullptr);
  const Ps::Fade& fade = Ps::Device().FadeSettings();
  const struct {
    float tick;
    bool on;
    float amount;
    int inset;
  } cases[] = {{-6000, true, 0.6f, 75}, {-3750, true, 0.3f, 50}, {-1999, false, 0, 0}};
  for (const auto& c : cases) {
    common.UpdateCountIn(c.tick);
    EXPECT_EQ(fade.on, c.on) << c.tick;
    // Once the fade is off, its amount and inset no longer matter and are not compared.
    if (!c.on) continue;
    EXPECT_FLOAT_EQ(fade.amount, c.amount) << c.tick;
    EXPECT_EQ(fade.inset, c.inset) << c.tick;
  }
}

TEST_F(HudElements, AnEffectLightsByTheBitItsKindNamesCountedRoundFrom64) {
  Rnd::Mat* on = Make<Rnd::Mat>("HUD fx_on.mat");
  Rnd::Mat* off = Make<Rnd::Mat>("HUD fx_off.mat");
  // Taken modulo 64, the kinds name bits 0, 0, 1, 1 and 63.
  const std::vector<int> kinds = {0, -64, -63, 65, -1};
  std::vector<Rnd::Mesh*> meshes;
  for (size_t e = 0; e < kinds.size(); ++e) meshes.push_back(Make<Rnd::Mesh>(MakeString("HUD1 fx1%d.mesh", int(e))));
  HudFx fx(1, kinds);
  fx.SetStates(1);  // the neutralizer's bit
  const Rnd::Mat* const lit[] = {on, on, off, off, off};
  for (size_t e = 0; e < kinds.size(); ++e) EXPECT_EQ(meshes[e]->GetMat(), lit[e]) << kinds[e];
  // Bits 63 and 1 are set: the shift binds tighter than the or.
  fx.SetStates(uint64_t{1} << 63 | 2);
  const Rnd::Mat* const litHigh[] = {off, off, on, on, on};
  for (size_t e = 0; e < kinds.size(); ++e) EXPECT_EQ(meshes[e]->GetMat(), litHigh[e]) << kinds[e];
}

// Three ranges of energy: from 0.2 up the bar is steady, below that it blinks, and below 0.01 it
// is hidden whatever the tick. The tick of -130 covers blinking before the song starts.
TEST_F(HudElements, LowEnergyBlinksAndNoEnergyHides) {
  Make<Rnd::Mesh>("HUD1 energy.mesh");
  Rnd::Mesh* bar = Make<Rnd::Mesh>("HUD1 energy bar.mesh");
  Make<Rnd::TransAnim>("HUD1 energy bar.msnm");
  HudEnergy energy;
  EXPECT_FALSE(bar->Showing());
  const struct {
    float value, tick;
    bool shown;
  } cases[] = {{0.2f, 130, true},
               {0.19f, 130, false},
               {0.19f, 250, true},
               {0.19f, -130, true},
               {0.005f, 10, false},
               // The float nearest 0.01 lies below the double 0.01: hidden, not blinking.
               {0.01f, 10, false},
               {0.0101f, 10, true}};
  for (const auto& c : cases) {
    energy.SetValue(c.value);
    energy.Update(c.tick);
    EXPECT_EQ(bar->Showing(), c.shown) << c.value << " at " << c.tick;
  }
}

TEST_F(HudElements, AScoreIsWrittenOnce600MsAfterItsLastChange) {
  Make<Rnd::Mesh>("HUD1 score0.mesh");
  Rnd::Text* text = Make<Rnd::Text>("HUD1 score0.txt");
  Make<Rnd::Font>("HUD1 score0.font");
  Make<Rnd::Mat>("HUD score font green.mat");
  auto player = std::make_unique<Player>(0, "green", "one");
  HudScore score(*player, 0);
  score.Update(0);
  EXPECT_EQ(text->PreWrapText(), "0");
  // The element notices a change at its next update, so the wait runs from there: the change to 12
  // is seen at 1300, 1850 is 550 ms later and 1901 is 601. The 10 does not appear at all, as the
  // second change started the wait afresh.
  score.SetScore(10);
  score.Update(1000);
  score.SetScore(12);
  score.Update(1300);
  score.Update(1850);
  EXPECT_EQ(text->PreWrapText(), "0");
  score.Update(1901);
  EXPECT_EQ(text->PreWrapText(), "12");
}

// The number is the end bar, 40, less the coming bar: 9 for bar 31 and 1 for bar 39. It changes
// ahead of the bar line, already in place 100 ticks before it, and the blur is hidden just as
// early before bar 40, with the last text left in place.
TEST_F(HudElements, TheCountdownShowsItsBlurOverTheLastNineBars) {
  Make<Rnd::TransAnim>("HUD1 countdown0.tnm");
  Rnd::Text* text = Make<Rnd::Text>("HUD1 countdown0.txt");
  Rnd::Blur* blur = Make<Rnd::Blur>("HUD1 countdown0.blur");
  blur->SetText(text);
  HudCountdown countdown(0, 40, false);
  EXPECT_FALSE(blur->Showing());
  const struct {
    float tick;
    bool shown;
    const char* number;
  } cases[] = {{30 * 1920, false, ""},
               {31 * 1920 - 100, true, "9"},
               {39 * 1920 - 100, true, "1"},
               {40 * 1920 - 100, false, "1"}};
  for (const auto& c : cases) {
    countdown.Update(c.tick);
    EXPECT_EQ(blur->Showing(), c.shown) << c.tick;
    EXPECT_EQ(text->PreWrapText(), c.number) << c.tick;
    EXPECT_TRUE(text->Showing()) << "the blur draws the number: " << c.tick;
  }
  EXPECT_EQ(TakeText(), "");

  // Without its blur the countdown is reported and shows nothing in its place.
  Make<Rnd::TransAnim>("HUD1 countdown1.tnm");
  Rnd::Text* alone = Make<Rnd::Text>("HUD1 countdown1.txt");
  alone->SetShowing(false);
  HudCountdown bare(1, 40, false);
  EXPECT_NE(TakeText().find("The HUD has no object \"HUD1 countdown1.blur\""), std::string::npos);
  bare.Update(31 * 1920);
  EXPECT_EQ(alone->PreWrapText(), "9");
  EXPECT_FALSE(alone->Showing());
}

TEST_F(HudElements, ThePointsTextGrowsAndGlowsAboutItsCarrier) {
  Make<Rnd::View>("HUD1 pts_exit0.view");
  Make<Rnd::Text>("HUD1 pts_exit0.txt");
  Rnd::Text* text = Make<Rnd::Text>("HUD1 pts0.txt");
  Make<Rnd::Text>("HUD1 ptsmult0.txt");
  Make<Rnd::Mat>("HUD ptstmp.mat");
  Make<Rnd::Mat>("HUD ptstmphot.mat");
  // An offset position, to show that the update puts the text at its carrier's origin, so that it
  // grows about that point.
  text->SetLocalPos({40, 2, -3});
  HudPoints points(0);
  points.SetPoints(250);
  points.mScale = 1;
  points.mHeat = 1;
  // Each update shows the scale and glow, then lets both decay: the scale by 0.05, the heat by 0.2.
  const struct { float grown, light; } updates[] = {{1, 1}, {0.975f, 0.9f}, {0.95f, 0.8f}};
  for (const auto& u : updates) {
    points.Update(0);
    const Transform& local = text->LocalXfm();
    // The text grows along x and z; its depth, y, stays as it is.
    const Matrix3 scale = {{u.grown, 0, 0}, {0, 1, 0}, {0, 0, u.grown}};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) EXPECT_FLOAT_EQ(local.rot[row][column], scale[row][column]) << u.grown;
    }
    EXPECT_EQ(local.pos, (Vector3{})) << u.grown;
    EXPECT_TRUE(text->NeedUpdate()) << u.grown;
    const Vector4& colour = text->Color();
    for (const float channel : {colour.x, colour.y, colour.z}) EXPECT_FLOAT_EQ(channel, u.light) << u.grown;
    EXPECT_EQ(colour.w, 1) << u.grown;
  }
}

TEST_F(HudElements, MessagesPopHoldAndGoUnlessPinned) {
  Make<Rnd::Text>("m.txt");
  Make<Rnd::TransAnim>("m.tnm");
  HudTextMsg message("m");
  message.Show("BAR ERASED", 1, 1500);
  // The message's time starts here, not at Show. It is gone after 1850 - 100 = 1750 ms, which is
  // the 1500 asked for and 250 more.
  message.Update(100);
  EXPECT_TRUE(message.Showing());
  message.Update(1849);
  EXPECT_TRUE(message.Showing());
  message.Update(1851);
  EXPECT_FALSE(message.Showing());

  message.Show("YOU WIN", 2, 3000);
  message.Pin();
  // A pinned message turns later ones away, so the text stays.
  message.Show("BAR ERASED", 1, 1500);
  EXPECT_EQ(message.mText->PreWrapText(), "YOU WIN");
}

TEST_F(HudElements, TheWinSequenceRanksThanksAndThenShowsTheWayOut) {
  MetInitTextTable();
  Rnd::Text* way = Make<Rnd::Text>("HUD genmsg.txt");
  Rnd::Text* text = Make<Rnd::Text>("HUD winmsg.txt");
  Make<Rnd::TransAnim>("HUD winmsg.tnm");
  const struct {
    int difficulty;
    const char* rank;
  } ranks[] = {{0, "TRUE VORN"}, {2, "MEGA VORN"}, {3, "Yup"}, {-1, "Yup"}};
  for (const auto& c : ranks) {
    HudWinMsg win(c.difficulty);
    // Updates before Start leave the sequence at rest.
    win.Update(500);
    EXPECT_FALSE(win.Running());
    win.Start();
    win.Update(1000);
    EXPECT_NE(text->PreWrapText().View().find(c.rank), std::string_view::npos) << c.difficulty;
  }
  EXPECT_FLOAT_EQ(Ps::Device().FadeSettings().amount, 0.9f);

  // Each text of thanks follows the one before by more than ten seconds, and the way out the last by eight.
  HudWinMsg win(0);
  win.Start();
  const struct {
    float ms;
    const char* shown;
    // The first update, at 1000, starts the clock. The limits are exclusive: 11000 is exactly ten
    // seconds later and changes nothing, 11001 does. The last text comes at 21002, so 29002 is
    // still too early for the way out and 29003 is not.
    bool wayOut;
  } steps[] = {{1000, "TRUE VORN", false}, {11000, "TRUE VORN", false}, {11001, "THANKS YOU", false},
               {21002, "WE HOPE", false},  {29002, "WE HOPE", false},   {29003, "WE HOPE", true}};
  for (const auto& step : steps) {
    win.Update(step.ms);
    EXPECT_NE(text->PreWrapText().View().find(step.shown), std::string_view::npos) << step.ms;
    EXPECT_EQ(way->Showing(), step.wayOut) << step.ms;
  }
  EXPECT_EQ(way->PreWrapText(), "Press the START button to exit");
}

// The box has four corner pieces of four vertices each. Vertex 8 stands for the top-left piece, 5
// for the bottom-right, 10 for the top-right and 2 for the bottom-left.
TEST_F(HudElements, TheHighlightSlidesItsCornersOntoTheRectangleAndFadesIn) {
  Rnd::Mesh* box = Make<Rnd::Mesh>("HUD1 hilite_box.mesh");
  box->Verts().resize(16);
  Rnd::Mat* mat = Make<Rnd::Mat>("HUD hilite_box.mat");
  HudHilite hilite;
  const auto at = [&](int vertex) { return std::pair(box->Verts()[vertex].p.x, box->Verts()[vertex].p.y); };
  hilite.Snap(-10, 5, 10, -5);
  EXPECT_EQ(at(8), std::pair(-10.0f, 5.0f));
  EXPECT_EQ(at(5), std::pair(10.0f, -5.0f));
  EXPECT_EQ(at(10), std::pair(10.0f, 5.0f)) << "the top-right piece follows the top and the right";

  // The left side moves only up and down.
  hilite.Slide(-10, 9, 20, -5, 100);
  // This update sets the starting time. At 1050 half of the 100 has passed, so the top is halfway
  // from 5 to 9 and the alpha is 0.5.
  hilite.Update(1000);
  hilite.Update(1050);
  EXPECT_EQ(at(8), std::pair(-10.0f, 7.0f));
  EXPECT_FLOAT_EQ(mat->Alpha(), 0.5f);
  // Twice the duration has passed, and the corners must stop at the target instead of running past
  // it.
  hilite.Update(1200);
  EXPECT_EQ(at(8), std::pair(-10.0f, 9.0f));
  EXPECT_EQ(at(5), std::pair(20.0f, -5.0f));
  EXPECT_FLOAT_EQ(mat->Alpha(), 1);
  hilite.Update(1300);
  EXPECT_EQ(at(5), std::pair(20.0f, -5.0f));

  // A slide of no duration, or less, takes the place of one under way and lands in its one step, faded in.
  for (const float duration : {0.0f, -50.0f}) {
    hilite.Snap(-10, 5, 10, -5);
    hilite.Slide(-10, 9, 20, -5, 100);
    // The second pass goes back from 2200 to 2000, which works because a new slide takes its start
    // from its own first update.
    hilite.Update(2000);
    hilite.Update(2010);
    // The new slide begins with the box transparent again, even with no time to fade in.
    hilite.Slide(0, 1, 2, -1, duration);
    EXPECT_FLOAT_EQ(mat->Alpha(), 0) << duration;
    // This update just starts the clock, so the box is not at the target yet; the next one lands
    // it.
    hilite.Update(2020);
    EXPECT_NE(at(8), std::pair(0.0f, 1.0f)) << duration;
    hilite.Update(2030);
    constexpr float kClose = 1e-4f;  // the speed times the step, as the slide works it out
    EXPECT_NEAR(at(8).first, 0, kClose) << duration;
    EXPECT_NEAR(at(8).second, 1, kClose) << duration;
    EXPECT_NEAR(at(5).first, 2, kClose) << duration;
    EXPECT_NEAR(at(5).second, -1, kClose) << duration;
    EXPECT_NEAR(at(10).first, 2, kClose) << duration;
    EXPECT_NEAR(at(2).second, -1, kClose) << duration;
    EXPECT_FLOAT_EQ(mat->Alpha(), 1) << duration;
    const auto landed = at(5);
    hilite.Update(2200);
    EXPECT_EQ(at(5), landed) << duration << ": the earlier slide is over";
  }
}

TEST_F(HudElements, ThePowerupSlotHoldsTheIconOfTheKindHeld) {
  // The kinds that have an icon come first, so that -1 has to clear a filled slot. Kind 7 has no
  // icon and leaves the slot empty as well.
  const struct {
    int kind;
    const char* icon;
  } cases[] = {{0, "neut"}, {1, "crip"},  {2, "free"},   {3, "auto"},
               {4, "bump"}, {12, "mult"}, {-1, nullptr}, {7, nullptr}};
  for (const char* name : {"auto", "neut", "bump", "crip", "free", "mult"})
    Make<Rnd::View>(MakeString("HUD pup %s0.view", name));
  Make<Rnd::Mesh>("HUD1 pup0.mesh");
  Rnd::View* slot = Make<Rnd::View>("HUD1 pup0.view");
  HudPowerups powerups(0);
  EXPECT_TRUE(slot->Draws().empty());
  for (const auto& c : cases) {
    powerups.Show(c.kind);
    if (!c.icon) {
      EXPECT_TRUE(slot->Draws().empty()) << c.kind;
      continue;
    }
    // One entry means that the icon before was taken out, not drawn underneath.
    ASSERT_EQ(slot->Draws().size(), 1u) << c.kind;
    EXPECT_EQ(slot->Draws().begin()->Get(), Rnd::View::Find(MakeString("HUD pup %s0.view", c.icon))) << c.kind;
  }
}

// The marker takes the colour from the tag's player and the position from the tag's score mesh.
// The mesh is placed at (40, 12) before the tag is built, and the pulse must land there.
TEST_F(HudElements, TheLeadersPulseTakesTheLeadersColourOverTheirScore) {
  Rnd::Mesh* pulse = Make<Rnd::Mesh>("HUD1 score pulse.mesh");
  Rnd::Mat* glow = Make<Rnd::Mat>("HUD score pulse.mat");
  pulse->SetMat(glow);
  Rnd::Mesh* scoreMesh = Make<Rnd::Mesh>("HUD1 score1.mesh");
  scoreMesh->SetLocalPos({40, 12, 0});
  Make<Rnd::Text>("HUD1 score1.txt");
  Make<Rnd::Font>("HUD1 score1.font");
  auto player = std::make_unique<Player>(1, "red", "two");
  HudTag tag(*player, 1);
  HudScorePulse marker;
  EXPECT_FALSE(pulse->Showing());
  marker.Place(tag);
  EXPECT_TRUE(pulse->Showing());
  const Vector4 red = ColourFromName("red");
  EXPECT_EQ(glow->Emissive().x, red.x);
  EXPECT_EQ(glow->Emissive().y, red.y);
  EXPECT_EQ(glow->Emissive().z, red.z);
  EXPECT_EQ(pulse->LocalXfm().pos.x, 40);
  EXPECT_EQ(pulse->LocalXfm().pos.y, 12);
  marker.Hide();
  EXPECT_FALSE(pulse->Showing());
}

TEST_F(HudElements, AnAvatarPulsesOnTheBeatAndComesBackToRestWhenItStops) {
  auto* pulse = Make<Rnd::MatAnim>("HUD vorn pulse.mnm");
  // Each key is an alpha and its tick: full at the beat, dimmest a third of the way through, and
  // full again at the next beat.
  pulse->AlphaKeys() = {{1.0f, 0}, {0.35f, 160}, {1.0f, 480}};
  Rnd::Mat* mat = Make<Rnd::Mat>("HUD vorn1.mat");
  Make<Rnd::Mesh>("HUD1 vorn1.mesh");
  Make<Rnd::TransAnim>("HUD1 vorn1.tnm");
  auto player = std::make_unique<Player>(1, "red", "two");
  HudAvatar avatar(*player, 1);
  avatar.SetPulse(true);
  // 80 ticks ahead of the beat: 4880 + 80 lies 160 into the tenth beat, the dimmest point of the pulse.
  avatar.Update(4880);
  EXPECT_FLOAT_EQ(mat->Alpha(), 0.35f);
  // Stopped in the middle of a pulse, the icon finishes it and stays at rest.
  avatar.SetPulse(false);
  const struct {
    float tick;
    float alpha;
  } cases[] = {{5120, 0.8375f}, {6000, 1.0f}, {9000, 1.0f}};
  for (const auto& c : cases) {
    avatar.Update(c.tick);
    EXPECT_FLOAT_EQ(mat->Alpha(), c.alpha) << c.tick;
  }
}

// The two right-hand pieces must move sideways by the same amount, or the frame would change its
// shape during a slide.
TEST_F(HudElements, TheRightPiecesOfTheHighlightSlideSidewaysTogether) {
  Rnd::Mesh* box = Make<Rnd::Mesh>("HUD1 hilite_box.mesh");
  box->Verts().resize(16);
  Make<Rnd::Mat>("HUD hilite_box.mat");
  HudHilite hilite;
  const auto at = [&](int vertex) { return std::pair(box->Verts()[vertex].p.x, box->Verts()[vertex].p.y); };
  hilite.Snap(0, 10, 10, 0);
  // The top-right piece sits 2 left of the bottom-right one, as a piece of the frame may.
  for (const int vertex : {10, 14, 15, 11}) box->Verts()[vertex].p.x -= 2;
  ASSERT_EQ(at(10), std::pair(8.0f, 10.0f));
  hilite.Slide(0, 10, 20, 0, 100);
  hilite.Update(0);
  // Halfway, the bottom-right piece has gone 5 of its 10, so the top-right one goes 5 as well,
  // from 8 to 13.
  hilite.Update(50);
  // Sideways at the bottom-right piece's speed, on the line from where it was to the top-right corner (20, 10).
  EXPECT_EQ(at(10), std::pair(13.0f, 10.0f));
  EXPECT_EQ(at(5), std::pair(15.0f, 0.0f));
  // Past the end both have moved 10 in all. The top-right piece stops at 18, keeping its gap of 2,
  // and does not go on to 20.
  hilite.Update(150);
  EXPECT_EQ(at(10), std::pair(18.0f, 10.0f));
  EXPECT_EQ(at(5), std::pair(20.0f, 0.0f));
}

}  // namespace
}  // namespace test
