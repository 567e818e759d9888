#pragma once

#include <string>
#include <string_view>

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// The network set-up movie (two seconds) and the help movie (ten), with sound, full screen.
Bytes NetMovie();
Bytes HelpMovie();

/// Where, in the menu's folder, the movie of the demo that the menu's application table names `demo` lies. Tidewalk,
/// Gloamcat, Zephyr Run, Brovik Cup and Moss March have one each, five seconds long.
std::string DemoMoviePath(std::string_view demo);

/// Adds them as kioska/movies/net.pss, kioska/movies/hlp.pss and the demos' movies beside them, where the menu looks
/// for its movies.
void AddKioskaMovies(DiscBuilder& disc);

}  // namespace sampledisc
