#pragma once

namespace sampledisc {

class DiscBuilder;

/// Adds vorn's folder: its archives, its modules and its settings.
void AddVorn(DiscBuilder& disc);

}  // namespace sampledisc
