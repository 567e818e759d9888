// The launch rooms' side panels: the player list with its boot, and the session's data.

#include "tests/vorn/menu/online/NetRoomMenus.h"
#include "vorn/core/ExprId.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/rooms/MetNetLaunchPanels.h"
#include "vorn/menu/online/rooms/MetNetLaunchRooms.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

namespace test {
namespace {

// Drives the two side panels of the launch rooms with the menus running. A test changes the
// players or the game's parameters, runs frames so that the panels take the change in, and reads
// the panels' texts back by name. The player list is reached through the host's room, because its
// boot question takes the focus from that room and gives it back; the session panel is shown
// without a room. The fixture starts each test with one ready host in slot 0, so further players
// take the slots after it.
class LaunchPanels : public NetRoomMenus {
 protected:
  // The base set-up has to run first, as the parameters and the player go into the game and
  // network it prepares. Difficulty 2 is what the session panel later shows as EXPERT.
  void SetUp() override {
    NetRoomMenus::SetUp();
    GameParams params = FirstNetGame(*Game().GetGameParams());
    params.difficulty = 2;
    Game().SetGameParams(params);
    Net().SetPlayer(0, "hostess", 2);
  }
  /// The host's room with the player list beside it.
  void OpenPlayerList() {
    ASSERT_TRUE(Open("MetNetLaunchHostScreen"));
    Send(MetMenuEventType::Left);
    Send(MetMenuEventType::Left);
    // The list replaces the session panel only a while after the PLAYER button is highlighted, so
    // wait for it before using it.
    ASSERT_TRUE(FramesUntil([&] { return Shown("MetNetLaunchPlayerScreen"); }));
    players = Screen<MetNetLaunchPlayerScreen>("MetNetLaunchPlayerScreen");
  }
  void ShowSession() {
    Screen("MetLogoScreen")->ShowScreen("MetNetLaunchSessionScreen");
    ASSERT_TRUE(FramesUntil([&] { return Shown("MetNetLaunchSessionScreen"); }));
  }
  // Changes a copy of the current parameters, so earlier changes in the same test stay in force,
  // then runs one frame for the panel to react. The plain function pointer accepts only lambdas
  // without captures.
  void ChangeParams(void (*change)(GameParams&)) {
    GameParams params = *Game().GetGameParams();
    change(params);
    Game().SetGameParams(params);
    Frame();
  }
  // A text that does not exist counts as not showing.
  static bool IsShowing(const char* name) {
    const Rnd::Text* text = Rnd::Text::Find(name);
    return text && text->Showing();
  }

