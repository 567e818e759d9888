// The road into the lobby on the sample disc's menus: the network configurations and the lobby's locations.

#include "host/card/Card.h"
#include "host/disc/FileService.h"
#include "host/net/ConfigDatabase.h"
#include "tests/iop/velmar/NetConfigFixture.h"
#include "tests/vorn/menu/online/LobbyScreens.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/MetNetConfigScreen.h"
#include "vorn/menu/online/MetNetServerScreen.h"
#include "vorn/net/lobby/InternetConnectionManager.h"
#include "vorn/net/lobby/LobbyMsgs.h"

namespace {

// Drives the location screen from both sides: the test hands the renderer the messages a lobby
// would send, and presses pad buttons for the player.
class ServerScreen : public test::LobbyScreens {
 protected:
  void SetUp() override {
    LobbyScreens::SetUp();
    server = Screen<MetNetServerScreen>("MetNetServerScreen");
    ASSERT_NE(server, nullptr);
  }
  /// Enters the screen and answers its search with these locations.
  void Search(const std::vector<std::pair<int, std::string>>& locations) {
    Open("MetNetServerScreen");
    // The search notice has to be up before the answers go in. With no locations, the end message
    // alone is sent.
    ASSERT_TRUE(Showing("net_get_locations"));
    for (const auto& [id, name] : locations) renderer->Receive(LobbyLocationListResultMsg(id, ZuStr(name)));
    renderer->Receive(LobbyLocationListEndMsg());
  }
  // Moves down from the row selected on entry and confirms, so Pick(0) takes that row itself. The
  // wait for focus is needed because the search notice outlasts the end of the list.
  void Pick(int down) {
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetServerScreen"); }));
    for (int i = 0; i < down; ++i) Tap(MetJoy::kDown);
    Tap(MetJoy::kCross);
    ASSERT_TRUE(Showing("net_connect1"));
  }

  MetNetServerScreen* server = nullptr;
};

TEST_F(ServerScreen, ListsTheLocationsAndLogsInAtThePickedOne) {
  // The ids 7 and 9 differ from the rows 0 and 1, so the checks below can tell an id from a row.
  Search({{7, "Alpha"}, {9, "Beta"}});
  EXPECT_EQ(net.locationRequests, 1);
  // The notice stays for 200 units after the end of the list, although the list came at once.
  FramesFor(150);
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "net_get_locations");
  EXPECT_FALSE(Focused("MetNetServerScreen"));
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetServerScreen"); }));
  EXPECT_EQ(Title(), "VORNNET SERVER SELECTION");
  EXPECT_EQ(TextOf("v_00_sss_line.txt"), "Alpha");
  EXPECT_EQ(TextOf("v_01_sss_line.txt"), "Beta");

  // The list neither wraps nor moves past its ends.
  Tap(MetJoy::kUp);
  EXPECT_EQ(server->List()->GetSelected(), 0);
  Tap(MetJoy::kDown);
  Tap(MetJoy::kDown);
  // Two rows and two presses: the first goes from 0 to 1, the second changes nothing.
  EXPECT_EQ(server->List()->GetSelected(), 1);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("net_connect1"));
  EXPECT_EQ(BoxText(), "Requesting connection to VornNet Beta server...");
  // The manager is given the location's id, 9, while the screen keeps its row, 1.
  EXPECT_EQ(net.picked, std::vector<int>{9});
  EXPECT_EQ(server->CurrentLocation(), 1);

  // The log-in follows the pick, whatever it answered.
  renderer->Receive(LobbyPickLocationResultMsg(5));
  Frame();
  EXPECT_EQ(net.logins, 1);
  renderer->Receive(LSCreateUserResultMsg(0));
  ASSERT_TRUE(Showing("net_get_news")) << "the welcome screen fetches the news for a new arrival";
  EXPECT_FALSE(renderer->IsVisible(server));
}

TEST_F(ServerScreen, ARefusedLogInSaysWhyAndTakesTheLobbyDown) {
  ASSERT_TRUE(AddStandIn("MetNetLobrinScreen"));
  // Result 1 gives a text about the name alone; result 2 puts the picked location's name into the
  // text.
  const struct {
    int result;
    const char* text;
  } cases[] = {{1, "Your Vorn name is not allowed online. Please rename your Vorn."},
               {2, "Failed to connect to VornNet Alpha server."}};
  for (const auto& c : cases) {
    Search({{7, "Alpha"}});
    Pick(0);
    renderer->Receive(LobbyPickLocationResultMsg(0));
    renderer->Receive(LSCreateUserResultMsg(c.result));
    ASSERT_TRUE(Asked("vornnet_connect_failure")) << c.result;
    EXPECT_EQ(BoxText(), c.text);
    // Both cases run in one fixture, so the count is read just before the press and compared by
    // its difference.
    const int leaves = Manager().netLeaves;
    Tap(MetJoy::kCross);
    ASSERT_TRUE(Showing("vornnet_disconnecting"));
    EXPECT_EQ(Manager().netLeaves, leaves + 1);
    renderer->Receive(MetNetLobbyDisconnectMsg());
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLobrinScreen"); })) << c.result;
  }
}

