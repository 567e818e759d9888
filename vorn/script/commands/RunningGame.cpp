/*
 * Finds the running world through the program object and narrows it to its rules or its first
 * local player. The two narrower Require forms go through RequireWorld, so a missing world is
 * reported before a missing part.
 */
#include "vorn/script/commands/RunningGame.h"

#include <string>

#include "vorn/core/app/Globals.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/script/ZuModule.h"

Gamer* CurrentGamer() {
  GrooveWorld* world = TheApp().GetWorld();
  return world ? world->GetGamer() : nullptr;
}

GrooveWorld& RequireWorld() {
  GrooveWorld* world = TheApp().GetWorld();
  if (!world) RaiseRuntimeError("no game is running");
  return *world;
}

Gamer& RequireGamer() {
  Gamer* gamer = RequireWorld().GetGamer();
  if (!gamer) RaiseRuntimeError("the game has not begun");
  return *gamer;
}

LocalPlayer& RequireLocalPlayer() {
  const GrooveWorld& world = RequireWorld();
  if (world.GetLocalPlayers().empty()) RaiseRuntimeError("the game has no local player");
  return *world.GetLocalPlayers().front();
}

// With a count of 4, indexes 0 to 3 pass while -1 and 4 raise; a count of 0 refuses every index.
void RequireIndex(int index, int count, const char* what) {
  if (index < 0 || index >= count) {
    RaiseIndexError(std::string("there is no ") + what + " " + std::to_string(index) + " of " + std::to_string(count));
  }
}
