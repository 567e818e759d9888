// The lobby on the sample disc's menus: its buttons and the panels beside them, the game lists, the game search and
// the players of the room, over a network manager whose lists the tests set.

#include "tests/vorn/menu/ScreenTest.h"
#include "tests/vorn/menu/online/LobbyScreens.h"
#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/online/MetNetGamesScreens.h"
#include "vorn/menu/online/MetNetMainPlayersScreen.h"
#include "vorn/menu/online/MetNetMainScreen.h"
#include "vorn/menu/online/MetNetSearchingScreen.h"
#include "vorn/net/lobby/LobbyLists.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/profile/avatar/VornAppearance.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/script/ScriptEval.h"

namespace {

using Status = GameInfo::Status;

// Runs the lobby's screens against a network manager whose lists the tests write. A test describes
// games as Listed rows, which Game turns into the lobby's own records; SetGames hands them over
// and runs a frame, after which the cells, pictures and selection are read back. Player looks
// travel as text, so a test decides through that text whether a rank and an avatar can appear. The
// lobby holds back a button's panel until the highlight has rested, so tests wait for the pending
// flag to clear before they confirm. Later fields have defaults, so a row names only what matters
// to its test.
struct Listed {
  int world;
  ZuStr level;
  int status = GameInfo::kOpen;
  int players = 2;
  int kind = 1;
  int difficulty = 1;
  int loading = 0;
};

// The limit is fixed at four players, so a game with one player reads "1/4" in the join cell.
GameInfo Game(const Listed& listed) {
  GameInfo game;
  game.lobrinWorldID = listed.world;
  game.params.level = listed.level;
  game.params.kind = listed.kind;
  game.params.difficulty = listed.difficulty;
  game.params.loadinggame = listed.loading;
  game.params.maxplayers = 4;
  game.numPlayers = listed.players;
  game.status = listed.status;
  return game;
}

LobbyPlayerEntry InRoom(const char* name, const ZuStr& stats = "") {
  LobbyPlayerEntry entry;
  entry.screenName = name;
  entry.stats = stats;
  return entry;
}

// The default stats are not the text of a look, so such a player is listed by name but gets
// neither rank nor avatar.
NetPlayerInfo Player(const char* name, const ZuStr& stats = "screen name stats") {
  return {.accountId = 1, .screenName = name, .stats = stats, .connection = 0};
}

/// The lobby's text of a player's look.
ZuStr StatsOf(const char* name, int skillStatus) {
  VornAppearance look;
  look.SetUsername(name);
  look.SetSkillStatus(skillStatus);
  ZuStr text;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void.
  EXPECT_TRUE(look.ToText(text));
  return text;
}

// Gives null both for an unknown material and for a stage it does not have, so a comparison with a
// real texture fails instead of reading past the stages.
const Rnd::Tex* StageTex(const char* mat, int stage) {
  const Rnd::Mat* found = Rnd::Mat::Find(mat);
  if (!found || stage >= std::ssize(found->Stages())) return nullptr;
  return found->Stages()[stage].GetTex();
}

class Lobby : public test::LobbyScreens {
 protected:
  void SetUp() override {
    LobbyScreens::SetUp();
    ASSERT_TRUE(AddStandIn("MetNetLaunchClientScreen"));
    ASSERT_FALSE(MetSessionTable::Names().empty());
    level = MetSessionTable::Names().front();
    main = Screen<MetNetMainScreen>("MetNetMainScreen");
    games = Screen<MetNetMainGamesScreen>("MetNetMainGamesScreen");
  }
  void SetGames(const std::vector<Listed>& listed) {
    std::vector<GameInfo> list;
    for (const Listed& one : listed) list.push_back(Game(one));
    net.SetGames(std::move(list));
    Frame();
  }
  // World ids in the order of the screen's list, which is how the tests check sorting and tell
  // games apart.
  std::vector<int> Worlds(const MetNetChooseGames& screen) const {
    std::vector<int> worlds;
    for (const GameInfo& game : screen.Games()) worlds.push_back(game.lobrinWorldID);
    return worlds;
  }
  /// The four cells of a row of the lobby's table.
  static std::vector<std::string> Row(int row, const char* prefix = "ncg") {
    std::vector<std::string> cells;
    for (const char* cell : {"join", "mode", "skill", "song"})
      cells.push_back(TextOf(MakeString("v_%02d_%s_%s.txt", row, prefix, cell)));
    return cells;
  }
  void EnterLobby() {
    Open("MetNetMainScreen");
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  }
  /// Confirms the lobby button and waits for its panel to take the focus.
  void FocusPanel(int downs, const char* panel) {
    // The steps count from the button highlighted now, so 0 takes the panel already beside it and
    // 3 from JOIN reaches the players.
    for (int i = 0; i < downs; ++i) Tap(MetJoy::kDown);
    ASSERT_TRUE(FramesUntil([&] { return !main->PanelPending() && Shown(panel); }));
    ASSERT_TRUE(TapTo(MetJoy::kCross, panel));
  }
  bool BoxShown() const { return Shown("MetMsgScreen"); }

