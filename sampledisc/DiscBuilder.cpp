/*
 * Keeps the disc's files in a map under upper-case names and masters them with xorriso. Writing an
 * image goes through a work folder beside the target: the files are laid out as a tree, the tool
 * makes an image of it, and a rename puts that in place. The target is not touched before the tool
 * has succeeded.
 */
#include "sampledisc/DiscBuilder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include "sampledisc/Sources.h"

namespace sampledisc {
namespace {

namespace fs = std::filesystem;

/// Every date in the image, as YYYYMMDDhhmmsscc.
constexpr char kDate[] = "2001010100000000";
constexpr char kSpareBytes[] = "128k";

void WriteFile(const fs::path& path, const Bytes& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
  // A failed open or write stays in the stream's state, so this one check covers them too.
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The first word has to be a path, since posix_spawn does not search PATH. No shell is involved,
// so spaces need no quoting. The pointers lead into the strings of `command`, which must stay
// unchanged until the spawn.
void Run(std::vector<std::string> command) {
  std::vector<char*> arguments;
  for (std::string& word : command) arguments.push_back(word.data());
  arguments.push_back(nullptr);

  pid_t child;
  int status = 0;
  if (posix_spawn(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0 ||
      waitpid(child, &status, 0) != child || status != 0) {
    throw std::runtime_error(command[0] + " failed");
  }
}

void MasterImage(const fs::path& tree, const fs::path& image) {
  // clang-format off
  Run({XorrisoPath(), "-no_rc", "-report_about", "SORRY",
       "-outdev", "stdio:" + image.string(),
       "-rockridge", "off",
       "-compliance", "iso_9660_level=2:deep_paths:long_paths:full_ascii:always_gmt:no_emul_toc",
       "-volid", "SAMPLE_DISC",
       "-preparer_id", "",
       "-padding", kSpareBytes, "-padding", "included",
       "-map", tree.string(), "/",
       "-volume_date", "uuid", kDate,
       "-volume_date", "all_file_dates", kDate});
  // clang-format on
}

std::string DiscName(std::string_view path) {
  std::string name(path);
  std::ranges::transform(name, name.begin(), [](unsigned char c) { return c == '\\' ? '/' : std::toupper(c); });
  return name;
}

}  // namespace

void DiscBuilder::Add(std::string_view path, Bytes contents) {
  std::string name = DiscName(path);
  if (!mFiles.emplace(name, std::move(contents)).second) throw std::runtime_error(name + " is on the disc twice");
}

void DiscBuilder::Replace(std::string_view path, Bytes contents) {
  const auto file = mFiles.find(DiscName(path));
  if (file == mFiles.end()) throw std::runtime_error(std::string(path) + " is not on the disc");
  file->second = std::move(contents);
}

void DiscBuilder::WriteImage(const fs::path& image) const {
  const fs::path work = fs::absolute(image).concat(".parts");
  // Clears what a run that threw may have left, so that no stale file gets onto the disc.
  fs::remove_all(work);
  fs::create_directories(work / "tree");
  for (const auto& [name, contents] : mFiles) WriteFile(work / "tree" / name, contents);
  MasterImage(work / "tree", work / "image");
  fs::rename(work / "image", image);
  fs::remove_all(work);
}

}  // namespace sampledisc
