#pragma once

// The menus on the sample disc with a network manager that plays the lobby and the current game: its players, its
// chats and what the screens ask of it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/vorn/StubNetManager.h"
#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/screens/results/MetRemixSaver.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/lobby/ChatServer.h"

namespace test {

/// `params` as a network game of the first level, in the first arena of the session table.
inline GameParams FirstNetGame(GameParams params) {
  params.level = MetSessionTable::Names().front();
  params.arena = MetSessionTable::Current().front().name;
  params.kind = static_cast<int>(GameKind::Game);
  params.netgame = 1;
  return params;
}

/// A chat that keeps what the screens send.
struct FakeChat : ChatServer {
  void SetMaxLines(int lines) override { maxLines = lines; }
  const ChatLog& GetLog() const override { return log; }
  int GetLogVersion() const override { return log.Version(); }
  void Send(const ZuStr& text) override { sent.emplace_back(text.View()); }

  ChatLog log;
  int maxLines = 0;
  std::vector<std::string> sent;
};

class FakeNet : public test::StubNetManager {
 public:
  bool HasNetGame() const override { return inGame; }
  const std::vector<NetPlayerEntry>& GetPlayers() const override { return entries; }
  void SetClientStatus(ClientStatus status) override { statuses.push_back(static_cast<int>(status)); }
  bool IsHost() const override { return host; }

  void BootPlayer(int accountId) override { boots.push_back(accountId); }
  void ShareRemix(const ZuStr& title, bool shareOnly) override { shares.emplace_back(title.View(), shareOnly); }
  const NetPlayerTable& GetGamePlayers() const override { return players; }
  int GetGamePlayersVersion() const override { return playersVersion; }
  ChatServer* GetLobbyChat() override { return &lobbyChat; }
  ChatServer* GetGameChat() override { return inGame ? &gameChat : nullptr; }
  const ChatroomList& GetChatroomList() const override { return rooms; }
  int GetChatroomListVersion() const override { return roomsVersion; }
  void SetChatroomListAutoRefresh(bool on) override { roomPolling = on; }
  void RefreshLists() override { ++refreshes; }
  void CreateChatroom(const ZuStr& name) override { created.emplace_back(name.View()); }
  void JoinChatroom(int roomId) override { joined.push_back(roomId); }
  const ZuStr& GetChatroomName() const override { return roomName; }
  void SetChatroomName(const ZuStr& name) override { roomName = name; }

  /// Puts a player into a slot (null empties it) and bumps the version.
  void SetPlayer(int slot, const char* name, int status, int console = -1, int account = -1) {
    if (!name) {
      players[static_cast<size_t>(slot)].reset();
    } else {
      auto player = std::make_unique<PlayerInfo>();
      player->id = slot;
      player->appearance.SetUsername(name);
      player->status1 = status;
      player->console = console < 0 ? slot : console;
      player->value = account < 0 ? 100 + slot : account;
      players[static_cast<size_t>(slot)] = std::move(player);
    }
    ++playersVersion;
  }

  bool inGame = true;
  bool host = true;
  NetPlayerTable players;
  int playersVersion = 1;
  std::vector<NetPlayerEntry> entries;
  std::vector<int> statuses;
  std::vector<int> boots;
  std::vector<std::pair<std::string, bool>> shares;
  FakeChat lobbyChat;
  FakeChat gameChat;
  ChatroomList rooms;
  int roomsVersion = 1;
  bool roomPolling = false;
  int refreshes = 0;
  std::vector<std::string> created;
  std::vector<int> joined;
  ZuStr roomName = "Lobby";
};

/// A game manager with the fake network manager, which counts the network steps that the screens take.
struct NetRoomGameManager : MenuGameManager {
  NetManager* GetNetManager() const override { return net.get(); }
  void EnterNetGame(bool host) override { entered.push_back(host); }
  void SendLoadLevel() override { ++loadLevels; }
  void StartRemixSharing() override { ++launches; }
  void DestroyWorld() override { ++destroyed; }
  int GetChangeCount() const override { return changes; }
  void SetGameParams(const GameParams& p) override {
    params = p;
    ++changes;
  }
  bool IsNetHost() const override { return net && net->host; }

  std::unique_ptr<FakeNet> net = std::make_unique<FakeNet>();
  std::vector<bool> entered;
  int loadLevels = 0;
  int launches = 0;
  int destroyed = 0;
  int changes = 1;
};

/// What a remix save flow was started with; no save screen answers.
struct SaveStart {
  MetRemixSaver* saver;
  std::vector<std::string> creators;
};

class NetRoomMenus : public SoloMenus {
 protected:
  NetRoomMenus() : SoloMenus(&MakeNetManager) {
    Saves().clear();
    MetSetRemixSaveStarter(&RecordSave);
  }
  ~NetRoomMenus() override { MetSetRemixSaveStarter(nullptr); }

  static std::vector<SaveStart>& Saves() {
    static std::vector<SaveStart> saves;
    return saves;
  }

  void SetUp() override {
    BootToTitle();
    MetPersonaData me;
    me.appearance.SetUsername("me");
    Game().AddPersona(me);
    Game().SetPlayMode(static_cast<int>(PlayMode::Net));
    for (const char* name : {"MetNetMainScreen", "MetLoadGameScreen"}) ASSERT_TRUE(AddStandIn(name));
  }

  static NetRoomGameManager& Game() { return static_cast<NetRoomGameManager&>(Manager()); }
  static FakeNet& Net() { return *Game().net; }

  /// Shows and focuses a screen from the title screen, with a return-screen name.
  [[nodiscard]] bool Open(const char* name, const char* returnScreen = "") {
    MetSharedState::Get()->nextScreen = returnScreen;
    MetScreen* title = Screen("MetLogoScreen");
    title->ShowScreen(name);
    title->FocusScreen(name);
    return FramesUntil([&] { return Focused(name); });
  }
  /// The dialogue box is up with this key and takes input.
  bool BoxUp(const char* key) const {
    const MetMsgScreen* box = MetMsgScreen::Get();
    return box && Focused("MetMsgScreen") && box->GetKey() == key;
  }
  [[nodiscard]] bool BoxOpens(const char* key) {
    return FramesUntil([&] { return BoxUp(key); });
  }
  /// An event as the renderer hands it to the focus screen, then a frame.
  void Send(MetMenuEventType type, int data = 0) {
    if (MetScreen* focus = renderer->GetFocusScreen(); focus && renderer->GetInputEnabled())
      focus->HandleInput({.type = type, .pad = 1, .data = data});
    Frame();
  }
  /// Keys of a USB keyboard.
  void TypeText(const std::string& text) {
    for (char c : text) Send(MetMenuEventType::Key, c);
  }
  void Deliver(Message&& message) {
    renderer->Receive(message);
    Frame();
  }

 private:
  static void RecordSave(MetPersonaData&, int, MetRemixSaver* saver, const MemcardState&,
                         const std::vector<VornAppearance>& creators, const GameParams&, int) {
    SaveStart start{saver, {}};
    for (const VornAppearance& creator : creators) start.creators.emplace_back(creator.GetUsername().View());
    Saves().push_back(start);
  }
  static std::unique_ptr<GameManager> MakeNetManager() { return std::make_unique<NetRoomGameManager>(); }
};

}  // namespace test
