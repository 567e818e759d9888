/*
 * Keeps one card as a folder of ordinary files and answers each operation directly from the disk,
 * with no state but the root path. Paths from a program go through Locate, which turns down names
 * a card cannot hold, before the disk is touched. Room is worked out anew from the files each
 * time, and Store runs CheckStore first, so both apply the same rules.
 */
#include "host/card/CardFolder.h"

#include <algorithm>

#include "host/base/OsFile.h"

namespace host::card {
namespace {

namespace fs = std::filesystem;

// The leading dot keeps the mark out of Children, so it appears in no listing and takes no room.
constexpr char kUnformattedMark[] = ".unformatted";
constexpr uint32_t kLinks = 2;  // "." and ".."

// Rounds up: 1 byte takes 1 KB, 1025 bytes take 2. The cap of one more than the capacity keeps the
// cast in range and still counts as too big for an empty card.
int Kilobytes(uintmax_t bytes) { return static_cast<int>(std::min<uintmax_t>((bytes + 1023) / 1024, kCapacityKb + 1)); }

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

uintmax_t FileSize(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

/// Sorted, and without the host's hidden files.
std::vector<fs::path> Children(const fs::path& directory) {
  std::vector<fs::path> children;
  std::error_code error;
  // With an error the iterator is at its end, so a plain file or a missing directory has no
  // children; Delete relies on this for files.
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (!entry.path().filename().native().starts_with('.')) children.push_back(entry.path());
  }
  std::ranges::sort(children);
  return children;
}

int UsedKb(const fs::path& directory) {
  int used = 0;
  for (const fs::path& child : Children(directory)) {
    used += IsDirectory(child) ? 1 + UsedKb(child) : Kilobytes(FileSize(child));
  }
  return used;
}

DirectoryEntry Describe(const fs::path& path, std::string name) {
  const bool directory = IsDirectory(path);
  // A directory with three files has size 5.
  const uintmax_t size = directory ? kLinks + Children(path).size() : FileSize(path);
  return {std::move(name), static_cast<uint32_t>(size), directory};
}

bool Matches(std::string_view name, std::string_view pattern) {
  return pattern.ends_with('*') ? name.starts_with(pattern.substr(0, pattern.size() - 1)) : name == pattern;
}

}  // namespace

std::optional<fs::path> CardFolder::Locate(std::string_view path) const {
  const auto tooLong = [](const fs::path& name) { return name.native().size() > kMaxNameLength; };
  const fs::path names(path);
  // Wildcards are refused, so List locates only the part before the last name.
  if (path.find_first_of("*?") != path.npos || std::any_of(names.begin(), names.end(), tooLong)) return std::nullopt;
  return PathBelow(mRoot, path);
}

bool CardFolder::Formatted() const { return !Exists(mRoot / kUnformattedMark); }

int CardFolder::FreeKb() const { return Formatted() ? std::max(0, kCapacityKb - UsedKb(mRoot)) : 0; }

int CardFolder::Reset(bool formatted) const {
  std::error_code error;
  fs::remove_all(mRoot, error);
  if (!error) fs::create_directories(mRoot, error);
  return !error && (formatted || ReplaceOsFile(mRoot / kUnformattedMark, {})) ? kOk : kDenied;
}

int CardFolder::MakeDirectory(std::string_view path) const {
  const auto place = Locate(path);
  if (!place) return kDenied;
  if (Exists(*place) || !IsDirectory(place->parent_path())) return kNoEntry;
  if (FreeKb() < 1) return kFull;
  std::error_code error;
  return fs::create_directory(*place, error) ? kOk : kDenied;
}

int CardFolder::Delete(std::string_view path) const {
  const auto place = Locate(path);
  if (!place || *place == mRoot) return kDenied;
  if (!Exists(*place)) return kNoEntry;
  if (!Children(*place).empty()) return kNotEmpty;
  std::error_code error;
  // A directory without children can still hold hidden files, which remove_all takes along.
  fs::remove_all(*place, error);
  return error ? kDenied : kOk;
}

int CardFolder::Rename(std::string_view path, std::string_view newName) const {
  const auto place = Locate(path);
  if (!place || *place == mRoot || newName.find('/') != newName.npos || !Locate(newName)) return kDenied;
  const fs::path target = place->parent_path() / newName;
  // The target is checked because fs::rename would replace an existing file.
  if (!Exists(*place) || Exists(target)) return kNoEntry;
  std::error_code error;
  fs::rename(*place, target, error);
  return error ? kDenied : kOk;
}

std::optional<std::vector<DirectoryEntry>> CardFolder::List(std::string_view pattern) const {
  // Without a '/', rfind gives npos and the sum wraps to 0: the whole pattern is a name in the
  // root. "SAVE/A*" splits into "SAVE/" and "A*".
  const size_t nameStart = pattern.rfind('/') + 1;
  const auto directory = Locate(pattern.substr(0, nameStart));
  if (!directory || !IsDirectory(*directory)) return std::nullopt;

  std::vector<DirectoryEntry> entries;
  const auto offer = [&](const fs::path& path, const std::string& name) {
    if (Matches(name, pattern.substr(nameStart))) entries.push_back(Describe(path, name));
  };
  if (*directory != mRoot) {
    offer(*directory, ".");
    offer(directory->parent_path(), "..");
  }
  for (const fs::path& child : Children(*directory)) offer(child, child.filename());
  return entries;
}

std::optional<Bytes> CardFolder::Load(std::string_view path) const {
  const auto place = Locate(path);
  return place ? ReadOsFile(*place) : std::nullopt;
}

int CardFolder::CheckStore(std::string_view path, size_t size) const {
  const auto place = Locate(path);
  if (!place || IsDirectory(*place)) return kDenied;
  if (!IsDirectory(place->parent_path())) return kNoEntry;
  // The old file's KB come free when it is replaced: with 3 KB free and an old file of 2000 bytes,
  // 5120 bytes fit and 5121 do not.
  return Kilobytes(size) > FreeKb() + Kilobytes(FileSize(*place)) ? kFull : kOk;
}

int CardFolder::Store(std::string_view path, ByteView contents) const {
  if (const int result = CheckStore(path, contents.size()); result != kOk) return result;
  // Locate has a value, since CheckStore has already located the same path.
  return ReplaceOsFile(*Locate(path), contents) ? kOk : kReplaceFailed;
}

}  // namespace host::card
