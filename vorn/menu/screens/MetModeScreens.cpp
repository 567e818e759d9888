/*
 * Asks for the game kind and then for the difficulty, and writes both to the game manager. Both
 * screens fill their button list once in LoadView and choose the selection, help and title in
 * Enter, because these depend on the current game parameters and play mode. A choice leaves
 * through OnBlinkDone, and OnExitDone stores it and opens the next screen. Going back stores
 * nothing.
 */
#include "vorn/menu/screens/MetModeScreens.h"

#include <algorithm>

#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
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

MET_REGISTER_SCREEN(MetModeScreen);
MET_REGISTER_SCREEN(MetGameSkillScreen);

namespace {

constexpr int kSelectMode = 146;
constexpr int kSelectSkill = 147;

struct ListRow {
  const char* name;
  int label;
  int soloHelp;
  int otherHelp;
};
// A row's position is its meaning: row 0 is kGame and row 1 is kRemix, and a position in
// kSkillRows is stored as the difficulty itself. New rows may be added at the end, but reordering
// changes what a choice sets.
constexpr ListRow kModeRows[] = {{"smm_01.but", 107, 160, 162}, {"smm_02.but", 108, 161, 163}};
constexpr ListRow kSkillRows[] = {
    {"smgs_01.but", 114, 164, 167}, {"smgs_02.but", 115, 165, 168}, {"smgs_03.but", 116, 166, 169}};

template <size_t N>
void AddRows(MetButtonList& buttons, const ListRow (&rows)[N]) {
  for (const ListRow& row : rows) buttons.AddButton(row.name, MetGetText(row.label));
}

template <size_t N>
void FillHelp(std::vector<ZuStr>& helpTexts, const ListRow (&rows)[N]) {
  // Enter calls this on each visit, so without the clear the lines would pile up and the old ones
  // would still be found first. The first mode row gives text 160 in solo play and 162 otherwise.
  helpTexts.clear();
  for (const ListRow& row : rows) helpTexts.push_back(MetGetText(MetIsSoloPlay() ? row.soloHelp : row.otherHelp));
}

}  // namespace

MetModeScreen::MetModeScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "", "metagame/Shared", "sm_mode") {}

MetScreen* MetModeScreen::Create(MetRenderer* renderer, int loadZone) { return new MetModeScreen(renderer, loadZone); }

void MetModeScreen::LoadView() {
  MetScreen::LoadView();
  AddRows(*buttons, kModeRows);
}

void MetModeScreen::Enter() {
  const GameParams params = *MetGameManager().GetGameParams();
  // Any kind other than Jam selects kGame, so the list starts with a valid row.
  buttons->Select(params.kind == static_cast<int>(GameKind::Jam) ? kRemix : kGame);
  FillHelp(helpTexts, kModeRows);
  MetShowListInfo(*this, *buttons, helpTexts);
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetScreenTitleScreen::SetTitle(MetPlayModeTitle() + MetGetText(kSelectMode));
  MetScreen::Enter();
}

void MetModeScreen::OnEnterDone() { MetShowListInfo(*this, *buttons, helpTexts); }

void MetModeScreen::HandleEvent(const MetMenuEvent& event) {
  // The list helper gets the event first; what it does not take is dropped unless it is back.
  if (MetMenuListEvent(*this, *buttons, helpTexts, event) || event.type != MetMenuEventType::Back) return;
  FocusScreen("");
  LeaveBack({MetName::kTitle, MetName::kLeftGizmo});
}

void MetModeScreen::OnBlinkDone(Rnd::Button*) { LeaveTowards(kExitForward, {MetName::kTitle}); }

void MetModeScreen::OnExitDone() {
  const int playMode = TheApp().GetPlayMode();
  // Back returns to the screen that came before, which depends on the play mode: the character
  // choice in local play, the avatar screen in solo play. This branch returns before SetGameKind,
  // so backing out leaves the game kind alone.
  if (exitDirection == kExitBack) {
    if (playMode == static_cast<int>(PlayMode::Local)) {
      MetSharedState::Get()->nextScreen = MetName::kMode;
      MetUi::ShowAndFocus(*this, {MetName::kLocPickChar});
    } else if (playMode == static_cast<int>(PlayMode::Solo)) {
      MetShowSoloAvatarScreen(*this, false);
    }
    return;
  }
  if (buttons->GetSelected() == kRemix) {
    MetGameManager().SetGameKind(static_cast<int>(GameKind::Jam));
    MetUi::ShowAndFocus(*this, {MetName::kRemixType});
  } else {
    MetGameManager().SetGameKind(static_cast<int>(GameKind::Game));
    MetUi::ShowAndFocus(*this, {MetName::kSkill});
  }
}

MetGameSkillScreen::MetGameSkillScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "smgs", "metagame/_Solo", "gameskill") {}

MetScreen* MetGameSkillScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetGameSkillScreen(renderer, loadZone);
}

void MetGameSkillScreen::LoadView() {
  MetScreen::LoadView();
  AddRows(*buttons, kSkillRows);
}

void MetGameSkillScreen::Enter() {
  const GameParams params = *MetGameManager().GetGameParams();
  const int last = static_cast<int>(std::size(kSkillRows)) - 1;
  // A stored difficulty outside the rows is pulled to the nearest one: with three rows last is 2,
  // so 5 becomes 2 and -1 becomes 0.
  buttons->Select(std::clamp(params.difficulty, 0, last));
  FillHelp(helpTexts, kSkillRows);
  MetScreenTitleScreen::SetTitle(MetPlayModeTitle() + MetGetText(kSelectSkill));
  MetShowListInfo(*this, *buttons, helpTexts);
  MetScreen::Enter();
}

void MetGameSkillScreen::HandleEvent(const MetMenuEvent& event) {
  if (MetMenuListEvent(*this, *buttons, helpTexts, event) || event.type != MetMenuEventType::Back) return;
  LeaveBack({MetName::kTitle});
}

void MetGameSkillScreen::OnBlinkDone(Rnd::Button*) {
  // kLeftGizmo spans both screens: the mode screen names it only when going back, this one only
  // when going forward, and neither names it on the way between them.
  LeaveTowards(kExitForward, {MetName::kLeftGizmo, MetName::kTitle});
}

void MetGameSkillScreen::OnExitDone() {
  if (exitDirection == kExitBack) {
    MetUi::ShowAndFocus(*this, {MetName::kMode});
    return;
  }
  // The parameters are copied whole and one field is changed, so handing them back keeps the game
  // kind and the other settings.
  GameParams params = *MetGameManager().GetGameParams();
  params.difficulty = buttons->GetSelected();
  MetGameManager().SetGameParams(params);
  MetUi::ShowAndFocus(*this, {MetName::kStages});
}
