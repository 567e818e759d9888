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

/// A record of an ISO 9660 directory.
struct DirectoryRecord {
  Extent extent;
  bool directory = false;
  std::string_view name;  ///< within the bytes read, with its version (";1") if it has one

  /// The records of the directory itself and of its parent have the names 0 and 1.
  bool IsLink() const { return name.size() == 1 && static_cast<uint8_t>(name[0]) <= 1; }
};

/// The record at the start of `bytes`; none when the record is shorter than its fixed part, or when it or its name
/// does not fit.
std::optional<DirectoryRecord> ReadDirectoryRecord(ByteView bytes);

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
