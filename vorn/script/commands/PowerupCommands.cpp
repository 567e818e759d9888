// The scripts' way to hand out and select powerups in a running game.

#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/LocalPlayer.h"
#include "vorn/gameplay/Powerups.h"
#include "vorn/script/ZuModule.h"
#include "vorn/script/commands/RunningGame.h"

namespace {

/// As if the first player on that controller had caught the powerup on the powerbar.
void AddPowerup(const ZuArgs& args) {
  args.Require(2, "required args: int:player-num, int:powerup-type");
  const int controller = args.Int(0);
  const int type = args.Int(1);
  GrooveWorld* world = GrooveWorld::Get();
  if (!world) return;
  for (Player* player : world->GetPlayers()) {
    if (player->GetController() != controller) continue;
    player->Receive(CaughtPowerbarMsg(static_cast<PowerupType>(type), player));
    return;
  }
}

/// A jam's collection only; a game's holds one powerup and has nothing to select. -1 selects none.
void SelectPowerup(const ZuArgs& args) {
  args.Require(1, "wrong # args for select_powerup");
  const int slot = args.Int(0);
  auto* jam = dynamic_cast<PowerupCollection*>(RequireLocalPlayer().GetPowerups());
  if (!jam) return;
  if (slot != -1) RequireIndex(slot, jam->GetNumSlots(), "powerup slot");
  jam->Select(slot);
}

const ZuCommand kAddPowerup("add_powerup", AddPowerup);
const ZuCommand kSelectPowerup("select_powerup", SelectPowerup);

}  // namespace
