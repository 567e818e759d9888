// A remix made, named, saved and played again, headless on the sample disc.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/MenuWalks.h"
#include "tests/support/Playthrough.h"

namespace {

using test::ColourShare;

using test::walk::kHighlight;
using test::walk::kTitle;
using test::walk::Steps;

TEST(playthrough, remix) {
  test::Playthrough run("vorn", "remix");
  test::walk::ToRemix(run);
  // The jam: notes placed on the drums, then the pause menu's QUIT and YES.
  constexpr int kJam = kTitle + 24000;
  const char* const notes[] = {"cross", "square", "circle"};
  for (int i = 0; i < 40; ++i) run.Tap(kJam + i * 300, notes[i % 3]);
  constexpr int kNaming = kTitle + 49000;
  Steps(run, kTitle, {{40000, "start"}, {41500, "triangle"}, {43000, "right"}, {43500, "cross"}, {50000, "cross"}});
  run.Shoot(kNaming, "naming").Shoot(kTitle + 51500, "saving").Shoot(kTitle + 56000, "remix type");
  ASSERT_EQ(run.Run(kTitle + 58000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  EXPECT_GT(ColourShare(run.Shot("naming"), kHighlight), 0.01) << "SAVE";
  EXPECT_GT(ColourShare(run.Shot("remix type"), kHighlight), 0.01) << "NEW REMIX";

  // The remix's folder on the card: the proposed title, "<song> 01", stands at byte 37 of file 1.
  const auto folder = run.CardPath("BAQZRT-40412r01");
  ASSERT_TRUE(std::filesystem::exists(folder / "index"));
  const host::Bytes data = test::ReadFile(folder / "1");
  ASSERT_GT(data.size(), 70u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()) + 37), "Neon Mile 01");

  // Switched on again: SOLO, the card's profile, REMIX, LOAD REMIX, the saved remix and the first arena.
  Steps(run, kTitle,
        {{0, "start"},
         {1500, "down"},
         {2000, "cross"},
         {3500, "cross"},
         {5000, "down"},
         {5500, "cross"},
         {7000, "down"},
         {7500, "cross"},
         {11000, "cross"},
         {14500, "cross"}});
  constexpr int kGame = kTitle + 16500;
  run.Shoot(kTitle + 10500, "saved remixes").Shoot(kTitle + 14000, "arenas").Shoot(kGame + 8000, "playing");
  ASSERT_EQ(run.Run(kGame + 16000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  EXPECT_GT(ColourShare(run.Shot("saved remixes"), kHighlight), 0.005) << "the SAVED source";
  EXPECT_GT(ColourShare(run.Shot("arenas"), kHighlight), 0.01);
  EXPECT_LT(ColourShare(run.Shot("playing"), kHighlight), 0.001);
  EXPECT_GT(run.Loudness(kGame + 4000, kGame + 14000), 0.02) << "the remix plays";
}

}  // namespace
