#pragma once

// The pad and keyboard walk through vorn's avatar maker that its playthroughs share: from the title screen, SOLO on
// an empty card, VORNMAKER, a body and a head placed and coloured, the own stamps, the name ZIGGY and SAVE.

#include <string>

#include "tests/support/Playthrough.h"

namespace test::avatar {

/// A short tap of a button, and a push of the right stick that springs back.
class Pad {
 public:
  explicit Pad(Playthrough& run) : mRun(run) {}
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
  Playthrough& mRun;
};

/// Makes, names and saves an avatar from the title screen, which takes input at `title`, taking the pictures "new",
/// "maker", "grid", "colour", "placing", "heads", "faces", "details", "logos", "own", "keyboard", "named" and "mode"
/// on the way; "grid" shows the body stamps, and each of the four after "placing" the grid of its kind. Answers when
/// the mode screen that follows the save takes input.
inline int MakeAvatar(Playthrough& run, int title) {
  Pad pad(run);
  // SOLO with an empty card offers a first profile; VORNMAKER opens the maker on an empty avatar.
  pad.Tap(title, "start").Tap(title + 1500, "down").Tap(title + 2000, "cross");
  run.Shoot(title + 3400, "new");
  pad.Tap(title + 3500, "down").Tap(title + 3900, "down").Tap(title + 4300, "cross");
  const int maker = title + 6500;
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
  pad.Tap(maker + 6200, "down");
  run.Shoot(maker + 6500, "heads");
  pad.Tap(maker + 6600, "cross").Tap(maker + 7800, "cross");
  pad.Tap(maker + 8000, "circle").Stick(maker + 8300, 255, 128, 150).Stick(maker + 8600, 128, 255, 150);
  // A held stick repeats after about a third of a second, one step a frame.
  pad.Tap(maker + 8900, "circle").Stick(maker + 9100, 128, 0, 900).Tap(maker + 10100, "cross");
  // EDIT: the own stamps; the head goes behind the body and comes back to the front.
  // On the way down, FACE, DETAILS and LOGOS each show their grid.
  for (int n = 0; n < 4; ++n) pad.Tap(maker + 10900 + 400 * n, "down");
  run.Shoot(maker + 11200, "faces").Shoot(maker + 11600, "details").Shoot(maker + 12000, "logos");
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
  return keyboard + 9000;
}

}  // namespace test::avatar
