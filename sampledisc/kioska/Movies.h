#pragma once

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// The network set-up movie and the help movie, two seconds each with sound, full screen.
Bytes NetMovie();
Bytes HelpMovie();

/// Adds them as movies/net.pss and movies/hlp.pss.
void AddKioskaMovies(DiscBuilder& disc);

}  // namespace sampledisc
