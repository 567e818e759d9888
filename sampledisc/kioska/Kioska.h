#pragma once

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// The disc menu's folder: its program entry, modules, menu archive, music and sound bank.
void AddKioska(DiscBuilder& disc);

}  // namespace sampledisc
