// vorn's intro movie, played headless from the sample disc.

#include <gtest/gtest.h>

#include "tests/support/Playthrough.h"

namespace {

using test::LitShare;

/// vorn's own frame, which the intro's 640 x 480 gives way to.
constexpr int kVornHeight = 448;
/// Quieter than any stretch of the intro's sound.
constexpr double kSilence = 0.002;
/// The title screen's logo and texts; vorn's frame without them is dark.
constexpr double kMenusLit = 0.02;
/// The boot's card check notice and the publisher's logo come before the intro; every screen file that the menus
/// load at start-up makes them last a little longer.
constexpr int kBoot = 8700;

using test::Has;

TEST(playthrough, intro) {
  {
    // The intro plays from the disc with picture and sound, to its end, and vorn's frame comes back.
    test::Playthrough run("vorn", "whole");
    // The menus come once every screen's file is in, which takes longer as screens are added.
    run.Shoot(kBoot + 1500, "title").Shoot(kBoot + 2500, "late").Shoot(kBoot + 5500, "after");
    ASSERT_EQ(run.Run(kBoot + 6000), 0) << run.Errors();
    const std::string text = run.Text();
    EXPECT_TRUE(Has(text, "file: \\VORN\\DZ2INTRO.PSS;1\n")) << text;
    EXPECT_FALSE(Has(text, "[ Error ]")) << text;
    EXPECT_FALSE(Has(text, "decode thread: aborted")) << text;

    const host::gfx::Picture title = run.Shot("title");
    EXPECT_EQ(title.height, 480);
    EXPECT_GT(LitShare(title), 0.05);
    EXPECT_GT(test::ChangedShare(title, run.Shot("late")), 0.02) << "the pictures move on";
    for (int from = kBoot + 200; from < kBoot + 2400; from += 400) {
      EXPECT_GT(run.Loudness(from, from + 400), 0.02) << from;
    }
    // Before the menus' music starts. Every screen file that the menus load at start-up moves the movie's end a
    // little later.
    EXPECT_LT(run.Loudness(kBoot + 3300, kBoot + 3900), kSilence) << "the sound stops with the movie";
    EXPECT_EQ(run.Shot("after").height, kVornHeight);
    EXPECT_GT(LitShare(run.Shot("after")), kMenusLit) << "the menus draw after the intro";
  }
  {
    // START held from the beginning does not skip; a press once the movie runs does.
    test::Playthrough run("vorn", "skip");
    run.At(kBoot, "press 1 start").At(kBoot + 1000, "release 1 start").Tap(kBoot + 1300, "start");
    run.Shoot(kBoot + 1200, "playing").Shoot(kBoot + 2000, "skipped").Shoot(kBoot + 4000, "menus");
    ASSERT_EQ(run.Run(kBoot + 4500), 0) << run.Errors();
    EXPECT_EQ(run.Shot("playing").height, 480);
    EXPECT_GT(run.Loudness(kBoot + 1000, kBoot + 1300), 0.02);
    EXPECT_TRUE(Has(run.Text(), "decode thread: aborted\n")) << run.Text();
    EXPECT_LT(run.Loudness(kBoot + 1500, kBoot + 1800), kSilence) << "before the menus' music starts";
    EXPECT_EQ(run.Shot("skipped").height, kVornHeight);
    EXPECT_GT(LitShare(run.Shot("menus")), kMenusLit) << "the menus draw after a skipped intro";
  }
}

}  // namespace
