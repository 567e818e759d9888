// A game of four local players on the first song, played headless with every picture drawn and all sound mixed, from
// its count-in to its results: how many times faster than real time it runs, and the launcher's peak memory.

#include <string>

#include "bench/ConsoleGame.h"
#include "tests/support/MenuWalks.h"

int main() {
  bench::PadInput input;
  for (int pad = 2; pad <= 4; ++pad) input.Plug(pad);
  const int game =
      test::walk::ToFourPlayerGame([&](int time, const char* button, int pad) { input.Tap(time, button, pad); });
  bench::Print("four", bench::PlayGame("four", input, game, game + 78000));
}
