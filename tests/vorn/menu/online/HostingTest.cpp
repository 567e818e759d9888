// Hosting a network game: the set-up screen's rows, the wait for the game manager, and editing a running session.

#include <tuple>

#include "tests/vorn/menu/online/NetRoomMenus.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/rooms/MetNetHostingScreen.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

namespace test {
namespace {

using Row = MetNetHostingScreen::Row;

// Fixture for the set-up screen, which serves two purposes. Opened without a return screen it
// configures a new session, and confirming it asks the game manager to host. Opened with the
// launch room as return screen it edits the running session: confirming sends new parameters and
// goes straight back. The tests move through the rows with the same events a player sends and read
// the button texts, the button states and the stored game parameters.
class Hosting : public NetRoomMenus {
 protected:
  void OpenHosting(const char* returnScreen = "") {
    ASSERT_TRUE(Open("MetNetHostingScreen", returnScreen));
    hosting = Screen<MetNetHostingScreen>("MetNetHostingScreen");
    ASSERT_NE(hosting, nullptr);
  }
  std::string RowText(int row) const {
    const Rnd::Button* button = hosting->Buttons().GetButton(row);
    return button && button->GetText() ? std::string(button->GetText()->PreWrapText().View()) : "<none>";
  }
  int RowState(int row) const { return hosting->Buttons().GetButton(row)->GetState(); }
  /// Moves the selection to a row with up and down.
  void SelectRow(int row) {
    // Only Down is sent, and six presses at most. A disabled row is skipped and can never be
    // selected, so without the limit this would not end; the check below then reports the row.
    for (int i = 0; i < 6 && hosting->Buttons().GetSelected() != row; ++i) Send(MetMenuEventType::Down);
    ASSERT_EQ(hosting->Buttons().GetSelected(), row);
  }

