/*
 * Reads and lists the plain files below a source folder that is fixed at build time, as are the
 * font folder and the path of the ISO tool.
 */
#include "sampledisc/Sources.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace sampledisc {

namespace fs = std::filesystem;

std::string ReadSource(std::string_view path) {
  std::ifstream file(fs::path(SAMPLE_SOURCE_DIR) / path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read sampledisc/" + std::string(path));
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> ListSources(std::string_view folder) {
  const fs::path root = fs::path(SAMPLE_SOURCE_DIR) / folder;
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(root).string());
  }
  // The directory iterator promises no order, so this sort is what makes the list the same on
  // every machine.
  std::ranges::sort(names);
  return names;
}

fs::path FontPath(std::string_view face) { return fs::path(FONT_DIR) / face; }

std::string XorrisoPath() { return XORRISO; }

}  // namespace sampledisc
