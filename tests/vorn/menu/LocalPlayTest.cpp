// Local play on the sample disc's menus, by pad input: the number of players, every player's character choice with
// their own controller, and the multiplayer tips.

#include "host/card/Card.h"
#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/core/Console.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetLocalScreens.h"
#include "vorn/menu/screens/MetMainScreen.h"
#include "vorn/menu/screens/MetMultiTipsScreens.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/text/Text.h"

namespace {

class LocalPlay : public test::SoloMenus {
 protected:
  /// From the title screen to the number of players.
  void WalkToPlayerCount() {
    BootToTitle();
    ASSERT_TRUE(TapTo(MetJoy::kStart, "MetMainScreen"));
    for (int i = 0; i < MetMainScreen::kMulti; ++i) Tap(MetJoy::kDown);
    ASSERT_TRUE(TapTo(MetJoy::kCross, "MetLocNumPlayersScreen"));
    ASSERT_EQ(Title(), "MULTI: SELECT NUMBER");
  }
  /// From the number of players to the character choice of `players`, with the kept profiles named `names`.
  void WalkToPick(int players, std::initializer_list<const char*> names = {}) {
    WalkToPlayerCount();
    MetSharedState::Get()->autosave = 0;
    for (const char* name : names) {
      MetSharedState::PersonaList().push_back(std::make_unique<MetPersonaData>());
      MetSharedState::PersonaList().back()->SetUsername(name);
    }
    for (int i = 2; i < players; ++i) Tap(MetJoy::kDown);
    ASSERT_TRUE(TapTo(MetJoy::kCross, "MetLocPickCharScreen"));
    ASSERT_TRUE(FramesUntil([&] { return Pick().IsActive(); }));
  }
  static MetLocPickCharScreen& Pick() { return *Screen<MetLocPickCharScreen>("MetLocPickCharScreen"); }
  static std::string NameShown(int player) {
    const Rnd::Button* button = Rnd::Button::Find(MakeString("mpc_Name0%d.but", player));
    return std::string(button->GetText()->PreWrapText().View());
  }
  static bool ReadyShown(int player) { return Rnd::View::Find(MakeString("sel_char_0%d.view", player))->Showing(); }

