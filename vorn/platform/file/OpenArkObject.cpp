/*
 * Holds an archive's directory in memory and answers where its files and blocks lie. ReadTables
 * copies the tables out of the first block and checks them once, so that Find, String and ArkDump
 * can follow offsets and indices without checks of their own. It must therefore have succeeded
 * before any of them is used. PhysicalBlock carries state from call to call: it follows the stored
 * block order for as long as the requests do.
 */
#include "vorn/platform/file/OpenArkObject.h"

#include <algorithm>
#include <cstring>

#include "host/base/ByteReader.h"
#include "vorn/core/Console.h"

namespace {

// The table is sized by the bytes actually taken, not by the claimed count, and Ok tells whether
// the claim fitted the block. Being a copy, it does not depend on the block staying in memory.
template <typename Record>
bool CopyTable(std::span<const uint8_t> block, uint64_t offset, uint64_t count, std::vector<Record>& table) {
  host::ByteReader reader(block);
  const host::ByteView bytes = reader.Seek(offset).Take(count * sizeof(Record));
  table.resize(bytes.size() / sizeof(Record));
  std::ranges::copy(bytes, reinterpret_cast<uint8_t*>(table.data()));
  return reader.Ok();
}

// The field may fill its array without a terminating zero, so the length is bounded by the array.
template <size_t kSize>
std::string_view FieldText(const char (&field)[kSize]) {
  return {field, strnlen(field, kSize)};
}

}  // namespace

bool OpenArkObject::ReadTables(std::span<const uint8_t> firstBlock, int64_t archiveSize) {
  mSize = archiveSize;
  // The block must be at least as long as the header; this copy does not check it.
  std::memcpy(&mHeader, firstBlock.data(), sizeof mHeader);
  if (mHeader.version != kArkVersion) {
    ConsolePrintf("ERROR - ARKFILE VERSION INCORRECT - PLEASE REGENERATE!\n");
    return false;
  }
  if (mHeader.optimizedFlag != 0)
    ConsolePrintf("FOUND OPTIMIZED ARKFILE %s, optimized flag: %d\n", mName.c_str(),
                  static_cast<int32_t>(mHeader.optimizedFlag));
  // The order matters: the entry checks look into the copied paths and strings, so they run only
  // once all tables have been copied.
  if (!CopyTables(firstBlock) || !EntriesAreSound()) {
    ConsolePrintf("ERROR - DAMAGED TABLES IN ARKFILE: %s\n", mName.c_str());
    return false;
  }
  if (!FindRoot()) {
    ConsolePrintf("ERROR - BAD PATH IN ARKFILE HEADER FOR ARKFILE: %s\n", mName.c_str());
    return false;
  }
  return true;
}

bool OpenArkObject::CopyTables(std::span<const uint8_t> firstBlock) {
  const ArkHeader& h = mHeader;
  // The strings run from stringTabOffset to sizeHdrAndDir, so offsets 900 and 1000 give 100 bytes.
  // Comparing the two first keeps the subtraction below from going under zero.
  return h.sectorSize == kArkBlockSize && h.stringTabOffset <= h.sizeHdrAndDir &&
         CopyTable(firstBlock, h.dirOffset, h.numFiles, mFiles) &&
         CopyTable(firstBlock, h.relPathOffset, h.numPaths, mPaths) &&
         CopyTable(firstBlock, h.stringTabOffset, h.sizeHdrAndDir - h.stringTabOffset, mStrings) &&
         (h.optimizedFlag == 0 || CopyTable(firstBlock, h.sectorOrderOffset, h.numSectorOrder, mBlockOrder));
}

bool OpenArkObject::EntriesAreSound() const {
  const auto isSoundFile = [&](const ArkFileEntry& file) {
    return HasString(file.nameOffset) && file.relPathIndex >= 0 && file.relPathIndex < std::ssize(mPaths);
  };
  return std::ranges::all_of(mFiles, isSoundFile) &&
         std::ranges::all_of(mPaths, [&](const ArkPathEntry& path) { return HasString(path.pathOffset); });
}

bool OpenArkObject::HasString(uint32_t offset) const {
  if (offset < mHeader.stringTabOffset || offset >= mHeader.sizeHdrAndDir) return false;
  // The terminating zero must also lie inside the table, since String hands out bare pointers that
  // are read up to it.
  return std::memchr(String(offset), 0, mHeader.sizeHdrAndDir - offset) != nullptr;
}

