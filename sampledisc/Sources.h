#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// What the generator takes from outside itself: the plain files below sampledisc/, the fonts and the ISO tool.
namespace sampledisc {

/// The contents of a plain file, by its path below sampledisc/.
std::string ReadSource(std::string_view path);

/// The files below a folder of sampledisc/, sorted and relative to that folder.
std::vector<std::string> ListSources(std::string_view folder);

/// Where a DejaVu face, such as "DejaVuSans-Bold.ttf", is installed.
std::filesystem::path FontPath(std::string_view face);

std::string XorrisoPath();

}  // namespace sampledisc
