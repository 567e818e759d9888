// A solo game of the first song, played headless with every picture drawn and all sound mixed: how many times faster
// than real time it runs, and the launcher's peak memory. Nobody plays, so the game runs until it is lost.

#include "bench/ConsoleGame.h"
#include "tests/support/MenuWalks.h"

int main() {
  bench::PadInput input;
  const int game = test::walk::ToSoloGame([&](int time, const char* button, int pad) { input.Tap(time, button, pad); });
  bench::Print("solo", bench::PlayGame("solo", input, game, game + 40000));
}
