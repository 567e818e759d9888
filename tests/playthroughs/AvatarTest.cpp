// The avatar maker, played by pad on the sample disc: an avatar is made, named and saved, and found again after the
// console has been switched off and on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/playthroughs/AvatarWalk.h"
#include "tests/support/Playthrough.h"

namespace {

using test::Area;
using test::ChangedShare;
using test::LitShare;

constexpr int kTitle = 14000;
/// Where the maker's screens stand in the frame: the canvas, the inventory grid and the instructions.
constexpr Area kCanvas{186, 136, 228, 218};
constexpr Area kGrid{424, 150, 196, 72};
/// The grid's cells: three rows of eight, the first one's corner and the pitch in half pixels.
constexpr int kGridLeft = 428, kGridTop = 152, kCellWidth = 23, kCellHeight = 20, kColumnPitch2 = 47, kRowPitch = 22;
constexpr Area kInstructions{424, 252, 196, 124};
/// The instructions' first two lines, right of their button symbol.
constexpr Area kInstructionLines{450, 244, 150, 34};
constexpr Area kPicture{114, 146, 148, 138};
/// The picture's bottom, below the avatar.
constexpr Area kPictureFoot{114, 250, 148, 34};

/// How many pixels of `area` pass `test`, given their red, green and blue.
template <class Test>
int PixelsWhere(const host::gfx::Picture& picture, Area area, Test test) {
  int count = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      const uint32_t pixel = picture.At(x, y);
      count += test(static_cast<int>(pixel & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                    static_cast<int>(pixel >> 16 & 0xFF));
    }
  }
  return count;
}

template <class Test>
double ShareWhere(const host::gfx::Picture& picture, Area area, Test test) {
  const int all = area.width * area.height;
  return all > 0 ? static_cast<double>(PixelsWhere(picture, area, test)) / all : 0;
}

/// The share of the pixels in `area` that the picture's stage, lit in blue, cannot show: redder or greener than blue.
double OffStageShare(const host::gfx::Picture& picture, Area area) {
  constexpr int kMargin = 8;
  return ShareWhere(picture, area,
                    [](int red, int green, int blue) { return red > blue + kMargin || green > blue + kMargin; });
}

/// The share of the pixels in `area` that are light in every channel: lighter than the grey of what cannot be chosen.
double LightShare(const host::gfx::Picture& picture, Area area) {
  constexpr int kLight = 150;
  return ShareWhere(picture, area,
                    [](int red, int green, int blue) { return red > kLight && green > kLight && blue > kLight; });
}

/// How many pixels of `area` are as light as a stamp's grey, which the grid's blue never is.
int StampPixels(const host::gfx::Picture& picture, Area area) {
  constexpr int kStampRed = 100;
  return PixelsWhere(picture, area, [](int red, int, int) { return red > kStampRed; });
}

TEST(playthrough, avatar) {
  test::Playthrough run("vorn", "avatar");
  const int mode = test::avatar::MakeAvatar(run, kTitle);
  ASSERT_EQ(run.Run(mode + 500), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();

  const host::gfx::Picture empty = run.Shot("maker");
  // The instructions' lines are there to be read: they do not wear the grey of the disabled buttons.
  EXPECT_GT(LightShare(empty, kInstructionLines), 0.01) << "the instructions in a readable grey";
  for (const char* shot : {"grid", "placing", "own", "named"}) {
    EXPECT_GT(ChangedShare(empty, run.Shot(shot), kCanvas), 0.05) << shot << ": the stamps on the canvas";
  }
  EXPECT_GT(ChangedShare(empty, run.Shot("grid"), kGrid), 0.02) << "the body stamps in the grid";
  // Every kind offers 24 stamps, as the instructions say: each of the 24 cells of its grid shows one. The thinnest
  // stamps, seen this small, light a handful of pixels; an empty cell lights none.
  constexpr int kLeastStampPixels = 3;
  for (const char* kind : {"grid", "heads", "faces", "details", "logos"}) {
    const host::gfx::Picture grid = run.Shot(kind);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 8; ++column) {
        const Area cell{kGridLeft + column * kColumnPitch2 / 2, kGridTop + row * kRowPitch, kCellWidth, kCellHeight};
        EXPECT_GE(StampPixels(grid, cell), kLeastStampPixels) << kind << ": the stamp at " << row << ", " << column;
      }
    }
  }
  EXPECT_GT(LitShare(run.Shot("colour"), kGrid), 0.5) << "the spectrum";
  EXPECT_GT(ChangedShare(run.Shot("grid"), run.Shot("placing"), kInstructions), 0.01) << "the placing instructions";
  EXPECT_GT(ChangedShare(run.Shot("named"), run.Shot("keyboard")), 0.2) << "the keyboard over the maker";
  EXPECT_GT(ChangedShare(run.Shot("named"), run.Shot("mode")), 0.2) << "the mode screen after the save";

  const host::Bytes profiles = test::ReadFile(run.CardPath("BAQZRT-40412gen/pers.dat"));
  const std::string name = "ZIGGY";
  EXPECT_NE(std::search(profiles.begin(), profiles.end(), name.begin(), name.end()), profiles.end());

  // Switched on again, SOLO finds the saved avatar on the card: its name and its picture instead of a new profile.
  run.Tap(kTitle, "start").Tap(kTitle + 1500, "down").Tap(kTitle + 2000, "cross");
  run.Shoot(kTitle + 3400, "reloaded");
  ASSERT_EQ(run.Run(kTitle + 3600), 0) << run.Errors();
  EXPECT_GT(ChangedShare(run.Shot("new"), run.Shot("reloaded")), 0.005) << "another title and other labels";
  EXPECT_GT(ChangedShare(run.Shot("new"), run.Shot("reloaded"), kPicture), 0.05)
      << "the saved avatar's picture, not the pre-made one's";
  EXPECT_LT(OffStageShare(run.Shot("reloaded"), kPictureFoot), 0.01) << "nothing but the avatar on its stage";
  EXPECT_GT(OffStageShare(run.Shot("new"), kPicture), 0.05) << "the pre-made avatar, which the stage cannot show";
}

}  // namespace
