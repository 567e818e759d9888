#pragma once

/// Plays the intro movie with its sound, once a run: from the disc, or in host boot mode from the development host.
/// The graphics device is suspended meanwhile and reset afterwards, also when the movie cannot be opened and plays
/// nothing. Answers whether it played, which leaves the master volumes at 0.
bool PlayIntroMovie();
