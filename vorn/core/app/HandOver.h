#pragma once

// The arguments with which the disc menu starts vorn, and the way back.

#include <cstdint>
#include <string>
#include <vector>

/// Arguments 1 to 8. Nothing in vorn depends on them.
struct LaunchValues {
  uint16_t language = 0;
  uint16_t aspect = 0;
  uint16_t playMode = 0;
  uint16_t toInactive = 0;
  uint16_t toGameplay = 0;
  uint16_t mediaType = 0;
  uint16_t spare[2] = {};
};

struct HandOver {
  std::vector<std::string> arguments;  ///< vorn's own path first
  LaunchValues values;                 ///< all 0 unless all eight were given
};

HandOver ParseLaunchArgs(int argc, const char* const* argv);

/// Starts the disc menu with the arguments that vorn was given, and `result` in place of argument 9 if there is one.
[[noreturn]] void ReturnToMenu(const HandOver& handOver, int result);
