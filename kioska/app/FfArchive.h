#pragma once

// The menu's packed archive: a count, a directory of 40-byte entries (a name of up to 32 bytes, a size and a start in
// 2048-byte blocks) and the members, each a whole number of blocks. One archive is mounted at a time; the functions
// below look its members up by name, the first entry of a name winning.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/base/Bytes.h"

namespace kioska {

inline constexpr uint32_t kFfBlockSize = 2048;
inline constexpr size_t kFfNameSize = 32;
inline constexpr size_t kFfEntrySize = 40;

struct FfEntry {
  std::string name;  ///< up to 32 bytes
  uint32_t blocks = 0;
  uint32_t start = 0;
};

/// Opens the archive at a device path and reads its directory. A file that cannot be read, or whose directory or
/// members do not fit inside it, is reported and not mounted: false.
bool FfMount(std::string_view path);
void FfUnmount();
bool FfMounted();

/// The whole member, in whole blocks; nothing when there is no such member or it cannot be read.
std::optional<host::Bytes> FfLoad(std::string_view name);
/// Positions the archive's file at the member's start and returns its descriptor, or -1.
int FfSeek(std::string_view name);
/// In bytes, whole blocks; 0 when there is no such member.
uint32_t FfSize(std::string_view name);
bool FfExists(std::string_view name);

/// An archive of these members in this order, each padded to whole blocks. Names longer than 32 bytes are refused.
host::Bytes FfWrite(const std::vector<std::pair<std::string, host::Bytes>>& members);

}  // namespace kioska
