#pragma once

#include <cstdint>
#include <iosfwd>

#include "vorn/core/time/Tick.h"

class IBStream;
class OBStream;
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

  /// Seven bytes: 40 bits of gem, trans, track, bar, loc and owner id, then the id. Values are cut to their widths.
  static void Save(const Gem& gem, OBStream& out);
  /// The owner is the player registered under the stored id, the null player for its id, or null for a free id.
  static void Load(Gem& gem, IBStream& in);
  static void Print(const Gem& gem, std::ostream& out);
};
