#pragma once

namespace sampledisc {

class DiscBuilder;

/// Adds the folder that the disc file server lists: a few files, some in nested folders.
void AddBrovik(DiscBuilder& disc);

}  // namespace sampledisc