TEST_F(ServerScreen, NoLocationsOrBackLeavesTheLobbyAndNoSearchesAgain) {
  ASSERT_TRUE(AddStandIn("MetNetLobrinScreen"));
  Search({});
  ASSERT_TRUE(Asked("no_locations"));
  EXPECT_EQ(BoxText(), "VornNet servers are unavailable.");
  // Fails only if the title bar is visible and still carries this screen's title; a hidden bar or
  // another title passes.
  EXPECT_FALSE(renderer->IsVisible(Screen("MetScreenTitleScreen")) && Title() == "VORNNET SERVER SELECTION");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("vornnet_disconnecting"));
  EXPECT_EQ(Manager().netLeaves, 1);
  renderer->Receive(MetNetLobbyDisconnectMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLobrinScreen"); }));

  // Back asks first; NO searches again with an emptied list.
  Search({{3, "Gamma"}, {4, "Delta"}});
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetServerScreen"); }));
  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(Asked("vornnet_disconnect"));
  // The box opens on NO, so Cross alone searches again. Further down, Right comes first and the
  // same button leaves the lobby.
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("net_get_locations"));
  // Three requests by now: the empty search, the one that found Gamma and Delta, and the one NO
  // has just started.
  EXPECT_EQ(net.locationRequests, 3);
  // The old rows go as soon as the new search starts, before any answer, and no row counts as
  // current.
  EXPECT_TRUE(server->Locations().empty());
  EXPECT_EQ(server->CurrentLocation(), -1);
  renderer->Receive(LobbyLocationListResultMsg(4, "Delta"));
  renderer->Receive(LobbyLocationListEndMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetServerScreen"); }));
  // One row shows that the list was replaced; adding to the old one would have given three.
  ASSERT_EQ(server->Locations().size(), 1u);
  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(Asked("vornnet_disconnect"));
  Tap(MetJoy::kRight);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("vornnet_disconnecting"));
  EXPECT_EQ(Manager().netLeaves, 2);
}

/// The configuration screen over the internet connection manager, with three saved combinations on the card.
class ConfigScreen : public test::LobbyScreens, protected test::NetConfigEntries {
 protected:
  void SetUp() override {
    LobbyScreens::SetUp();
    // The order matters from here on: the card goes in before the directory is made on it, and the
    // database is saved before the manager reads it.
    host::card::Insert({0, 0});
    host::file::MakeDirectory("mc0:/RIRERUZI");
    host::net::ConfigDatabase database("mc0:/RIRERUZI/RIRERUZI");
    // Add returns the entry's name, which Combine takes for the interface. The devices are named
    // directly instead, .DEV1 being the Ethernet adapter and .DEV2 the modem.
    const std::string home = Add(database, host::net::EntryType::Interface, "Home", {{"type", "1"}, {"dhcp", "1"}});
    const std::string dial = Add(database, host::net::EntryType::Interface, "Dial", {{"type", "2"}});
    Add(database, host::net::EntryType::Device, "Sample/USB Ethernet", {{"type", "1"}, {"vendor", "Sample"}});
    Add(database, host::net::EntryType::Device, "Sample/Modem", {{"type", "2"}, {"vendor", "Sample"}});
    Combine(database, "Combination1", home, ".DEV1");
    // Shares its interface and device with the first combination, so on screen only the number
    // tells the two apart.
    Combine(database, "Combination2", home, ".DEV1");
    Combine(database, "Combination3", dial, ".DEV2");
    ASSERT_EQ(database.Save(), 0);
    ASSERT_NO_FATAL_FAILURE(LoadNetModules());
    internet = InternetConnectionManager::Create();
    // The manager's replies go to the renderer, the same place where the tests put their own
    // messages.
    InternetConnectionManager::SetSink(renderer.get());
    internet->Init();
    ASSERT_EQ(internet->ReadCombinations(), 1);
    ASSERT_EQ(internet->GetNumCombinations(), 3);
    ASSERT_TRUE(AddStandIn("MetNetLobrinScreen"));
    screen = Screen<MetNetConfigScreen>("MetNetConfigScreen");
  }
  void TearDown() override {
    // The manager goes first, as its sink is a plain pointer to the renderer, which belongs to the
    // base fixture.
    InternetConnectionManager::Shutdown();
    LobbyScreens::TearDown();
  }
  // Gives the number, the device and the interface, in that order. The number counts from 1,
  // whereas Selected() counts from 0.
  static std::vector<std::string> Shown() {
    return {TextOf("ncfg_config_val.txt"), TextOf("ncfg_hard_val.txt"), TextOf("ncfg_conn_val.txt")};
  }
  void Enter() {
    Open("MetNetConfigScreen");
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetConfigScreen"); }));
  }
  // Needs the screen in focus, and leaves the connecting notice up for the test to answer.
  void Confirm() {
    Tap(MetJoy::kCross);
    ASSERT_TRUE(Showing("net_connect2"));
  }

