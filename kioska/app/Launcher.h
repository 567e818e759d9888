#pragma once

// The hand-over between kioska and the programs it starts. kioska passes ten decimal strings; a program that comes
// back starts kioska again with its own whole argument list, its exit result written over the ninth string, so kioska
// receives twelve: its own path, the returning program's path, the six launch values, "100", "0", the exit result and
// the index of the application that ended.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kioska {

/// Exit results that the menu treats specially; every other one shows the menu.
enum ExitResult : int {
  kExitStartTestProgram = 101,
  kExitPlayHelpMovie = 102,
};

inline constexpr const char* kTestProgramPath = "cdrom0:\\TESTSUIT\\TSTSUITE.ELF;1";
inline constexpr const char* kMenuPath = "cdrom0:\\KIOSKA\\KIOSKA.ELF;1";
inline constexpr int kTestProgramApp = 3;

struct LaunchArgs {
  uint16_t language = 0;
  uint16_t aspect = 0;
  uint16_t playmode = 0;
  uint16_t toInactive = 60;
  uint16_t toGameplay = 900;
  uint16_t mediatype = 1;
  int32_t exitWhy = 0;
  int32_t curApp = 0;
  bool firstTime = true;

  /// Fewer than twelve arguments count as a first start.
  static LaunchArgs Parse(const std::vector<std::string>& arguments, bool cd);
  /// The ten strings for the program to start.
  std::vector<std::string> Vector() const;
};

/// The launch values of this run; the menu changes `curApp`.
LaunchArgs& Launch();

/// The whole program. It ends by starting another, not by returning.
int KioskaMain(int argc, char** argv);

}  // namespace kioska