  ZuStr level;
  MetNetMainScreen* main = nullptr;
  MetNetMainGamesScreen* games = nullptr;
};

TEST_F(Lobby, ThePanelFollowsTheHighlightOnlyOnceItHasRested) {
  net.chatroom = "THE LOUNGE";
  EnterLobby();
  EXPECT_EQ(Title(), "THE LOUNGE");
  EXPECT_TRUE(Shown("MetNetMainGamesScreen"));
  EXPECT_EQ(main->Buttons().GetSelected(), MetNetMainScreen::kJoin);

  // Two quick moves from JOIN end on FIND. The old panel goes with the first one, but the new one
  // must still be pending a little later and come only once the highlight has rested.
  Tap(MetJoy::kDown);
  Tap(MetJoy::kDown);
  EXPECT_TRUE(main->SubScreen().Empty()) << "each move hides the panel at once";
  FramesFor(60);
  EXPECT_TRUE(main->PanelPending());
  EXPECT_FALSE(Shown("MetNetMainGizmoPanel"));
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetNetMainGizmoPanel"); }));
  auto* gizmo = Screen<MetNetMainGizmoPanel>("MetNetMainGizmoPanel");
  EXPECT_EQ(gizmo->PanelPrefix(), "nmi_find");
  EXPECT_EQ(TextOf("nmi_find_instruct.txt"),
            "Custom search all games and remixes on the VornNet.  X button to set search parameters.");

  // SWAP DISC shows the options picture with its own words.
  for (int i = 0; i < 4; ++i) Tap(MetJoy::kDown);
  // FIND and SWAP DISC share one panel screen, so its being shown proves nothing by itself; the
  // pending flag must have cleared too.
  ASSERT_TRUE(FramesUntil([&] { return !main->PanelPending() && Shown("MetNetMainGizmoPanel"); }));
  EXPECT_EQ(main->Buttons().GetSelected(), MetNetMainScreen::kSwapDisc);
  EXPECT_EQ(gizmo->PanelPrefix(), "nmi_options");
  EXPECT_EQ(gizmo->InstructText(), "X button to load songs from another Vornatica Disc.");
}

TEST_F(Lobby, FindLeavesForTheSearchAndBackFromTheLobbyStartsAgainAtJoin) {
  EnterLobby();
  Tap(MetJoy::kDown);
  Tap(MetJoy::kDown);
  ASSERT_TRUE(FramesUntil([&] { return !main->PanelPending(); }));
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetNetSearchingScreen"));
  // Back from the search keeps FIND and its panel.
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetNetMainScreen"));
  // Coming back from a screen that the lobby opened keeps the button, while leaving the lobby
  // itself by Back, as below, makes the next entry start at JOIN.
  EXPECT_EQ(main->Buttons().GetSelected(), MetNetMainScreen::kFind);
  EXPECT_EQ(main->SubScreen(), "MetNetMainGizmoPanel");

  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetNetWelcomeScreen"));
  EnterLobby();
  EXPECT_EQ(main->Buttons().GetSelected(), MetNetMainScreen::kJoin);
  EXPECT_EQ(main->SubScreen(), "MetNetMainGamesScreen");
}

TEST_F(Lobby, ChatAndRefreshReachThePanelsOnlyWhileTheHighlightRests) {
  EnterLobby();
  Tap(MetJoy::kL1);
  EXPECT_EQ(net.refreshes, 1) << "the games panel asks the lobby";
  Tap(MetJoy::kCircle);
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetNetMainScreen") << "the chat returns here";
  // The chat's on-screen keyboard opens; back returns to the lobby.
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetKeyboardScreen"); }));
  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  // Cleared so that the check at the end can tell whether the second press of Circle reached the
  // chat.
  MetSharedState::Get()->nextScreen = "";
  Tap(MetJoy::kDown);
  Tap(MetJoy::kL1);
  Tap(MetJoy::kCircle);
  // The move down left a panel pending, so neither press had an effect: the refresh count is still
  // 1 from the first press.
  EXPECT_TRUE(main->PanelPending());
  EXPECT_EQ(net.refreshes, 1);
  EXPECT_TRUE(MetSharedState::Get()->nextScreen.Empty());
}

TEST_F(Lobby, OptionsAndSwapDiscLeaveTheLobbyForTheirScreens) {
  const struct {
    int button;
    const char* screen;
  } cases[] = {{MetNetMainScreen::kOptions, "MetConfigOptionsButtonsScreen"},
               {MetNetMainScreen::kSwapDisc, "MetExpansionPakScreen"}};
  for (const auto& c : cases) {
    EnterLobby();
    while (main->Buttons().GetSelected() != c.button) Tap(MetJoy::kDown);
    ASSERT_TRUE(FramesUntil([&] { return !main->PanelPending(); }));
    Tap(MetJoy::kCross);
    // The disc swap opens its own notice first.
    ASSERT_TRUE(FramesUntil([&] { return renderer->IsVisible(Screen(c.screen)) && !renderer->IsVisible(main); }))
        << c.screen;
    // Takes down whatever this pass opened, the notice included, so that the next pass can enter
    // the lobby again.
    for (const char* shown : {c.screen, "MetMsgScreen"}) renderer->RemoveScreen(Screen(shown));
  }
}

TEST_F(Lobby, TheGamesPanelListsOpenGamesFirstAndDimsWhatCannotBeJoined) {
  SetGames({{1, level}, {2, level, GameInfo::kFull, 4}, {3, level, GameInfo::kOpen, 1}, {4, level, GameInfo::kMarked}});
  EnterLobby();
  ASSERT_TRUE(FramesUntil([&] { return Worlds(*games).size() == 4; }));
  // Open games come first, then the full one, then the marked one. Among open games the later in
  // the lobby's list leads, so 3 stands before 1.
  EXPECT_EQ(Worlds(*games), (std::vector<int>{3, 1, 2, 4}));
  const std::string song(ScriptEvalString(ExprId::LevelName, level).View());
  const std::string abbreviated(ScriptEvalString(ExprId::LevelAbbrevName, level).View());
  const auto row = Row(0);
  // The song cell is checked apart, as it may hold either the full name or the abbreviated one.
  EXPECT_EQ((std::vector<std::string>(row.begin(), row.end() - 1)), (std::vector<std::string>{"1/4", "GAME", "NORM"}));
  EXPECT_TRUE(row[3] == song || row[3] == abbreviated) << row[3];
  EXPECT_EQ(Row(2)[0], "FULL");
  EXPECT_EQ(Row(3)[0], "BUSY");

  // A remix, a remix loaded from a card, a song of another disc and a skill the lobby should not send.
  SetGames({{5, level, 0, 2, 2}, {6, level, 0, 2, 1, 0, 1}, {7, "elsewhere"}, {8, level, 0, 2, 1, 9}});
  // All four keep the plain reversed order, the one from another disc included, so row 0 is world
  // 8 and row 3 is world 5.
  EXPECT_EQ(Worlds(*games), (std::vector<int>{8, 7, 6, 5}));
  // Difficulty 9 has no name, so the skill cell stays empty and the game is listed all the same.
  EXPECT_EQ(Row(0)[2], "");
  EXPECT_EQ(Row(1)[3], "from original Disc");
  // The game came in as open; the panel gives its own entry this status when the level is not on
  // the disc.
  EXPECT_EQ(games->Games()[1].status, MetNetChooseGames::kNotOnDisc);
  EXPECT_EQ(Row(2)[2], "CUST");
  EXPECT_EQ(Row(2)[3].front(), '*');
  EXPECT_EQ((std::vector<std::string>{Row(3)[1], Row(3)[2]}), (std::vector<std::string>{"REMIX", ""}));
}

TEST_F(Lobby, AGameWhoseNamesAreNotPlainIsListedDimmedAndCannotBeJoined) {
  // As the lobby lists them: one with a level name that would break out of a script expression, one with such an
  // arena beside a level of this disc.
  const std::string unsafeArena = std::string(level.View()) + "/do')+x('me/01240";
  // Built from encoded names instead of Listed rows, since the arena has to come in through the
  // name and Listed has no field for it.
  std::vector<GameInfo> list;
  for (const auto& [world, name] : {std::pair(1, std::string("club')+x('/dome/01240")), std::pair(2, unsafeArena)})
    list.push_back(*DecodeGameName({world, ZuStr(name), 1, 1}));
  net.SetGames(std::move(list));
  EnterLobby();
  FocusPanel(0, "MetNetMainGamesScreen");
  ASSERT_EQ(Worlds(*games), (std::vector<int>{2, 1}));
  // The font of the disabled state is what dims a row, so comparing fonts proves the dimming.
  const Rnd::Font* dim = Rnd::Button::Find("ncg_font_ex.but")->GetStateFont(Rnd::Button::kDisabled);
  for (int row : {0, 1}) {
    EXPECT_EQ(games->Games()[row].status, MetNetChooseGames::kNotOnDisc) << row;
    EXPECT_EQ(Row(row)[3], "from original Disc") << row;
    EXPECT_EQ(Rnd::Text::Find(MakeString("v_%02d_ncg_song.txt", row))->GetFont(), dim) << row;
    while (games->Table()->GetSelected() != row) Tap(MetJoy::kDown);
    Tap(MetJoy::kCross);
    // A few frames give a joining box the time to appear before the test says that none did.
    Frames(5);
    EXPECT_FALSE(BoxShown()) << row;
  }
  EXPECT_EQ(TextOf("ncg_artist_tit.txt"), "from original Disc");
}

TEST_F(Lobby, EnteringTheGamesPanelUnlightsItAndTheNextListSteadiesIt) {
  SetGames({{1, level}});
  // While the panel slides in, nothing has asked for a refresh: the column heads show, and not the refresh text.
  Open("MetNetMainScreen");
  ASSERT_TRUE(FramesUntil([&] { return games->IsEntering(); }));
  EXPECT_TRUE(Rnd::View::Find("ncg_titles.view")->Showing());
  EXPECT_FALSE(Rnd::Text::Find("ncg_refresh.txt")->Showing());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  FocusPanel(0, "MetNetMainGamesScreen");
  EXPECT_TRUE(games->IsLit());
  // A refresh starts the blink, which hides the column heads until the new list has come.
  Tap(MetJoy::kL1);
  ASSERT_TRUE(games->IsBlinking());
  ASSERT_FALSE(Rnd::View::Find("ncg_titles.view")->Showing());
  // Entering again leaves the blink's look as it is; the list that the entry asks for ends it.
  games->Enter();
  // Entry clears the lit state at once but does not touch the blink, so for now the heads stay
  // hidden.
  EXPECT_FALSE(games->IsLit());
  EXPECT_FALSE(Rnd::View::Find("ncg_titles.view")->Showing());
  ASSERT_TRUE(FramesUntil([] { return Rnd::View::Find("ncg_titles.view")->Showing(); }));
  EXPECT_FALSE(Rnd::Text::Find("ncg_refresh.txt")->Showing());
}

TEST_F(Lobby, TheGamesPanelFollowsItsGameAcrossRefreshesAndGivesUpTheFocusWhenItHasGone) {
  SetGames({{1, level}, {2, level}});
  EnterLobby();
  FocusPanel(0, "MetNetMainGamesScreen");
  // While the panel has the focus, JOIN is drawn plain; it is highlighted again once the focus is
  // back in the lobby.
  EXPECT_EQ(main->Buttons().GetButton(MetNetMainScreen::kJoin)->GetState(), Rnd::Button::kPlain);
  Tap(MetJoy::kDown);
  // The list is reversed to 2, 1, so one step down lands on world 1, and that is the game whose
  // players are now watched.
  EXPECT_EQ(games->SelectedGame()->lobrinWorldID, 1);
  EXPECT_EQ(net.watched, 1);

  // Only the selected game's players are named.
  net.SetGamePlayers(2, {Player("Zed")});
  Frame();
  // These were the players of world 2, which is not selected, so no name may appear.
  EXPECT_FALSE(Rnd::Text::Find("ncg_player_01.txt")->Showing());
  net.SetGamePlayers(1, {Player("Ann", StatsOf("Ann", 1)), Player("Bob")});
  Frame();
  EXPECT_TRUE(Rnd::Text::Find("ncg_player_02.txt")->Showing());
  EXPECT_EQ(TextOf("ncg_player_02.txt"), "Bob");
  // The first row's material has no zero before its number; the rank picture counts the skill status from 1.
  EXPECT_TRUE(Rnd::Mesh::Find("ncg_rank_01.mesh")->Showing());
  EXPECT_EQ(StageTex("ncg_rank_1.mat", 0), Rnd::Tex::Find("rank_2_hi.bmp"));
  EXPECT_FALSE(Rnd::Mesh::Find("ncg_rank_02.mesh")->Showing()) << "no look, no rank";

  SetGames({{1, level}, {3, level}, {2, level}});
  EXPECT_EQ(Worlds(*games), (std::vector<int>{2, 3, 1}));
  // World 1 has moved from row 1 to row 2, and the selection moved with it.
  EXPECT_EQ(games->Table()->GetSelected(), 2);
  SetGames({{2, level}, {3, level}});
  // World 1 is no longer listed. The panel does not pass the selection to a neighbour: it gives
  // the focus back and stops watching.
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  EXPECT_EQ(games->GetListState(), MetNetChooseGames::kEntered);
  EXPECT_EQ(net.watched, -1);
  EXPECT_EQ(main->Buttons().GetButton(MetNetMainScreen::kJoin)->GetState(), Rnd::Button::kHighlighted);

  // Back does the same.
  FocusPanel(0, "MetNetMainGamesScreen");
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetNetMainScreen"));
  EXPECT_TRUE(Shown("MetNetMainGamesScreen"));
  // Leaving by Back drops the selection to the first row.
  EXPECT_EQ(games->Table()->GetSelected(), 0);
}

TEST_F(Lobby, JoiningEntersTheConfirmedGameAndAFailureReturnsToTheLobby) {
  SetGames({{1, level}, {2, level, GameInfo::kFull}, {3, "elsewhere"}});
  EnterLobby();
  FocusPanel(0, "MetNetMainGamesScreen");
  // A game of another disc sorts like an open one and leads as the latest; the full game goes
  // last.
  EXPECT_EQ(Worlds(*games), (std::vector<int>{3, 1, 2}));
  // A game of another disc and a full one cannot be joined.
  for (int row : {0, 2}) {
    while (games->Table()->GetSelected() != row) Tap(row ? MetJoy::kDown : MetJoy::kUp);
    Tap(MetJoy::kCross);
    Frames(5);
    EXPECT_FALSE(BoxShown()) << row;
  }
  // The loop ended on row 2, so one step up selects world 1, the only game here that can be
  // joined.
  Tap(MetJoy::kUp);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("net_joining"));
  // The list changes while the lobby leaves; the confirmed game is joined all the same.
  SetGames({{4, level}});
  ASSERT_TRUE(FramesUntil([&] { return !Manager().netEntries.empty(); }));
  // World 1 was confirmed and is what the manager gets, although the list holds only world 4 by
  // now.
  EXPECT_EQ(Manager().netOptions, std::vector<int>{1});
  EXPECT_EQ(Manager().netEntries, std::vector<bool>{false});
  EXPECT_EQ(Manager().GetPlayMode(), static_cast<int>(PlayMode::Net));
  // The lobby has stopped the game list by the time the join begins.
  EXPECT_FALSE(net.gameListOn);
  EXPECT_FALSE(Shown("MetNetMainScreen"));

