#pragma once

#include "sampledisc/DiscBuilder.h"
#include "sampledisc/vorn/VornFiles.h"

namespace sampledisc {

/// Adds every file of the sample disc: its boot record, the disc menu and its movies, vorn, the expansion album's
/// files and konfigo. `vorn` keeps what an expansion disc is later made of.
void AddSampleDisc(DiscBuilder& disc, VornFiles& vorn);

}  // namespace sampledisc
