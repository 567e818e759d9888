/*
 * Reads and replaces whole files, and joins a relative path to a root folder; failed reads and
 * writes are told by the result.
 */
#include "host/base/OsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace host {

namespace fs = std::filesystem;

std::optional<Bytes> ReadOsFile(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return std::nullopt;
  Bytes contents(size);
  std::ifstream file(path, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(contents.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return contents;
}

bool ReplaceOsFile(const fs::path& path, ByteView contents) {
  // The draft lies in the target's own folder because rename cannot cross file systems.
  const fs::path draft = path.parent_path() / (".new-" + path.filename().string());
  const int file = open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return false;
  // One write may take fewer bytes than asked, so the rest is offered again.
  while (!contents.empty()) {
    const ssize_t written = write(file, contents.data(), contents.size());
    if (written <= 0) break;
    contents = contents.subspan(written);
  }
  // Synced before the rename, so that the name does not come to stand for contents not yet stored.
  const bool stored = contents.empty() && fsync(file) == 0;
  if (close(file) == 0 && stored && rename(draft.c_str(), path.c_str()) == 0) return true;
  unlink(draft.c_str());
  return false;
}

std::optional<fs::path> PathBelow(const fs::path& root, std::string_view path) {
  if (std::ranges::any_of(path, [](unsigned char c) { return c < ' ' || c == '\\'; })) return std::nullopt;
  fs::path result = root;
  for (const fs::path& name : fs::path(path).relative_path()) {
    // Refuses "..", and with it "." and hidden names: "/a//b" gives root/a/b, "a/../b" gives
    // nothing.
    if (name.native().starts_with('.')) return std::nullopt;
    if (!name.empty()) result /= name;
  }
  return result;
}

}  // namespace host
