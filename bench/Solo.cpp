// A solo game of the first song, played headless with every picture drawn and all sound mixed: how many times faster
// than real time it runs, and the launcher's peak memory. Nobody plays, so the game runs until it is lost.

#include "bench/ConsoleGame.h"

int main() {
  // From the title screen: SOLO, a first profile, GAME, NORMAL, the first song and the first arena.
  constexpr int kTitle = 14000;
  constexpr int kGame = kTitle + 18000;
  bench::PadInput input;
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
    input.Tap(kTitle + after, button);
  }
  bench::Print("solo", bench::PlayGame("solo", input, kGame, kGame + 40000));
}
