#pragma once

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// vorn's intro: the title over rings that open on the beat, with a kick and a rising chord.
Bytes IntroMovie();
void AddIntroMovie(DiscBuilder& disc);

}  // namespace sampledisc
