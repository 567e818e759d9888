#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PyHeap;

/// What the interpreter's search for its modules may look at. vorn's is empty, and its file layer knows no file by
/// that test, so the search path there is ":" and there is no prefix.
struct PyPathEnvironment {
  std::optional<std::string> home;        ///< "PYTHONHOME"
  std::optional<std::string> modulePath;  ///< "PYTHONPATH"; an empty one counts as none
  std::optional<std::string> searchPath;  ///< "PATH", the folders in which a program is looked for
  bool optimise = false;                  ///< compiled modules end in "o" instead of "c"
  std::function<bool(const std::string& file)> exists;
};

/// The module search path, the prefix and the exec prefix, and where the program lies.
struct PyPathValues {
  std::string modulePath;  ///< entries separated by ':'
  std::string prefix;
  std::string execPrefix;
  std::string fullPath;
};

/// Works the values out. The text of the search path is laid in memory of `heap`, which keeps it; when that memory
/// cannot be had, the console says so and the search path is the environment's, or else the default static path.
PyPathValues PyComputePath(const PyPathEnvironment& environment, std::string_view programName, PyHeap* heap);

/// vorn's values, worked out on the first call over `heap` and kept.
const PyPathValues& PyModulePath(PyHeap* heap);

/// The entries of a search path; "" gives one empty entry, ":" two.
std::vector<std::string> PySplitPath(std::string_view path);
