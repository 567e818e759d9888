// net_peer ADDRESS DATA LOBBY PORT SECONDS: a guest console that logs in to the lobby at LOBBY:PORT as "Basil",
// joins the first game the lobby lists, and prints what happens to it: "in the lobby", "listed LEVEL/ARENA STATUS",
// "accepted SLOT COLOUR", "synchronised", "start TIME", "gem VALUE" for each gem that reaches its game world, "lobby
// NAME TEXT" and "room NAME TEXT" for each new line of the lobby's and the game's chat, "remix SIZE SUM" for a shared
// remix once it is whole, and "host lost". Once synchronised it reports its level ready to play. It leaves, and says
// "left", when a file "leave" appears in DATA, or after SECONDS.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/kernel/Device.h"
#include "host/kernel/Settings.h"
#include "host/kernel/System.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "tests/support/TestConsole.h"
#include "tests/support/vorn/QuietGameManager.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/MsgQueue.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/net/AddGemRelay.h"
#include "vorn/net/NetGameJoin.h"
#include "vorn/net/NetManagerImpl.h"
#include "vorn/platform/netconfig/NetConfigClients.h"

namespace {

using namespace std::chrono_literals;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

VornAppearance Guest() {
  VornAppearance appearance;
  appearance.SetUsername("Basil");
  return appearance;
}

/// Does what the game manager does for a guest, and tells of it.
struct Manager : test::QuietGameManager {
  void OnMsg(Message& message) override {
    if (const auto* connected = message.As<LSConnectResultMsg>(); connected && connected->result == 1) net->Login();
  }
  void PostMsg(const Message& message) override { queue.OnMsg(const_cast<Message&>(message)); }
  NetManager* GetNetManager() const override { return net; }
  void RequestNetExit() override { ++exits; }

  void Handle(Message& message) {
    if (const auto* result = message.As<GSConnectResultMsg>(); result && result->result == 0 && net->HasGame()) {
      PSJoinRequestPacket request(Guest(), net->GetMyAccountId());
      net->GameOutput()->Receive(request);
    } else if (const auto* accept = message.As<SPJoinAcceptPacket>()) {
      Say("accepted " + std::to_string(accept->plid) + " " + std::string(accept->clr.View()));
    } else if (const auto* killed = message.As<KillGameConnectionMsg>(); killed && killed->byGuest) {
      Say("host lost");
    } else if (const auto* start = message.As<SCStartPlayingPacket>()) {
      Say("start " + std::to_string(start->startTime));
    }
  }

  NetManagerImpl* net = nullptr;
  MsgQueue queue;
  int exits = 0;
};

/// The guest's game world: gems once each.
struct World : MsgSink {
  World() { game.AddSink(this); }
  void OnMsg(Message& message) override {
    if (const auto* gems = message.As<AddGemPacket>()) dedup.Forward(*gems);
    if (const auto* added = message.As<AddGemMsg>()) Say("gem " + std::to_string(added->gem.gem));
  }
  MsgSource game;
  AddGemDedup dedup{&game};
};

/// Tells of each line that a chat's log gains.
struct ChatWatch {
  void Check(const ChatServer& chat) {
    if (chat.GetLogVersion() == version) return;
    version = chat.GetLogVersion();
    const ChatLine& line = chat.GetLog().Lines().back();
    Say(std::string(kind) + " " + std::string(line.name.View()) + " " + std::string(line.text.View()));
  }
  const char* kind;
  int version = 0;
};

struct Handler : MsgSink {
  explicit Handler(Manager& manager) : manager(manager) {}
  void OnMsg(Message& message) override { manager.Handle(message); }
  Manager& manager;
};

int Run(const std::string& address, const std::string& data, const std::string& lobby, int port, int seconds) {
  host::ResetConsole();
  host::GetSettings() = {.dataDirectory = data, .address = address};
  if (!test::StartNetworkInterface()) return 2;
  if (host::LoadModule("cdrom0:\\VORN\\IOP\\QUORRA.IRX;1") <= 0 || QuorraBind() != 1) return 4;
  host::LoadModule("ezmidi.irx");
  TheApp().Create([]() -> std::unique_ptr<GameManager> { return std::make_unique<Manager>(); });
  auto& manager = static_cast<Manager&>(*TheApp().GetGameManager());
  Handler handler(manager);
  manager.queue.AddSink(&handler);
  auto net = std::make_unique<NetManagerImpl>(Guest(), ZuStr("*" + lobby + ":" + std::to_string(port)));
  manager.net = net.get();
  World world;
  bool listing = false, joining = false, synchronised = false;
  ChatWatch lobbyChat{"lobby"}, roomChat{"room"};
  int remixSize = 0;
  (void)test::RunUntil(
      [&] {
        manager.queue.Flush();
        net->Update();
        NetLobbyRT* adapter = net->GetLobby();
        if (!listing && adapter && adapter->GetState() == NetLobbyRT::State::InRoom) {
          listing = true;
          Say("in the lobby");
          net->SetGameListMode(true, false);
        }
        if (listing && !joining && !net->GetGameList().empty()) {
          joining = true;
          const GameInfo& game = *net->GetGameList().front();
          Say("listed " + std::string(game.params.level.View()) + "/" + std::string(game.params.arena.View()) + " " +
              std::to_string(game.status));
          net->SetGameListMode(false, false);
          net->SetJoinWorldID(game.lobrinWorldID);
          net->JoinGame();
        }
        auto* session = dynamic_cast<NetGameJoin*>(net->GetGame());
        if (session && !synchronised && session->GetSync() == NetGameJoin::Sync::Synchronised) {
          synchronised = true;
          Say("synchronised");
          session->GetWorldSource().AddSink(&world);
          net->SetGameForwarding(true);
          net->SetClientStatus(NetManager::ClientStatus::Loaded);
        }
        if (ChatServer* chat = net->GetLobbyChat()) lobbyChat.Check(*chat);
        if (ChatServer* chat = net->GetGameChat()) roomChat.Check(*chat);
        const IOBPreallocMemStream& shared = *TheApp().GetMemStream();
        if (shared.Size() != remixSize) {
          remixSize = shared.Size();
          unsigned sum = 0;
          for (const uint8_t byte : shared.View()) sum = sum * 31 + byte;
          Say("remix " + std::to_string(remixSize) + " " + std::to_string(sum));
        }
        return std::filesystem::exists(std::filesystem::path(data) / "leave");
      },
      std::chrono::seconds(seconds));
  net->Disconnect();
  (void)test::RunUntil(
      [&] {
        net->Update();
        return manager.exits > 0;
      },
      5s);
  net.reset();
  Say("left");
  TheApp().Destroy();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 1;
  try {
    const int status = Run(argv[1], argv[2], argv[3], std::stoi(argv[4]), std::stoi(argv[5]));
    host::ShutDownConsole();
    return status;
  } catch (const host::Stop& stop) {
    std::fprintf(stderr, "peer stopped: %s\n", stop.text.c_str());
    return 6;
  }
}
