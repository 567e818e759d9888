#include "vorn/profile/screens/MetVornMakerSetup.h"

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/screens/MetPersonaSaverScreen.h"

namespace MetVornMaker {

Setup& Current() {
  static Setup setup;
  return setup;
}

void SetAvatar(const MetPersonaData& look, int mutate) {
  Setup& setup = Current();
  setup.persona = nullptr;
  setup.start = std::make_unique<MetPersonaData>(look);
  setup.mutate = mutate;
}

void SetPersona(MetPersonaData* persona) {
  Setup& setup = Current();
  setup.persona = persona;
  setup.start.reset();
  setup.mutate = 0;
}

void SetMode(Mode mode) { Current().mode = mode; }

void SetWarn(int warn) { Current().warn = warn; }

bool IsAvailable() {
  for (const char* name : {kButtons, kCanvas, kDirections, kInventory}) {
    if (!MetScreen::FindScreen(name)) return false;
  }
  return true;
}

}  // namespace MetVornMaker

bool MetBeginPersonaSave(const std::vector<ZuStr>& returnScreens, MetPersonaData& persona, const MemcardState& card,
                         int warn, int copy) {
  return MetPersonaSaverScreen::Begin(returnScreens, &persona, card, warn, copy);
}
