#include "vorn/script/PyModulePath.h"

#include <cstring>

#include "vorn/core/Console.h"
#include "vorn/script/PyHeap.h"

namespace {

constexpr std::string_view kDefaultProgram = "python";
/// The file whose presence marks the folder above the library.
constexpr std::string_view kLandmark = "lib\\os.py";
/// The search path built into the interpreter: no entries.
constexpr std::string_view kDefaultStaticPath = "";
constexpr size_t kMaxPathEntry = 1024;
constexpr char kSeparator = ':';

std::string FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool Exists(const PyPathEnvironment& environment, const std::string& file) {
  return environment.exists && environment.exists(file);
}

/// A name with a slash as it stands, or the first folder of the program search path that holds it.
std::string FindProgram(const PyPathEnvironment& environment, std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  if (!environment.searchPath) return {};
  for (const std::string& folder : PySplitPath(*environment.searchPath)) {
    const std::string candidate = folder.substr(0, kMaxPathEntry) + "/" + std::string(name);
    if (Exists(environment, candidate)) return candidate;
  }
  return {};
}

/// The first folder, from the program's folder upwards, that holds the landmark or its compiled form.
std::string FindPrefix(const PyPathEnvironment& environment, const std::string& programFolder) {
  if (environment.home) return *environment.home;
  const std::string compiled = environment.optimise ? "o" : "c";
  for (std::string folder = programFolder; !folder.empty(); folder = FolderOf(folder)) {
    const std::string landmark = folder + "/" + std::string(kLandmark);
    if (Exists(environment, landmark) || Exists(environment, landmark + compiled)) return folder;
  }
  return {};
}

/// The default entries, each with the prefix before it when it begins "./", and each followed by the separator.
std::string DefaultEntries(const std::string& prefix) {
  std::string entries;
  if (kDefaultStaticPath.empty()) return entries;
  for (const std::string& entry : PySplitPath(kDefaultStaticPath)) {
    if (!prefix.empty() && entry.starts_with("./")) entries += prefix;
    entries += entry;
    entries += kSeparator;
  }
  return entries;
}

}  // namespace

std::vector<std::string> PySplitPath(std::string_view path) {
  std::vector<std::string> entries;
  for (size_t start = 0;;) {
    const size_t end = path.find(kSeparator, start);
    entries.emplace_back(path.substr(start, end - start));
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

PyPathValues PyComputePath(const PyPathEnvironment& environment, std::string_view programName, PyHeap* heap) {
  const std::optional<std::string> modulePath =
      environment.modulePath && !environment.modulePath->empty() ? environment.modulePath : std::nullopt;
  PyPathValues values;
  values.fullPath = FindProgram(environment, programName.empty() ? kDefaultProgram : programName);
  const std::string programFolder = FolderOf(values.fullPath);
  const std::string prefix = FindPrefix(environment, programFolder);

  std::string text;
  if (modulePath) text += *modulePath + kSeparator;
  text += DefaultEntries(prefix);
  text += kSeparator;
  text += programFolder;
  if (auto* buffer = static_cast<char*>(heap ? PyHeapAlloc(heap, text.size() + 1) : nullptr)) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    values.modulePath = buffer;
  } else {
    ConsolePrintf("Can't malloc dynamic PYTHONPATH.\n");
    if (modulePath) {
      ConsolePrintf("Using environment $PYTHONPATH.\n");
      values.modulePath = *modulePath;
    } else {
      ConsolePrintf("Using default static path.\n");
      values.modulePath = kDefaultStaticPath;
    }
  }
  values.prefix = values.execPrefix = prefix;
  return values;
}

const PyPathValues& PyModulePath(PyHeap* heap) {
  // vorn has no environment, and the file layer answers no test for a file's presence.
  static const PyPathValues values = PyComputePath({.exists = [](const std::string&) { return false; }}, "", heap);
  return values;
}
