#pragma once

#include "vorn/core/ZuStr.h"
#include "vorn/render/core/math/Vector.h"

class Player;

/// The colour of a player colour name ("green", "red", "yellow", "purple", or "null" for nobody's); cyan for any
/// other name.
Vector4 ColourFromName(const ZuStr& name);

/// The colour name of a player; "null" for none.
ZuStr TnlColourName(const Player* player);
/// The colour of that name.
Vector4 TnlPlayerColour(const Player* player);

/// The colour of a bar panel owned by that colour, times `gain` (more local views need brighter panels); white,
/// unscaled, for any other name.
Vector4 TnlPanelColourFromName(const ZuStr& name, float gain);
