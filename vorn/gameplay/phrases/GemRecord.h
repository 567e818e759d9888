#pragma once

// The size of the gem record as it travels between consoles, and the heights at which gems are drawn.

#include "vorn/core/msg/Gem.h"

inline constexpr int kGemWireSize = 7;

/// The height of a scratch gem for an offset from -3 to 3; 0 for any other.
float ScratchHeight(int offset);
/// An axis value from 0 to 1 onto heights 0.2 to 0.8.
float AxisHeight(float value);

/// Ids of held notes on the play view, from 1 and never reused in a run.
int NextSustainId();
