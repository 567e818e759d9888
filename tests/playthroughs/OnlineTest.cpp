// Two consoles side by side on the loopback lobby: each logs in from the main menu with a broadband setting on its
// card, one hosts a game and the other finds and joins it.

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
  for (int t = inLobby - 2000; t < inLobby + 30000; t += 1000) {
    a.run.Shoot(t, "a" + std::to_string(t / 1000));
    b.run.Shoot(t, "b" + std::to_string(t / 1000));
  }
  a.run.Shoot(inLobby, "lobby");
  b.run.Shoot(inLobby, "lobby");
  // A hosts with the defaults; B opens the game list.
  a.run.Tap(inLobby + 1000, "down").Tap(inLobby + 1500, "cross");
  b.run.Tap(inLobby + 4000, "cross");
  const int end = inLobby + 30000;
  a.run.Start(end);
  b.run.Start(end);
  ASSERT_EQ(a.run.Wait(), 0) << a.run.Errors();
  ASSERT_EQ(b.run.Wait(), 0) << b.run.Errors();
  for (test::Playthrough* run : {&a.run, &b.run}) {
    EXPECT_GT(LitShare(run->Shot("lobby"), Area{200, 80, 240, 30}), 0.05) << "the chat room's title";
  }
}

}  // namespace
