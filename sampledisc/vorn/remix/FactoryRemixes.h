#pragma once

namespace sampledisc {

class VornFiles;

/// "Levels/remixes/dz2/index" and its remix files: the remixes that ship on the disc, which the remix list offers
/// as FACTORY beside the card's.
void AddFactoryRemixes(VornFiles& files);

}  // namespace sampledisc
