// Two consoles side by side on the loopback lobby: each logs in from the main menu with a broadband setting on its
// card, one hosts a game, the other finds and joins it, and both play the song to the end-of-game screen.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/playthroughs/SoloGame.h"
#include "tests/servers/LobbyStandIn.h"
#include "tests/support/DamagedDisc.h"
#include "tests/support/MenuWalks.h"
#include "tests/support/Playthrough.h"
#include "tests/support/SubnetClaim.h"

namespace {

using test::Area;
using test::LitShare;
using test::SubnetClaim;
namespace walk = test::walk;

using test::Has;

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
/// server and the welcome screen's chat room. Answers when the lobby shows. A screen takes no input until its enter
/// has played, and a box without buttons stays a second after its work is done, so each press comes well after the
/// screen it is meant for can have appeared: the setting's progress box and the portal's enter end about 16.7 s after
/// the title screen when the link is quick, a few frames later on a busy machine.
int ToLobby(test::Playthrough& run, const std::string& name) {
  walk::Steps(run, walk::kTitle,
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
               {17500, "cross"},
               {20000, "cross"},
               {23000, "cross"},
               {27000, "cross"}});
  run.At(walk::kTitle + 10300, "type " + name);
  return walk::kTitle + 30000;
}

class Console {
 public:
  Console(const std::string& name, const std::string& address, const test::LobbyStandIn& lobby,
          const std::vector<std::string>& link)
      : run("vorn", name) {
    WriteBroadbandSetting(run);
    run.FollowInput();
    run.Options({"--address", address, "--map-port", "2000=" + std::to_string(lobby.Port()), "--map-port",
                 "2001=" + std::to_string(lobby.UdpPort())});
    run.Options(link);
  }
  test::Playthrough run;
};

/// Console A hosts and B joins, each at its own address of a claimed subnet; both send their datagrams over `link`.
/// Times count from the moment both show the lobby.
class Pair {
 public:
  /// B is in the launch room by then.
  static constexpr int kJoined = 25500;
  static constexpr int kLaunch = 35000;
  /// The song's first tick at the earliest, a count-in of four bars after its first sound, which comes about 4.6 s
  /// after the launch.
  static constexpr int kSongStart = kLaunch + 10300;
  /// Each console shows the track that the host dealt it, over the count-in.
  static constexpr int kDealt = kSongStart - 1500;
  static constexpr int kOver = kLaunch + 87500;

  /// B's list shows A's game by then, in the lobby's JOIN panel.
  static constexpr int kListed = 20000;
  /// What B does once its list shows A's game: join it, which A then launches, or only look.
  enum class Guest { Joins, Looks };

  explicit Pair(int subnet, const std::vector<std::string>& link = {}, Guest guest = Guest::Joins)
      : subnet(subnet), a("a", this->subnet.Address(2), lobby, link), b("b", this->subnet.Address(3), lobby, link) {
    inLobby = ToLobby(a.run, "ALPHA");
    ToLobby(b.run, "BRAVO");
    // A hosts Undertow, whose gems the players know, with the other defaults; B opens the game list.
    TapA(1000, "down").TapA(1500, "cross").TapA(3500, "down").TapA(3800, "down");
    for (const int after : {4100, 4400, 4700, 5000}) TapA(after, "right");
    ShootA(5600, "host").TapA(6000, "cross");
    // The list polls the lobby every 15 s or so; L1 asks again, once A's game is there.
    b.run.Tap(inLobby + 4000, "cross").Tap(inLobby + 17000, "l1").Shoot(inLobby + kListed, "list");
    ShootBoth(0, "lobby");
    if (guest == Guest::Looks) return;
    b.run.Tap(inLobby + kListed + 1000, "cross");
    TapA(kLaunch - 500, "left").TapA(kLaunch, "cross");
  }

  Pair& TapA(int after, const std::string& button) {
    a.run.Tap(inLobby + after, button);
    return *this;
  }
  Pair& ShootA(int after, const std::string& name) {
    a.run.Shoot(inLobby + after, name);
    return *this;
  }
  void ShootBoth(int after, const std::string& name) {
    a.run.Shoot(inLobby + after, name);
    b.run.Shoot(inLobby + after, name);
  }
  /// What the test does once both consoles have come `after` ms past the lobby, while they run on.
  struct Answer {
    int after;
    std::function<void()> act;
  };

