#pragma once

// The pad walks through vorn's menus of the sample disc from its title screen, which shows 14 seconds after the
// console is switched on. Playthroughs and the game benchmarks share them. `tap (milliseconds, button, pad)` taps a
// button of a pad; each walk answers when its game begins, in console milliseconds.

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace test::walk {

inline constexpr int kTitle = 14000;
/// The menus' highlight, in the 16-bit frame (0x00BBGGRR).
inline constexpr uint32_t kHighlight = 0x9933F0;

/// A tap some milliseconds into a walk.
struct Step {
  int after;
  const char* button;
  int pad = 1;
};

/// Taps each step, counted from `from`.
template <class Tap>
void Steps(Tap&& tap, int from, std::initializer_list<Step> steps) {
  for (const Step& step : steps) tap(from + step.after, step.button, step.pad);
}
/// When the solo game's count-in is under way, after the loading screen's wait, load and fade.
inline constexpr int kSoloGameStart = kTitle + 18000;

/// Pad 1: start, SOLO, a first profile for the empty card, GAME, NORMAL, the first song and the first arena.
template <class Tap>
int ToSoloGame(Tap&& tap) {
  for (const auto& [after, button] : {std::pair{0, "start"},
                                      {1500, "down"},
                                      {2000, "cross"},
                                      {3500, "cross"},
                                      {5000, "cross"},
                                      {9500, "cross"},
                                      {11000, "down"},
                                      {11400, "cross"},
                                      {13000, "cross"},
                                      {14500, "cross"}}) {
    tap(kTitle + after, button, 1);
  }
  return kSoloGameStart;
}

/// Pad 1: start, SOLO, a first profile for the empty card, REMIX, NEW REMIX, the first song and the first arena.
template <class Tap>
void ToRemix(Tap&& tap) {
  for (const auto& [after, button] : {std::pair{0, "start"},
                                      {1500, "down"},
                                      {2000, "cross"},
                                      {3500, "cross"},
                                      {5000, "cross"},
                                      {9000, "down"},
                                      {9500, "cross"},
                                      {11000, "cross"},
                                      {12500, "cross"},
                                      {14000, "cross"}}) {
    tap(kTitle + after, button, 1);
  }
}

/// Pads 1 to 4, which must be plugged in: MULTI, 4 PLAYERS; each pad picks its own character and confirms; then GAME,
/// the first skill, song and arena.
template <class Tap>
int ToFourPlayerGame(Tap&& tap) {
  for (const auto& [after, button] : {std::pair{0, "start"},
                                      {1500, "down"},
                                      {1900, "down"},
                                      {2400, "cross"},
                                      {3800, "down"},
                                      {4100, "down"},
                                      {4600, "cross"}}) {
    tap(kTitle + after, button, 1);
  }
  constexpr int kPick = kTitle + 12000;
  for (int pad = 2; pad <= 4; ++pad) {
    for (int step = 1; step < pad; ++step) tap(kPick + 100 * pad + 200 * step, "right", pad);
  }
  for (int pad = 1; pad <= 4; ++pad) tap(kPick + 1000 + 200 * pad, "cross", pad);
  for (int after : {3500, 5000, 6800, 8600}) tap(kPick + after, "cross", 1);
  return kPick + 8600 + 12000;
}

}  // namespace test::walk
