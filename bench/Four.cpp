// A game of four local players on the first song, played headless with every picture drawn and all sound mixed, from
// its count-in to its results: how many times faster than real time it runs, and the launcher's peak memory.

#include <string>

#include "bench/ConsoleGame.h"

int main() {
  // From the title screen: MULTI, 4 PLAYERS; each pad picks a character and confirms; GAME, the first skill, song
  // and arena.
  constexpr int kTitle = 14000;
  constexpr int kPick = kTitle + 12000;
  constexpr int kGame = kPick + 8600 + 12000;
  bench::PadInput input;
  for (int pad = 2; pad <= 4; ++pad) input.Plug(pad);
  for (const auto& [after, button] : {std::pair{0, "start"},
                                      {1500, "down"},
                                      {1900, "down"},
                                      {2400, "cross"},
                                      {3800, "down"},
                                      {4100, "down"},
                                      {4600, "cross"}}) {
    input.Tap(kTitle + after, button);
  }
  for (int pad = 2; pad <= 4; ++pad) {
    for (int step = 1; step < pad; ++step) input.Tap(kPick + 100 * pad + 200 * step, "right", pad);
  }
  for (int pad = 1; pad <= 4; ++pad) input.Tap(kPick + 1000 + 200 * pad, "cross", pad);
  for (int after : {3500, 5000, 6800, 8600}) input.Tap(kPick + after, "cross");
  bench::Print("four", bench::PlayGame("four", input, kGame, kGame + 78000));
}
