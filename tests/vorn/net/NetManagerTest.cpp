/*
 * Runs NetManagerImpl as the game does, with a game manager that records what it is handed, a
 * LobbyStandIn server and real game sessions. The tests build on a fixed order: Connect waits for
 * the lobby, the log-in leads into a chat room, and HostAGame then opens a game. Each step is
 * finished by calling Update until the expected message or state appears. The last two tests also
 * start a guest console as a separate process and follow it through its log.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/modules/Loader.h"
#include "tests/servers/LobbyStandIn.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/vorn/MessageLog.h"
#include "tests/support/vorn/QuietGameManager.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Timer.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/net/AddGemRelay.h"
#include "vorn/net/NetGameHost.h"
#include "vorn/net/NetManagerImpl.h"
#include "vorn/online/lobby/Lobrin.h"
#include "vorn/platform/netconfig/NetConfigClients.h"

namespace {

using namespace std::chrono_literals;

/// Keeps what the network manager hands the game manager.
struct Manager : test::QuietGameManager {
  // The two logs keep the routes apart. The lobby's connect result is handed over through OnMsg,
  // while game connection results and the loss of the lobby come through PostMsg.
  void OnMsg(Message& message) override { received.Keep(message); }
  void PostMsg(const Message& message) override { posted.Keep(message); }
  void RequestNetExit() override { ++exits; }
  NetManager* GetNetManager() const override { return net; }

  test::MessageLog received;
  test::MessageLog posted;
  int exits = 0;
  // Not owned. The fixture sets it once the network manager exists and clears it before that
  // manager is destroyed.
  NetManager* net = nullptr;
};

class NetManagerTest : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(mServer.Ready());
    // The module has to be loaded before QuorraBind can succeed, and the game manager is created
    // last.
    ASSERT_GT(host::LoadModule("cdrom0:\\VORN\\IOP\\QUORRA.IRX;1"), 0);
    ASSERT_EQ(QuorraBind(), 1);
    host::LoadModule("ezmidi.irx");
    TheApp().Create([]() -> std::unique_ptr<GameManager> { return std::make_unique<Manager>(); });
  }
  void TearDown() override {
    // Taken back first, so that GetNetManager cannot return a pointer to a destroyed manager. The
    // app goes after the network manager, whose messages end up at the app's game manager.
    Game().net = nullptr;
    mNet.reset();
    TheApp().Destroy();
    SoundDriverShutDown();  // the synth leaves it running; the next test's console needs its own
  }

  // The cast holds because SetUp's factory makes a Manager and nothing else.
  static Manager& Game() { return static_cast<Manager&>(*TheApp().GetGameManager()); }

  // Calls Update on the network manager, so mNet must exist. A condition that is always false just
  // lets the given time pass.
  bool UpdatesUntil(const std::function<bool()>& done, host::Time limit = 10s) {
    return PumpUntil([this] { mNet->Update(); }, done, limit);
  }
  void Connect() {
    VornAppearance host;
    host.SetUsername("Amber");
    mNet =
        std::make_unique<NetManagerImpl>(host, ZuStr("*" + mServer.Address() + ":" + std::to_string(mServer.Port())));
    Game().net = mNet.get();
    ASSERT_TRUE(UpdatesUntil([] { return Game().received.Last<LSConnectResultMsg>(); }));
    ASSERT_EQ(Game().received.Last<LSConnectResultMsg>()->result, 1);
  }

  /// Connects, logs in and hosts; the game connection's result has reached the game manager.
  void HostAGame(const GameParams& params) {
    Connect();
    mNet->Login();
    ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetLobby()->GetState() == NetLobbyRT::State::InRoom; }));
    mNet->SetGameParams(params);
    mNet->HostGame();
    // Waits for any result, good or bad. A test that needs the game checks the value or HasGame
    // itself.
    ASSERT_TRUE(UpdatesUntil([&] { return Game().posted.Last<GSConnectResultMsg>(); }, 15s));
  }

  test::LobbyStandIn mServer;
  std::unique_ptr<NetManagerImpl> mNet;
};

TEST_F(NetManagerTest, AnAsteriskTextNamesTheLobbyServer) {
  const struct {
    const char* text;
    const char* host;
    int port;
  } cases[] = {{"*lobby.example:10071", "lobby.example", 10071}, {"lobby.example:10071", "", 0}, {"", "", 0}};
  for (const auto& c : cases) {
    NetManagerImpl net(VornAppearance(), ZuStr(c.text));
    EXPECT_EQ(net.GetServerHost(), ZuStr(c.host)) << c.text;
    EXPECT_EQ(net.GetServerPort(), c.port) << c.text;
    // The constructor only reads the text; there is no lobby object before the connection is made.
    EXPECT_EQ(net.GetLobby(), nullptr);
  }
}

TEST_F(NetManagerTest, ConnectsLogsInAndLeavesTheLobbyOnce) {
  Connect();
  EXPECT_EQ(mNet->GetStartState(), NetManagerImpl::StartState::Online);
  ASSERT_NE(mNet->GetLobbyChat(), nullptr);
  // The game's chat exists only along with a game, so it must be null while the player is just in
  // the lobby.
  EXPECT_EQ(mNet->GetGameChat(), nullptr);
  mNet->Login();
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetLobby()->GetState() == NetLobbyRT::State::InRoom; }));
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetChatroomName() == ZuStr("VORNNET CHATROOM #1"); }));

  mNet->Disconnect();
  // The second call comes before any update, while the first is still being carried out, and must
  // not send another session end.
  mNet->Disconnect();
  ASSERT_TRUE(UpdatesUntil([] { return Game().exits > 0; }));
  EXPECT_EQ(mServer.Requests(static_cast<int>(LobbyType::SessionEnd)), 1);
}

TEST_F(NetManagerTest, ALobbyThatFallsSilentInTheChatRoomIsPostedAsLostOnceAfterThirtySeconds) {
  Connect();
  mNet->Login();
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetLobby()->GetState() == NetLobbyRT::State::InRoom; }));
  // The room's name is waited for too, so that entering the room is finished before the server
  // goes silent.
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetChatroomName() == ZuStr("VORNNET CHATROOM #1"); }));
  EXPECT_FALSE(Game().posted.Last<LobbyConnectionLostMsg>());

  // The connection stays open, but nothing comes back: not the chat room's lists, not the keep-alives.
  mServer.SetSilent(true);
  const int start = GetTimeMs();
  ASSERT_TRUE(UpdatesUntil([] { return Game().posted.Last<LobbyConnectionLostMsg>(); }, 40s));
  EXPECT_GE(GetTimeMs() - start, 30000);
  // One more second of updates would show a notice that is repeated while the silence lasts.
  UpdatesUntil([] { return false; }, 1s);
  EXPECT_EQ(Game().posted.Of<LobbyConnectionLostMsg>().size(), 1u);
}

TEST_F(NetManagerTest, ALobbyNameThatDoesNotResolveFailsTheConnection) {
  mNet = std::make_unique<NetManagerImpl>(VornAppearance(), ZuStr("*:1"));
  ASSERT_TRUE(UpdatesUntil([] { return Game().received.Last<LSConnectResultMsg>(); }));
  const auto* result = Game().received.Last<LSConnectResultMsg>();
  EXPECT_EQ(std::pair(result->result, result->detail), std::pair(0, 1));
  EXPECT_EQ(mNet->GetStartState(), NetManagerImpl::StartState::Failed);
  EXPECT_EQ(mNet->GetLobby(), nullptr);
}

TEST_F(NetManagerTest, HostingThatTheLobbyRefusesIsAFailedGameConnection) {
  Connect();
  // The refusal is handled inside Receive, so the outcome can be checked without an update. The
  // hosting code 0 becomes the game connection result 2.
  mNet->Receive(HostGameResultMsg(0));
  ASSERT_TRUE(Game().posted.Last<GSConnectResultMsg>());
  EXPECT_EQ(Game().posted.Last<GSConnectResultMsg>()->result, 2);
  EXPECT_FALSE(mNet->HasGame());
  EXPECT_EQ(mNet->GetGameChat(), nullptr);
}

TEST_F(NetManagerTest, HostsAGameWhoseSessionHoldsThisConsoleUntilTheGameEnds) {
  GameParams params;
  params.arena = "dome";
  params.maxplayers = 2;
  HostAGame(params);
  // For a game connection 0 is success, whereas the lobby's connect result uses 1.
  EXPECT_EQ(Game().posted.Last<GSConnectResultMsg>()->result, 0);
  ASSERT_TRUE(mNet->HasGame());
  EXPECT_TRUE(mNet->IsHost());
  ASSERT_NE(mNet->GetGameChat(), nullptr);
  EXPECT_EQ(mNet->GetMySlot(), 0);
  ASSERT_EQ(mNet->GetPlayers().size(), 1u);  // free slots are not listed
  EXPECT_EQ(mNet->GetPlayers()[0].id, 0);
  EXPECT_EQ(mNet->GetPlayers()[0].name, ZuStr("green"));
  EXPECT_GT(mNet->GetMyAccountId(), 0);

  // A failed game connection ends the game from inside the session's own handler; the session goes later.
  mNet->GetGame()->Receive(GSConnectResultMsg(2));
  EXPECT_FALSE(mNet->HasGame());
  EXPECT_EQ(Game().posted.Last<GSConnectResultMsg>()->result, 2);
  // The game is gone for callers at once, but the TeskClient only has its end requested and needs
  // more updates to reach Idle. Hosting again waits for that.
  EXPECT_EQ(TheTeskClient()->GetState(), TeskClient::State::EndRequested);
  ASSERT_TRUE(UpdatesUntil([] { return TheTeskClient()->GetState() == TeskClient::State::Idle; }));

  // The parameters set earlier are used again. HasGame is the condition here because the log still
  // holds older GSConnectResultMsg entries, which would end the wait at once.
  mNet->HostGame();
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->HasGame(); }, 15s));
  mNet->EndGame();
  EXPECT_FALSE(mNet->HasGame());
  EXPECT_FALSE(mNet->IsInGame());
  EXPECT_EQ(mNet->GetGameChat(), nullptr);
}

}  // namespace

namespace {

/// A guest console in a process of its own (tests/vorn/net/peer), which joins the first game the lobby lists.
class Guest : public test::ChildProcess {
 public:
  Guest(const std::filesystem::path& data, const std::string& address, const test::LobbyStandIn& lobby)
      : ChildProcess({test::ProgramPath("net_peer").string(), address, data.string(), lobby.Address(),
                      std::to_string(lobby.Port()), "60"},
                     data / "guest.log") {}

  /// The number after the first line that begins with `word`, or -1.
  long long Number(const std::string& word) const {
    const std::string log = "\n" + Log();
    const size_t at = log.find("\n" + word + " ");
    return at == std::string::npos ? -1 : std::stoll(log.substr(at + word.size() + 2));
  }
};

TEST_F(NetManagerTest, AGuestInAnotherProcessJoinsChatsStartsWithTheHostAndGetsTheRemixAndEachGemOnce) {
  GameParams params;
  params.arena = "dome";
  params.kind = 1;
  params.difficulty = 2;
  HostAGame(params);
  ASSERT_TRUE(mNet->IsHost());

  Guest guest(Directory() / "guest", TestAddress(3), mServer);
  ASSERT_TRUE(UpdatesUntil([&] { return guest.Says("synchronised"); }, 40s)) << guest.Log();
  EXPECT_TRUE(guest.Says("listed /dome 0")) << guest.Log();
  // The guest gets slot 1, whose name is "purple"; the host holds slot 0, which is "green".
  EXPECT_TRUE(guest.Says("accepted 1 purple")) << guest.Log();
  ASSERT_EQ(mNet->GetGame()->GetPlayerCount(), 2);
  EXPECT_EQ(mNet->GetGamePlayers()[1]->appearance.GetUsername(), ZuStr("Basil"));
  ASSERT_EQ(mNet->GetPlayers().size(), 2u);
  EXPECT_EQ(mNet->GetPlayers()[1].name, ZuStr("purple"));
  // The guest must be ready before the host reports itself loaded, and the start message is then
  // expected within 5 seconds.
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetGamePlayers()[1]->status1 == NetGame::kStatusReady; }, 5s));

  mNet->SetGameForwarding(true);
  mNet->SetClientStatus(NetManager::ClientStatus::Loaded);
  ASSERT_TRUE(UpdatesUntil([&] { return Game().posted.Last<SCStartPlayingPacket>(); }, 5s));
  const int start = Game().posted.Last<SCStartPlayingPacket>()->startTime;
  ASSERT_TRUE(UpdatesUntil([&] { return guest.Number("start") >= 0; }, 5s)) << guest.Log();
  // Both consoles must hold the same start time, not merely both have started.
  EXPECT_EQ(guest.Number("start"), start);

  // A long lobby line reaches the other console once, whole; a line of the game's chat passes the filter first.
  const std::string line(65, 'x');
  mNet->GetLobbyChat()->Send(ZuStr(line));
  mNet->GetGameChat()->Send(ZuStr("ready?"));
  ASSERT_TRUE(UpdatesUntil([&] { return guest.Says("lobby Amber " + line) && guest.Says("room Amber ready?"); }, 5s))
      << guest.Log();
  // The line leaves in pieces, and the sender's own log still shows it once.
  EXPECT_EQ(mNet->GetLobbyChat()->GetLog().Lines().size(), 1u);

  // A shared remix of 600 bytes arrives whole.
  IOBPreallocMemStream& shared = *TheApp().ResetMemStream();
  unsigned sum = 0;
  for (int i = 0; i < 600; ++i) {
    // The cast keeps the low eight bits: the bytes run 5, 18, 31 and so on, and at i = 20 the
    // value 265 becomes 9.
    const auto byte = static_cast<uint8_t>(i * 13 + 5);
    shared.Write(&byte, 1);
    // The sum depends on order, so swapped pieces change it as well as lost ones: after two bytes
    // it is 5 * 31 + 18 = 173. Unsigned overflow wraps by definition.
    sum = sum * 31 + byte;
  }
  mNet->ClearRemixMarks();
  mNet->ShareRemix("Night", true);
  ASSERT_TRUE(UpdatesUntil([&] { return guest.Says("remix 600 " + std::to_string(sum)); }, 5s)) << guest.Log();
  // The cast relies on this console being the host, which was checked above.
  ASSERT_TRUE(UpdatesUntil([&] { return !static_cast<NetGameHost*>(mNet->GetGame())->IsSharing(); }, 5s));
  EXPECT_TRUE(mNet->GetGamePlayers()[1]->flag);

  AddGemRelay relay(mNet->GameOutput());
  Gem gem;
  gem.gem = 3;
  gem.bar = 1;
  gem.loc = 0;
  relay.Add(gem);
  int flushes = 0;
  ASSERT_TRUE(UpdatesUntil(
      [&] {
        // Flushes once per check, kResendAfter + 5 times in all, and then stops. The condition can
        // come true only after that, so the run goes past the resend count even if the gem arrives
        // early.
        if (flushes++ < AddGemRelay::kResendAfter + 5) relay.Flush();
        return flushes > AddGemRelay::kResendAfter + 5 && guest.Says("gem 3");
      },
      10s))
      << guest.Log();
  UpdatesUntil([] { return false; }, 500ms);
  const std::string log = guest.Log();
  // First and last position agree only if the gem was logged once. The wait above already proved
  // that it is there, and the extra 500 ms give a repeated one time to show.
  EXPECT_EQ(log.find("gem 3"), log.rfind("gem 3")) << log;
  EXPECT_EQ(Game().posted.Last<KillGameConnectionMsg>(), nullptr);

  // The guest leaves: its player goes from the host's table, and the other guests hear of it.
  test::WriteFile(Directory() / "guest" / "leave", "");
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetGame()->GetPlayerCount() == 1; }, 10s)) << guest.Log();
  // A game with the host alone goes on; a leaving guest does not end it.
  EXPECT_TRUE(mNet->HasGame());
}

}  // namespace

namespace {

TEST_F(NetManagerTest, AGuestHearsWhenItsHostGoes) {
  GameParams params;
  params.arena = "dome";
  HostAGame(params);
  Guest guest(Directory() / "guest", TestAddress(3), mServer);
  ASSERT_TRUE(UpdatesUntil([&] { return guest.Says("synchronised"); }, 40s)) << guest.Log();
  // The host ends the game without an error, and the guest must still report the loss itself.
  mNet->EndGame();
  ASSERT_TRUE(UpdatesUntil([&] { return guest.Says("host lost"); }, 10s)) << guest.Log();
}

}  // namespace
