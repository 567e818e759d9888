#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "host/card/Card.h"

namespace host::card {

/// The contents of one card. Operations answer at once, with a Result.
/// A file takes its size in whole KB and a directory 1 KB.
class CardFolder {
 public:
  explicit CardFolder(std::filesystem::path root) : mRoot(std::move(root)) {}

  bool Formatted() const;
  int FreeKb() const;
  /// Erases everything.
  int Reset(bool formatted) const;

  int MakeDirectory(std::string_view path) const;
  int Delete(std::string_view path) const;
  int Rename(std::string_view path, std::string_view newName) const;
  /// Nothing when the pattern's directory is missing.
  std::optional<std::vector<DirectoryEntry>> List(std::string_view pattern) const;

  /// Nothing when no file has the path.
  std::optional<Bytes> Load(std::string_view path) const;
  /// What Store would answer for a file of `size` bytes.
  int CheckStore(std::string_view path, size_t size) const;
  int Store(std::string_view path, ByteView contents) const;

 private:
  /// Nothing for a name that a card cannot hold.
  std::optional<std::filesystem::path> Locate(std::string_view path) const;

  std::filesystem::path mRoot;
};

/// The card that is in a slot now.
std::optional<CardFolder> CardIn(Slot slot);

}  // namespace host::card
