#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

// An archive as it is stored: blocks of 64 KB, the first of which holds the header and every table.
// Offsets count from the start of the archive.

static_assert(std::endian::native == std::endian::little, "the records below are copied to and from file bytes");

inline constexpr int kArkBlockSize = 0x10000;
inline constexpr int kArkVersion = 2;

struct ArkHeader {
  char sig[4];
  uint32_t version;
  uint32_t dirOffset;
  uint32_t numFiles;
  uint32_t relPathOffset;
  uint32_t numPaths;
  uint32_t stringTabOffset;
  uint32_t numStrings;
  uint32_t sizeHdrAndDir;  ///< Where the tables end.
  uint32_t sectorSize;
  uint32_t optimizedFlag;  ///< Non-zero when the blocks are stored in the order of the block-ordering table.
  uint32_t sectorOrderOffset;
  uint32_t numSectorOrder;
  uint8_t unused[12];
  char path[192];  ///< The tree it was built from; what follows "run/" is the archive's root.
};
static_assert(sizeof(ArkHeader) == 256);

struct ArkFileEntry {
  uint16_t nameHash;
  uint16_t flags;
  uint32_t nameOffset;
  int16_t relPathIndex;
  uint16_t sectorOffset;  ///< Of the first byte within its block.
  uint32_t sector;        ///< The logical block in which the file begins.
  int32_t length;
  int32_t unpackedLength;
};
static_assert(sizeof(ArkFileEntry) == 24);

struct ArkPathEntry {
  uint16_t pathHash;
  uint16_t flags;
  uint32_t pathOffset;
};
static_assert(sizeof(ArkPathEntry) == 8);

/// The hash of a file name or a folder.
constexpr uint16_t ArkHash(std::string_view text) {
  uint32_t hash = 0;
  for (size_t i = 0; i < text.size(); ++i) hash ^= static_cast<uint32_t>(static_cast<int8_t>(text[i])) << (i % 8);
  return static_cast<uint16_t>(hash);
}

/// A name as archives know it: in lower case, with forward slashes.
inline std::string ArkFoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  }
  return folded;
}

/// A folded name, split at its last slash.
struct ArkName {
  explicit ArkName(std::string_view path) : file(path) {
    if (const size_t slash = path.rfind('/'); slash != path.npos) {
      folder = path.substr(0, slash);
      file = path.substr(slash + 1);
    }
  }

  bool IsBelow(std::string_view root) const { return folder.starts_with(root); }

  /// The folder as an archive with that root stores it.
  std::string_view FolderBelow(std::string_view root) const {
    const std::string_view rest = folder.substr(root.size());
    return rest.starts_with('/') ? rest.substr(1) : rest;
  }

  std::string_view folder;
  std::string_view file;
};
