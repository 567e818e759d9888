#pragma once

// Whole files of the machine, for the devices that keep their contents in the data folder.

#include <filesystem>
#include <optional>
#include <string_view>

#include "host/base/Bytes.h"

namespace host {

/// Nothing unless `path` is a regular file that can be read to its end.
std::optional<Bytes> ReadOsFile(const std::filesystem::path& path);

/// Whenever the process is killed, `path` holds either its old contents or the new ones.
[[nodiscard]] bool ReplaceOsFile(const std::filesystem::path& path, ByteView contents);

/// `path`, whose names are separated by '/', below `root`. Nothing when a name begins with a dot or holds a backslash
/// or a control character: such names could leave the root, or meet the hidden files that are the host's own.
std::optional<std::filesystem::path> PathBelow(const std::filesystem::path& root, std::string_view path);

}  // namespace host
