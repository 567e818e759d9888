/*
 * Gives tests temporary folders, the paths of built programs and discs, and whole-file reading and
 * writing. The byte versions of ReadFile and WriteFile go through the text ones, so opening and
 * error handling stand in one place.
 */
#include "tests/support/Files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace test {

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() {
  std::string name = fs::temp_directory_path() / "vorn-test-XXXXXX";
  // mkdtemp replaces the X's in place, so `name` holds the real path afterwards.
  if (!mkdtemp(name.data())) throw std::runtime_error("cannot make " + name);
  mPath = name;
}

TemporaryDirectory::~TemporaryDirectory() {
  // With an error code remove_all reports a failure there; an exception leaving a destructor would
  // end the program.
  std::error_code ignored;
  fs::remove_all(mPath, ignored);
}

// Starts from the running executable, through Linux's /proc, so the result does not depend on the
// working directory.
fs::path ProgramPath(std::string_view name) { return fs::read_symlink("/proc/self/exe").parent_path() / name; }

fs::path SampleDiscPath() { return ProgramPath("../sample-disc.iso").lexically_normal(); }
fs::path ExpansionDiscPath() { return ProgramPath("../expansion-disc.iso").lexically_normal(); }

host::Bytes ReadFile(const fs::path& path) {
  const std::string text = ReadTextFile(path);
  return {text.begin(), text.end()};
}

std::string ReadTextFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream contents;
  contents << file.rdbuf();
  return std::move(contents).str();
}

void WriteFile(const fs::path& path, host::ByteView contents) { WriteFile(path, host::AsText(contents)); }

void WriteFile(const fs::path& path, std::string_view contents) {
  // A bare file name has an empty parent path; making it absolute first gives create_directories a
  // real folder.
  fs::create_directories(fs::absolute(path).parent_path());
  std::ofstream file(path, std::ios::binary);
  // The flush brings out errors, such as a full disk, that buffering would hide until the file
  // closes.
  if (!(file << contents).flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace test
