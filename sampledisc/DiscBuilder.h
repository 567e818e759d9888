#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sampledisc {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(std::string_view text) { return {text.begin(), text.end()}; }

/// Gathers the files of a disc and writes its ISO 9660 image. The same files always give the same bytes.
/// Failures throw `std::runtime_error`, here as everywhere in the generator.
class DiscBuilder {
 public:
  /// Adds a file such as "vorn/ark/root.ark"; names are stored in upper case. A path can be added only once.
  void Add(std::string_view path, Bytes contents);
  void Add(std::string_view path, std::string_view text) { Add(path, ToBytes(text)); }
  /// Puts other contents in place of a file that was added.
  void Replace(std::string_view path, Bytes contents);

  /// Writes the image, with spare sectors after the last file for readers that round their reads up.
  void WriteImage(const std::filesystem::path& image) const;

  /// The files by their stored names.
  const std::map<std::string, Bytes>& Files() const { return mFiles; }

 private:
  std::map<std::string, Bytes> mFiles;
};

}  // namespace sampledisc
