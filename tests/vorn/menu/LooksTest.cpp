/*
 * Boots the menus, brings screens into chosen states by showing them directly or by sending menu
 * events, and then judges the rendered picture. A typical check waits for a state with
 * FramesUntil, lets the motion end with Settle, takes a named Shot and measures how much of a
 * screen area is lit or has changed since an earlier Shot. The credits and rank picture tests also
 * read positions and shapes from the render objects themselves. Order matters throughout: a
 * picture taken too early can catch a fade, and a message box has to be answered or hidden before
 * the next one is opened.
 */
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/card/Card.h"
#include "host/disc/Drive.h"
#include "host/gfx/Display.h"
#include "host/gfx/Picture.h"
#include "tests/support/Playthrough.h"
#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/widgets/MetCredits.h"
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

/// The widgets as the player sees them. VORN_TEST_SHOTS names a folder for the pictures.
class Looks : public ScreenTest {
 protected:
  Looks() : ScreenTest(true) {}

  // Runs for a fixed span instead of waiting for a condition, so that a picture taken next shows
  // the screen at rest.
  void Settle() { FramesFor(400); }
};

TEST_F(Looks, TheWidgetsDrawWhereThePlayerLooks) {
  Boot();
  MetScreen* help = MetScreen::FindScreen(MetHelpScreen::kName);
  help->ShowScreen(MetHelpScreen::kName);
  help->ShowScreen("MetRightGizmoScreen");
  help->ShowScreen("MetLeftGizmoScreen");
  MetHelpScreen::SetLegend("<FC> d <F2>ACCEPT    <FC> b <F2>BACK");
  Settle();
  MetHelpScreen::ShowInfo("choose a song", renderer->GetClock());
  Settle();
  const host::gfx::Picture strip = Shot("help_strip");
  EXPECT_GT(LitShare(strip, {.x = 40, .y = 390, .width = 560, .height = 50}), 0.05);

  MetMsgScreen::Open("save", "WARNING",
                     "Your settings have changed.\nDo you want to save them to the memory card in MEMORY CARD slot 1?",
                     2, {"YES", "NO"}, listener);
  Settle();
  const host::gfx::Picture dialogue = Shot("dialogue");
  EXPECT_GT(LitShare(dialogue, {.x = 200, .y = 120, .width = 240, .height = 200}), 0.05);
  // The question is answered here so that the notice below does not open on top of it.
  Send(MetMenuEventType::Select);
  Settle();

  MetMsgScreen::OpenNotice("notice", "VORNATICA", "Vornatica\x99 saves your progress as you go.", listener);
  Settle();
  Shot("notice");
  Send(MetMenuEventType::Back);
  Settle();

  // A box without buttons says in its foot that it is at work; the notice's CLOSE stands right of that.
  constexpr Area kFootMiddle{.x = 250, .y = 300, .width = 140, .height = 36};
  constexpr Area kFootRight{.x = 420, .y = 300, .width = 130, .height = 36};
  // The literal is split after \xAE because a hex escape takes in every hex digit that follows:
  // written in one piece it would be read as \xAE2, which does not fit a char.
  MetMsgScreen::Open("saving", "SAVING",
                     "Saving data to memory card (8MB) (for DoriZovevud\xAE"
                     "2) in MEMORY CARD slot 1. Do not remove your memory card.",
                     0, {}, listener);
  Settle();
  const host::gfx::Picture progress = Shot("progress");
  // Compares two parts of the same foot, so the frame and background they share cannot pass for
  // text; the middle has to be brighter by a clear margin.
  EXPECT_GT(LitShare(progress, kFootMiddle), LitShare(progress, kFootRight) + 0.05) << "PLEASE WAIT";
  // With no buttons there is nothing to select, so the test hides the box by name.
  MetScreen::FindScreen("MetMsgScreen")->HideScreen("MetMsgScreen");
  Settle();
  MetMsgScreen::OpenNotice(
      "notice", "CONNECTING",
      "Connecting to the network. This can take a minute or two. Press the button shown to stop trying.", listener);
  Settle();
  const host::gfx::Picture notice = Shot("notice_waiting");
  // Both boxes are at rest, so the difference between the pictures isolates the button: the right
  // of the foot must change while the middle stays almost the same.
  EXPECT_GT(ChangedShare(progress, notice, kFootRight), 0.05) << "CLOSE";
  EXPECT_LT(ChangedShare(progress, notice, kFootMiddle), 0.01) << "PLEASE WAIT stays";
  Send(MetMenuEventType::Back);
  Settle();

  MetKBRequest request(kListener, "NAME YOUR REMIX", "Sunday Groove", -1, listener);
  request.prompt = "name your remix";
  MetKeyboardScreen::Open(request);
  Settle();
  const host::gfx::Picture keyboard = Shot("keyboard");
  EXPECT_GT(LitShare(keyboard, {.x = 60, .y = 200, .width = 520, .height = 150}), 0.1);
  // Half a blink later the cursor shows at the end of the text.
  auto* cursor = Rnd::Text::Find("cursor.txt");
  // The cursor blinks, so the test waits for a frame in which it shows; after a fixed time it
  // could just as well be off.
  ASSERT_TRUE(FramesUntil([&] { return cursor->Showing(); }));
  Shot("keyboard_cursor");
}

}  // namespace
}  // namespace test

