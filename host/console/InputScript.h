#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/kernel/Clock.h"

namespace host {

/// The events of an input file, played at their console times.
class InputScript {
 public:
  /// What one line does.
  struct Action {
    std::function<void()> play;
    /// Brings back its lasting effect for a later program, if it has one.
    std::function<void()> restore;
  };

  /// An empty path gives an empty script. Throws std::runtime_error, with file and line, when it cannot be used.
  /// A script that `follows` its file also plays the lines added to it while the console runs, as soon as a whole
  /// line is there; a line for a moment that has passed plays at once, and a bad one halts the console.
  explicit InputScript(const std::filesystem::path& file, bool follows = false);

  /// Plays on from step `position`; the steps before it were played to earlier programs.
  void Start(size_t position);
  size_t Position() const { return mPosition; }

  /// The format, for the user.
  static std::string Help();

 private:
  struct Step {
    Time when;
    Action action;
  };

  /// Reads the lines from `mRead` on, and sorts the steps that have not played; with `wholeLinesOnly`, not a last
  /// line that is still being written.
  void ReadLines(bool wholeLinesOnly);
  void AwaitNext();

  std::filesystem::path mFile;
  bool mFollows = false;
  /// How far the file has been read, in bytes and in lines.
  std::streamoff mRead = 0;
  int mLines = 0;
  std::vector<Step> mSteps;
  size_t mPosition = 0;
  Event mNext;
  Event mWatch;
};

}  // namespace host
