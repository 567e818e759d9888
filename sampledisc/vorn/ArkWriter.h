#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// Builds one of vorn's archives. Files are stored in the order of their names, which keeps a folder together.
class ArkWriter {
 public:
  /// `root` is the folder that all the archive's files lie below, or empty.
  explicit ArkWriter(std::string root = "") : mRoot(std::move(root)) {}

  /// Whether vorn would seek that path, root included, in this archive.
  bool Covers(std::string_view path) const;
  /// Stores the bytes as they are. A ".gz" file's unpacked length is taken from its trailer.
  void Add(std::string_view path, Bytes contents);
  /// Puts other bytes in place of a file that was added.
  void Replace(std::string_view path, Bytes contents);

  /// With a `blockOrder`, which lists every logical block once and starts with 0, the blocks are stored in that order.
  Bytes Build(std::span<const int16_t> blockOrder = {}) const;

  /// The stored files by their folded paths, a ".gz" file packed.
  const std::map<std::string, Bytes>& Files() const { return mFiles; }

 private:
  std::string mRoot;
  std::map<std::string, Bytes> mFiles;
};

}  // namespace sampledisc
