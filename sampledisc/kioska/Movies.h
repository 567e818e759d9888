#pragma once

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// The network set-up movie and the help movie, two seconds each with sound, full screen.
Bytes NetMovie();
Bytes HelpMovie();

/// Adds them as kioska/movies/net.pss and kioska/movies/hlp.pss, where the menu looks for its movies.
void AddKioskaMovies(DiscBuilder& disc);

}  // namespace sampledisc
