/*
 * Opens an ISO 9660 image and answers by path and by position. The constructor checks the volume
 * descriptor, then walks the directory tree once and fills a map from normalised path to extent;
 * Find is afterwards a lookup in that map and does not touch the file. Stored and requested names
 * both pass through NormalisePath, so a change there affects the two alike. Damage met on the walk
 * ends the opening with an exception.
 */
#include "host/disc/IsoImage.h"

#include <cctype>
#include <set>
#include <stdexcept>
#include <vector>

#include "host/base/ByteReader.h"

namespace host::disc {
namespace {

constexpr uint32_t kVolumeDescriptorSector = 16;
constexpr std::string_view kPrimaryVolume =
    "\x01"
    "CD001";
constexpr size_t kVolumeSizeOffset = 80;
constexpr size_t kRootRecordOffset = 156;
// Bounds the memory that a damaged size field can ask for; a larger directory is refused.
constexpr uint32_t kMaxDirectorySize = 1 << 20;

DirectoryRecord ReadRecord(ByteView bytes) {
  const auto record = ReadDirectoryRecord(bytes);
  if (!record) throw std::runtime_error("the disc image has a damaged directory");
  return *record;
}

uint64_t StartOf(Extent extent) { return uint64_t{extent.sector} * kSectorSize; }

}  // namespace

std::optional<DirectoryRecord> ReadDirectoryRecord(ByteView bytes) {
  constexpr size_t kSector = 2, kSize = 10, kFlags = 25, kName = 32, kFixedPart = 33;
  constexpr uint8_t kDirectoryFlag = 2;

  ByteReader reader(bytes);
  const size_t length = reader.U8();
  DirectoryRecord record;
  record.extent = {reader.Seek(kSector).U32(), reader.Seek(kSize).U32()};
  record.directory = reader.Seek(kFlags).U8() & kDirectoryFlag;
  const size_t nameLength = reader.Seek(kName).U8();
  record.name = AsText(reader.Take(nameLength));
  // Tested once, after the reads. The name must fit in the record: a length of 40 leaves room for
  // 7 bytes after the fixed 33.
  if (!reader.Ok() || length < kFixedPart || length > bytes.size() || kFixedPart + nameLength > length) {
    return std::nullopt;
  }
  return record;
}

IsoImage::IsoImage(const std::filesystem::path& path) : mFile(path, std::ios::binary) {
  try {
    std::error_code error;
    mSize = std::filesystem::file_size(path, error);
    if (error) throw std::runtime_error("cannot open the disc image: " + error.message());

    Bytes volume(kSectorSize);
    if (!Read(kVolumeDescriptorSector * kSectorSize, volume) || !AsText(volume).starts_with(kPrimaryVolume)) {
      throw std::runtime_error("not an ISO 9660 disc image");
    }
    // The image may be longer than its volume says, but not shorter.
    if (uint64_t{LoadScalar<uint32_t>(&volume[kVolumeSizeOffset])} * kSectorSize > mSize) {
      throw std::runtime_error("the disc image is cut short");
    }
    ReadDirectories(ReadRecord(ByteView(volume).subspan(kRootRecordOffset)).extent);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(path.string() + ": " + error.what());
  }
}

void IsoImage::ReadDirectories(Extent root) {
  std::vector<std::pair<std::string, Extent>> waiting = {{"", root}};
  std::set<uint32_t> visited;
  while (!waiting.empty()) {
    const auto [folder, extent] = std::move(waiting.back());
    waiting.pop_back();
    Bytes records(std::min(extent.size, kMaxDirectorySize));
    // A sector met twice is refused, or a directory that contains itself would keep the walk going
    // for ever.
    if (!visited.insert(extent.sector).second || extent.size > records.size() || !Read(StartOf(extent), records)) {
      throw std::runtime_error("the disc image has a damaged directory");
    }

    for (size_t at = 0; at < records.size();) {
      const size_t length = records[at];
      if (length == 0) {  // No record crosses a sector's end.
        // The + 1 makes progress at a boundary too: 2000 goes to 2048, and 2048 to 4096.
        at = RoundUp(at + 1, kSectorSize);
        continue;
      }
      // The cut keeps the span inside the buffer; a record that is cut is then refused, as its
      // length exceeds its bytes.
      const DirectoryRecord record = ReadRecord(ByteView(records).subspan(at, std::min(length, records.size() - at)));
      at += length;
      // Following these would lead back to directories already visited, which count as damage.
      if (record.IsLink()) continue;

      const std::string path = NormalisePath(folder + '/' + std::string(record.name));
      // Reads go by whole sectors, so a file's last sector must be whole as well.
      if (StartOf(record.extent) + RoundUp(uint64_t{record.extent.size}, kSectorSize) > mSize) {
        throw std::runtime_error("a file lies outside the disc image");
      }
      mEntries[path] = record.extent;
      if (record.directory) waiting.emplace_back(path, record.extent);
    }
  }
}

std::optional<Extent> IsoImage::Find(std::string_view path) const {
  const auto found = mEntries.find(NormalisePath(path));
  if (found == mEntries.end()) return std::nullopt;
  return found->second;
}

bool IsoImage::Read(uint64_t position, ByteSpan buffer) {
  // Subtracting avoids the overflow that position + size could have.
  if (position > mSize || buffer.size() > mSize - position) return false;
  // A failed read leaves the stream's error bits set, and later reads would fail with it.
  mFile.clear();
  mFile.seekg(static_cast<std::streamoff>(position));
  return mFile.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size())).good();
}

std::string NormalisePath(std::string_view path) {
  if (const size_t colon = path.find(':'); colon != path.npos) path.remove_prefix(colon + 1);
  std::string result;
  // Unsigned, since toupper is undefined for negative values other than EOF.
  for (const unsigned char c : path.substr(0, path.find(';'))) {
    if (c != '/' && c != '\\') {
      result += static_cast<char>(std::toupper(c));
    } else if (!result.empty() && result.back() != '/') {
      result += '/';
    }
  }
  // A name without an extension is recorded with its dot.
  if (result.ends_with('.') || result.ends_with('/')) result.pop_back();
  return result;
}

}  // namespace host::disc
