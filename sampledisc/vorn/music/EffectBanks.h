#pragma once

#include "sampledisc/music/BankBuilder.h"

namespace sampledisc {

/// The menus' sounds and music.
BankBuilder MenuBank();
/// The sound effects of a game.
BankBuilder EffectsBank();

}  // namespace sampledisc
