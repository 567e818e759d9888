// The results of a local game on the sample disc's menus: the ranking, the results panel and the end buttons.

#include <gmock/gmock.h>

#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/results/MetMultiResultScreens.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/MatAnim.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace {

TEST(MetRankPlayers, OrdersByPointsKeepingThePlayersOrderForEqualPoints) {
  const struct {
    std::vector<int> points;
    std::vector<int> order;
    int winners;
  } cases[] = {
      {{100, 50, 70, 70}, {0, 2, 3, 1}, 1}, {{5, 5}, {0, 1}, 2}, {{1, 9, 9}, {1, 2, 0}, 2},
      {{0, 3, 2, 3}, {1, 3, 2, 0}, 2},      {{}, {}, 0},
  };
  for (const auto& c : cases) {
    const MetRanking ranking = MetRankPlayers(c.points);
    EXPECT_EQ(ranking.order, c.order) << testing::PrintToString(c.points);
    EXPECT_EQ(ranking.winners, c.winners) << testing::PrintToString(c.points);
  }
}

class LocalResults : public test::SoloMenus {
 protected:
  /// A local game of the first song on EASY that has just ended, with `names` as players and `points` in the
  /// statistics (which may count more players than there are).
  void EndLocalGame(std::initializer_list<const char*> names, const std::vector<int>& points) {
    BootToTitle();
    GameParams params;
    params.level = MetSessionTable::Entry(1).front().name;
    params.kind = static_cast<int>(GameKind::Game);
    params.difficulty = 0;
    Manager().SetGameParams(params);
    Manager().SetPlayMode(static_cast<int>(PlayMode::Local));
    std::vector<std::unique_ptr<MetPersonaData>> players;
    std::vector<MetPersonaData*> chosen;
    int slot = 0;
    for (const char* name : names) {
      players.push_back(std::make_unique<MetPersonaData>());
      players.back()->SetUsername(name);
      players.back()->playerId = slot++;
      chosen.push_back(players.back().get());
    }
    MetCopyPersonas(*MetSharedState::Get(), chosen);
    Manager().stats.Reset(static_cast<int>(points.size()));
    for (int p = 0; p < static_cast<int>(points.size()); ++p) Manager().stats.SetPoints(p, points[p]);
    renderer->SuspendMenus();
    renderer->Receive(MetVornEndedMsg(MetVornEndedMsg::Result::Normal));
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetMultiEndScreen"); }));
  }
};

TEST_F(LocalResults, ThePanelRanksThePlayersAndAPlaceWithoutAProfileHasNoName) {
  EndLocalGame({"ada", "bo", "cyd"}, {100, 50, 70, 90});
  EXPECT_EQ(Title(), "MULTIPLAYER GAME OVER");
  EXPECT_TRUE(Shown("MetMultiStatsScreen"));
  EXPECT_EQ(TextOf("emd_skill_val.txt"), "EASY");
  EXPECT_NE(TextOf("emd_song_val.txt"), "");
  // Player 4 scored but has no profile: the second place shows the points without a name.
  EXPECT_EQ(TextOf("ems_vornname_01.txt"), "ada");
  EXPECT_EQ(TextOf("ems_score_01.txt"), "100");
  EXPECT_EQ(TextOf("ems_vornname_02.txt"), "");
  EXPECT_EQ(TextOf("ems_score_02.txt"), "90");
  EXPECT_TRUE(Rnd::Mesh::Find("ems_vorn_02.mesh")->Showing());
  EXPECT_EQ(TextOf("ems_vornname_03.txt"), "cyd");
  EXPECT_EQ(TextOf("ems_score_04.txt"), "50");
  EXPECT_TRUE(Rnd::Mesh::Find("ems_vorn_04.mesh")->Showing());
  // Back does nothing here.
  Tap(MetJoy::kTriangle);
  EXPECT_TRUE(Focused("MetMultiEndScreen"));
}

TEST_F(LocalResults, PlayAgainReloadsTheSong) {
  EndLocalGame({"ada", "bo"}, {10, 20});
  auto* end = Screen<MetMultiEndScreen>("MetMultiEndScreen");
  EXPECT_EQ(end->Buttons().GetSelected(), MetMultiEndScreen::kPlayAgain);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetLoadGameScreen"); }));
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetMultiEndScreen");
  EXPECT_FALSE(renderer->IsVisible(Screen("MetMultiStatsScreen")));
}

TEST_F(LocalResults, NewGameReturnsToTheSongs) {
  EndLocalGame({"ada", "bo"}, {20, 20});
  // Two players share the best points: the tie sign takes the winner's place and both places pulse.
  const Rnd::View* group = Rnd::View::Find("ems_group.view");
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->Draws().Contains(Rnd::View::Find("ems_p1tie.view")));
  EXPECT_FALSE(group->Draws().Contains(Rnd::View::Find("ems_p1winner.view")));
  ASSERT_TRUE(FramesUntil([] { return Rnd::MatAnim::Find("win_pulse2.mnm")->GetMat() != nullptr; }));
  EXPECT_EQ(Rnd::MatAnim::Find("win_pulse1.mnm")->GetMat(), Rnd::Mat::Find("ems_vorn_01.mat"));
  EXPECT_EQ(Rnd::MatAnim::Find("win_pulse2.mnm")->GetMat(), Rnd::Mat::Find("ems_vorn_02.mat"));
  MetSharedState::Get()->nextScreen = "";
  Tap(MetJoy::kDown);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetSoloStagesScreen"));
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "");
}

}  // namespace
