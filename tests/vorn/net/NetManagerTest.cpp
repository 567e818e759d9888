#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "host/modules/Loader.h"
#include "tests/servers/LobbyStandIn.h"
#include "tests/support/vorn/QuietGameManager.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/net/NetManagerImpl.h"
#include "vorn/online/lobby/Lobrin.h"
#include "vorn/platform/netconfig/NetConfigClients.h"

namespace {

using namespace std::chrono_literals;

/// Keeps what the network manager hands the game manager.
struct Manager : test::QuietGameManager {
  void OnMsg(Message& message) override { received.push_back(message.Clone()); }
  void PostMsg(const Message& message) override { posted.push_back(message.Clone()); }
  void RequestNetExit() override { ++exits; }
  NetManager* GetNetManager() const override { return net; }

  template <class T>
  static const T* Last(const std::vector<std::unique_ptr<Message>>& messages) {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
      if (const T* typed = (*it)->As<T>()) return typed;
    }
    return nullptr;
  }

  std::vector<std::unique_ptr<Message>> received;
  std::vector<std::unique_ptr<Message>> posted;
  int exits = 0;
  NetManager* net = nullptr;
};

class NetManagerTest : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(mServer.Ready());
    ASSERT_GT(host::LoadModule("cdrom0:\\VORN\\IOP\\QUORRA.IRX;1"), 0);
    ASSERT_EQ(QuorraBind(), 1);
    host::LoadModule("ezmidi.irx");
    TheApp().Create([]() -> std::unique_ptr<GameManager> { return std::make_unique<Manager>(); });
  }
  void TearDown() override {
    Game().net = nullptr;
    mNet.reset();
    TheApp().Destroy();
  }

  static Manager& Game() { return static_cast<Manager&>(*TheApp().GetGameManager()); }

  bool UpdatesUntil(const std::function<bool()>& done, host::Time limit = 10s) {
    return PumpUntil([this] { mNet->Update(); }, done, limit);
  }
  void Connect() {
    mNet = std::make_unique<NetManagerImpl>(VornAppearance(),
                                            ZuStr("*" + mServer.Address() + ":" + std::to_string(mServer.Port())));
    Game().net = mNet.get();
    ASSERT_TRUE(UpdatesUntil([] { return Manager::Last<LSConnectResultMsg>(Game().received); }));
    ASSERT_EQ(Manager::Last<LSConnectResultMsg>(Game().received)->result, 1);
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
    EXPECT_EQ(net.GetLobby(), nullptr);
  }
}

TEST_F(NetManagerTest, ConnectsLogsInAndLeavesTheLobbyOnce) {
  Connect();
  EXPECT_EQ(mNet->GetStartState(), NetManagerImpl::StartState::Online);
  ASSERT_NE(mNet->GetLobbyChat(), nullptr);
  EXPECT_EQ(mNet->GetGameChat(), nullptr);
  mNet->Login();
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetLobby()->GetState() == NetLobbyRT::State::InRoom; }));
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetChatroomName() == ZuStr("VORNNET CHATROOM #1"); }));

  mNet->Disconnect();
  mNet->Disconnect();
  ASSERT_TRUE(UpdatesUntil([] { return Game().exits > 0; }));
  EXPECT_EQ(mServer.Requests(static_cast<int>(LobbyType::SessionEnd)), 1);
}

TEST_F(NetManagerTest, ALobbyNameThatDoesNotResolveFailsTheConnection) {
  mNet = std::make_unique<NetManagerImpl>(VornAppearance(), ZuStr("*:1"));
  ASSERT_TRUE(UpdatesUntil([] { return Manager::Last<LSConnectResultMsg>(Game().received); }));
  const auto* result = Manager::Last<LSConnectResultMsg>(Game().received);
  EXPECT_EQ(std::pair(result->result, result->detail), std::pair(0, 1));
  EXPECT_EQ(mNet->GetStartState(), NetManagerImpl::StartState::Failed);
  EXPECT_EQ(mNet->GetLobby(), nullptr);
}

TEST_F(NetManagerTest, HostsAGameWhoseSessionHoldsThisConsoleUntilTheGameEnds) {
  Connect();
  mNet->Login();
  ASSERT_TRUE(UpdatesUntil([&] { return mNet->GetLobby()->GetState() == NetLobbyRT::State::InRoom; }));
  GameParams params;
  params.arena = "dome";
  params.maxplayers = 2;
  mNet->SetGameParams(params);
  mNet->HostGame();
  ASSERT_TRUE(UpdatesUntil([&] { return Manager::Last<GSConnectResultMsg>(Game().posted); }, 15s));
  EXPECT_EQ(Manager::Last<GSConnectResultMsg>(Game().posted)->result, 0);
  ASSERT_TRUE(mNet->HasGame());
  EXPECT_TRUE(mNet->IsHost());
  ASSERT_NE(mNet->GetGameChat(), nullptr);
  EXPECT_EQ(mNet->GetMySlot(), 0);
  EXPECT_EQ(mNet->GetPlayers()[0].id, 0);
  EXPECT_EQ(mNet->GetPlayers()[0].name, ZuStr("green"));
  EXPECT_GT(mNet->GetMyAccountId(), 0);

  mNet->EndGame();
  EXPECT_FALSE(mNet->HasGame());
  EXPECT_FALSE(mNet->IsInGame());
  EXPECT_EQ(mNet->GetGameChat(), nullptr);
}

}  // namespace
