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
  explicit InputScript(const std::filesystem::path& file);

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

  void AwaitNext();

  std::vector<Step> mSteps;
  size_t mPosition = 0;
  Event mNext;
};

}  // namespace host
