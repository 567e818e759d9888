#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/net/lobby/GameDelivery.h"
#include "vorn/online/lobby/Lobrin.h"

/// Who receives the lobby client's results.
class LSListener {
 public:
  virtual ~LSListener() = default;
  virtual MsgSink* GetSink() = 0;
};

/// The game session's side of the game-data channel.
class DataReceiver : public MsgSink {
 public:
  /// One whole packet from the console with client index `sender`.
  virtual void OnData(int sender, const uint8_t* data, int length) = 0;
  virtual void OnHostLost() = 0;
  virtual void OnClientDropped(int client) = 0;
};

/// What a game session needs of the game connection: the lobby client, or a stand-in.
class GameLink {
 public:
  virtual ~GameLink() = default;

  /// As host, `hostConnection` is the connection that hosting opened; as guest the game connection is opened from
  /// `info`. The receiver gets `GSConnectResultMsg` when it is open or has failed.
  virtual void ConnectGame(DataReceiver* receiver, const ConnectionInfo& info, bool asHost,
                           int hostConnection = -1) = 0;
  virtual void DisconnectGame() = 0;
  /// `destination` a client index, -1 every other console of the game. Data longer than one piece always travels
  /// reliably and in order.
  virtual int SendGameData(const void* data, int length, GameDelivery mode, int destination) = 0;
  /// This console's client index on the game connection; the host's is 0.
  virtual int GetClientIndex() const = 0;
  virtual int GetAccountId() const = 0;
  virtual bool HasJexError() const = 0;
};

/// The one way from network play to the lobby service and the other consoles of a game. It starts the transport
/// and the lobby library, sends one lobby request per method and turns each answer into a result message for its
/// listener; it carries game packets between the consoles in pieces and chat lines in 32-character pieces. One
/// exists at a time, on the main thread.
class LobbyClient : public GameLink {
 public:
  static constexpr int kApplicationId = 10010;
  static constexpr int kMaxPiece = 400;
  static constexpr int kMaxPacket = 2048;
  static constexpr int kChatPiece = 32;
  static constexpr int kJoinTimeoutUpdates = 300;
  static constexpr int kConnectTimeoutUpdates = 1200;
  static constexpr int kMaxClients = 32;
  /// The random letters that start the name of each game this console creates, before a blank.
  static constexpr int kGameNamePrefix = 10;

  struct ListChange {
    int id = 0;
    int flag = 0;
    int value = 0;
    bool operator==(const ListChange&) const = default;
  };

  LobbyClient();
  LobbyClient(const LobbyClient&) = delete;
  LobbyClient& operator=(const LobbyClient&) = delete;
  ~LobbyClient() override;

  ZuStr GetLibraryBuildTime() const;
  ZuStr GetJexVersion() const;
  int GetAccountId() const override { return mAccountId; }
  int GetClientIndex() const override { return mClientIndex; }
  bool HasError() const { return mLastLobbyError < 0; }
  bool HasJexError() const override { return mLastJexError != 0; }
  int GetPendingRequests() const { return mPending; }
  const ZuStr& GetNoticeText() const { return mNotice; }
  /// The first lobby server, as `CheckServer` was given it.
  const ZuStr& GetServerAddress() const { return mServerAddress; }
  int GetServerPort() const { return mServerPort; }

  // The lobby connection.
  void CheckServer(LSListener* listener, const ZuStr& address, int port, int world);
  void Connect(LSListener* listener, const ConnectionInfo& info);
  int SessionBegin();
  int SessionEnd();
  void DisconnectLobby();
  void Update();

  // Requests. Each returns the library's result; the answers come as result messages.
  int AnonymousLogin(const ZuStr& screenName, const ZuStr& stats);
  int RequestLocations();
  int PickLocation(int locationId);
  int RequestAnnouncements();
  int SendEnteredAction();
  int JoinChatroom(int roomId);
  int CreateChatroom(const ZuStr& name);
  int RequestChatroomList(int page, int pageSize);
  int RequestChatroomInfo(int roomId);
  int RequestGameList(int page, int pageSize);
  int RequestGameInfo(int worldId);
  int RequestGamePlayerList(int worldId);
  int RequestPlayerList(int id);
  int RequestPlayerInfo(int accountId);
  int JoinGame(int worldId);
  /// `key` receives the request's message id, which the answer carries.
  int FilterText(const ZuStr& text, ZuStr& key);
  int SendGameReport(int worldId, const ZuStr& report);
  int UpdateGameWorld(int worldId, int number, const ZuStr& gameName, const ZuStr& text, const int numbers[9]);
  int SendWorldStatus(int worldId, const ZuStr& text, const ZuStr& shortText, int status);
  int SendWorldNumbers(int worldId, int value);
  void SendListChanges(const std::vector<ListChange>& list);
  void SendChat(const ZuStr& text);