  // Made by Create and ended by Shutdown; this pointer owns nothing.
  InternetConnectionManager* internet = nullptr;
  MetNetConfigScreen* screen = nullptr;
};

TEST_F(ConfigScreen, StepsThroughTheSavedConfigurationsWithWrapAround) {
  Enter();
  EXPECT_EQ(Title(), "VORNNET INTERNET CONFIGURATIONS");
  EXPECT_EQ(TextOf("ncfg_netpan.txt"), "NETWORK");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "Sample/USB Ethernet", "Home"}));
  // Left from the first of three wraps to the third. The two presses of Right then go from 3 over
  // 1 to 2, which is index 1.
  Tap(MetJoy::kLeft);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"3", "Sample/Modem", "Dial"}));
  Tap(MetJoy::kRight);
  Tap(MetJoy::kRight);
  EXPECT_EQ(screen->Selected(), 1);
  EXPECT_EQ(Shown()[0], "2");
  // Confirming connects with the one shown; success leads to the connect screen.
  Confirm();
  EXPECT_TRUE(internet->IsConnecting());
  renderer->Receive(InternetConnectAttemptMsg(true, 1));
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLobrinScreen"); }));
}

TEST_F(ConfigScreen, AFailedConnectionReadsTheConfigurationsAgainBeforeComingBack) {
  // Both cases send the same code, so the message's text decides the wording: the second case's
  // own sentence appears unchanged.
  const struct {
    ZuStr text;
    const char* shown;
  } cases[] = {{"", "Connection attempt timed out.  Unable to connect to Internet."},
               {"The cable is out.", "The cable is out."}};
  for (const auto& c : cases) {
    Enter();
    // Moves off the first configuration, so that the final check for index 0 proves the selection
    // was reset by the reload.
    Tap(MetJoy::kRight);
    Confirm();
    renderer->Receive(InternetConnectAttemptMsg(false, InternetMsg::kTimedOut, c.text));
    ASSERT_TRUE(Asked("net_connect_failure"));
    EXPECT_EQ(BoxText(), c.shown);
    const int loads = Manager().configLoads;
    Tap(MetJoy::kCross);
    ASSERT_TRUE(Showing("net_load_combos"));
    EXPECT_EQ(Manager().configLoads, loads + 1);
    // The screen comes back only after this answer to the reload.
    renderer->Receive(InternetCombinationLoadMsg(true, 1));
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetConfigScreen"); }));
    EXPECT_EQ(screen->Selected(), 0) << "the default configuration again";
  }
}

TEST_F(ConfigScreen, CancellingTakesTheInterfaceDownAndAnUnreadableCardEndsAtTheMainMenu) {
  Enter();
  Confirm();
  // While connecting, Triangle cancels the attempt rather than going back a screen. The disconnect
  // has to be answered before the configurations are read again.
  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(Showing("net_disconnecting"));
  EXPECT_TRUE(internet->IsDisconnecting());
  renderer->Receive(InternetDisconnectAttemptMsg(true, 1));
  ASSERT_TRUE(Showing("net_load_combos"));
  renderer->Receive(InternetCombinationLoadMsg(false, -6));
  ASSERT_TRUE(Asked("combo_load_failure"));
  // Compared with the text table's entry, so the test doesn't repeat the wording.
  EXPECT_EQ(BoxText(), std::string(MetGetText(MetText::kNetReadConfig).View()));
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetMainScreen"); }));

  // Back returns to the player choice.
  Enter();
  // With the screen in focus and no attempt running, the same button goes straight back, without a
  // disconnect.
  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetLoadVornScreen"); }));
}

}  // namespace
