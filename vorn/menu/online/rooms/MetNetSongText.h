#pragma once

#include "vorn/core/ZuStr.h"

namespace Rnd {
class Text;
}

/// The texts of a song of this disc's song table, as the online lists show it. The level must be in the table.
namespace MetNetSongText {

/// The song's name, or its abbreviated name when the full one is wider than the wrap width of `fitting`.
ZuStr FittedName(const ZuStr& level, const Rnd::Text* fitting);
/// "genre - tempo bpm".
ZuStr GenreAndTempo(const ZuStr& level);

}  // namespace MetNetSongText