  /// Writes profiles of these names onto the card in the slot of that code, which is put in first.
  void SaveOnCard(int portCode, std::initializer_list<const char*> names) {
    host::card::Insert(host::card::Slot::FromAddress(portCode), host::card::Inserted::NewFormatted);
    struct : MemcardUser {
      int result = -1;
      void OnSavePersonas(int, int r) override { result = r; }
    } saver;
    PersonaList profiles;
    for (const char* name : names) {
      profiles.push_back(std::make_unique<MetPersonaData>());
      profiles.back()->SetUsername(name);
    }
    MemcardFrontEnd::For(&saver).SavePersonas(portCode, profiles);
    ASSERT_TRUE(FramesUntil([&] { return saver.result >= 0; }));
    ASSERT_EQ(saver.result, 0);
  }
  /// With saving to a card in use, from the number of players to the character choice once the cards are read.
  void WalkToPickThroughTheCards(int players) {
    WalkToPlayerCount();
    ASSERT_EQ(MetSharedState::Get()->autosave, 1) << "the start-up check found the card in slot 1";
    for (int i = 2; i < players; ++i) Tap(MetJoy::kDown);
    Tap(MetJoy::kCross);
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetLocPickCharScreen") && Pick().IsActive(); }, 6000));
  }
};

TEST_F(LocalPlay, ThreePlayersPickWithTheirOwnPadsAndPlayTheLastLocalArena) {
  WalkToPlayerCount();
  auto* count = Screen<MetLocNumPlayScreen>("MetLocNumPlayersScreen");
  EXPECT_EQ(count->Buttons().GetSelected(), MetLocNumPlayScreen::kTwo) << "nothing chosen before";
  Tap(MetJoy::kDown);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetLocPickCharScreen"));
  ASSERT_TRUE(FramesUntil([&] { return Pick().IsActive(); }));
  EXPECT_EQ(MetSharedState::Get()->localPlayers, 3);
  EXPECT_EQ(Pick().LaidOutPlayers(), 3);
  EXPECT_EQ(Title(), "MULTI: SELECT YOUR VORN");
  EXPECT_TRUE(Rnd::View::Find("character_loc_3p.view")) << "the layout for three";

  // Pad 4 belongs to nobody.
  Tap(MetJoy::kCross, 4);
  EXPECT_EQ(Pick().ReadyCount(), 0);
  for (int pad = 1; pad <= 3; ++pad) {
    EXPECT_FALSE(ReadyShown(pad));
    Tap(MetJoy::kCross, pad);
    EXPECT_TRUE(ReadyShown(pad)) << pad;
  }
  // The last confirmation takes the focus away until the screen has left.
  EXPECT_FALSE(renderer->GetInputEnabled());
  ASSERT_EQ(Manager().personas.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Manager().personas[i]->playerId, i);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetModeScreen"); }));

  // Game, easy, the first song: three players skip the arena choice and play the last local arena.
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetGameSkillScreen"));
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetSoloStagesScreen"));
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetLoadGameScreen"); }));
  EXPECT_FALSE(renderer->IsVisible(Screen("MetArenasScreen")));
  EXPECT_EQ(Manager().GetGameParams()->arena, MetSessionTable::Current().back().name);
}

TEST_F(LocalPlay, BackCancelsAReadyPlayerAndOtherwiseLeavesForTheNumberOfPlayers) {
  WalkToPick(3);
  Tap(MetJoy::kCross, 1);
  Tap(MetJoy::kCross, 3);
  ASSERT_EQ(Pick().ReadyCount(), 2);
  // A ready player who backs out is only no longer ready; a ready player's left and right do nothing.
  const std::string name = NameShown(3);
  Tap(MetJoy::kRight, 3);
  EXPECT_EQ(NameShown(3), name);
  Tap(MetJoy::kTriangle, 3);
  EXPECT_EQ(Pick().ReadyCount(), 1);
  EXPECT_FALSE(ReadyShown(3));
  EXPECT_TRUE(Focused("MetLocPickCharScreen"));
  // Player 2 is not ready: back leaves, and the number screen remembers three.
  Tap(MetJoy::kTriangle, 2);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetLocNumPlayersScreen"); }));
  EXPECT_EQ(Screen<MetLocNumPlayScreen>("MetLocNumPlayersScreen")->Buttons().GetSelected(),
            MetLocNumPlayScreen::kThree);
}

TEST_F(LocalPlay, PlayersCycleRoundTheCandidatesAndKeepThemBackFromTheModeChoice) {
  WalkToPick(2, {"ada", "", "cyd"});
  const auto& candidates = Pick().Candidates();
  ASSERT_GE(candidates.size(), 3u);
  EXPECT_EQ(candidates[0]->GetUsername(), "ada") << "the kept profiles come first";
  // Player 2 steps left from the first candidate to the last, then right back to the first and on.
  while (Pick().Choice(1) != candidates.front()) Tap(MetJoy::kRight, 2);
  Tap(MetJoy::kLeft, 2);
  EXPECT_EQ(Pick().Choice(1), candidates.back());
  Tap(MetJoy::kRight, 2);
  EXPECT_EQ(NameShown(2), "ada");
  Tap(MetJoy::kRight, 2);
  EXPECT_EQ(NameShown(2), "player 2") << "a profile without a name";
  const size_t before = candidates.size();

  Tap(MetJoy::kCross, 1);
  Tap(MetJoy::kCross, 2);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetModeScreen"); }));
  const ZuStr first = Manager().personas[0]->GetUsername();
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetLocPickCharScreen"));
  ASSERT_TRUE(FramesUntil([&] { return Pick().IsActive(); }));
  EXPECT_EQ(Pick().Candidates().size(), before) << "each pre-made character once";
  EXPECT_EQ(Pick().Choice(0)->GetUsername(), first);
  EXPECT_EQ(NameShown(2), "player 2");
}

TEST_F(LocalPlay, EachPlayerStartsOnTheFirstProfileOfTheirOwnCard) {
  BootToTitle();
  SaveOnCard(0, {"ann", "bo"});
  SaveOnCard(256, {"cy"});
  WalkToPickThroughTheCards(3);
  const auto& candidates = Pick().Candidates();
  ASSERT_GE(candidates.size(), 3u);
  EXPECT_EQ(candidates[0]->GetUsername(), "ann");
  EXPECT_EQ(candidates[2]->GetUsername(), "cy");
  EXPECT_EQ(Pick().CardStarts(), (std::vector<int>{0, 2}));
  EXPECT_EQ(NameShown(1), "ann") << "slot 1 belongs to player 1";
  EXPECT_EQ(NameShown(2), "cy") << "slot 2 belongs to player 2";
}

TEST_F(LocalPlay, ACardWhoseProfilesCannotBeReadGivesNoStartAndTheNextCardKeepsItsOwn) {
  BootToTitle();
  // A new card in slot 1 holds no profile file at all: reading it fails.
  host::card::Insert({0, 0}, host::card::Inserted::NewFormatted);
  SaveOnCard(256, {"cy"});
  WalkToPickThroughTheCards(2);
  EXPECT_EQ(Pick().CardStarts(), (std::vector<int>{-1, 0}));
  ASSERT_FALSE(Pick().Candidates().empty());
  EXPECT_EQ(Pick().Candidates()[0]->GetUsername(), "cy");
  EXPECT_EQ(NameShown(2), "cy");
  EXPECT_EQ(MetSharedState::CardProfileList().size(), 0u) << "the card in slot 1 holds none";
}

TEST_F(LocalPlay, TheTipsRunThroughFivePagesBackToTheNumberOfPlayers) {
  WalkToPlayerCount();
  MetSharedState::Get()->localPlayers = 4;
  Tap(MetJoy::kUp);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetMultiTips1Screen"));
  EXPECT_EQ(Title(), "MULTIPLAYER TIPS 1");
  EXPECT_EQ(TextOf("tp1_title.txt"), "HOW TO PLAY MULTIPLAYER:");
  ASSERT_TRUE(FramesUntil([&] { return !Screen<MetHelpScreen>("MetHelpScreen")->GetInfo().Empty(); }));
  // The screenshot comes into the label's first and only stage, where nothing covers it.
  const Rnd::Mat* label = Rnd::Mat::Find("tp1_label.mat");
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(label->Stages().size(), 1u);
  EXPECT_TRUE(FramesUntil([&] { return label->Stages()[0].GetTex() != nullptr; }));
  for (int page = 2; page <= MetMultiTipsScreen::kPages; ++page) {
    const std::string name = "MetMultiTips" + std::to_string(page) + "Screen";
    ASSERT_TRUE(TapTo(MetJoy::kCross, name.c_str()));
    EXPECT_EQ(Title(), "MULTIPLAYER TIPS " + std::to_string(page));
  }
  EXPECT_EQ(TextOf("tp4_bumper_head.txt"), "BUMPER:");
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetLocNumPlayersScreen"));
  EXPECT_TRUE(renderer->IsVisible(Screen("MetLeftGizmoScreen")));
  EXPECT_EQ(MetSharedState::Get()->localPlayers, 4) << "the tips leave the number alone";
  // Back on the first page returns to the number of players as well. The cursor is on the last number chosen.
  Tap(MetJoy::kDown);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetMultiTips1Screen"));
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetLocNumPlayersScreen"));
}

}  // namespace
