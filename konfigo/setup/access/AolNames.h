#pragma once

// The names of AOL connection profiles, which a dial-up setting carries as its user ID: "aolnet/" and a body of
// letters, digits and exactly five dots.

#include <string_view>

namespace konfigo {

inline constexpr int kAolNameValid = 0;
inline constexpr int kAolNameInvalid = -5;

/// 0 for a valid profile name, -5 otherwise.
int AolCheckProfileName(std::string_view name);

}  // namespace konfigo
