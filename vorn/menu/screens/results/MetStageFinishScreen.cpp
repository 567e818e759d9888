/*
 * Does the bookkeeping between a won solo game and the win screen. `Enter` submits the score, then
 * either hands over to the settings saver or, with `lines` empty, leaves at once; `OnExitDone`
 * brings up the win screen and resets the state for the next visit.
 */
#include "vorn/menu/screens/results/MetStageFinishScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/stats/GameStats.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"

MET_REGISTER_SCREEN(MetStageFinishScreen);

namespace {

constexpr int kCongratulations = 200;
constexpr int kContinueLabel = 230;
// `LoadView` fills and `OnExitDone` hides this many texts through the same name pattern, so both
// must use the same count.
constexpr int kCongratLines = 4;

}  // namespace

MetStageFinishScreen::MetStageFinishScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "egc", "metagame/_Solo", "end_game_congrats"),
      continueList(std::make_unique<MetButtonList>()) {}

MetStageFinishScreen::~MetStageFinishScreen() = default;

MetScreen* MetStageFinishScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetStageFinishScreen(renderer, loadZone);
}

void MetStageFinishScreen::LoadView() {
  MetScreen::LoadView();
  continueList->AddButton("egc_continue.but", MetGetText(kContinueLabel));
  for (Rnd::Text* text : MetUi::FindTexts("egc_congrat%d.txt", kCongratLines)) {
    MetUi::SetText(text, MetGetText(kCongratulations));
  }
}

void MetStageFinishScreen::Enter() {
  GameManager& manager = *TheApp().GetGameManager();
  const GameParams params = *manager.GetGameParams();
  MetPersonaData* player = MetGetFirstPlayer();
  const GameStats* stats = manager.GetGameStats();
  // A loaded remix submits no score, and a missing player or missing statistics skip the step
  // without stopping the flow.
  if (params.loadinggame == 0 && player && stats) {
    player->campaign.SubmitScore(params.difficulty, params.level, stats->GetPoints(0));
  }
  MetSharedState& shared = *MetSharedState::Get();
  if (shared.autosave == 1 && shared.settingsChanged == 1) {
    // Cleared before the handover, so that the next `Enter` gets past this check and can reach
    // `Leave`.
    shared.settingsChanged = 0;
    MetGlobalSettingsSaverScreen::SaveSettings({MetName::kStageFinish});
    return;
  }
  if (lines.empty()) Leave();
}

void MetStageFinishScreen::OnExitDone() {
  MetUi::ShowAndFocus(*this, {MetName::kSoloWin});
  continueList->Select(-1);
  // `Enter` leaves only while this is empty.
  lines.clear();
  MetUi::Show(MetUi::FindTexts("egc_congrat%d.txt", kCongratLines), false);
}
