#pragma once

// The contents of the registration save on the memory card: its icon record and the short key/value text of the
// personal fields.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/base/Bytes.h"

namespace konfigo {

inline constexpr size_t kRpIconSysSize = 964;
inline constexpr size_t kRpDataCapacity = 1024;
inline constexpr std::string_view kRpSaveFolder = "/BAQZRT-52847SUD1";
inline constexpr std::string_view kRpIconFile = "QIV.ICO";

/// The save's icon record: the title "RegistrationData" over two lines, the lights and the icon file's name.
host::Bytes RpMakeIconSys();

/// Each field's key and text (a single space when empty) on lines of their own, cut to whole lines within
/// kRpDataCapacity bytes.
std::string RpDataText(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace konfigo
