#pragma once

// The pad walks through vorn's menus of the sample disc from its title screen, which shows 14 seconds after the
// console is switched on. Playthroughs and the game benchmarks share them. A walk taps through `input`: a function
// `(milliseconds, button, pad)`, or anything with a `Tap` of those arguments, such as a playthrough; each walk answers
// when its game begins, in console milliseconds.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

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

/// Taps a button of a pad through `input` at that time.
template <class Input>
void Tap(Input& input, int time, const char* button, int pad) {
  if constexpr (std::is_invocable_v<Input&, int, const char*, int>) {
    input(time, button, pad);
  } else {
    input.Tap(time, button, pad);
  }
}

/// Taps each step, counted from `from`.
template <class Input>
void Steps(Input&& input, int from, std::initializer_list<Step> steps) {
  for (const Step& step : steps) Tap(input, from + step.after, step.button, step.pad);
}
/// When the solo game's count-in is under way, after the loading screen's wait, load and fade.
inline constexpr int kSoloGameStart = kTitle + 18000;

/// Pad 1: start, SOLO and a first profile for the empty card, which leads to the solo menu.
template <class Input>
void ToSoloMenu(Input&& input) {
  Steps(input, kTitle, {{0, "start"}, {1500, "down"}, {2000, "cross"}, {3500, "cross"}, {5000, "cross"}});
}

/// The skills of the solo menu, from the top; the highlight starts on EASY.
enum class Skill { Easy, Normal };

/// Pad 1: the solo menu's GAME, the skill, the first song and the first arena.
template <class Input>
int ToSoloGame(Input&& input, Skill skill = Skill::Normal) {
  ToSoloMenu(input);
  Tap(input, kTitle + 9500, "cross", 1);
  if (skill == Skill::Normal) Tap(input, kTitle + 11000, "down", 1);
  Steps(input, kTitle, {{11400, "cross"}, {13000, "cross"}, {14500, "cross"}});
  return kSoloGameStart;
}

/// Pad 1: the solo menu's REMIX, NEW REMIX, the first song and the first arena.
template <class Input>
void ToRemix(Input&& input) {
  ToSoloMenu(input);
  Steps(input, kTitle, {{9000, "down"}, {9500, "cross"}, {11000, "cross"}, {12500, "cross"}, {14000, "cross"}});
}

/// Pads 1 to 4, which must be plugged in: MULTI, 4 PLAYERS; each pad picks its own character and confirms; then GAME,
/// the first skill, song and arena.
template <class Input>
int ToFourPlayerGame(Input&& input) {
  Steps(
      input, kTitle,
      {{0, "start"}, {1500, "down"}, {1900, "down"}, {2400, "cross"}, {3800, "down"}, {4100, "down"}, {4600, "cross"}});
  constexpr int kPick = kTitle + 12000;
  for (int pad = 2; pad <= 4; ++pad) {
    for (int step = 1; step < pad; ++step) Tap(input, kPick + 100 * pad + 200 * step, "right", pad);
  }
  for (int pad = 1; pad <= 4; ++pad) Tap(input, kPick + 1000 + 200 * pad, "cross", pad);
  Steps(input, kPick, {{3500, "cross"}, {5000, "cross"}, {6800, "cross"}, {8600, "cross"}});
  return kPick + 8600 + 12000;
}

}  // namespace test::walk
