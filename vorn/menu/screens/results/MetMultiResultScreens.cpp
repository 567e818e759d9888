/*
 * Ranks the players of a finished local game, shows the result and offers another round or a new
 * game. MetMultiEndScreen::Enter shows the results panel, whose own Enter reads song, skill and
 * points from the game manager and ranks them; its Update then pulses the winners' places. Two
 * kinds of index meet here: a player number selects points, profiles and name textures, a place
 * selects the panel's texts, materials and meshes, and ranking.order leads from place to player.
 * After a choice has blinked, OnBlinkDone hides the panel, and OnExitDone opens the next screen.
 */
#include "vorn/menu/screens/results/MetMultiResultScreens.h"

#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/stats/GameStats.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/MatAnim.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetMultiStatsScreen);
MET_REGISTER_SCREEN(MetMultiEndScreen);

namespace {

constexpr int kCustomSkill = 966;
constexpr int kGameOverTitle = 244;
constexpr int kNameStage = 1;
/// The pulse runs this far ahead of the clock.
constexpr float kPulseOffset = 80.0f;

constexpr MetUi::TextRow kHeadings[] = {{"emd_song_head.txt", 212},
                                        {"emd_game_data_pan.txt", 224},
                                        {"emd_skill_head.txt", 213},
                                        {"ems_scores_pan.txt", 226}};

constexpr MetButtonRow kEndRows[] = {{"egb_01.but", 234, 251}, {"egb_02.but", 235, 252}};

}  // namespace

// Sorts by insertion. A new best goes to the front and restarts the winner count; any other value
// goes in front of the first smaller one, so equal points stay in player order. With points {50,
// 80, 80, 20} the order grows {0}, {1, 0}, {1, 2, 0}, {1, 2, 0, 3}, and winners ends at 2. An
// empty list gives an empty order and no winners.
MetRanking MetRankPlayers(const std::vector<int>& points) {
  MetRanking ranking;
  if (points.empty()) return ranking;
  ranking.order = {0};
  int best = points[0];
  ranking.winners = 1;
  for (int p = 1; p < static_cast<int>(points.size()); ++p) {
    const int value = points[static_cast<size_t>(p)];
    if (value > best) {
      ranking.order.insert(ranking.order.begin(), p);
      best = value;
      ranking.winners = 1;
      continue;
    }
    if (value == best) ++ranking.winners;
    auto below = ranking.order.begin();
    while (below != ranking.order.end() && points[static_cast<size_t>(*below)] >= value) ++below;
    ranking.order.insert(below, p);
  }
  return ranking;
}

// The results panel

MetMultiStatsScreen::MetMultiStatsScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "ems", "metagame/_Local", "end_multi_stats") {}

MetMultiStatsScreen::~MetMultiStatsScreen() = default;

MetScreen* MetMultiStatsScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetMultiStatsScreen(renderer, loadZone);
}

void MetMultiStatsScreen::LoadView() {
  MetScreen::LoadView();
  MetUi::SetTexts(kHeadings);
  songText = MetUi::FindText("emd_song_val.txt");
  skillText = MetUi::FindText("emd_skill_val.txt");
  // The loop below appends, so without the clearing a second load would leave the old pointers at
  // the indexes of the four places.
  scoreTexts.clear();
  nameTexts.clear();
  placeMats.clear();
  placeMeshes.clear();
  pulseAnims.clear();
  for (int n = 1; n <= kPlaces; ++n) {
    scoreTexts.push_back(MetUi::FindText(MakeString("ems_score_0%d.txt", n)));
    nameTexts.push_back(MetUi::FindText(MakeString("ems_vornname_0%d.txt", n)));
    MetUi::SetText(scoreTexts.back(), "");
    MetUi::SetText(nameTexts.back(), "");
    placeMats.push_back(Rnd::Mat::Find(MakeString("ems_vorn_0%d.mat", n)));
    placeMeshes.push_back(Rnd::Mesh::Find(MakeString("ems_vorn_0%d.mesh", n)));
    pulseAnims.push_back(Rnd::MatAnim::Find(MakeString("win_pulse%d.mnm", n)));
  }
}

// Gives the custom text when loadinggame is set, and the abbreviated level name when the full one
// is wider than the song text's wrap width. The width test needs the text object found by
// LoadView; without it the full name is returned.
ZuStr MetMultiStatsScreen::SongName() const {
  const GameParams& params = *MetGameManager().GetGameParams();
  if (params.loadinggame) return params.custom;
  // Only the levels of the level table are asked about: a remix's level name comes from a card.
  if (!MetSessionTable::Contains(params.level)) return {};
  ZuStr name = ScriptEvalString(ExprId::LevelName, params.level);
  if (songText && songText->WrapWidth() < songText->TextWidth(name.c_str(), name.Length()))
    name = ScriptEvalString(ExprId::LevelAbbrevName, params.level);
  return name;
}

