/*
 * Supplies slot labels for messages: Current reads the first card state in the global settings,
 * and Parse derives a slot's counterpart from its argument alone.
 */
#include "vorn/menu/framework/widgets/MetCardSlot.h"

#include "vorn/game/GlobalSettings.h"

namespace MetCardSlot {

ZuStr Current() {
  const GlobalSettings* settings = GlobalSettings::Get();
  if (!settings || settings->cardStates.empty()) return "1";
  return settings->cardStates.front().slotLabel;
}

MemcardState Parse(const MemcardState& slot) {
  MemcardState other{.portCode = -1, .slotLabel = "", .freeSpace = -1, .cardType = -1, .formatted = 0};
  switch (slot.portCode) {
    // This code belongs to both pairs, so the label decides: "1" gives 256 with "2", while "1-A"
    // gives 1 with "1-B".
    case kFirstPort:
      if (slot.slotLabel == "1") {
        other.portCode = kSecondPort;
        other.slotLabel = "2";
      } else {
        other.portCode = kMultitapB;
        other.slotLabel = "1-B";
      }
      break;
    case kSecondPort:
      other.portCode = kFirstPort;
      other.slotLabel = "1";
      break;
    case kMultitapB:
      other.portCode = kFirstPort;
      other.slotLabel = "1-A";
      break;
    default:
      break;
  }
  return other;
}

}  // namespace MetCardSlot
