// The avatar maker, played by pad on the sample disc: an avatar is made, named and saved, and found again after the
// console has been switched off and on.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/Playthrough.h"

namespace {

using test::Area;
using test::ChangedShare;
using test::LitShare;

constexpr int kTitle = 14000;
/// Where the maker's screens stand in the frame: the canvas, the inventory grid and the instructions.
constexpr Area kCanvas{186, 136, 228, 218};
constexpr Area kGrid{424, 150, 196, 72};
constexpr Area kInstructions{424, 252, 196, 124};
constexpr Area kPicture{96, 146, 148, 138};
/// The picture's bottom, below the avatar.
constexpr Area kPictureFoot{96, 250, 148, 34};

/// A short tap of a button, and a push of the right stick that springs back.
class Pad {
 public:
  explicit Pad(test::Playthrough& run) : mRun(run) {}
  Pad& Tap(int at, const char* button) {
    mRun.Tap(at, button);
    return *this;
  }
  Pad& Stick(int at, int x, int y, int hold) {
    mRun.At(at, "stick 1 right " + std::to_string(x) + " " + std::to_string(y));
    mRun.At(at + hold, "stick 1 right 128 128");
    return *this;
  }

 private:
  test::Playthrough& mRun;
};

TEST(playthrough, avatar) {
  test::Playthrough run("vorn", "avatar");
  Pad pad(run);
  // SOLO with an empty card offers a first profile; VORNMAKER opens the maker on an empty avatar.
  pad.Tap(kTitle, "start").Tap(kTitle + 1500, "down").Tap(kTitle + 2000, "cross");
  run.Shoot(kTitle + 3400, "new");
  pad.Tap(kTitle + 3500, "down").Tap(kTitle + 3900, "down").Tap(kTitle + 4300, "cross");
  const int maker = kTitle + 6500;
  run.Shoot(maker, "maker");
  // BODY: browse to the second body, place it, colour it on the panel and mirror it.
  pad.Tap(maker + 200, "down").Tap(maker + 600, "cross");
  run.Shoot(maker + 1800, "grid");
  pad.Tap(maker + 2000, "right").Tap(maker + 2400, "cross").Stick(maker + 2800, 255, 128, 200);
  pad.Tap(maker + 3300, "circle").Stick(maker + 3700, 0, 128, 150).Stick(maker + 4000, 128, 0, 150);
  run.Shoot(maker + 4500, "colour");
  pad.Tap(maker + 4700, "circle").Tap(maker + 5100, "r3");
  run.Shoot(maker + 5400, "placing");
  pad.Tap(maker + 5600, "cross");
  // HEAD: the first head, in another colour, in front of the body and a little higher.
  pad.Tap(maker + 6200, "down").Tap(maker + 6600, "cross").Tap(maker + 7800, "cross");
  pad.Tap(maker + 8000, "circle").Stick(maker + 8300, 255, 128, 150).Stick(maker + 8600, 128, 255, 150);
  // A held stick repeats after about a third of a second, one step a frame.
  pad.Tap(maker + 8900, "circle").Stick(maker + 9100, 128, 0, 900).Tap(maker + 10100, "cross");
  // EDIT: the own stamps; the head goes behind the body and comes back to the front.
  for (int n = 0; n < 4; ++n) pad.Tap(maker + 10900 + 400 * n, "down");
  pad.Tap(maker + 12600, "cross").Tap(maker + 13800, "cross").Tap(maker + 14100, "r2").Tap(maker + 14400, "r1");
  run.Shoot(maker + 14600, "own");
  pad.Tap(maker + 14800, "cross");
  // NAME: the keyboard, on which the USB keyboard replaces "player 1".
  pad.Tap(maker + 15400, "down").Tap(maker + 15800, "cross");
  const int keyboard = maker + 17400;
  for (int n = 0; n < 8; ++n) {
    run.At(keyboard + 150 * n, "key down backspace").At(keyboard + 150 * n + 60, "key up backspace");
  }
  run.At(keyboard + 1400, "type ZIGGY");
  run.Shoot(keyboard + 2500, "keyboard");
  run.At(keyboard + 2700, "key down enter").At(keyboard + 2760, "key up enter");
  run.Shoot(keyboard + 4500, "named");
  // SAVE writes the profile to the card and goes on to the mode screen.
  pad.Tap(keyboard + 4700, "down").Tap(keyboard + 5100, "cross");
  run.Shoot(keyboard + 9000, "mode");
  ASSERT_EQ(run.Run(keyboard + 9500), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();

  const host::gfx::Picture empty = run.Shot("maker");
  for (const char* shot : {"grid", "placing", "own", "named"}) {
    EXPECT_GT(ChangedShare(empty, run.Shot(shot), kCanvas), 0.05) << shot << ": the stamps on the canvas";
  }
  EXPECT_GT(ChangedShare(empty, run.Shot("grid"), kGrid), 0.02) << "the body stamps in the grid";
  EXPECT_GT(LitShare(run.Shot("colour"), kGrid), 0.5) << "the spectrum";
  EXPECT_GT(ChangedShare(run.Shot("grid"), run.Shot("placing"), kInstructions), 0.01) << "the placing instructions";
  EXPECT_GT(ChangedShare(run.Shot("named"), run.Shot("keyboard")), 0.2) << "the keyboard over the maker";
  EXPECT_GT(ChangedShare(run.Shot("named"), run.Shot("mode")), 0.2) << "the mode screen after the save";

  const host::Bytes profiles = test::ReadFile(run.CardPath("BAQZRT-40412gen/pers.dat"));
  const std::string name = "ZIGGY";
  EXPECT_NE(std::search(profiles.begin(), profiles.end(), name.begin(), name.end()), profiles.end());

  // Switched on again, SOLO finds the saved avatar on the card: its name and its picture instead of a new profile.
  pad.Tap(kTitle, "start").Tap(kTitle + 1500, "down").Tap(kTitle + 2000, "cross");
  run.Shoot(kTitle + 3400, "reloaded");
  ASSERT_EQ(run.Run(kTitle + 3600), 0) << run.Errors();
  EXPECT_GT(ChangedShare(run.Shot("new"), run.Shot("reloaded")), 0.005) << "another title and other labels";
  EXPECT_GT(ChangedShare(run.Shot("new"), run.Shot("reloaded"), kPicture), 0.05)
      << "the saved avatar's picture, not the pre-made one's";
  EXPECT_LT(LitShare(run.Shot("reloaded"), kPictureFoot), 0.01) << "nothing but the avatar in its picture";
}

}  // namespace