namespace test {
namespace {

TEST_F(Looks, TheHelpLineStaysCentredWhileItChanges) {
  Boot();
  MetScreen* help = MetScreen::FindScreen(MetHelpScreen::kName);
  help->ShowScreen(MetHelpScreen::kName);
  Settle();
  MetHelpScreen::ShowInfo("choose a song", renderer->GetClock());
  Settle();
  // The middle of the line's white print, in the rows of the info line over the legend; none while nothing shows.
  const auto middle = [](const host::gfx::Picture& shot) -> std::optional<double> {
    // Bottom and right are exclusive: rows 388 to 405 and columns 24 to 615 are read. The extremes
    // start crossed, at 616 and 23, so a picture without white pixels leaves right below left and
    // gives no value.
    constexpr int kTop = 388, kBottom = 406, kLeft = 24, kRight = 616;
    int left = kRight, right = kLeft - 1;
    for (int y = kTop; y < kBottom; ++y) {
      for (int x = kLeft; x < kRight; ++x) {
        const uint32_t p = shot.At(x, y);
        // All three colour channels must be bright, which leaves out coloured print and dim stages
        // of a fade. One threshold serves all three, so their order in the pixel does not matter.
        if ((p & 0xFF) > 160 && (p >> 8 & 0xFF) > 160 && (p >> 16 & 0xFF) > 160) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    if (right < left) return std::nullopt;
    // The right column is inclusive, hence the added one: print from column 300 to 339 gives 640 /
    // 2 = 320, the centre of a 640 wide screen.
    return (left + right + 1) / 2.0;
  };
  ASSERT_TRUE(middle(Shot("help_before")));
  EXPECT_NEAR(*middle(Shot("help_before")), 320, 3);
  // The old line goes and the new one comes in: in every frame of it, what shows of either stands centred.
  MetHelpScreen::ShowInfo("beat the game", renderer->GetClock());
  int shown = 0;
  for (int frame = 0; frame < 40; ++frame) {
    Frame();
    if (const auto at = middle(Shot("help_change_" + std::to_string(frame)))) {
      ++shown;
      EXPECT_NEAR(*at, 320, 3) << "frame " << frame;
    }
  }
  // Frames without white print are skipped above, so this count keeps the test from passing on an
  // empty line: more than half of the 40 frames must have been measured.
  EXPECT_GT(shown, 20);
}

}  // namespace
}  // namespace test

namespace test {
namespace {

TEST_F(Looks, TheCreditsRollPastTheMenusCamera) {
  Boot();
  RndAsyncLoader loader("metagame/Shared/", "credit.rnd", kNoZone);
  loader.Queue();
  // The finds below look objects up by name, so the file has to be loaded completely first.
  loader.Wait();
  auto* view = Rnd::View::Find("credit.view");
  auto* roll = Rnd::Manager::Find<Rnd::TransAnim>("Group_credit.tnm");
  auto* camera = Rnd::Manager::Find<Rnd::Cam>("credit_cam.cam");
  ASSERT_TRUE(view && roll && camera);
  MetCredits credits("cpic_", "ctxt_", camera, 1);
  credits.Build();
  EXPECT_GT(credits.Count(), 43);
  renderer->AttachView(view);
  // Before the roll nothing is on screen yet; half way through some entries are, and at the end all have passed.
  const auto shownAt = [&](float share) {
    // The order counts: the roll is moved first, then the world transforms are brought up to date,
    // and only then do the credits update, so that they work from the new positions.
    roll->SetFrame(roll->EndFrame() * share);
    renderer->GetTopView()->UpdateWorldXfm();
    credits.Reset();
    const bool more = credits.Update();
    int shown = 0;
    for (int n = 1; n <= credits.Count(); ++n) {
      // Entries count from 1 and the number is padded to three digits, so entry 7 is ctxt_007. A
      // number without a text object adds nothing to the count.
      auto* text = Rnd::Text::Find(MakeString("ctxt_%3.3i", n));
      shown += text && text->Showing();
    }
    return std::pair{more, shown};
  };
  EXPECT_EQ(shownAt(0), std::pair(true, 0));
  const auto [more, shown] = shownAt(0.5f);
  EXPECT_TRUE(more);
  EXPECT_GT(shown, 3);
  Shot("credits");
  EXPECT_FALSE(shownAt(1.0f).first);
  renderer->DetachView(view);
}

}  // namespace
}  // namespace test

namespace test {
namespace {

TEST_F(Looks, TheTitleScreenShowsItsLogoAgainAfterTheMenusTookTheirsAway) {
  Boot();
  const Area logo{.x = 160, .y = 10, .width = 320, .height = 60};
  const host::gfx::Picture first = Shot("title_first");
  ASSERT_GT(LitShare(first, logo), 0.15);
  MetScreen* title = MetScreen::FindScreen("MetLogoScreen");
  MetScreen* topLogo = MetScreen::FindScreen("MetTopLogoScreen");
  MetScreen* main = MetScreen::FindScreen("MetMainScreen");
  Send(MetMenuEventType::Start);
  ASSERT_TRUE(FramesUntil([&] { return Up(main) && Up(topLogo); }));
  Send(MetMenuEventType::Back);
  // Waits for both halves of the change, since the title can be up while the top logo is still
  // leaving.
  ASSERT_TRUE(FramesUntil([&] { return Up(title) && !renderer->IsVisible(topLogo); }));
  Settle();
  // The top logo left hidden and above the picture; the title screen shows its own view, the logo with it, in place.
  EXPECT_FALSE(topLogo->GetView()->Showing());
  const host::gfx::Picture again = Shot("title_again");
  EXPECT_GT(LitShare(again, logo), 0.15);
  // Being lit is not enough, as another image in that place would be lit too; the area must also
  // match the first picture.
  EXPECT_LT(ChangedShare(first, again, logo), 0.05);
}

TEST_F(Looks, TheDiscExchangeAndTheSaversQuestionsStandOnTheirOwn) {
  Boot();
  const auto asked = [&](const char* key) {
    return FramesUntil([&] {
      MetMsgScreen* box = MetMsgScreen::Get();
      // The key alone can match before the box takes input, so being active and having the focus
      // are required as well; otherwise a Select sent next could be lost.
      return box && box->GetKey() == key && box->IsActive() && renderer->GetFocusScreen() == box;
    });
  };
  /// The box in the middle is lit; the menus around it are faded to black, and its message stays inside it.
  const auto alone = [](const host::gfx::Picture& shot) {
    EXPECT_GT(LitShare(shot, {.x = 200, .y = 150, .width = 240, .height = 140}), 0.05);
    EXPECT_LT(LitShare(shot, {.x = 0, .y = 0, .width = 640, .height = 60}), 0.01);
    // The side strips, columns 0 to 71 and 568 to 639, must be entirely dark: a message running
    // out of the box would light them.
    EXPECT_EQ(LitShare(shot, {.x = 0, .y = 100, .width = 72, .height = 240}), 0);
    EXPECT_EQ(LitShare(shot, {.x = 568, .y = 100, .width = 72, .height = 240}), 0);
  };

  // Names the screen the exchange leads to; the wait after the last Select expects the focus
  // there.
  MetSharedState::Get()->nextScreen = "MetMainScreen";
  MetScreen* title = MetScreen::FindScreen("MetLogoScreen");
  title->ShowScreen("MetExpansionPakScreen");
  title->FocusScreen("MetExpansionPakScreen");
  // This notice gives way to the question without any input, so only its key is awaited.
  ASSERT_TRUE(FramesUntil([&] { return MetMsgScreen::Get()->GetKey() == "expansion_prepare"; }));
  Settle();
  alone(Shot("exchange_notice"));
  ASSERT_TRUE(asked("expansion_check"));
  Settle();
  alone(Shot("exchange_question"));
  // The disc is changed before the question is answered, so that the expansion disc is already in
  // the drive when the answer is acted on.
  host::disc::Swap(ExpansionDiscPath());
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(asked("expansion_done"));
  Settle();
  alone(Shot("exchange_done"));
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == MetScreen::FindScreen("MetMainScreen"); }));
  Settle();

