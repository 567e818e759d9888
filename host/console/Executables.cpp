/*
 * Finds the host's own programs in one fixed table, by name or by disc path, and replaces the
 * running process with one of them. The state crosses over as a command line, made from the
 * options, which the next program parses again.
 */
#include "host/console/Executables.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/disc/IsoImage.h"

namespace host {

const Executable* ExecutableNamed(std::string_view name) {
  for (const Executable& executable : kExecutables) {
    if (executable.name == name) return &executable;
  }
  return nullptr;
}

const Executable* ExecutableAt(std::string_view discPath) {
  constexpr std::string_view kDevice = "cdrom0:";
  if (!discPath.starts_with(kDevice)) return nullptr;
  const std::string wanted = disc::NormalisePath(discPath.substr(kDevice.size()));
  for (const Executable& executable : kExecutables) {
    if (disc::NormalisePath(executable.discPath.substr(kDevice.size())) == wanted) return &executable;
  }
  return nullptr;
}

std::filesystem::path OwnExecutable() { return std::filesystem::read_symlink("/proc/self/exe"); }

void Execute(const Options& options) {
  std::string path = ExecutableDirectory() / options.boot;
  std::vector<std::string> line = options.ToCommandLine();
  std::vector<char*> argv{path.data()};
  // The pointers lead into `path` and `line`, so both must stay alive and unchanged until execv
  // has copied them.
  for (std::string& argument : line) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Load-and-execute discards the stdio buffers, so text not yet written would be lost.
  std::fflush(nullptr);
  execv(path.c_str(), argv.data());
  throw std::runtime_error("cannot start " + path + ": " + std::strerror(errno));
}

}  // namespace host
