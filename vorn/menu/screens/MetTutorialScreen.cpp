/*
 * Runs a two-button menu that either launches a tutorial or goes back to the main menu. Input only
 * starts an exit, and OnExitDone acts once that exit is over, using exitDirection to tell the two
 * outcomes apart. The selected button is read again at that point to pick the level, so the
 * selection has to survive the exit. Game settings and the next screen's name are handed on
 * through the GameManager and the shared menu state.
 */
#include "vorn/menu/screens/MetTutorialScreen.h"

#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetProfileHooks.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/MetPersonaData.h"

MET_REGISTER_SCREEN(MetTutorialScreen);

namespace {

constexpr int kSelectTutorial = 145;
// The order must match the Button enum, because StartTutorial compares the selected index with
// kRemixTutorial.
constexpr MetButtonRow kRows[] = {{"tut_01.but", 105, 158}, {"tut_02.but", 106, 159}};
constexpr const char* kGameTutorialLevel = "tutorial";
constexpr const char* kRemixTutorialLevel = "tutorialrmx";

}  // namespace

MetTutorialScreen::MetTutorialScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "tut", "metagame/Shared", "tutorial") {
  helpTexts = MetHelpLines(kRows);
}

MetScreen* MetTutorialScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetTutorialScreen(renderer, loadZone);
}

void MetTutorialScreen::LoadView() {
  MetScreen::LoadView();
  MetAddButtons(*buttons, kRows);
}

void MetTutorialScreen::Enter() {
  MetSharedState& shared = *MetSharedState::Get();
  // This block runs only when a menu mode is still set. The mode is copied to previousMenuMode
  // before it is cleared; the other way round, the old value would be lost.
  if (shared.menuMode != MetMenuMode::None) {
    shared.nextScreen = "";
    shared.previousMenuMode = shared.menuMode;
    shared.menuMode = MetMenuMode::None;
    ShowScreen(MetName::kLeftGizmo);
    ShowScreen(MetName::kHelp);
    renderer->SetFocusScreen(this);
  }
  buttons->Select(kGameTutorial);
  MetScreenTitleScreen::SetTitle(MetGetText(kSelectTutorial));
  MetShowListInfo(*this, *buttons, helpTexts);
  MetScreen::Enter();
}

void MetTutorialScreen::HandleEvent(const MetMenuEvent& event) {
  // The list helper gets every event first, and only a Back that it did not consume goes on to
  // leave the screen.
  if (MetMenuListEvent(*this, *buttons, helpTexts, event) || event.type != MetMenuEventType::Back) return;
  FocusScreen("");
  LeaveBack({MetName::kTitle, MetName::kLeftGizmo});
}

void MetTutorialScreen::OnBlinkDone(Rnd::Button*) {
  LeaveTowards(kExitForward, {MetName::kLeftGizmo, MetName::kTitle, MetName::kHelp});
}

void MetTutorialScreen::OnExitDone() {
  // The back path must return here, otherwise leaving the menu would also start a tutorial.
  if (exitDirection == kExitBack) {
    ShowScreen(MetName::kLeftGizmoSmall);
    ShowScreen(MetName::kTopLogo);
    MetUi::ShowAndFocus(*this, {MetName::kMain});
    return;
  }
  StartTutorial();
}

void MetTutorialScreen::StartTutorial() {
  GameManager& manager = *TheApp().GetGameManager();
  manager.SetPlayMode(static_cast<int>(PlayMode::Solo));
  // This is a copy, so the changes below take effect only through SetGameParams, and fields not
  // assigned here keep their current values. With the remix button selected, kind becomes Jam and
  // level "tutorialrmx"; otherwise they are Game and "tutorial".
  GameParams params = *manager.GetGameParams();
  const bool remix = buttons->GetSelected() == kRemixTutorial;
  params.kind = static_cast<int>(remix ? GameKind::Jam : GameKind::Game);
  params.level = remix ? kRemixTutorialLevel : kGameTutorialLevel;
  // Without a solo arena the current one stays.
  if (const auto& arenas = MetSessionTable::Current(); !arenas.empty()) params.arena = arenas.front().name;
  params.difficulty = 0;
  params.loadinggame = 0;
  manager.SetGameParams(params);

  // The name step is skipped when MetPlayAs returns no persona.
  if (MetPersonaData* player = MetPlayAs(*MetRandomPrefabPersona())) MetBurnName(*player, 0);

  // Set before the loading screen is shown, so the name is already in place when that screen
  // starts.
  MetSharedState::Get()->nextScreen = MetName::kTutorial;
  MetUi::ShowAndFocus(*this, {MetName::kLoadGame});
}
