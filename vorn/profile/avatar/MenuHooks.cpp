// Gives the menu framework the avatar assets and the persona textures, which are built on top of it.

#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/profile/avatar/VornAssetManager.h"

namespace {

// The lambda runs for its side effect during static initialisation; the bool only gives it
// something to initialise, and nothing reads it.
[[maybe_unused]] const bool gInstalled = [] {
  MetMenuServices& services = MetServices();
  services.startAvatarAssets = [] { VornAssetManager::Create()->StartInventoryLoad(); };
  services.destroyAvatarAssets = [] { VornAssetManager::Destroy(); };
  services.avatarAssetsLoaded = [] {
    VornAssetManager* assets = VornAssetManager::Instance();
    // Without a manager the answer is true, so a wait for the assets does not hang when there are
    // none.
    return !assets || (assets->IsLoaded() && assets->IsPrefabLoaded());
  };
  services.setupNameBurner = SetupNameBurner;
  services.updateBurnedNameTextures = UpdateBurnedNameTextures;
  services.prefabPersonas = [] {
    std::vector<MetPersonaData*> personas;
    if (VornAssetManager* assets = VornAssetManager::Instance()) {
      // The pointers are borrowed: the manager's own smart pointers keep the personas alive, so
      // the list must not outlive them.
      for (const auto& persona : assets->GetFullPrefabVornVector()) personas.push_back(persona.get());
    }
    return personas;
  };
  services.burnPersonaName = [](MetPersonaData& persona, int slot) {
    // The name is burned first, so that the texture then fetched is of the same slot.
    persona.appearance.BurnName(slot);
    return GetPersonaNameTexture(slot);
  };
  return true;
}();

}  // namespace
