/*
 * Runs the two menus that follow a solo game and the statistics panel beside them. Each menu fills
 * its button list from a fixed row table in `Enter` and shows its companion screens by name, hides
 * them again in `OnBlinkDone`, and picks the next screen in `OnExitDone` from the button still
 * selected. That selection must therefore survive until the exit has finished, and is cleared only
 * there. `MetSharedState` carries the settings save flags and the name of the screen to follow a
 * replay. The panel reads the game manager on each entry, so the finished game's parameters must
 * still exist then.
 */
#include "vorn/menu/screens/results/MetSoloResultScreens.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/stats/GameStats.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetProfileHooks.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetSoloLoseScreen);
MET_REGISTER_SCREEN(MetSoloWinScreen);
MET_REGISTER_SCREEN(MetSoloStatsScreen);

namespace {

constexpr int kLoseTitle = 241;
constexpr int kWinTitle = 242;

// The row order must match each screen's `Button` enum, since the selected index is compared with
// its values: row 0 here is `kPlayAgain`, but in the win rows it is `kContinue`.
constexpr MetButtonRow kLoseRows[] = {{"egb_01.but", 228, 246}, {"egb_02.but", 229, 247}};
constexpr MetButtonRow kWinRows[] = {{"egwb_01.but", 230, 248}, {"egwb_02.but", 231, 249}, {"egwb_03.but", 232, 250}};

constexpr MetUi::TextRow kHeadings[] = {
    {"egs_stats_pan.txt", 210},      {"egs_score_head.txt", 211},       {"egs_song_head.txt", 212},
    {"egs_skill_head.txt", 213},     {"egs_complete_head_01.txt", 214}, {"egs_complete_head_02.txt", 215},
    {"egs_phrase_head_01.txt", 216}, {"egs_phrase_head_02.txt", 217},   {"egs_hot_head.txt", 218}};

constexpr int kNameStage = 1;

// Clears first because `Enter` fills the same list on every visit, and the buttons would pile up
// otherwise. Buttons and help lines come from the same rows, so their indices agree.
void Fill(MetButtonList& buttons, std::vector<ZuStr>& helpTexts, std::span<const MetButtonRow> rows) {
  buttons.Clear();
  MetAddButtons(buttons, rows);
  helpTexts = MetHelpLines(rows);
}

}  // namespace

// For example, 0.756 becomes " 75%" and 0.999 becomes " 99%", so "100%" needs the full fraction.
// Nothing is clamped here.
ZuStr MetPercentText(float fraction) { return FormatZuStr("%3d%%", static_cast<int>(fraction * 100.0f)); }

MetSoloLoseScreen::MetSoloLoseScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "egb", "metagame/_Solo", "end_game_butts") {}

MetScreen* MetSoloLoseScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetSoloLoseScreen(renderer, loadZone);
}

void MetSoloLoseScreen::Enter() {
  renderer->SetFocusScreen(this);
  SetVisible(false);
  Fill(*buttons, helpTexts, kLoseRows);
  MetSharedState& shared = *MetSharedState::Get();
  // A due settings save takes the place of the whole entry: no title, panel or base `Enter`. The
  // flag is cleared before the saver starts, so that entering this screen again takes the normal
  // path instead of saving once more.
  if (shared.autosave == 1 && shared.settingsChanged == 1) {
    shared.settingsChanged = 0;
    MetGlobalSettingsSaverScreen::SaveSettings({MetName::kSoloLose});
    focusPending = 0;
    return;
  }
  MetScreenTitleScreen::SetTitle(MetGetText(kLoseTitle));
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptLegend));
  ShowScreen(MetName::kHelp);
  ShowScreen(MetName::kSoloStats);
  renderer->SetFocusScreen(this);
  buttons->Select(kPlayAgain);
  MetShowListInfo(*this, *buttons, helpTexts);
  MetScreen::Enter();
}

void MetSoloLoseScreen::HandleEvent(const MetMenuEvent& event) {
  // `OnExitDone` reads the direction as well as the button, so a choice made from the list has to
  // be marked as a forward exit.
  if (MetMenuListEvent(*this, *buttons, helpTexts, event) && event.type == MetMenuEventType::Select) {
    exitDirection = kExitForward;
  }
}

void MetSoloLoseScreen::OnBlinkDone(Rnd::Button*) {
  HideScreen(MetName::kSoloStats);
  HideScreen(MetName::kTitle);
  HideScreen(MetName::kHelp);
  Leave();
}

void MetSoloLoseScreen::OnExitDone() {
  // Any exit but a forward replay leads to the stages: a back exit does so even while `kPlayAgain`
  // is selected. Only this branch turns the arena view off and runs the end game hooks.
  if (buttons->GetSelected() != kPlayAgain || exitDirection == kExitBack) {
    renderer->SetArenaView(false);
    MetEndGameHookA(renderer);
    MetEndGameHookB(renderer);
    MetUi::ShowAndFocus(*this, {MetName::kStages});
  } else {
    // Set before the load screen is shown, so that the name is in place when that screen starts.
    MetSharedState::Get()->nextScreen = MetName::kSoloLose;
    MetUi::ShowAndFocus(*this, {MetName::kLoadGame});
  }
  // Must come last, as the choice above reads the selection. `Enter` selects a button again.
  buttons->Select(-1);
}

MetSoloWinScreen::MetSoloWinScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "egwb", "metagame/_Solo", "end_win_butts") {}

