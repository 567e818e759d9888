#pragma once

#include <cstdint>

#include "vorn/core/time/Tick.h"

class Player;

/// A gem that a player has placed, on its way into a phrase.
struct Gem {
  uint16_t id = 0;  ///< given by the network relay; 0 in a local record
  int gem = 0;      ///< the gem's value; on riff tracks its slot
  int trans = 0;    ///< on scratch tracks, the scratch offset
  int bar = 0;
  int track = 0;
  Sch::Tick loc = Sch::kUnsetTick;  ///< inside the bar
  Player* owner = nullptr;
};
