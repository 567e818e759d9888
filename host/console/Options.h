#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/kernel/Clock.h"

namespace host {

/// The launcher's command line. Each program is started with one too, which is how the console outlives a program.
struct Options {
  std::string disc;
  std::string boot;
  std::string data;
  bool headless = false;
  std::string input;
  std::optional<double> seconds;
  std::string wav;
  std::string address;
  /// The program's arguments, from argument 1 on.
  std::vector<std::string> arguments;

  /// Where an earlier program left off; zero when the console has just been switched on.
  int64_t resumeNanoseconds = 0;
  size_t resumeInput = 0;
  /// "FROM=TO": outgoing connections to port FROM go to port TO.
  std::vector<std::string> portMaps;
  /// Headless, each picture is still drawn in full, as for a window; for measuring the speed of a game.
  bool everyPicture = false;
  /// A poor link: the percentage of datagrams lost, and each other one's delay in milliseconds.
  int datagramLoss = 0;
  int datagramDelay = 0;
  /// Where to write a line for each press as the program first reads it, and for each time the sound device runs dry.
  std::string timingLog;
  /// The input file's lines added while the console runs play too, for a test that answers what it sees.
  bool followInput = false;
  /// The descriptor by which an earlier program holds the data folder's lock; -1 when none was handed on.
  int dataLock = -1;

  bool operator==(const Options&) const = default;
  bool Resumed() const { return resumeNanoseconds > 0; }
  /// What Parse reads back as these options, without the executable's name.
  std::vector<std::string> ToCommandLine() const;

  /// The two ports of a "FROM=TO" text, or nothing when it is not one.
  static std::optional<std::pair<uint16_t, uint16_t>> ParsePortMap(std::string_view text);
  /// Fills in the defaults. Prints the help and returns nothing when that is asked for.
  /// Throws std::runtime_error, with one line for the user, on a bad command line.
  static std::optional<Options> Parse(int argc, const char* const* argv, std::string defaultProgram);
};

}  // namespace host
