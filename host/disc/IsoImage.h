#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/base/Bytes.h"

namespace host::disc {

inline constexpr uint32_t kSectorSize = 2048;

struct Extent {
  uint32_t sector = 0;
  uint32_t size = 0;  ///< in bytes
};

/// An ISO 9660 image, read by path and by sector. Its directories are read and checked when it is opened.
class IsoImage {
 public:
  /// Throws std::runtime_error, with one line that names the file, when it is missing or damaged.
  explicit IsoImage(const std::filesystem::path& path);

  /// A file or directory. Case, the kind and number of separators and the version (";1") do not matter.
  std::optional<Extent> Find(std::string_view path) const;

  /// False when the range does not lie wholly in the image.
  bool Read(uint64_t position, ByteSpan buffer);

 private:
  void ReadDirectories(Extent root);

  std::ifstream mFile;
  uint64_t mSize = 0;
  std::map<std::string, Extent> mEntries;
};

/// "cdrom0:\\Ark\\root.ark;1" without its device is "ARK/ROOT.ARK".
std::string NormalisePath(std::string_view path);

}  // namespace host::disc