  // Null until OpenPlayerList has run.
  MetNetLaunchPlayerScreen* players = nullptr;
};

TEST_F(LaunchPanels, ThePlayerListShowsThePresentPlayersAndFollowsTheirChanges) {
  Net().SetPlayer(2, "rocco", 1);
  OpenPlayerList();
  // Rows are packed: slots 0 and 2 are taken, and they fill rows 0 and 1.
  EXPECT_EQ(players->PlayerCount(), 2);
  EXPECT_EQ(TextOf("v_00_nchp_line.txt"), "hostess");
  EXPECT_EQ(TextOf("v_01_nchp_line.txt"), "rocco");
  // Not ready: a near-black name.
  EXPECT_FLOAT_EQ(Rnd::Text::Find("v_01_nchp_line.txt")->Color().z, 0.01f);
  EXPECT_EQ(players->HelpTexts().front(), "<FC> n <F1> to launch");

  // The highlight stops at both ends: Up on row 0 stays there, and the second Down stays on row 1.
  Send(MetMenuEventType::Up);
  EXPECT_EQ(players->Selected(), 0);
  Send(MetMenuEventType::Down);
  EXPECT_EQ(players->Selected(), 1);
  Send(MetMenuEventType::Down);
  EXPECT_EQ(players->Selected(), 1);

  // A join takes the highlight back to the host.
  Net().SetPlayer(1, "zed", 2);
  Frame();
  EXPECT_EQ(players->PlayerCount(), 3);
  EXPECT_EQ(players->Selected(), 0);
  EXPECT_EQ(TextOf("v_01_nchp_line.txt"), "zed");
}

TEST_F(LaunchPanels, TheHostBootsOnlyThePlayerNamedInTheQuestion) {
  Net().SetPlayer(2, "rocco", 2);
  OpenPlayerList();
  // The host's own row cannot be booted.
  Send(MetMenuEventType::Square);
  Frames(60);
  EXPECT_TRUE(Focused("MetNetLaunchHostScreen"));

  // The boots are the ids expected to reach the network; the player in slot 2 is booted as 102.
  struct Case {
    bool leavesDuringQuestion;
    std::vector<int> boots;
  };
  for (const Case& c : {Case{true, {}}, Case{false, {102}}}) {
    Net().boots.clear();
    Net().SetPlayer(2, "rocco", 2);
    Frame();
    Send(MetMenuEventType::Down);
    ASSERT_EQ(players->Selected(), 1);
    Send(MetMenuEventType::Square);
    ASSERT_TRUE(BoxOpens("boot_check"));
    EXPECT_EQ(BoxText(), "Are you sure you want to give rocco the boot?");
    // The newcomer now stands in row 1, where rocco was when the question opened. Booting by row
    // would hit the wrong player, so no boot at all is expected.
    if (c.leavesDuringQuestion) {
      Net().SetPlayer(2, nullptr, 0);
      Net().SetPlayer(3, "newcomer", 2);
    }
    // The question opens on NO, as the bare confirm further down shows, so YES needs a step to the
    // right first.
    Tap(MetJoy::kRight);
    Tap(MetJoy::kCross);
    ASSERT_TRUE(BoxOpens("boot_done"));
    // The box says this in both cases; only the recorded boots tell them apart.
    EXPECT_EQ(BoxText(), "rocco was booted successfully.");
    EXPECT_EQ(Net().boots, c.boots);
    Tap(MetJoy::kCross);
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchHostScreen"); }));
    ASSERT_TRUE(FramesUntil([&] { return Shown("MetNetLaunchPlayerScreen"); }));
    // Clears the newcomer, so that rocco is again the one in row 1 on the next pass.
    Net().SetPlayer(3, nullptr, 0);
  }

  // NO boots nobody and returns to the room.
  Net().boots.clear();
  Net().SetPlayer(2, "rocco", 2);
  Frame();
  Send(MetMenuEventType::Down);
  Send(MetMenuEventType::Square);
  ASSERT_TRUE(BoxOpens("boot_check"));
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchHostScreen"); }));
  EXPECT_TRUE(Net().boots.empty());

  // Only NO keeps the player: a question closed without a choice boots as YES does.
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetNetLaunchPlayerScreen"); }));
  Send(MetMenuEventType::Down);
  Send(MetMenuEventType::Square);
  ASSERT_TRUE(BoxOpens("boot_check"));
  // Closes the question without any button having been pressed.
  players->HideScreen("MetMsgScreen");
  ASSERT_TRUE(BoxOpens("boot_done"));
  EXPECT_EQ(Net().boots, std::vector<int>{102});
}

TEST_F(LaunchPanels, TheSessionPanelShowsTheGameAndLooksUpOnlyNamesOfThisDisc) {
  Net().SetPlayer(1, "zed", 1);
  Net().SetPlayer(3, "rocco", 2);
  ShowSession();
  const GameParams params = *Game().GetGameParams();
  EXPECT_EQ(TextOf("nchg_level_val.txt"), std::string(ScriptEvalString(ExprId::LevelName, params.level).View()));
  EXPECT_EQ(TextOf("nchg_arena_val.txt"), std::string(ScriptEvalString(ExprId::ArenaName, params.arena).View()));
  EXPECT_EQ(TextOf("nchg_mode_val.txt"), "GAME");
  EXPECT_EQ(TextOf("nchg_skill_val.txt"), "EXPERT");
  EXPECT_FALSE(IsShowing("nchg_netspeed.txt")) << "the host has no ping";
  // Slots 0, 1 and 3: three rows, the fourth hidden.
  EXPECT_EQ(TextOf("nchg_player_01.txt"), "hostess");
  EXPECT_EQ(TextOf("nchg_player_02.txt"), "zed");
  EXPECT_EQ(TextOf("nchg_player_03.txt"), "rocco");
  EXPECT_FALSE(IsShowing("nchg_player_04.txt"));

  // What the host sends is checked against the disc's tables.
  ChangeParams([](GameParams& p) {
    p.difficulty = 7;
    p.arena = "bogus']+crash()+['";
  });
  // Neither value is known to the disc, so both cells go empty and the panel carries on.
  EXPECT_EQ(TextOf("nchg_skill_val.txt"), "");
  EXPECT_EQ(TextOf("nchg_arena_val.txt"), "");
  ChangeParams([](GameParams& p) { p.kind = static_cast<int>(GameKind::Jam); });
  EXPECT_EQ(TextOf("nchg_mode_val.txt"), "REMIX");
  EXPECT_FALSE(IsShowing("nchg_skill.txt"));
  ChangeParams([](GameParams& p) {
    p.kind = static_cast<int>(GameKind::Game);
    p.loadinggame = 1;
    p.custom = "Night Mix";
  });
  EXPECT_EQ(TextOf("nchg_level_val.txt"), "Night Mix");
  // The difficulty is still 7 from the earlier change; a loaded custom game shows this word
  // instead of a skill name.
  EXPECT_EQ(TextOf("nchg_skill_val.txt"), "Custom");
  // A level that the disc lacks leaves everything as it was.
  ChangeParams([](GameParams& p) {
    p.level = "nowhere";
    p.custom = "Other";
  });
  // The new custom name is not taken over either: an unknown level stops the whole update, not
  // just its own cell.
  EXPECT_EQ(TextOf("nchg_level_val.txt"), "Night Mix");
}

}  // namespace
}  // namespace test
