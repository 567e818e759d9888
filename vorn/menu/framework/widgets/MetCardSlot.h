#pragma once

#include "vorn/core/ZuStr.h"

struct MemcardState;

/// Names of the memory-card slots in the menus' messages.
namespace MetCardSlot {

inline constexpr int kFirstPort = 0;
inline constexpr int kMultitapB = 1;
inline constexpr int kSecondPort = 256;

/// The label of the save slot of the global settings; "1" without one.
ZuStr Current();
/// The other of the two slots a player chooses between: "1" and "2" without a multitap, "1-A" and "1-B" with one.
/// Any other code gives code -1 and an empty label.
MemcardState Parse(const MemcardState& slot);

}  // namespace MetCardSlot