  // The game-data channel.
  void ConnectGame(DataReceiver* receiver, const ConnectionInfo& info, bool asHost, int hostConnection = -1) override;
  void DisconnectGame() override;
  int SendGameData(const void* data, int length, GameDelivery mode, int destination) override;
  /// What hosting installs as its client-left handler.
  static void HandleClientLeft(int32_t connection, int32_t client, int32_t reason);
  void MakeGameNamePrefix();
  const char* GetGameNamePrefix() const { return mGameNamePrefix; }

  // What the libraries call back, public for their handlers.
  void OnChat(const LobbyChatMessage& message);
  void OnGameData(int connection, int sender, const uint8_t* record);
  void OnGameConnected(int connection, int error);
  void OnClientJoined(int client);
  void OnClientLeft(int client);
  void OnLobbyConnected(int connection);
  void OnProbe(int error);
  void PostResult(Message& message);
  void PostResult(Message&& message) { PostResult(message); }
  void RecordLobbyError(int code);
  void RecordJexError(int code);
  void RequestDone();
  bool IsLoginReply(const char* messageId) const;
  void KeepAccountId(int accountId) { mAccountId = accountId; }
  void KeepSessionKey(const char* key);
  void KeepNotice(const char* text, int size);
  void KeepChatroomSize(int size) { mChatroomSize = size; }
  int ChatroomSize() const { return mChatroomSize; }
  bool TakeJoinReply();
  /// Raised while an update runs, and still after one that pumped the lobby, until the next update's end.
  bool InUpdate() const { return mInUpdate; }

 private:
  struct ChatAssembly {
    int sender = 0;
    ZuStr text;
  };
  struct Reassembly {
    std::vector<uint8_t> bytes;
    bool overflowed = false;
  };

  /// The game connection: `Ready` once this console knows its client index on it.
  enum class GameState { None, Connecting, Connected, Ready, Failed };
  /// The probe of the lobby server that `CheckServer` starts, whose end `Poll` reports.
  enum class CheckState { Idle, Checking, Unreachable, Reachable };

  void Poll();
  void FinishDisconnectGame();
  /// The number that a request's message id carries, one a kind of request.
  enum class RequestTag : int32_t {
    ListId = 12,
    CreateChatroom = 18,
    Announcements = 24,
    ChatroomList = 27,
    GameInfo = 28,
    ChatroomInfo = 29,
    GamePlayerList = 31,
    GameList = 32,
    PlayerList = 33,
    PlayerInfo = 35,
    JoinGame = 42,
    JoinChatroom = 43,
    SendChat = 49,
    SessionEnd = 54,
    ListEntry = 55,
    WorldNumbers = 86,
    TextFilter = 90,
    Locations = 91,
    PickLocation = 92,
    AnonymousLogin = 93,
    Notice = 96,
  };
  LobbyRequestHead Head(RequestTag tag) const;

  DataReceiver* mReceiver = nullptr;
  LSListener* mListener = nullptr;
  bool mInUpdate = false;
  bool mDeferredDisconnect = false;
  int mPending = 0;
  ZuStr mNotice;
  char mSessionKey[17] = {};
  int mAccountId = -1;
  int mClientIndex = -1;
  char mLastChatId[21] = {};
  std::vector<ListChange> mSentList;
  char mGameNamePrefix[kGameNamePrefix + 1] = {};
  bool mHost = false;
  int mGameConnection = -1;
  int mLastJexError = 0;
  int mLastLobbyError = 0;
  int mLobbyPumpPeriod = 3;
  int mJexPumpPeriod = 0;
  int mLobbyCountdown = 0;
  int mJexCountdown = 0;
  bool mSession = false;
  bool mJoined = false;
  GameState mGameState = GameState::None;
  char mLoginId[21] = {};
  int mConnectCountdown = 0;
  ZuStr mServerAddress;
  int mServerPort = 0;
  int mServerWorld = 0;
  CheckState mCheckState = CheckState::Idle;
  int mJoinCountdown = 0;
  bool mJoinPending = false;
  bool mJoinTimedOut = false;
  int mChatroomSize = 32;
  std::vector<ChatAssembly> mChats;
  // One buffer a sender: the pieces of two consoles' large packets may arrive interleaved, and a shared buffer would
  // splice them into one damaged packet.
  std::array<Reassembly, kMaxClients> mReassembly;
};

/// The one lobby client, or null.
LobbyClient* TheLobbyClient();

/// Hands a result that the screens wait for to the menus' renderer; without one it goes nowhere.
void NetPostToMenus(Message& message);