  // The unformatted card has to be in the slot before the save starts, since it is what brings up
  // the format question.
  host::card::Insert({0, 0}, host::card::Inserted::NewUnformatted);
  MetSharedState::Get()->autosave = 1;
  MetGlobalSettingsSaverScreen::SaveSettings({"MetMainScreen"});
  ASSERT_TRUE(asked("mem_format_check"));
  Settle();
  const host::gfx::Picture format = Shot("saver_format");
  EXPECT_GT(LitShare(format, {.x = 200, .y = 150, .width = 240, .height = 140}), 0.05);
  // Left moves off the option selected at first; the Select after it then leads to the formatted
  // message.
  Send(MetMenuEventType::Left);
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(asked("mem_format_done"));
  Settle();
  Shot("saver_formatted");
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == MetScreen::FindScreen("MetMainScreen"); }));
}

TEST_F(Looks, EveryPanelShowsTheOneSetOfRankPicturesInTheirShape) {
  Boot();
  // The card's profile list and the online lists all name the same pictures, so one set must suit every mesh.
  const Rnd::Tex* rank = Rnd::Tex::Find("rank_1_hi.bmp");
  ASSERT_TRUE(rank);
  // Both sides are converted before dividing, as whole numbers would drop the fraction: 3 by 2
  // would give 1 instead of 1.5.
  const float shape = static_cast<float>(rank->GetWidth()) / static_cast<float>(rank->GetHeight());
  for (const char* name : {"mcfl_rank.mesh", "nmp_rank_pre.mesh", "ncg_rank_01.mesh", "nsh_rank_01.mesh",
                           "nchg_rank_01.mesh", "nchp_rank.mesh"}) {
    const Rnd::Mesh* mesh = Rnd::Mesh::Find(name);
    ASSERT_TRUE(mesh) << name;
    // The bounds start crossed so that the first vertex sets all four. Width is measured along x
    // and height along z.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const Rnd::Mesh::Vert& vert : mesh->Verts()) {
      left = std::min(left, vert.p.x);
      right = std::max(right, vert.p.x);
      bottom = std::min(bottom, vert.p.z);
      top = std::max(top, vert.p.z);
    }
    // Stops before the division below for a flat mesh, whose height is zero, and for one without
    // vertices, whose bounds are still crossed.
    ASSERT_GT(top, bottom) << name;
    EXPECT_NEAR((right - left) / (top - bottom), shape, 0.01f) << name;
  }
}

}  // namespace
}  // namespace test

namespace test {
TEST_F(Looks, TheMultiplayerRemixPauseCarriesItsTitle) {
  Boot();
  // The play mode is set before the pause screen is shown, so the screen comes up in a local game.
  TheApp().GetGameManager()->SetPlayMode(static_cast<int>(PlayMode::Local));
  MetScreen* title = MetScreen::FindScreen("MetLogoScreen");
  title->ShowScreen("MetPauseMultiRemixScreen");
  title->FocusScreen("MetPauseMultiRemixScreen");
  ASSERT_TRUE(
      FramesUntil([&] { return renderer->GetFocusScreen() == MetScreen::FindScreen("MetPauseMultiRemixScreen"); }));
  Settle();
  // "Remix Paused" stands above the two options, inside the panel's frame.
  EXPECT_GT(LitShare(Shot("pause_multi_remix"), {.x = 220, .y = 124, .width = 200, .height = 24}), 0.05);
}
}  // namespace test