  /// Runs both consoles to `until`, and A only to `killA` when that is given. Each console's input was written for
  /// its peer's input coming at the same moment; since a busy machine slows the two unevenly, whichever is ahead in
  /// console time waits for the other.
  void Run(int until, std::optional<int> killA = std::nullopt, std::optional<Answer> answer = std::nullopt) {
    // Two pictures or so apart, which the recording's length measures; the peers' own timeouts are seconds.
    constexpr int kLead = 100;
    // However busy the machine, a console that lives comes on.
    constexpr auto kStall = std::chrono::seconds(120);
    using Steady = std::chrono::steady_clock;
    a.run.Start(inLobby + until);
    b.run.Start(inLobby + until);
    int slowest = -1;
    Steady::time_point moved = Steady::now();
    for (;;) {
      const bool aEnded = a.run.Ended();
      const bool bEnded = b.run.Ended();
      if (aEnded && bEnded) return;
      const int aTime = aEnded ? 0 : a.run.ConsoleTime();
      const int bTime = bEnded ? 0 : b.run.ConsoleTime();
      if (killA && !aEnded && aTime >= inLobby + *killA) a.run.Kill();
      a.run.Pause(!bEnded && aTime > bTime + kLead);
      b.run.Pause(!aEnded && bTime > aTime + kLead);
      const int behind = aEnded ? bTime : bEnded ? aTime : std::min(aTime, bTime);
      if (answer && !aEnded && !bEnded && behind >= inLobby + answer->after) {
        // Both wait while the test answers, so that its lines come before the moments they are for, however late a
        // busy machine lets the test see the pictures.
        a.run.Pause(true);
        b.run.Pause(true);
        std::exchange(answer, {})->act();
      }
      if (behind > slowest) {
        slowest = behind;
        moved = Steady::now();
      } else if (Steady::now() - moved > kStall) {
        a.run.Kill();
        b.run.Kill();
        FAIL() << "neither console came on from " << slowest << " ms of console time";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  test::LobbyStandIn lobby;
  SubnetClaim subnet;
  Console a;
  Console b;
  int inLobby = 0;
};

/// Where each console names the track that its player is on, above the tunnel.
constexpr Area kTrackLabel{240, 30, 160, 20};

/// The tracks (from 1) that the host dealt A and B, as the two players read them over the count-in: one the drums,
/// the other the bass, and DRUMS is the longer word.
std::pair<int, int> DealtTracks(const Pair& pair) {
  constexpr uint32_t kLabelWhite = 0xFFFFFF;
  const double a = test::ColourShare(pair.a.run.Shot("dealt"), kLabelWhite, kTrackLabel);
  const double b = test::ColourShare(pair.b.run.Shot("dealt"), kLabelWhite, kTrackLabel);
  EXPECT_GT(std::max(a, b), 1.15 * std::min(a, b)) << "two labels of different lengths";
  return a > b ? std::pair{1, 2} : std::pair{2, 1};
}

/// The pad catches the gems of `track` (from 1) of the hosted song, two bars at a time. When the song starts on a
/// console depends on how fast both load it, so each pair of bars is tried 150 ms later than the one before: a pair
/// whose shift comes within the catch window of the song's own captures the track's section there. Over the song the
/// shifts reach a whole pattern of two bars, so any start from `songStart` on finds its pair.
void CatchGems(test::Playthrough& run, int songStart, int track) {
  namespace solo = test::solo;
  constexpr int kShiftStep = 150;
  const auto level = std::ranges::find(sampledisc::Levels(), std::string_view("Undertow"), &sampledisc::Level::title);
  ASSERT_NE(level, sampledisc::Levels().end());
  const solo::SongClock clock{static_cast<double>(songStart), 60000.0 / (level->song.tempo * 480)};
  const auto gems = solo::GemsOf(*level, solo::kNormal);
  ASSERT_TRUE(gems.contains(track));
  for (const solo::Gem& gem : gems.at(track)) {
    const int pair = gem.tick / (2 * solo::kBar);
    run.Tap(clock.At(gem.tick) + pair * kShiftStep, solo::kLaneButtons[gem.lane]);
  }
}

constexpr Area kTitle{200, 90, 240, 30};
constexpr Area kChat{24, 290, 592, 86};
constexpr Area kScores{60, 250, 310, 55};
/// Left of the last digit of each score: dark while both scores are 0.
constexpr Area kHigherDigits{325, 250, 20, 55};

constexpr uint32_t kFirstPlayer = 0x00FF00;
constexpr uint32_t kSecondPlayer = 0xFF00A6;
/// The game-over screen's one button, right of the scores.
constexpr Area kContinue{390, 182, 200, 26};

/// What every road shows up to the launch room: the hosting screen, the hosted game in B's list, the lobby library
/// and no errors.
void ExpectTheRoad(const Pair& pair) {
  EXPECT_GE(pair.lobby.Connections(), 2);
  EXPECT_GT(LitShare(pair.a.run.Shot("host"), kTitle), 0.05) << "the hosting screen";
  EXPECT_GT(test::ChangedShare(pair.a.run.Shot("lobby"), pair.a.run.Shot("host")), 0.05);
  EXPECT_GT(LitShare(pair.b.run.Shot("list"), Area{180, 140, 440, 20}), 0.05) << "the hosted game's row";
  for (const test::Playthrough* run : {&pair.a.run, &pair.b.run}) {
    EXPECT_TRUE(Has(run->Text(), "Lobrin Communication Library Initialized")) << run->Text();
    EXPECT_GT(LitShare(run->Shot("lobby"), kTitle), 0.05) << "the chat room's title";
  }
}

/// Both consoles play the song to the end-of-game screen and back to the launch room, and agree on the scores.
void PlayToTheEnd(Pair& pair) {
  // Each plays the track it starts on, which it reads off its screen once the host has dealt the tracks: the deal
  // comes from the shared random numbers, which the menus seed with the clock.
  pair.ShootBoth(Pair::kDealt, "dealt");
  constexpr int kShotWritten = 300;
  const auto play = [&pair] {
    const auto [a, b] = DealtTracks(pair);
    CatchGems(pair.a.run, pair.inLobby + Pair::kSongStart, a);
    CatchGems(pair.b.run, pair.inLobby + Pair::kSongStart, b);
  };
  const std::pair<int, const char*> stages[] = {{Pair::kJoined, "joined"},
                                                {Pair::kLaunch - 2000, "room"},
                                                {Pair::kSongStart + 17000, "game"},
                                                {Pair::kOver, "over"},
                                                {Pair::kOver + 20000, "back"}};
  for (const auto& [after, name] : stages) pair.ShootBoth(after, name);
  pair.Run(Pair::kOver + 24000, std::nullopt, Pair::Answer{Pair::kDealt + kShotWritten, play});
  ASSERT_EQ(pair.a.run.Wait(), 0) << pair.a.run.Errors();
  ASSERT_EQ(pair.b.run.Wait(), 0) << pair.b.run.Errors();
  ExpectTheRoad(pair);
  for (const test::Playthrough* run : {&pair.a.run, &pair.b.run}) {
    EXPECT_EQ(run->Errors(), "");
    // Both names in the launch room's player list, in the colours of players 1 and 2.
    for (const uint32_t colour : {kFirstPlayer, kSecondPlayer})
      EXPECT_GT(test::ColourShare(run->Shot("room"), colour, Area{440, 170, 180, 40}), 0.005) << colour;
    EXPECT_GT(test::ChangedShare(run->Shot("room"), run->Shot("game")), 0.3) << "the song plays";
  }
  for (const test::Playthrough* run : {&pair.a.run, &pair.b.run}) {
    EXPECT_GT(LitShare(run->Shot("over"), kTitle), 0.05) << "the end-of-game screen";
    EXPECT_GT(LitShare(run->Shot("over"), kHigherDigits), 0.01) << "scores above 0";
    EXPECT_GT(LitShare(run->Shot("over"), kContinue), 0.1) << "CONTINUE beside the scores";
    EXPECT_GT(test::ChangedShare(run->Shot("over"), run->Shot("back")), 0.05) << "back in the launch room";
  }
  EXPECT_GT(LitShare(pair.a.run.Shot("over"), kScores), 0.03);
  EXPECT_LT(test::ChangedShare(pair.a.run.Shot("over"), pair.b.run.Shot("over"), kScores), 0.01) << "the same scores";
}

TEST(playthrough, online) {
  Pair pair(40);
  ASSERT_TRUE(pair.lobby.Ready() && pair.subnet.Held());
  // B says hello in the launch room, on the USB keyboard.
  pair.b.run.At(pair.inLobby + Pair::kJoined + 500, "type HELLO ALPHA");
  pair.b.run.At(pair.inLobby + Pair::kJoined + 1500, "key down enter")
      .At(pair.inLobby + Pair::kJoined + 1600, "key up enter");
  PlayToTheEnd(pair);
  for (const test::Playthrough* run : {&pair.a.run, &pair.b.run}) {
    EXPECT_GT(test::ChangedShare(run->Shot("joined"), run->Shot("room"), kChat), 0.005) << "the chat line";
  }
}

TEST(playthrough, online_poor_link) {
  Pair pair(41, {"--datagram-loss", "10", "--datagram-delay", "100"});
  ASSERT_TRUE(pair.lobby.Ready() && pair.subnet.Held());
  PlayToTheEnd(pair);
}

TEST(playthrough, online_host_killed) {
  Pair pair(42);
  ASSERT_TRUE(pair.lobby.Ready() && pair.subnet.Held());
  // A goes in mid-song. B hears nothing from it for half a minute, says so, and takes its player back to the lobby,
  // whose menus answer.
  constexpr int kKill = Pair::kSongStart + 15000;
  constexpr int kTold = kKill + 40000;
  pair.ShootBoth(kKill - 1000, "game");
  pair.b.run.Shoot(pair.inLobby + kTold, "told").Tap(pair.inLobby + kTold + 1000, "cross");
  pair.b.run.Shoot(pair.inLobby + kTold + 6000, "lobby again").Tap(pair.inLobby + kTold + 7000, "down");
  pair.b.run.Shoot(pair.inLobby + kTold + 9000, "moved");
  pair.Run(kTold + 10000, kKill);
  EXPECT_EQ(pair.a.run.Wait(), 128 + 9);
  ASSERT_EQ(pair.b.run.Wait(), 0) << pair.b.run.Errors();
  ExpectTheRoad(pair);
  const test::Playthrough& b = pair.b.run;
  EXPECT_EQ(b.Errors(), "");
  EXPECT_GT(test::ChangedShare(b.Shot("list"), b.Shot("game")), 0.3) << "the song plays";
  EXPECT_GT(LitShare(b.Shot("told"), Area{90, 180, 460, 20}), 0.05) << "the host's leaving";
  EXPECT_GT(test::ChangedShare(b.Shot("game"), b.Shot("told")), 0.3);
  EXPECT_GT(LitShare(b.Shot("lobby again"), kTitle), 0.05) << "the chat room's title";
  EXPECT_LT(test::ChangedShare(b.Shot("lobby"), b.Shot("lobby again"), kTitle), 0.01) << "the same chat room";
  EXPECT_GT(test::ChangedShare(b.Shot("lobby again"), b.Shot("moved")), 0.005) << "the highlight moves";
}

TEST(playthrough, online_other_disc) {
  // B's disc is another of the game's, without Undertow: B sees A's game dimmed, cannot join it, and finds it again
  // through the search, whose results say why.
  Pair pair(43, {}, Pair::Guest::Looks);
  ASSERT_TRUE(pair.lobby.Ready() && pair.subnet.Held());
  test::Playthrough& b = pair.b.run;
  test::WriteSampleDiscWithoutSong(b.Directory() / "other.iso", "undertow");
  b.Options({"--disc", b.Directory() / "other.iso"});
  const int listed = pair.inLobby + Pair::kListed;
  b.Tap(listed + 1000, "cross").Shoot(listed + 2500, "refused");
  // Back to the lobby buttons, FIND, and the search with its first criteria.
  b.Tap(listed + 3500, "triangle").Tap(listed + 4500, "down").Tap(listed + 5000, "down").Tap(listed + 6000, "cross");
  b.Shoot(listed + 8500, "search").Tap(listed + 9000, "cross").Shoot(listed + 14000, "results");
  pair.Run(Pair::kListed + 15000);
  ASSERT_EQ(pair.a.run.Wait(), 0) << pair.a.run.Errors();
  ASSERT_EQ(b.Wait(), 0) << b.Errors();
  EXPECT_EQ(b.Errors(), "");

  // The selected row of the JOIN panel, in the grey of what cannot be chosen: "from original Disc" in the song's
  // column, which ends before the gap that parts the table from the players beside it.
  // Pictures hold their pixels as blue, green, red from the top byte down.
  constexpr uint32_t kDimmed = 0xB09090;
  constexpr uint32_t kNotice = 0x9028E8;
  constexpr int kRowTop = 158, kRowHeight = 18;
  EXPECT_GT(test::ColourShare(b.Shot("list"), kDimmed, Area{205, kRowTop, 150, kRowHeight}), 0.03) << "the row";
  EXPECT_GT(test::ColourShare(b.Shot("list"), kDimmed, Area{365, kRowTop, 120, kRowHeight}), 0.03) << "its song";
  EXPECT_EQ(test::ColourShare(b.Shot("list"), kDimmed, Area{506, kRowTop, 9, kRowHeight}), 0) << "the gap";
  EXPECT_GT(LitShare(b.Shot("list"), Area{530, kRowTop, 60, kRowHeight}), 0.05) << "ALPHA in the players";
  // Cross only sounds the error: no box asks it to wait for a join, and the lobby stays as it was.
  EXPECT_LT(test::ChangedShare(b.Shot("list"), b.Shot("refused"), Area{0, 0, 640, 310}), 0.002);
  // The search results put the notice where the song's pictures and details go.
  EXPECT_GT(test::ChangedShare(b.Shot("search"), b.Shot("results")), 0.05) << "the results";
  EXPECT_GT(test::ColourShare(b.Shot("results"), kNotice, Area{425, 160, 190, 40}), 0.05) << "the notice";
  EXPECT_GT(test::ColourShare(b.Shot("results"), kDimmed, Area{30, 156, 370, kRowHeight}), 0.03) << "the row";
}

TEST(playthrough, online_silent_lobby) {
  // A lobby that takes the connection and never answers: the connecting notice waits past the log-in's thirty
  // seconds, until the player closes it and goes back to the portal.
  test::LobbyStandIn lobby;
  lobby.SetSilent(true);
  SubnetClaim subnet(44);
  ASSERT_TRUE(subnet.Held());
  Console console("a", subnet.Address(2), lobby, {});
  test::Playthrough& run = console.run;
  ToLobby(run, "ALPHA");
  constexpr int kNotice = walk::kTitle + 20000;
  constexpr int kLater = kNotice + 35000;
  run.Shoot(kNotice, "connecting")
      .Shoot(kLater, "waiting")
      .Tap(kLater + 500, "triangle")
      .Shoot(kLater + 2000, "leaving");
  run.Tap(kLater + 5000, "cross").Shoot(kLater + 8000, "portal");
  ASSERT_EQ(run.Run(kLater + 9000), 0) << run.Errors();
  EXPECT_EQ(run.Errors(), "");
  EXPECT_GE(lobby.Connections(), 1);
  constexpr Area kBox{80, 130, 480, 150};
  EXPECT_GT(LitShare(run.Shot("connecting"), kBox), 0.05) << "the notice";
  EXPECT_LT(test::ChangedShare(run.Shot("connecting"), run.Shot("waiting"), kBox), 0.01) << "still the notice";
  EXPECT_GT(test::ChangedShare(run.Shot("waiting"), run.Shot("leaving"), kBox), 0.01) << "closed: leaving the lobby";
  EXPECT_GT(test::ChangedShare(run.Shot("leaving"), run.Shot("portal")), 0.05) << "back at the portal";
  EXPECT_GT(LitShare(run.Shot("portal"), kTitle), 0.05) << "the portal's title";
}

}  // namespace
