#pragma once

// Full-width two-byte Shift JIS titles from plain ASCII, for the memory card's icon file.

#include <cstdint>
#include <string_view>

#include "host/base/Bytes.h"

namespace konfigo {

/// 0, after a console line, for a character outside 32 to 126.
uint16_t AsciiToSjisChar(char character);
/// Each code high byte first, then two zero bytes.
host::Bytes AsciiToSjis(std::string_view text);

}  // namespace konfigo
