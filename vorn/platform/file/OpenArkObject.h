#pragma once

#include <span>
#include <string>
#include <vector>

#include "vorn/platform/file/ArkFormat.h"

/// The tables of one open archive.
class OpenArkObject {
 public:
  OpenArkObject(std::string name, int id, int baseSector) : mName(std::move(name)), mId(id), mBaseSector(baseSector) {}

  /// Takes the tables from the archive's first block. False, after a line on the console, unless every offset and
  /// index in them is sound.
  bool ReadTables(std::span<const uint8_t> firstBlock, int64_t archiveSize);

  const std::string& Name() const { return mName; }
  /// The file service's descriptor of the archive's file.
  int Id() const { return mId; }
  int BaseSector() const { return mBaseSector; }
  const std::string& Root() const { return mRoot; }

  /// The name must lie below the root. Null when the archive has no such file, or none that it holds whole: a file
  /// with a negative length, or one that runs past the end of an archive cut short, is not read as other bytes.
  const ArkFileEntry* Find(const ArkName& name) const;
  /// Cheapest when blocks are asked for in the order in which they are stored.
  int PhysicalBlock(int block);

  friend void ArkDump(const OpenArkObject& archive);

 private:
  bool CopyTables(std::span<const uint8_t> firstBlock);
  bool EntriesAreSound() const;
  bool FindRoot();
  bool HasString(uint32_t offset) const;
  const char* String(uint32_t offset) const { return mStrings.data() + (offset - mHeader.stringTabOffset); }

  std::string mName;
  int mId;
  int mBaseSector;
  int64_t mSize = 0;
  ArkHeader mHeader{};
  std::vector<ArkFileEntry> mFiles;
  std::vector<ArkPathEntry> mPaths;
  std::vector<char> mStrings;
  std::vector<int16_t> mBlockOrder;
  int mNextInOrder = 1;  ///< -1 once a block has been asked for out of order.
  std::string mRoot;
};

/// Prints an archive's header and tables.
void ArkDump(const OpenArkObject& archive);