void MetMultiStatsScreen::Enter() {
  const GameParams params = *MetGameManager().GetGameParams();
  const GameStats* stats = MetGameManager().GetGameStats();
  MetUi::SetText(songText, SongName());
  MetUi::SetText(skillText, params.loadinggame ? MetGetText(kCustomSkill) : MetSkillText(params.difficulty));

  std::vector<int> points;
  // Without statistics the ranking is empty, so each place below takes the empty branch and never
  // reaches stats.
  const int players = stats ? stats->GetPlayerCount() : 0;
  for (int p = 0; p < players; ++p) points.push_back(stats->GetPoints(p));
  ranking = MetRankPlayers(points);

  if (Rnd::View* group = Rnd::View::Find("ems_group.view")) {
    Rnd::View* winner = Rnd::View::Find("ems_p1winner.view");
    Rnd::View* tie = Rnd::View::Find("ems_p1tie.view");
    // No winner at all, as with an empty ranking, also selects the single-winner view. The other
    // view is taken out of the group because an earlier result may have put it there.
    Rnd::View* shown = ranking.winners < 2 ? winner : tie;
    Rnd::View* dropped = ranking.winners < 2 ? tie : winner;
    if (dropped) {
      group->RemoveTrans(dropped);
      group->RemoveDraw(dropped);
    }
    if (shown) {
      group->AddTrans(shown);
      group->AddDraw(shown);
    }
  }

  MetSharedState::Personas& profiles = MetSharedState::Get()->players;
  // Name pictures are burnt by player number, not by place, to match GetPersonaNameTexture(p)
  // further down.
  for (int k = 0; k < static_cast<int>(profiles.size()) && k < kPlaces; ++k) {
    if (profiles[static_cast<size_t>(k)]) profiles[static_cast<size_t>(k)]->appearance.BurnName(k);
  }
  std::vector<Rnd::Mesh*> emptyPlaces;
  for (int i = 0; i < kPlaces; ++i) {
    const size_t place = static_cast<size_t>(i);
    // With the order {2, 0}, places 0 and 1 show players 2 and 0, while places 2 and 3 get -1 and
    // are blanked.
    const int p = i < static_cast<int>(ranking.order.size()) ? ranking.order[place] : -1;
    if (p < 0) {
      MetUi::SetText(scoreTexts[place], "");
      MetUi::SetText(nameTexts[place], "");
      emptyPlaces.push_back(placeMeshes[place]);
      continue;
    }
    // The statistics may count more players than there are profiles: such a place has its points and no colour or
    // name.
    MetPersonaData* profile = p < static_cast<int>(profiles.size()) ? profiles[static_cast<size_t>(p)].get() : nullptr;
    MetUi::SetText(scoreTexts[place],
                   params.kind == static_cast<int>(GameKind::Game) ? MakeString("%d", stats->GetPoints(p)) : ZuStr());
    if (Rnd::Mesh* mesh = placeMeshes[place]) {
      mesh->SetShowing(true);
      // The colour follows the profile's playerId, not the index p.
      if (profile) {
        MetRgba colour;
        MetGetPlayerColor(colour, profile->playerId);
        mesh->SetVertColors({colour.r, colour.g, colour.b, colour.a});
      }
    }
    MetUi::SetStageTex(placeMats[place], kNameStage, GetPersonaNameTexture(p));
    MetUi::SetText(nameTexts[place], profile ? profile->GetUsername() : ZuStr());
  }
  MetScreen::Enter();
  // The enter has shown the whole panel: the avatars of the places without a profile go again.
  for (Rnd::Mesh* mesh : emptyPlaces) MetUi::Show(mesh, false);
}

void MetMultiStatsScreen::Update(float now) {
  const float t = now + kPulseOffset;
  // The remainder of the division by the period: at clock 1000, t is 1080, two whole periods (960)
  // are taken off and the frame is 120.
  const float frame = t - kPulsePeriod * std::trunc(t / kPulsePeriod);
  // MetRankPlayers puts those who share the best points at the front of the order, so the first
  // `winners` places are the ones to pulse.
  for (int i = 0; i < ranking.winners && i < kPlaces; ++i) {
    Rnd::MatAnim* pulse = pulseAnims[static_cast<size_t>(i)];
    if (!pulse || !placeMats[static_cast<size_t>(i)]) continue;
    pulse->SetMat(placeMats[static_cast<size_t>(i)]);
    pulse->SetFrame(frame);
  }
}

// The end screen

MetMultiEndScreen::MetMultiEndScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "egb", "metagame/_Solo", "end_game_butts") {}

MetScreen* MetMultiEndScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetMultiEndScreen(renderer, loadZone);
}

void MetMultiEndScreen::Enter() {
  // The rows are added again on each entry; without this a second entry would double them.
  buttons->Clear();
  MetAddButtons(*buttons, kEndRows);
  helpTexts = MetHelpLines(kEndRows);
  MetScreenTitleScreen::SetTitle(MetGetText(kGameOverTitle));
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptLegend));
  ShowScreen(MetName::kHelp);
  ShowScreen(MetName::kMultiStats);
  renderer->SetFocusScreen(this);
  buttons->Select(kPlayAgain);
  MetShowListInfo(*this, *buttons, helpTexts);
  MetScreen::Enter();
}

void MetMultiEndScreen::HandleEvent(const MetMenuEvent& event) {
  // Back is dropped before the list sees it, so the player has to choose one of the two buttons.
  if (event.type == MetMenuEventType::Back) return;
  MetMenuListEvent(*this, *buttons, helpTexts, event);
}

// Which button blinked does not matter yet: the selection stays in the list until OnExitDone reads
// it.
void MetMultiEndScreen::OnBlinkDone(Rnd::Button*) {
  HideScreen(MetName::kMultiStats);
  HideScreen(MetName::kTitle);
  HideScreen(MetName::kHelp);
  Leave();
}

void MetMultiEndScreen::OnExitDone() {
  if (buttons->GetSelected() == kPlayAgain) {
    // Written before the loading screen is shown, so that the value is in place when that screen
    // enters.
    MetSharedState::Get()->nextScreen = MetName::kMultiEnd;
    MetUi::ShowAndFocus(*this, {MetName::kLoadGame});
  } else {
    // A new game switches the arena view off and runs both end-of-game hooks before the stage
    // choice; playing again skips all three.
    renderer->SetArenaView(false);
    MetEndGameHookA(renderer);
    MetEndGameHookB(renderer);
    MetUi::ShowAndFocus(*this, {MetName::kStages});
  }
  // Cleared last, because the branch above depends on the selection.
  buttons->Select(-1);
}
