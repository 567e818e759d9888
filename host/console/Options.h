#pragma once

#include <optional>
#include <string>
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

  bool operator==(const Options&) const = default;
  bool Resumed() const { return resumeNanoseconds > 0; }
  /// What Parse reads back as these options, without the executable's name.
  std::vector<std::string> ToCommandLine() const;

  /// Fills in the defaults. Prints the help and returns nothing when that is asked for.
  /// Throws std::runtime_error, with one line for the user, on a bad command line.
  static std::optional<Options> Parse(int argc, const char* const* argv, std::string defaultProgram);
};

}  // namespace host
