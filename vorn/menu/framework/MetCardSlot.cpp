/*
 * Gives the name of the first listed card slot and maps a slot to its counterpart by fixed rules.
 */
#include "vorn/menu/framework/MetCardSlot.h"

#include "vorn/game/GlobalSettings.h"

namespace MetCardSlot {

ZuStr Current() {
  const GlobalSettings* settings = GlobalSettings::Get();
  if (!settings || settings->cardStates.empty()) return "1";
  return settings->cardStates.front().name;
}

MemcardState Parse(const MemcardState& slot) {
  // A code that the switch does not know returns this invalid slot unchanged; the other cases fill
  // in code and name.
  MemcardState other{.code = -1, .name = "", .freeSpace = -1, .cardType = -1, .formatted = 0};
  switch (slot.code) {
    case kFirstPort:
      // The name tells two kinds of first port apart: "1" leads to "2", "1-A" to "1-B".
      if (slot.name == "1") {
        other.code = kSecondPort;
        other.name = "2";
      } else {
        other.code = kMultitapB;
        other.name = "1-B";
      }
      break;
    case kSecondPort:
      other.code = kFirstPort;
      other.name = "1";
      break;
    case kMultitapB:
      other.code = kFirstPort;
      other.name = "1-A";
      break;
    default:
      break;
  }
  return other;
}

}  // namespace MetCardSlot
