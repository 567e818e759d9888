#pragma once

#include <array>

#include "vorn/core/ZuStr.h"

/// One card slot as a check last saw it. A port code is the port times 256 plus the multitap slot: 0 is MEMORY CARD
/// slot 1, 256 slot 2.
struct MemcardState {
  int portCode = -1;   ///< -1 for no slot
  ZuStr slotLabel;     ///< "1", "2", "1-A" ... as the player knows the slot
  int freeSpace = -1;  ///< kilobytes; -1 until known
  int cardType = -1;
  int formatted = 0;

  bool operator==(const MemcardState&) const = default;
};

/// The slots that the game uses, in two parallel tables: the two without a multitap, then the four of a multitap in
/// slot 1 and the four of one in slot 2.
inline constexpr std::array<int, 10> MemcardSlotCodes = {0, 256, 0, 1, 2, 3, 256, 257, 258, 259};
inline constexpr std::array<const char*, 10> MemcardSlotNames = {"1",   "2",   "1-A", "1-B", "1-C",
                                                                 "1-D", "2-A", "2-B", "2-C", "2-D"};
inline constexpr int kFirstTapSlot1 = 2;
inline constexpr int kFirstTapSlot2 = 6;
inline constexpr int kTapSlots = 4;