  const struct {
    int reason;
    const char* text;
  } failures[] = {{2, "Sorry, you have been booted.  Please try another game."}, {1, "Join attempt failed."}};
  for (const auto& failure : failures) {
    renderer->Receive(GameConnectFailureMsg(failure.reason));
    ASSERT_TRUE(Asked("net_join_fail"));
    EXPECT_EQ(BoxText(), failure.text);
    Tap(MetJoy::kCross);
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen") && Shown("MetNetMainGamesScreen"); }));
    // Each pass ends by joining again, so the next failure, and after the loop the success, has an
    // attempt to answer.
    FocusPanel(0, "MetNetMainGamesScreen");
    Tap(MetJoy::kCross);
    ASSERT_TRUE(Showing("net_joining"));
  }
  renderer->Receive(GameConnectSuccessMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchClientScreen"); }));
}

TEST_F(Lobby, TheSearchResultsShowTheSongOrSayWhyNot) {
  ASSERT_TRUE(AddStandIn("MetNetChatMainScreen"));
  // An empty list says nothing about matches while the page is still on its way, so the no-match
  // text must wait for it.
  net.gameListPending = true;
  Open("MetNetSortedGamesScreen");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetSortedGamesScreen"); }));
  EXPECT_EQ(Title(), "VORNNET GAMES HUB");
  EXPECT_TRUE(net.gameListOn);
  EXPECT_EQ(net.onePages.back(), true);
  EXPECT_FALSE(Rnd::Text::Find("nsh_no_match.txt")->Showing()) << "nothing in its place while the page is pending";
  net.gameListPending = false;
  // Set to a game that is not listed, so that the -1 below can only come from the screen itself.
  net.watched = 7;
  SetGames({});
  EXPECT_TRUE(Rnd::Text::Find("nsh_no_match.txt")->Showing());
  EXPECT_EQ(net.watched, -1) << "no game is named while none is selected";

  SetGames({{3, "elsewhere"}});
  // The only game is selected at once, and it is from another disc: the notice shows and the
  // song's title stays empty.
  EXPECT_TRUE(Rnd::Text::Find("nsh_wrong_disc.txt")->Showing());
  EXPECT_EQ(TextOf("nsh_level_tit.txt"), "");
  SetGames({{3, "elsewhere"}, {5, level}});
  auto* sorted = Screen<MetNetSortedGamesScreen>("MetNetSortedGamesScreen");
  // World 5 enters above world 3, which therefore moves from row 0 to row 1.
  EXPECT_EQ(Worlds(*sorted), (std::vector<int>{5, 3}));
  EXPECT_EQ(sorted->Table()->GetSelected(), 1) << "the selection stays with its game";
  Tap(MetJoy::kUp);
  EXPECT_FALSE(Rnd::Text::Find("nsh_wrong_disc.txt")->Showing());
  // Built from the same script lookups as the screen's text, joined as genre, dash, tempo and
  // "bpm", so the check does not depend on which song comes first.
  EXPECT_EQ(TextOf("nsh_genre-bpm_pre.txt"), std::string(ScriptEvalString(ExprId::LevelGenre, level).View()) + " - " +
                                                 std::string(ScriptEvalString(ExprId::LevelTempo, level).View()) +
                                                 " bpm");
  // The song's pictures show once they have loaded.
  ASSERT_TRUE(FramesUntil([&] { return Rnd::Mesh::Find("nsh_label.mesh")->Showing(); }));

  // A player whose look the lobby knows has a rank and an avatar with the name burned on it; one without has neither.
  net.SetGamePlayers(5, {Player("Bob"), Player("Ann", StatsOf("Ann", 0))});
  Frame();
  EXPECT_EQ(TextOf("nsh_player_01.txt"), "Bob");
  EXPECT_FALSE(Rnd::Mesh::Find("nsh_rank_01.mesh")->Showing());
  EXPECT_FALSE(Rnd::Mesh::Find("nsh_vorn01.mesh")->Showing());
  EXPECT_TRUE(Rnd::Mesh::Find("nsh_rank_02.mesh")->Showing());
  // Skill status 0 gives the first rank picture, as the pictures count from 1.
  EXPECT_EQ(StageTex("nsh_rank_02.mat", 0), Rnd::Tex::Find("rank_1_hi.bmp"));
  EXPECT_TRUE(Rnd::Mesh::Find("nsh_vorn02.mesh")->Showing());
  // The name textures count from 0, so the second row uses number 1.
  EXPECT_EQ(StageTex("nsh_char_02.mat", 1), GetPersonaNameTexture(1));

  // A list that empties under a game from another disc shows the no-match text and leaves the disc notice up.
  SetGames({{3, "elsewhere"}});
  ASSERT_TRUE(Rnd::Text::Find("nsh_wrong_disc.txt")->Showing());
  SetGames({});
  EXPECT_TRUE(Rnd::Text::Find("nsh_wrong_disc.txt")->Showing());
  EXPECT_TRUE(Rnd::Text::Find("nsh_no_match.txt")->Showing());

  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetNetSearchingScreen"));
  // The screen turned the list on when it opened and turns it off when it leaves.
  EXPECT_FALSE(net.gameListOn);
}

TEST_F(Lobby, TheSearchStepsItsCriteriaWithWrapAroundAndHandsThemToTheLobby) {
  Open("MetNetSearchingScreen");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetSearchingScreen"); }));
  auto* search = Screen<MetNetSearchingScreen>("MetNetSearchingScreen");
  EXPECT_EQ(Title(), "VORNNET GAME SEARCH");
  EXPECT_EQ(TextOf("ns_mode.but.txt"), "ALL MODES");
  EXPECT_EQ(TextOf("ns_levelname.txt"), "ALL SONGS");
  // The skill row counts only for games; up and down pass it by.
  EXPECT_EQ(search->Buttons().GetButton(MetNetSearchingScreen::kSkillRow)->GetState(), Rnd::Button::kDisabled);
  Tap(MetJoy::kDown);
  // One step goes from the mode past the disabled skill row to the song.
  EXPECT_EQ(search->Buttons().GetSelected(), MetNetSearchingScreen::kLevelRow);
  ASSERT_FALSE(search->Levels().empty());
  Tap(MetJoy::kLeft);
  // Index 0 is ALL SONGS and index n is the song at n - 1, so the last song's index equals the
  // number of songs.
  EXPECT_EQ(search->LevelIndex(), static_cast<int>(search->Levels().size())) << "ALL SONGS wraps to the last song";
  const ZuStr chosen = search->Levels().back();
  EXPECT_EQ(TextOf("ns_levelname.txt"), std::string(ScriptEvalString(ExprId::LevelName, chosen).View()));
  EXPECT_TRUE(Rnd::Mesh::Find("ns_logo.mesh")->Showing());

  // The skill row is still passed by, so down from the song wraps to the mode. There, left from
  // ALL MODES gives REMIX, and two steps right pass ALL MODES again and reach GAME.
  Tap(MetJoy::kDown);
  Tap(MetJoy::kLeft);
  EXPECT_EQ(TextOf("ns_mode.but.txt"), "REMIX");
  Tap(MetJoy::kRight);
  Tap(MetJoy::kRight);
  EXPECT_EQ(TextOf("ns_mode.but.txt"), "GAME");
  EXPECT_NE(search->Buttons().GetButton(MetNetSearchingScreen::kSkillRow)->GetState(), Rnd::Button::kDisabled);
  // Read after the change of mode, which may have changed the songs on offer. The chosen song may
  // be missing now, and in that case the index must have gone back to 0.
  const auto& levels = search->Levels();
  const bool kept = std::find(levels.begin(), levels.end(), chosen) != levels.end();
  EXPECT_EQ(search->LevelIndex() != 0, kept) << "a chosen song keeps its place only while it can be searched for";
  Tap(MetJoy::kDown);
  EXPECT_EQ(search->Buttons().GetSelected(), MetNetSearchingScreen::kSkillRow);
  // Left from the first skill entry wraps to the last one.
  Tap(MetJoy::kLeft);
  EXPECT_EQ(TextOf("ns_skill.but.txt"), "EXPERT");

  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetSortedGamesScreen"); }));
  ASSERT_EQ(net.filters.size(), 1u);
  const std::string sent = search->LevelIndex() ? std::string(levels[search->LevelIndex() - 1].View()) : "";
  // EXPERT is entry 3 of the skill row but goes to the lobby as 2, the difficulty number that
  // games carry.
  EXPECT_EQ(net.filters[0], (test::LobbyNetManager::Filter{1, 2, sent}));

  // Back from the results finds the same criteria.
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetNetSearchingScreen"));
  EXPECT_EQ(search->ModeIndex(), MetNetSearchingScreen::kGameMode);
  EXPECT_EQ(search->SkillIndex(), 3);
}

TEST_F(Lobby, ThePlayersPanelKeepsTheHighlightOnItsNameAndOnlyInforms) {
  VornAppearance look;
  look.SetUsername("Bea");
  look.SetSkillStatus(1);
  ZuStr stats;
  ASSERT_TRUE(look.ToText(stats));
  net.SetRoomPlayers({InRoom("Ann", "screen name stats"), InRoom("Bea", stats), InRoom("Cid", "")});
  EnterLobby();
  FocusPanel(3, "MetNetMainPlayersScreen");
  auto* players = Screen<MetNetMainPlayersScreen>("MetNetMainPlayersScreen");
  EXPECT_TRUE(net.playerPolling);
  // Ann's stats are not a look, so her name appears without an avatar; Bea's are, so one step down
  // brings up avatar and rank.
  EXPECT_EQ(TextOf("nmp_vornname_pre.txt"), "Ann");
  EXPECT_FALSE(Rnd::Mesh::Find("nmp_vorn.mesh")->Showing());
  Tap(MetJoy::kDown);
  EXPECT_EQ(TextOf("nmp_vornname_pre.txt"), "Bea");
  EXPECT_TRUE(Rnd::Mesh::Find("nmp_vorn.mesh")->Showing());
  EXPECT_TRUE(Rnd::Mesh::Find("nmp_rank_pre.mesh")->Showing());

  // Bea is now listed twice, in rows 1 and 2; the highlight takes the first of them.
  net.SetRoomPlayers({InRoom("Cid", ""), InRoom("Bea", stats), InRoom("Bea", ""), InRoom("Ann", "")});
  Frame();
  EXPECT_EQ(players->List()->GetSelected(), 1);
  net.SetRoomPlayers({InRoom("Cid", ""), InRoom("Ann", "")});
  Frame();
  // The highlighted name has left the room, so the highlight goes to the first row.
  EXPECT_EQ(players->List()->GetSelected(), 0);
  Tap(MetJoy::kUp);
  EXPECT_EQ(players->List()->GetSelected(), 0);
  Tap(MetJoy::kCross);
  EXPECT_TRUE(Focused("MetNetMainPlayersScreen")) << "confirm does nothing";
  Tap(MetJoy::kL1);
  EXPECT_EQ(net.refreshes, 1);

  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetNetMainScreen"));
  // Losing the focus empties the name, although the panel itself stays beside the lobby.
  EXPECT_EQ(TextOf("nmp_vornname_pre.txt"), "");
  Tap(MetJoy::kDown);
  // Moving the highlight hides the panel, and asking for the room's players ends only when it has
  // gone.
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(players); }));
  EXPECT_FALSE(net.playerPolling);
}

TEST_F(Lobby, ThePlayersPanelSoundsDownEvenWhenEmptyButNeverUpOnItsFirstRow) {
  net.SetRoomPlayers({});
  EnterLobby();
  FocusPanel(3, "MetNetMainPlayersScreen");
  test::HeardEffects sounds;
  Tap(MetJoy::kUp);
  Tap(MetJoy::kLeft);
  // Up is silent when there is no row above, here because the list is empty, and left does nothing
  // in this panel.
  EXPECT_TRUE(sounds.Take().empty());
  Tap(MetJoy::kDown);
  EXPECT_THAT(sounds.Take(), testing::ElementsAre(test::HeardEffects::kHigh)) << "nothing moves, but the cue plays";
  net.SetRoomPlayers({InRoom("Ann"), InRoom("Bea")});
  Frame();
  // The first step moves from Ann to Bea and sounds; the second finds no further row, so exactly
  // one cue is heard.
  Tap(MetJoy::kDown);
  Tap(MetJoy::kDown);
  EXPECT_THAT(sounds.Take(), testing::ElementsAre(test::HeardEffects::kHigh)) << "down on the last row is silent";
}

}  // namespace
