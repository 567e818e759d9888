#pragma once

// The gem record as it travels between consoles, and the heights at which gems are drawn.

#include <iosfwd>

#include "vorn/core/msg/Gem.h"

class IBStream;
class OBStream;

/// Seven bytes: 40 bits of gem, trans, track, bar, loc and owner id, then the id. Values are cut to their widths.
void SaveGem(const Gem& gem, OBStream& out);
/// The owner is the player registered under the stored id, the null player for its id, or null for a free id.
Gem LoadGem(IBStream& in);
void PrintGem(const Gem& gem, std::ostream& out);
inline constexpr int kGemWireSize = 7;

/// The height of a scratch gem for an offset from -3 to 3; 0 for any other.
float ScratchHeight(int offset);
/// An axis value from 0 to 1 onto heights 0.2 to 0.8.
float AxisHeight(float value);

/// Ids of held notes on the play view, from 1 and never reused in a run.
int NextSustainId();
