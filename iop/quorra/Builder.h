#pragma once

// Turns the configuration data block into the stack's environment, or loads a saved combination into it, and prints
// both for the developer's log. A password never reaches the log.

#include <string_view>

#include "host/base/Bytes.h"
#include "host/net/Environment.h"

namespace quorra {

inline constexpr size_t kEnvironmentArea = 2048;

enum class WriteKind : int { Combination = 0, Interface = 1, Device = 2 };

/// Clears the environment and gives it the whole of its area again.
void resetEnv(host::net::Environment& environment);

/// 0 or more, or a negative DatabaseError or Result.
int loadEnv(host::net::Environment& environment, std::string_view database, std::string_view combination);

/// 0 or more, kNoMemory or kNothingToAttach. Any other kind prints a line and gives 0.
int razNetcnfifWriteEnv(host::net::Environment& environment, host::ByteView block, int kind);

void razNetcnfifDataDump(host::ByteView block);
void razNetcnfifEnvDump(const host::net::Environment& environment);

}  // namespace quorra
