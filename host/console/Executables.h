#pragma once

#include <filesystem>
#include <string_view>

#include "host/console/Options.h"

namespace host {

/// One of our programs, and the disc path that stands for it. Nothing on a disc is ever run.
struct Executable {
  std::string_view name;
  std::string_view discPath;
};

inline constexpr Executable kExecutables[] = {
    {"kioska", R"(cdrom0:\KIOSKA\KIOSKA.ELF;1)"},
    {"vorn", R"(cdrom0:\VORN\VORN.ELF;1)"},
    {"konfigo", R"(cdrom0:\KONFIGO\KONFIGO.ELF;1)"},
};
inline constexpr const Executable& kMenu = kExecutables[0];

/// Null when it is none of ours.
const Executable* ExecutableNamed(std::string_view name);
const Executable* ExecutableAt(std::string_view discPath);

std::filesystem::path OwnExecutable();
/// Where the running executable lies, and the others beside it.
inline std::filesystem::path ExecutableDirectory() { return OwnExecutable().parent_path(); }

/// Replaces the process by the program `options.boot`. Throws std::runtime_error when that fails.
[[noreturn]] void Execute(const Options& options);

}  // namespace host
