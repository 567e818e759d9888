#pragma once

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// The menu font "morvel": printable ASCII and 18 symbols (buttons, marks, arrows) in one grey image.
Bytes MenuFontFile();

}  // namespace sampledisc
