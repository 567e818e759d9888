#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/base/Bytes.h"

namespace test {

/// A new, empty folder that is removed with all it holds.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  const std::filesystem::path& Path() const { return mPath; }

 private:
  std::filesystem::path mPath;
};

/// One of the build's executables, such as "console".
std::filesystem::path ProgramPath(std::string_view name);
std::filesystem::path SampleDiscPath();
/// The sample disc's expansion disc: the same files under another album.
std::filesystem::path ExpansionDiscPath();

/// These throw, and so fail the test, when the file cannot be read or written. Writing makes missing folders.
host::Bytes ReadFile(const std::filesystem::path& path);
std::string ReadTextFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, host::ByteView contents);
void WriteFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace test
