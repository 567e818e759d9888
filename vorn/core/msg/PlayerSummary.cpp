/*
 * Describes a player through a hook that other code installs, and falls back to the defaults while
 * no hook is set.
 */
#include "vorn/core/msg/PlayerSummary.h"

namespace {
PlayerSummaryHook gHook = nullptr;
}

void SetPlayerSummaryHook(PlayerSummaryHook hook) { gHook = hook; }

PlayerSummary SummaryOf(const Player* player) { return player && gHook ? gHook(*player) : PlayerSummary(); }
