/*
 * Lays out an archive as header, file entries, folder entries, block order, strings and contents,
 * padded to whole blocks. Add and Replace keep the contents in a map by folded path. Build walks
 * that map twice in the same order, first for the tables and then for the contents, so the
 * positions worked out from the lengths match the bytes. A block order is applied last, to the
 * finished image.
 */
#include "sampledisc/vorn/ArkWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "vorn/platform/file/ArkFormat.h"
#include "vorn/platform/file/Gzip.h"

namespace sampledisc {
namespace {

/// The three tables, with string offsets that still count from the start of the string table.
struct Tables {
  uint32_t AddString(std::string_view text) {
    // The table's size before the append is the new string's offset: after "a" and "menu", with
    // their closing zeros, the next one starts at 2 + 5 = 7. A known text returns its earlier
    // offset.
    const auto [entry, isNew] = stringOffsets.emplace(text, strings.size());
    if (isNew) strings.append(text).push_back('\0');
    return entry->second;
  }

  int16_t AddFolder(std::string_view folder) {
    const auto [entry, isNew] = folderIndices.emplace(folder, paths.size());
    if (isNew) paths.push_back({.pathHash = ArkHash(folder), .pathOffset = AddString(folder)});
    return entry->second;
  }

  std::vector<ArkFileEntry> files;
  std::vector<ArkPathEntry> paths;
  std::string strings;
  // The keys of both maps are views, so the texts passed in must outlive the tables.
  std::map<std::string_view, uint32_t> stringOffsets;
  std::map<std::string_view, int16_t> folderIndices;
};

int32_t UnpackedLength(std::string_view path, const Bytes& contents) {
  int32_t length = static_cast<int32_t>(contents.size());
  // Gzip data ends with its unpacked length in four little-endian bytes, which are copied as they
  // lie and so need a little-endian machine. Anything else, or a file too short for them, counts
  // with its stored size.
  if (IsGzipName(path) && contents.size() >= sizeof length)
    std::memcpy(&length, contents.data() + contents.size() - sizeof length, sizeof length);
  return length;
}

ArkHeader MakeHeader(const Tables& tables, std::string_view root, size_t orderedBlocks) {
  ArkHeader header{.sig = {'A', 'R', 'K'}, .version = kArkVersion, .sectorSize = kArkBlockSize};
  header.numFiles = tables.files.size();
  header.numPaths = tables.paths.size();
  header.numStrings = tables.stringOffsets.size();
  header.optimizedFlag = orderedBlocks > 0;
  header.numSectorOrder = orderedBlocks;
  // Each offset builds on the one before, in the order in which Build appends the tables. The two
  // orders must change together.
  header.dirOffset = sizeof header;
  header.relPathOffset = header.dirOffset + header.numFiles * sizeof(ArkFileEntry);
  header.sectorOrderOffset = header.relPathOffset + header.numPaths * sizeof(ArkPathEntry);
  header.stringTabOffset = header.sectorOrderOffset + header.numSectorOrder * sizeof(int16_t);
  header.sizeHdrAndDir = header.stringTabOffset + tables.strings.size();
  // The block order is itself one of these tables. Since Reorder keeps block 0 in front, a reader
  // can load them all before it knows where the other blocks went.
  if (header.sizeHdrAndDir > kArkBlockSize) throw std::runtime_error("an archive's tables outgrow its first block");
  (root.empty() ? "run" : "run/" + std::string(root)).copy(header.path, sizeof header.path - 1);
  return header;
}

// Copies the elements' memory as it is, so the layout of the record structs is the layout in the
// archive.
template <typename Range>
void Append(Bytes& bytes, const Range& records) {
  const std::span<const std::byte> raw = std::as_bytes(std::span(records));
  const auto* first = reinterpret_cast<const uint8_t*>(raw.data());
  bytes.insert(bytes.end(), first, first + raw.size());
}

Bytes Reorder(const Bytes& logical, std::span<const int16_t> blockOrder) {
  std::vector<int16_t> blocks(logical.size() / kArkBlockSize);
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<int16_t>(i);
  // The permutation test refuses missing, repeated and out-of-range blocks, which keeps the copies
  // below inside the image. front() needs an order that is not empty; Build calls this only with
  // one.
  if (blockOrder.front() != 0 || !std::ranges::is_permutation(blockOrder, blocks))
    throw std::runtime_error("a block order must list each of the " + std::to_string(blocks.size()) + " blocks");
  Bytes physical;
  // An entry's place is the physical block and its value the logical one: order 0, 2, 1 stores
  // logical block 2 second.
  for (const int16_t block : blockOrder)
    Append(physical, std::span(logical).subspan(block * kArkBlockSize, kArkBlockSize));
  return physical;
}

}  // namespace

bool ArkWriter::Covers(std::string_view path) const { return ArkName(ArkFoldName(path)).IsBelow(mRoot); }

void ArkWriter::Add(std::string_view path, Bytes contents) {
  if (!Covers(path)) throw std::runtime_error(std::string(path) + " lies outside the archive's root " + mRoot);
  // The folded path is the key, so two spellings that fold alike are one file and the second is
  // refused.
  if (!mFiles.emplace(ArkFoldName(path), std::move(contents)).second)
    throw std::runtime_error(std::string(path) + " is added to its archive twice");
}

void ArkWriter::Replace(std::string_view path, Bytes contents) {
  const auto file = mFiles.find(ArkFoldName(path));
  if (file == mFiles.end()) throw std::runtime_error(std::string(path) + " is not in its archive");
  file->second = std::move(contents);
}

Bytes ArkWriter::Build(std::span<const int16_t> blockOrder) const {
  Tables tables;
  for (const auto& [path, contents] : mFiles) {
    const ArkName name(path);
    tables.files.push_back({.nameHash = ArkHash(name.file),
                            .nameOffset = tables.AddString(name.file),
                            .relPathIndex = tables.AddFolder(name.FolderBelow(mRoot)),
                            .length = static_cast<int32_t>(contents.size()),
                            .unpackedLength = UnpackedLength(path, contents)});
  }

  const ArkHeader header = MakeHeader(tables, mRoot, blockOrder.size());
  // Contents follow the tables and each other without gaps, so a file may start within a block and
  // run on into the next. These are logical positions, which a block order leaves as they are.
  size_t position = header.sizeHdrAndDir;
  for (ArkFileEntry& file : tables.files) {
    file.nameOffset += header.stringTabOffset;
    file.sector = position / kArkBlockSize;
    file.sectorOffset = position % kArkBlockSize;
    position += file.length;
  }
  for (ArkPathEntry& folder : tables.paths) folder.pathOffset += header.stringTabOffset;

  Bytes archive;
  Append(archive, std::span(&header, 1));
  Append(archive, tables.files);
  Append(archive, tables.paths);
  Append(archive, blockOrder);
  Append(archive, tables.strings);
  for (const auto& [path, contents] : mFiles) Append(archive, contents);
  // Rounds up to whole blocks and leaves an exact multiple alone. Reorder counts and copies whole
  // blocks only.
  archive.resize((archive.size() + kArkBlockSize - 1) / kArkBlockSize * kArkBlockSize);
  return blockOrder.empty() ? archive : Reorder(archive, blockOrder);
}

}  // namespace sampledisc
