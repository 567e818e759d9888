#pragma once

#include <optional>

#include "host/base/Bytes.h"
#include "vorn/core/ZuStr.h"
#include "vorn/render/image/ImageDesc.h"

// The ".abm" file of one mip level: a stored descriptor, the palette of an indexed picture, then the pixels.

namespace Rnd {

/// As many as the graphics hardware can address.
inline constexpr int kMaxTexLevels = 7;

/// Level 1 of "textures/gem.bmp" is "textures/gen/gem_m1_bmp.abm.gz".
ZuStr TexLevelPath(const ZuStr& file, int level);

/// The image, whose pixels stay in `bytes`; nothing when the header does not describe them.
std::optional<ImageDesc> ReadTexLevel(host::ByteSpan bytes);

host::Bytes WriteTexLevel(const ImageDesc& image);

}  // namespace Rnd
