/*
 * Registers commands that ask a running game to end, start a recording, or play one back from a
 * file. Each fetches its target at the time of the call and does nothing if that is null.
 */
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/script/ZuModule.h"

namespace {

void StopGame() {
  if (GrooveWorld* world = GrooveWorld::Get()) world->RequestGameOver();
}

/// Before the program's objects exist there is nobody to record or replay.
void Capture() {
  if (GameManager* manager = TheApp().GetGameManager()) manager->StartRecording();
}

ZuResult Recreate(const ZuArgs& args) {
  if (args.Count() < 1) RaiseTypeError("requres arg: filename [ignore-autoexec]");
  const ZuStr file = args.String(0);
  // The second argument counts by its presence, not its value: even "0" there sets the flag.
  if (GameManager* manager = TheApp().GetGameManager()) manager->StartPlayback(file, args.Count() == 2);
  return {};
}

const ZuCommand kCapture("capture", [](const ZuArgs&) { Capture(); });
const ZuCommand kRecreate("recreate", Recreate);
const ZuCommand kStopGame("stop_game", "requires 0 args", StopGame);

}  // namespace
