#pragma once

#include <span>
#include <string_view>

#include "sampledisc/music/Song.h"

namespace sampledisc {

/// A song as vorn plays it. The song's parts are its first tracks; the axe and the turntable follow.
struct Level {
  std::string_view name;  ///< Also the name of its folder.
  std::string_view title, artist, genre, description;
  /// Whether each section has a bank of its own. Such a level has no axe, whose riffs cannot change banks.
  bool swapsBanks;
  Song song;

  bool IsTutorial() const { return name.starts_with("tutorial"); }
};

/// The four songs in the order of the menus, then the two tutorials.
std::span<const Level> Levels();

/// The two loops that play in the menus.
Song MenuSong(bool calm);

}  // namespace sampledisc
