// Gives the menu framework the avatar assets and the persona textures, which are built on top of it.

#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/profile/avatar/VornAssetManager.h"

namespace {

[[maybe_unused]] const bool gInstalled = [] {
  MetMenuServices& services = MetServices();
  services.startAvatarAssets = [] { VornAssetManager::Create()->StartInventoryLoad(); };
  services.destroyAvatarAssets = [] { VornAssetManager::Destroy(); };
  services.avatarAssetsLoaded = [] {
    VornAssetManager* assets = VornAssetManager::Instance();
    return !assets || (assets->IsLoaded() && assets->IsPrefabLoaded());
  };
  services.setupNameBurner = SetupNameBurner;
  services.updateBurnedNameTextures = UpdateBurnedNameTextures;
  return true;
}();

}  // namespace
