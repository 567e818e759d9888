/*
 * Passes set-up calls on to the maker's inventory and buttons screens, looked up by name on each
 * call and skipped when not found, and hands a save to the profile saver.
 */
#include "vorn/profile/screens/MetVornMakerSetup.h"

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/screens/MetPersonaSaverScreen.h"
#include "vorn/profile/screens/MetVornMakerButtonsScreen.h"
#include "vorn/profile/screens/MetVornMakerInventoryScreen.h"

namespace MetVornMaker {
namespace {

// The cast gives null for a missing screen and for one of another class, so one test covers both.
MetVornMakerInventoryScreen* Inventory() {
  return dynamic_cast<MetVornMakerInventoryScreen*>(MetScreen::FindScreen(kInventory));
}
MetVornMakerButtonsScreen* Buttons() {
  return dynamic_cast<MetVornMakerButtonsScreen*>(MetScreen::FindScreen(kButtons));
}

}  // namespace

// Taking a reference means there is a look to copy, so the inventory's empty start is reached only
// through SetPersona.
void SetAvatar(const MetPersonaData& look, int mutate) {
  if (MetVornMakerInventoryScreen* inventory = Inventory()) inventory->SetAvatar(&look, mutate);
}

void SetPersona(MetPersonaData* persona) {
  if (MetVornMakerInventoryScreen* inventory = Inventory()) inventory->SetPersona(persona);
}

void SetMode(Mode mode) {
  if (MetVornMakerButtonsScreen* buttons = Buttons()) buttons->SetMode(mode);
}

void SetWarn(int warn) {
  if (MetVornMakerButtonsScreen* buttons = Buttons()) buttons->SetWarnIfUnsaved(warn);
}

}  // namespace MetVornMaker

bool MetBeginPersonaSave(const std::vector<ZuStr>& returnScreens, MetPersonaData& persona, const MemcardState& card,
                         int warn, int copy) {
  return MetPersonaSaverScreen::Begin(returnScreens, &persona, card, warn, copy);
}
