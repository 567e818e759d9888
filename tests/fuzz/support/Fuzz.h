#pragma once

// What every fuzz target shares: a console switched on once, with a data folder of its own and its text thrown
// away, the driver's two entry points, and a guard that takes a halt for the clear refusal that it is. A target
// describes itself once, with a Define, and leaves the rest to these.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/base/Bytes.h"

namespace fuzz {

/// The first byte of an input chooses among `choices` readers and the rest is their input; with one choice, the
/// whole input is.
struct Choice {
  Choice(host::ByteView data, int choices);
  int which;
  host::ByteView input;
};

struct Target {
  int choices = 1;
  /// Once, after the console is on.
  std::function<void()> prepare = [] {};
  /// Each input, inside the guard.
  std::function<void(const Choice&)> read;
  /// After each input, outside the guard.
  std::function<void()> finish = [] {};
};

/// Makes its target the program's one target: a target file defines one such constant at namespace scope.
struct Define {
  explicit Define(Target target);
};

/// Loads the network stack's module and brings the adaptor up, as a program does before its first connection.
void StartNetwork(const char* module);

}  // namespace fuzz
