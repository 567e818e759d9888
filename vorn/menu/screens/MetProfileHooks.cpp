#include "vorn/menu/screens/MetProfileHooks.h"

#include "vorn/core/Console.h"
#include "vorn/core/Random.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/render/objects/material/Tex.h"

namespace {

constexpr int kNameSlots = 4;

}  // namespace

std::unique_ptr<MetPersonaData> MetRandomPrefabPersona() {
  // The list is not waited for: the publisher logo waits for the avatar assets before any menu can ask.
  VornAssetManager* assets = TheVornAssetManager();
  if (assets && assets->IsPrefabLoaded()) {
    const auto& prefabs = assets->GetPrefabVornVector();
    if (!prefabs.empty()) {
      const auto& drawn = prefabs[SharedRand.Range(0, static_cast<int>(prefabs.size()))];
      if (drawn) return std::make_unique<MetPersonaData>(*drawn);
    }
  }
  auto persona = std::make_unique<MetPersonaData>();
  persona->isPrefab = 1;
  return persona;
}

MetPersonaData* MetPlayAs(const MetPersonaData& persona) {
  GameManager& manager = *TheApp().GetGameManager();
  manager.ClearPersonas();
  manager.AddPersona(persona);
  const auto& players = manager.GetPersonas();
  return players.empty() ? nullptr : players.back().get();
}

void MetBurnName(MetPersonaData& persona, int slot) {
  if (slot < 0 || slot >= kNameSlots) return;
  persona.appearance.BurnName(slot);
}

void MetShowSoloAvatarScreen(MetScreen& from, bool fromMenu) {
  const MetSharedState& shared = *MetSharedState::Get();
  // From the main menu a card without profiles leads to the new profile; back from the mode screen the profile that
  // was just made or chosen is on the card, so the card's list is shown.
  const char* name = !shared.autosave                                          ? MetName::kLoadPreFab
                     : !fromMenu || !MetSharedState::CardProfileList().empty() ? MetName::kLoadVorn
                                                                               : MetName::kLoadNewVorn;
  if (MetScreen::FindScreen(name)) {
    from.ShowScreen(name);
    from.FocusScreen(name);
    return;
  }
  // A program without the avatar screens goes on with a pre-made character, and back from the mode screen returns
  // to the main menu.
  if (fromMenu) {
    MetPlayAs(*MetRandomPrefabPersona());
    MetUi::ShowAndFocus(from, {MetName::kMode, MetName::kLeftGizmo});
  } else {
    MetUi::ShowAndFocus(from, {MetName::kMain, MetName::kHelp, MetName::kLeftGizmoSmall, MetName::kTopLogo});
  }
}

Rnd::Tex* MetPersonaNameTexture(int slot) { return GetPersonaNameTexture(slot); }