MetScreen* MetSoloWinScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetSoloWinScreen(renderer, loadZone);
}

void MetSoloWinScreen::Enter() {
  Fill(*buttons, helpTexts, kWinRows);
  buttons->Select(kContinue);
  MetScreenTitleScreen::SetTitle(MetGetText(kWinTitle));
  ShowScreen(MetName::kHelp);
  ShowScreen(MetName::kSoloStats);
  // Each companion shown here has its `HideScreen` in `OnBlinkDone`; a new one needs both.
  ShowScreen(MetName::kEndGameGizmo);
  MetScreen::Enter();
}

void MetSoloWinScreen::OnEnterDone() {
  // The legend and the help line wait until the entry has finished, unlike on the lose screen,
  // which sets them in `Enter`.
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptLegend));
  MetShowListInfo(*this, *buttons, helpTexts);
}

void MetSoloWinScreen::HandleEvent(const MetMenuEvent& event) { MetMenuListEvent(*this, *buttons, helpTexts, event); }

void MetSoloWinScreen::OnBlinkDone(Rnd::Button*) {
  HideScreen(MetName::kSoloStats);
  HideScreen(MetName::kTitle);
  HideScreen(MetName::kHelp);
  HideScreen(MetName::kEndGameGizmo);
  Leave();
}

void MetSoloWinScreen::OnExitDone() {
  // These steps come before the choice is looked at, so a replay goes through them too, which it
  // does not on the lose screen.
  renderer->SetArenaView(false);
  MetEndGameHookA(renderer);
  MetEndGameHookB(renderer);
  switch (buttons->GetSelected()) {
    case kContinue:
      MetUi::ShowAndFocus(*this, {MetName::kStages});
      break;
    case kQuit:
      MetUi::ShowAndFocus(*this, {MetName::kMain});
      break;
    case kPlayAgain:
      MetSharedState::Get()->nextScreen = MetName::kSoloWin;
      MetUi::ShowAndFocus(*this, {MetName::kLoadGame});
      break;
    default:
      break;
  }
  buttons->Select(-1);
}

MetSoloStatsScreen::MetSoloStatsScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "egs", "metagame/_Solo", "end_game_stats") {}

MetScreen* MetSoloStatsScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetSoloStatsScreen(renderer, loadZone);
}

void MetSoloStatsScreen::LoadView() {
  // The base class loads the view first, as the lookups below find its objects by name. `Fill` and
  // `SongName` then use the kept pointers.
  MetScreen::LoadView();
  MetUi::SetTexts(kHeadings);
  nameMat = Rnd::Mat::Find("vorn.mat");
  rankMat = Rnd::Mat::Find("egs_rank.mat");
  nameText = MetUi::FindText("egs_vornname.txt");
  scoreText = MetUi::FindText("egs_score_val.txt");
  songText = MetUi::FindText("egs_song_val.txt");
  skillText = MetUi::FindText("egs_skill_val.txt");
  completeText = MetUi::FindText("egs_complete_val.txt");
  phraseText = MetUi::FindText("egs_phrase_val.txt");
  streakText = MetUi::FindText("egs_hot_val.txt");
}

ZuStr MetSoloStatsScreen::SongName() const {
  const GameParams& params = *MetGameManager().GetGameParams();
  // Only the levels of the level table are asked about: a remix's level name comes from a card or a peer.
  const bool known = MetSessionTable::Contains(params.level);
  ZuStr name;
  if (params.loadinggame) {
    // The service may be unset; a remix then has an empty name, as does an ordinary game whose
    // level is not in the table.
    const auto current = MetServices().remixCurrentName;
    if (current) name = current();
  } else if (known) {
    name = ScriptEvalString(ExprId::LevelName, params.level);
  }
  // A name wider than its text field gives way to the level's short name; one that fits exactly
  // stays. This holds for a remix of a known level too.
  if (known && songText && songText->WrapWidth() < songText->TextWidth(name.c_str(), name.Length())) {
    name = ScriptEvalString(ExprId::LevelAbbrevName, params.level);
  }
  return name;
}

void MetSoloStatsScreen::Enter() {
  // The texts are filled before the base class enters, so the panel does not come up with the
  // previous game's values.
  Fill();
  MetScreen::Enter();
}

void MetSoloStatsScreen::Fill() {
  const GameStats* stats = MetGameManager().GetGameStats();
  const GameParams& params = *MetGameManager().GetGameParams();
  if (MetPersonaData* player = MetGetFirstPlayer()) {
    MetUi::SetText(nameText, player->GetUsername());
    // Draws the name for index 0 before the texture of the same index is fetched below.
    MetBurnName(*player, 0);
  } else {
    MetUi::SetText(nameText, "");
  }
  nameTexture = MetPersonaNameTexture(0);
  MetUi::SetStageTex(nameMat, kNameStage, nameTexture);
  MetUi::SetText(songText, SongName());
  MetUi::SetText(skillText, MetSkillText(params.difficulty));
  // Without statistics the name, song and skill are still set, while the four value texts keep
  // what they held.
  if (!stats) return;
  MetUi::SetText(scoreText, FormatZuStr("%d", stats->GetPoints(0)));
  MetUi::SetText(completeText, MetPercentText(stats->GetPercentDone()));
  MetUi::SetText(phraseText, MetPercentText(stats->GetPlayerPercent(0)));
  MetUi::SetText(streakText, FormatZuStr("%d", stats->GetPlayerTally(0)));
}
