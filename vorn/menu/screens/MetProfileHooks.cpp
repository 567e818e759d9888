#include "vorn/menu/screens/MetProfileHooks.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/objects/material/Tex.h"

namespace {

constexpr int kNameSlots = 4;

}  // namespace

std::unique_ptr<MetPersonaData> MetRandomPrefabPersona() {
  // TODO(profile): draw from the asset manager's pre-made characters; until they load there are none, and the
  // default profile plays.
  auto persona = std::make_unique<MetPersonaData>();
  persona->isPrefab = 1;
  return persona;
}

void MetBurnName(const MetPersonaData& /*persona*/, int slot) {
  if (slot < 0 || slot >= kNameSlots) return;
  // TODO(profile): the name burner renders the profile's picture into "persona_texburn_texture_<slot + 1>.tex".
}

void MetShowSoloAvatarScreen(MetScreen& from, bool fromMenu) {
  const MetSharedState& shared = *MetSharedState::Get();
  const char* name = !shared.autosave                                          ? MetName::kLoadPreFab
                     : !fromMenu || !MetSharedState::CardProfileList().empty() ? MetName::kLoadVorn
                                                                               : MetName::kLoadNewVorn;
  if (MetScreen::FindScreen(name)) {
    from.ShowScreen(name);
    from.FocusScreen(name);
    return;
  }
  // TODO(profile): the avatar screens; until they exist solo play goes on with a pre-made character, and back from
  // the mode screen returns to the main menu.
  GameManager& manager = *TheApp().GetGameManager();
  if (fromMenu) {
    manager.ClearPersonas();
    manager.AddPersona(*MetRandomPrefabPersona());
    MetUi::ShowAndFocus(from, {MetName::kMode, MetName::kLeftGizmo});
  } else {
    MetUi::ShowAndFocus(from, {MetName::kMain, MetName::kHelp, MetName::kLeftGizmoSmall, MetName::kTopLogo});
  }
}

Rnd::Tex* MetPersonaNameTexture(int slot) {
  return Rnd::Tex::Find(FormatZuStr("persona_texburn_texture_%d.tex", slot + 1));
}
