#pragma once

#include "vorn/core/ZuStr.h"

class Player;

/// What messages need to know of a player. The class itself belongs to the game flow, which installs the hook.
struct PlayerSummary {
  ZuStr name;
  ZuStr printed = "[no-player]";  ///< the player's own print
  int number = -1;
  int points = 0;
  int juice = 0;
};

using PlayerSummaryHook = PlayerSummary (*)(const Player& player);
void SetPlayerSummaryHook(PlayerSummaryHook hook);

/// The defaults above for a null player.
PlayerSummary SummaryOf(const Player* player);
