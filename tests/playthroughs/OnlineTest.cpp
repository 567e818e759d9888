// Two consoles side by side on the loopback lobby: each logs in from the main menu with a broadband setting on its
// card, one hosts a game, the other finds and joins it, and both play the song to the end-of-game screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/servers/LobbyStandIn.h"
#include "tests/support/MenuWalks.h"
#include "tests/support/Playthrough.h"

namespace {

using test::Area;
using test::LitShare;
namespace walk = test::walk;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// The broadband setting that konfigo saves for a network adaptor with an address from DHCP.
void WriteBroadbandSetting(const test::Playthrough& run) {
  const std::filesystem::path folder = run.CardPath("RIRERUZI");
  std::filesystem::create_directories(folder);
  const std::string entry =
      "NETCNF ENTRY 1\naux_word=-1\nconnection_type=3\ndhcp=1\ndialing_type=-1\nmode_word=1\npppoe=0\n";
  const std::string adaptor = "product=Network Adaptor\ntype=1\nvendor=Sample\n";
  std::ofstream(folder / "RIRERUZI") << "NETCNF 1\ndev\t1\t.DEV1\tSample/Network Adaptor\nifc\t1\t.IFC1\tHome\n"
                                        "env\t1\t.ENV1\tCombination1\n";
  std::ofstream(folder / "RIRERUZI.DEV1") << entry << adaptor;
  std::ofstream(folder / "RIRERUZI.IFC1") << entry << adaptor;
  std::ofstream(folder / "RIRERUZI.ENV1") << "NETCNF ENTRY 1\nattach_dev=.DEV1\nattach_ifc=.IFC1\n"
                                          << entry.substr(std::string("NETCNF ENTRY 1\n").size()) << "type=1\n";
}

/// From the title screen: NET, a new profile named `name` on the card, the saved setting, the portal, the loopback
/// server and the welcome screen's chat room. Answers when the lobby shows.
int ToLobby(test::Playthrough& run, const std::string& name) {
  walk::Steps([&](int at, const char* button, int pad) { run.Tap(at, button, pad); }, walk::kTitle,
              {{0, "start"},
               {1500, "down"},
               {1900, "down"},
               {2300, "down"},
               {3000, "cross"},
               {5000, "cross"},
               {7000, "cross"},
               {9000, "cross"},
               {11000, "cross"},
               {14000, "cross"},
               {17000, "cross"},
               {20000, "cross"},
               {23000, "cross"},
               {27000, "cross"}});
  run.At(walk::kTitle + 10300, "type " + name);
  return walk::kTitle + 30000;
}

class Console {
 public:
  Console(const std::string& name, const std::string& address, const test::LobbyStandIn& lobby) : run("vorn", name) {
    WriteBroadbandSetting(run);
    run.Options({"--address", address, "--map-port", "2000=" + std::to_string(lobby.Port()), "--map-port",
                 "2001=" + std::to_string(lobby.UdpPort())});
  }
  test::Playthrough run;
};

TEST(playthrough, online) {
  test::LobbyStandIn lobby;
  ASSERT_TRUE(lobby.Ready());
  Console a("a", "127.0.0.2", lobby);
  Console b("b", "127.0.0.3", lobby);
  const int inLobby = ToLobby(a.run, "ALPHA");
  ToLobby(b.run, "BRAVO");
  // A hosts with the defaults; B opens the game list and joins the game once the list shows it; A launches.
  a.run.Tap(inLobby + 1000, "down").Tap(inLobby + 1500, "cross").Shoot(inLobby + 3500, "host");
  a.run.Tap(inLobby + 5000, "cross");
  b.run.Tap(inLobby + 4000, "cross").Shoot(inLobby + 20000, "list").Tap(inLobby + 21000, "cross");
  a.run.Tap(inLobby + 28000, "left").Tap(inLobby + 28500, "cross");
  const std::pair<int, const char*> stages[] = {
      {0, "lobby"}, {26000, "room"}, {56000, "game"}, {116000, "over"}, {136000, "back"}};
  for (const auto& [after, name] : stages) {
    a.run.Shoot(inLobby + after, name);
    b.run.Shoot(inLobby + after, name);
  }
  const int end = inLobby + 140000;
  a.run.Start(end);
  b.run.Start(end);
  ASSERT_EQ(a.run.Wait(), 0) << a.run.Errors();
  ASSERT_EQ(b.run.Wait(), 0) << b.run.Errors();
  EXPECT_GE(lobby.Connections(), 2);

  constexpr Area kTitle{200, 90, 240, 30};
  EXPECT_GT(LitShare(a.run.Shot("host"), kTitle), 0.05) << "the hosting screen";
  EXPECT_GT(test::ChangedShare(a.run.Shot("lobby"), a.run.Shot("host")), 0.05);
  EXPECT_GT(LitShare(b.run.Shot("list"), Area{180, 140, 440, 20}), 0.05) << "the hosted game's row";
  for (test::Playthrough* run : {&a.run, &b.run}) {
    EXPECT_TRUE(Has(run->Text(), "Lobrin Communication Library Initialized")) << run->Text();
    EXPECT_EQ(run->Errors(), "");
    EXPECT_GT(LitShare(run->Shot("lobby"), kTitle), 0.05) << "the chat room's title";
    // Both names in the launch room's player list.
    EXPECT_GT(LitShare(run->Shot("room"), Area{440, 170, 180, 40}), 0.03);
    EXPECT_GT(test::ChangedShare(run->Shot("room"), run->Shot("game")), 0.3) << "the song plays";
    EXPECT_GT(LitShare(run->Shot("over"), kTitle), 0.05) << "the end-of-game screen";
    EXPECT_GT(test::ChangedShare(run->Shot("over"), run->Shot("back")), 0.05) << "back in the launch room";
  }
  constexpr Area kScores{60, 250, 310, 55};
  EXPECT_GT(LitShare(a.run.Shot("over"), kScores), 0.03);
  EXPECT_LT(test::ChangedShare(a.run.Shot("over"), b.run.Shot("over"), kScores), 0.01) << "the same scores";
}

}  // namespace
