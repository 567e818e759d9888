/*
 * Collects the panel functions in a function-local static list, built on first use, so static
 * initialisers can register in any order.
 */
#include "sampledisc/vorn/menu/PanelRegistry.h"

namespace sampledisc::menu {
namespace {

std::vector<PanelAdder>& Adders() {
  static std::vector<PanelAdder> adders;
  return adders;
}

}  // namespace

bool RegisterPanels(PanelAdder add) {
  Adders().push_back(add);
  return true;
}

const std::vector<PanelAdder>& RegisteredPanels() { return Adders(); }

}  // namespace sampledisc::menu
