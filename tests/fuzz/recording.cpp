// A game recording, as the attract mode plays it back: the banner, the summary and the options, the game manager's
// header with the game's parameters, and then the scheduler's recorded commands up to the end mark.

#include "tests/fuzz/support/Fuzz.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/stats/GameRecorder.h"

namespace {

/// The game manager's header before the parameters: its state, the network role and the play mode.
constexpr int kHeaderWords = 3;

void Read(host::ByteView input) {
  IOBMemStream in(host::Bytes(input.begin(), input.end()));
  if (!GamePlayback::SkipTexts(in)) return;
  for (int word = 0; word < kHeaderWords; ++word) in.Get<int32_t>();
  GameParams params;
  params.Load(in);
  // Whether a network manager's state follows; the attract mode has no network manager to read it.
  in.Get<int32_t>();
  if (in.Fail()) return;
  // The commands are rebuilt and queued, not run: running them takes a game.
  Sch::Scheduler scheduler;
  scheduler.StartPlayback(in);
  scheduler.StopRecording();
  scheduler.Clear();
}

const fuzz::Define kTarget({.read = [](const fuzz::Choice& choice) { Read(choice.input); }});

}  // namespace