bool OpenArkObject::FindRoot() {
  constexpr std::string_view kMarker = "run/";
  // Only the case folds here, not backslashes: "run" must be followed by '/' or end the path.
  std::string path(FieldText(mHeader.path));
  for (char& c : path) {
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  }
  // The added slash lets a path that ends in "run" match. For "d:/run" the marker is found at 3,
  // and 3 + 4 is one past the path's 6 characters, so the minimum below gives an empty root;
  // "d:/run/data" gives "data".
  const size_t marker = (path + '/').find(kMarker);
  if (marker == path.npos) return false;
  mRoot = path.substr(std::min(marker + kMarker.size(), path.size()));
  return true;
}

const ArkFileEntry* OpenArkObject::Find(const ArkName& name) const {
  const std::string_view folder = name.FolderBelow(mRoot);
  const uint16_t nameHash = ArkHash(name.file);
  const uint16_t pathHash = ArkHash(folder);
  for (const ArkFileEntry& file : mFiles) {
    // Computed in 64 bits, since a block number times the block size can exceed 32. Sector 2,
    // offset 100 and length 50 end at 2 * 65536 + 150 = 131222.
    const int64_t end = int64_t{file.sector} * kArkBlockSize + file.sectorOffset + file.length;
    if (file.nameHash != nameHash || file.length < 0 || end > mSize) continue;
    const ArkPathEntry& path = mPaths[file.relPathIndex];
    // Equal hashes do not prove equal names, so the strings decide; the hashes only spare most
    // comparisons.
    if (path.pathHash == pathHash && String(file.nameOffset) == name.file && String(path.pathOffset) == folder)
      return &file;
  }
  return nullptr;
}

// In an optimized archive, mBlockOrder[i] is the logical block stored at position i. With the
// order {0, 5, 2}, asking for 5 and then 2 answers 1 and 2 without a search. Asking for 2 first
// breaks the sequence: the position becomes -1 for good, and this and later calls search the table
// from its start.
int OpenArkObject::PhysicalBlock(int block) {
  if (mHeader.optimizedFlag == 0) return block;
  if (mNextInOrder >= 0 && mNextInOrder < std::ssize(mBlockOrder)) {
    if (mBlockOrder[mNextInOrder] == block) return mNextInOrder++;
    ConsolePrintf("OPTIMIZED ARKFILE ORDERING FAILURE AT INDEX: %d\n", mNextInOrder);
  }
  mNextInOrder = -1;
  const auto found = std::ranges::find(mBlockOrder, block);
  if (found == mBlockOrder.end()) Fatal("ArkfileLogicalToPhysicalSector: can't find sector: %d\n", block);
  return static_cast<int>(found - mBlockOrder.begin());
}

void ArkDump(const OpenArkObject& archive) {
  constexpr char kRule[] = "===========================================================\n";
  std::ostream& out = ConsoleStream();
  const ArkHeader& h = archive.mHeader;
  out << "================== OpenArkObject Header ===================\n"
      << " sig             " << FieldText(h.sig) << "\n version         " << h.version << "\n dirOffset       "
      << h.dirOffset << "\n numFiles        " << h.numFiles << "\n relPathOffset   " << h.relPathOffset
      << "\n numPaths        " << h.numPaths << "\n stringTabOffset " << h.stringTabOffset << "\n numStrings      "
      << h.numStrings << "\n sizeHdrAndDir   " << h.sizeHdrAndDir << "\n sectorSize      " << h.sectorSize
      << "\n path            " << FieldText(h.path) << '\n'
      << kRule << "================== OpenArkObject Files ====================\n";
  for (const ArkFileEntry& file : archive.mFiles) {
    // Name and path offsets are printed relative to the string table, not to the start of the
    // archive as they are stored.
    out << "{ nameHash        " << file.nameHash << "\n  flags           " << file.flags << "\n  nameOffset      "
        << file.nameOffset - h.stringTabOffset << "\n  relPathIndex    " << file.relPathIndex << "\n  sectorOffset    "
        << file.sectorOffset << "\n  sector          " << file.sector << "\n  length          " << file.length
        << "\n }\n";
  }
  out << kRule << "============== OpenArkObject Relative Paths ===============\n";
  for (const ArkPathEntry& path : archive.mPaths) {
    out << "{ pathHash       " << path.pathHash << "\n  flags          " << path.flags << "\n  pathOffset     "
        << path.pathOffset - h.stringTabOffset << "\n }\n";
  }
  out << kRule << "================= OpenArkObject Strings ===================\n Files: \n";
  for (const ArkFileEntry& file : archive.mFiles) out << "   " << archive.String(file.nameOffset) << '\n';
  out << " Paths: \n";
  for (const ArkPathEntry& path : archive.mPaths) out << "   " << archive.String(path.pathOffset) << '\n';
  out << kRule;
}