  MetNetHostingScreen* hosting = nullptr;
};

TEST_F(Hosting, ANewSessionStartsWithTheDefaultsAndTheModeSetsThePlayerLimit) {
  OpenHosting();
  EXPECT_EQ(Title(), "CONFIGURE HOST");
  EXPECT_EQ(RowText(Row::kModeRow), "GAME");
  EXPECT_EQ(RowText(Row::kSkillRow), "NORMAL");
  EXPECT_EQ(RowText(Row::kSongRow), "Random");
  EXPECT_EQ(RowText(Row::kArenaRow), "Random");
  EXPECT_EQ(RowText(Row::kPlayersRow), "4");
  EXPECT_FALSE(hosting->Levels().empty());
  // The song row offers every level plus the two entries Random and Custom.
  EXPECT_EQ(hosting->SongCount(), static_cast<int>(hosting->Levels().size()) + 2);

  // Remix mode allows two players and has no skill to choose, so one change of mode alters three
  // rows. Changing back must undo all of it.
  Send(MetMenuEventType::Right);
  EXPECT_EQ(RowText(Row::kModeRow), "REMIX");
  EXPECT_EQ(RowText(Row::kPlayersRow), "2");
  EXPECT_EQ(RowState(Row::kSkillRow), Rnd::Button::kDisabled);
  // Down skips the disabled skill row.
  Send(MetMenuEventType::Down);
  EXPECT_EQ(hosting->Buttons().GetSelected(), Row::kSongRow);
  // Up passes over the disabled skill row too; otherwise the Left that follows would not change
  // the mode.
  Send(MetMenuEventType::Up);
  Send(MetMenuEventType::Left);
  EXPECT_EQ(RowText(Row::kModeRow), "GAME");
  EXPECT_EQ(RowText(Row::kPlayersRow), "4");
  EXPECT_NE(RowState(Row::kSkillRow), Rnd::Button::kDisabled);

  // The values wrap at both ends; Custom disables the skill row.
  SelectRow(Row::kSongRow);
  // Custom is index 0 and Random comes right after it, so the first Left reaches Custom and the
  // second wraps to the last level.
  Send(MetMenuEventType::Left);
  EXPECT_EQ(hosting->SongIndex(), MetNetHostingScreen::kCustomSong);
  EXPECT_EQ(RowText(Row::kSongRow), "Custom");
  EXPECT_EQ(RowState(Row::kSkillRow), Rnd::Button::kDisabled);
  Send(MetMenuEventType::Left);
  EXPECT_EQ(hosting->SongIndex(), hosting->SongCount() - 1);
  SelectRow(Row::kArenaRow);
  // In the arena row Random itself is index 0, so a single Left already wraps to the last arena.
  Send(MetMenuEventType::Left);
  EXPECT_EQ(hosting->ArenaIndex(), hosting->ArenaCount() - 1);
  Send(MetMenuEventType::Right);
  EXPECT_EQ(hosting->ArenaIndex(), 0);
  EXPECT_LE(hosting->ArenaCount(), 5) << "four arenas at most, and random";

  // Back returns to the lobby and hosts nothing.
  Send(MetMenuEventType::Back);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  EXPECT_TRUE(Game().entered.empty());
}

TEST_F(Hosting, HostingWaitsForTheGameManagerAndEntersTheLaunchRoomOrReturnsAfterAFailure) {
  struct Case {
    bool succeeds;
    const char* next;
  };
  for (const Case c : {Case{true, "MetNetLaunchHostScreen"}, Case{false, "MetNetHostingScreen"}}) {
    // The list of requests grows with each attempt, so it is emptied to let every pass expect
    // exactly one.
    Game().entered.clear();
    OpenHosting();
    Send(MetMenuEventType::Select);
    ASSERT_TRUE(BoxOpens("net_hosting")) << c.next;
    EXPECT_EQ(Game().entered, std::vector<bool>{true});
    EXPECT_EQ(Game().GetPlayMode(), static_cast<int>(PlayMode::Net));
    // Read while the box still waits: the parameters must be complete before the game manager
    // answers.
    const GameParams& params = *Game().GetGameParams();
    EXPECT_EQ(params.kind, static_cast<int>(GameKind::Game));
    // 1 is the skill shown as NORMAL, and the 4 below is the player limit of game mode.
    EXPECT_EQ(params.difficulty, 1);
    EXPECT_EQ(params.netgame, 1);
    EXPECT_EQ(params.loadinggame, 0);
    EXPECT_EQ(params.maxplayers, 4);
    // The rows still say Random here, but the session needs a real level and arena, so both are
    // picked before hosting starts.
    EXPECT_TRUE(MetSessionTable::Contains(params.level)) << params.level;
    EXPECT_FALSE(params.arena.Empty());
    if (c.succeeds) {
      Deliver(GameConnectSuccessMsg());
    } else {
      // A failure has a box of its own, and closing that box returns to the set-up, where the
      // player can try again.
      Deliver(GameConnectFailureMsg(1));
      ASSERT_TRUE(BoxOpens("net_hosting_failed"));
      EXPECT_EQ(BoxText(), "Host attempt failed");
      Tap(MetJoy::kCross);
    }
    ASSERT_TRUE(FramesUntil([&] { return Focused(c.next); })) << c.next;
    if (c.succeeds) {
      // The launch room's own way out, so that the next case starts from the title screen again.
      Screen(c.next)->HideScreen(c.next);
      Frames(60);
    }
  }
}

TEST_F(Hosting, AnEditKeepsThePlayerLimitSendsTheNewParametersAndBackRestoresTheOldOnes) {
  GameParams running = *Game().GetGameParams();
  running.level = MetSessionTable::Names().front();
  // The last arena of the table is chosen on purpose, since it may lie beyond the four that the
  // row offers.
  running.arena = MetSessionTable::Current().back().name;
  running.kind = static_cast<int>(GameKind::Game);
  running.difficulty = 2;
  running.maxplayers = 3;
  running.netgame = 1;
  Game().SetGameParams(running);
  OpenHosting("MetNetLaunchHostScreen");
  EXPECT_EQ(RowState(Row::kPlayersRow), Rnd::Button::kDisabled);
  EXPECT_EQ(RowText(Row::kPlayersRow), "3");
  EXPECT_EQ(RowText(Row::kSkillRow), "EXPERT");
  // An arena past the fourth is still found.
  EXPECT_EQ(hosting->ArenaIndex(), static_cast<int>(MetSessionTable::Current().size()));

  // A changed skill, then back: the session keeps what it had.
  SelectRow(Row::kSkillRow);
  Send(MetMenuEventType::Left);
  EXPECT_EQ(RowText(Row::kSkillRow), "NORMAL");
  Send(MetMenuEventType::Back);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchHostScreen"); }));
  // Compares the whole set of parameters, so no other row may leave a change behind either.
  EXPECT_EQ(*Game().GetGameParams(), running);
  Screen("MetNetLaunchHostScreen")->HideScreen("MetNetLaunchHostScreen");
  Frames(60);

  // HOST in an edit sends the parameters to the guests and goes straight back.
  OpenHosting("MetNetLaunchHostScreen");
  SelectRow(Row::kSkillRow);
  Send(MetMenuEventType::Left);
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchHostScreen"); }));
  // The session already exists, so an edit must not ask the game manager to host again; the levels
  // are loaded once for the new parameters.
  EXPECT_TRUE(Game().entered.empty());
  EXPECT_EQ(Game().loadLevels, 1);
  EXPECT_EQ(Game().GetGameParams()->difficulty, 1);
  // Still 3, although a new session in game mode would start with 4.
  EXPECT_EQ(Game().GetGameParams()->maxplayers, 3);
}

TEST_F(Hosting, AnArenaBeyondTheOfferedOnesStepsDownThroughTheTableOrOnToRandom) {
  // A fifth arena, which the base album's arena row does not offer; an edit of a session held in it still finds it.
  ScriptExecString("arena_list['dunes'] = type(arena_list['grid'])(5, 'dunes', 'Dunes')");
  MetSessionTable::FillArenas();
  struct Removed {
    // Done in a destructor because a failed ASSERT returns from the test at once, and the
    // additional arena would otherwise stay for the tests that follow.
    ~Removed() {
      ScriptExecString("del arena_list['dunes']");
      MetSessionTable::FillArenas();
    }
  } removed;
  GameParams running = *Game().GetGameParams();
  running.level = MetSessionTable::Names().front();
  running.arena = "dunes";
  running.netgame = 1;
  Game().SetGameParams(running);
  for (const auto& [move, index, text] :
       {std::tuple{MetMenuEventType::Right, 0, "Random"}, std::tuple{MetMenuEventType::Left, 4, "The Void"}}) {
    OpenHosting("MetNetLaunchHostScreen");
    ASSERT_EQ(hosting->ArenaCount(), 5);
    // The row offers indices 0 to 4, so the session's arena at 5 lies just past the end. Right
    // must not go on to 6 but wraps to Random at 0, and Left steps down to 4, the last arena
    // offered.
    ASSERT_EQ(hosting->ArenaIndex(), 5);
    SelectRow(Row::kArenaRow);
    Send(move);
    EXPECT_EQ(hosting->ArenaIndex(), index);
    EXPECT_EQ(RowText(Row::kArenaRow), text);
    // Back restores the parameters, so the second pass again starts from "dunes".
    Send(MetMenuEventType::Back);
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchHostScreen"); }));
    Screen("MetNetLaunchHostScreen")->HideScreen("MetNetLaunchHostScreen");
    Frames(60);
  }
}

TEST_F(Hosting, ANetworkEventDuringTheFailureBoxMakesEveryScreenLeaveWhenItCloses) {
  OpenHosting();
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(BoxOpens("net_hosting"));
  Deliver(GameConnectFailureMsg(1));
  ASSERT_TRUE(BoxOpens("net_hosting_failed"));
  // Arrives while the box is open. It must not close the box, but it changes what happens after
  // it: the set-up would normally return, and now the error screen comes instead.
  Deliver(LobbyConnectionLostMsg());
  EXPECT_TRUE(BoxUp("net_hosting_failed")) << "the box stays while the player reads it";
  Tap(MetJoy::kCross);
  // Not the set-up again: the network error screen explains the lost lobby.
  ASSERT_TRUE(BoxOpens("net_connect_failure"));
  EXPECT_FALSE(Shown("MetNetHostingScreen"));
}

TEST_F(Hosting, ACustomSongGoesToTheRemixListsInsteadOfHosting) {
  OpenHosting();
  SelectRow(Row::kSongRow);
  Send(MetMenuEventType::Left);
  ASSERT_EQ(hosting->SongIndex(), MetNetHostingScreen::kCustomSong);
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetRemixLoadScreen"); }));
  // Nothing is hosted yet, because the player still has to choose a remix. The parameters are
  // already marked for a loaded game and the skill is set to 2, EXPERT, although a new session
  // starts with NORMAL and the row is disabled.
  EXPECT_TRUE(Game().entered.empty());
  EXPECT_EQ(Game().GetGameParams()->loadinggame, 1);
  EXPECT_EQ(Game().GetGameParams()->difficulty, 2);
}

}  // namespace
}  // namespace test
