#include "vorn/profile/screens/MetVornMakerSetup.h"

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"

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

bool MetBeginPersonaSave(const std::vector<ZuStr>&, MetPersonaData&, const MemcardState&, int, int) {
  // TODO(profile): the profile saver screen "MetPersonaSaverScreen" takes the request; until it exists nothing is
  // saved and the caller goes on without it.
  return false;
}
