#pragma once

// The full-screen movie player of the menu.

#include <string_view>

namespace kioska {

/// Mode bits of MoviePlay.
enum MovieMode : int {
  kMovieSquarePauses = 1,
  kMovieSquareDumps = 2,  ///< SQUARE stops the movie and saves the screen to the development host
  kMovieTriangleStops = 4,
};

/// How a movie ended.
enum class MovieOutcome : int { Ended = 0, Cross = 1, Triangle = 2, Square = 3 };

/// Plays a PSS movie at a full device path to its end or until a button stops it, owning the display meanwhile.
/// CROSS always stops it, from the eleventh picture on, when the input focus lets level 0 through.
MovieOutcome MoviePlay(std::string_view path, int mode);

/// What the name of a screen saved by SQUARE begins with: "host0:video" and the count without a prefix,
/// "host0:" + prefix and the count with one. Nothing in the menu sets it.
void MovieSetDumpPrefix(std::string_view prefix);

/// The per-field display step, run by the menu's vertical-blank handler while the player owns the display.
int MovieVBlankStep(int cause);

/// The movie module's start-up and shut-down hooks of the menu phase.
int MovieStartup();
int MovieShutdown();

}  // namespace kioska
