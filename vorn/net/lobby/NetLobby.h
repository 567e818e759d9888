#pragma once

// The network manager's view of the lobby service. `NetLobby` names the operations, `NetLobbyImpl` keeps what
// every lobby keeps (the room's chat log and three of the lists), and `NetLobbyRT` runs them over the lobby client
// and the hosting wrapper. Results reach the adapter through its queue and are handled only inside `Update`.

#include <array>

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgQueue.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/game/GameParams.h"
#include "vorn/net/lobby/ChatServer.h"
#include "vorn/net/lobby/LobbyClient.h"
#include "vorn/net/lobby/LobbyLists.h"
#include "vorn/net/lobby/TextFilter.h"
#include "vorn/online/jex/Jex.h"
#include "vorn/profile/avatar/VornAppearance.h"

class NetManager;

class NetLobby {
 public:
  virtual ~NetLobby() = default;

  virtual void Connect(const ZuStr& hostName, const ZuStr& address, int port) = 0;
  /// Ends the session; `LSDisconnectResultMsg` follows.
  virtual void Disconnect() = 0;
  virtual void Login() = 0;
  virtual void RequestAnnouncements() = 0;
  virtual void RequestLocations() = 0;
  virtual void PickLocation(int id) = 0;
  virtual void HostGame(const GameParams& params) = 0;
  /// The connection record of the game world that this console hosts.
  virtual const ConnectionInfo& GetGameHostRecord() const = 0;
  /// Brings the lists that refresh themselves forward, but no nearer than 2000 ms after their last request.
  virtual void RefreshNow() = 0;
  virtual void JoinGame(int worldId) = 0;
  virtual void CreateChatroom(const ZuStr& name) = 0;
  virtual void JoinChatroom(int roomId) = 0;
  virtual void UpdateHostedGame(const GameParams& params) = 0;
  virtual void BootPlayer(int accountId) = 0;
  virtual void EndHostedGame() = 0;
  virtual void SetGameInProgress() = 0;
  virtual void SetGameOpen() = 0;
  virtual void SetGameFull(bool full) = 0;
  virtual void Update() = 0;

  virtual const ChatroomList& GetChatroomList() const = 0;
  virtual int GetChatroomListVersion() const = 0;
  virtual void SetChatroomListAutoRefresh(bool on) = 0;
  virtual const LobbyPlayerList& GetPlayerList() const = 0;
  virtual bool GetPlayerListPending() const = 0;
  virtual int GetPlayerListVersion() const = 0;
  virtual void SetPlayerListAutoRefresh(bool on) = 0;
  virtual const GameList& GetGameList() const = 0;
  virtual int GetGameListVersion() const = 0;
  /// `onePage`: one page of at most ten games matching the filter; otherwise every open game of the lobby world.
  virtual void SetGameListMode(bool on, bool onePage) = 0;
  virtual bool GetGameListPending() const = 0;

  virtual const ChatLog& GetChatLog() const = 0;
  virtual int GetChatLogVersion() const = 0;
  virtual void SendChat(const ZuStr& senderName, const ZuStr& text) = 0;
  virtual void SetChatLogLimit(int lines) = 0;

  /// The game world whose players `GetGamePlayerList` lists; -1 none.
  virtual void SetWatchedGame(int worldId) = 0;
  virtual int GetGamePlayerListVersion() const = 0;
  virtual const GamePlayerList& GetGamePlayerList() const = 0;
  /// `mode` 0 any skill, 1 the given skill (-1 jams), 2 jams; an empty level name any level.
  virtual void SetGameFilter(int mode, int skill, const ZuStr& levelName) = 0;
  virtual int GetGameWorldID() const = 0;
  /// The lobby has answered a request with an error.
  virtual bool HasError() const = 0;
};

/// What every lobby keeps.
class NetLobbyImpl : public NetLobby {
 public:
  NetLobbyImpl();

  void Update() override {}
  const LobbyPlayerList& GetPlayerList() const override { return mPlayers.Front(); }
  bool GetPlayerListPending() const override { return mPlayers.pending; }
  int GetPlayerListVersion() const override { return mPlayers.Version(); }
  const GameList& GetGameList() const override { return mGames.Front(); }
  int GetGameListVersion() const override { return mGames.Version(); }
  bool GetGameListPending() const override { return mGames.pending; }
  const ChatLog& GetChatLog() const override { return mChat; }
  int GetChatLogVersion() const override { return mChat.Version(); }
  void SetChatLogLimit(int lines) override { mChat.SetLimit(lines); }
  int GetGamePlayerListVersion() const override { return mGamePlayers.Version(); }
  const GamePlayerList& GetGamePlayerList() const override { return mGamePlayers.Front(); }

 protected:
  ChatLog mChat;
  DoubleBuffered<LobbyPlayerList> mPlayers;
  DoubleBuffered<GameList> mGames;
  DoubleBuffered<GamePlayerList> mGamePlayers{0};
};

/// The adapter over the lobby client and the hosting wrapper.
class NetLobbyRT : public NetLobbyImpl, public LSListener, public MsgSink {
 public:
  enum class State {
    Failed = -1,
    Created = 0,
    Connecting = 1,
    SessionStarting = 2,
    SessionRunning = 3,
    LoggingIn = 4,
    ConnectingLobby = 5,
    MovingRoom = 6,
    InRoom = 7,
    Ending = 8,
    Disconnected = 9,
  };

  static constexpr int kRefreshMs = 20000;
  static constexpr int kRecordUpdateMs = 30000;
  static constexpr int kMinRequestGapMs = 2000;
  static constexpr int kGamesPerPage = 10;
  static constexpr int kRoomsPerPage = 8;
  static constexpr int kNever = 2000000000;
  /// How long the log-in or the move to the chat lobby waits for the lobby's answer before it gives up, as the
  /// library gives up on a silent server.
  static constexpr int kAnswerLimitMs = 30000;

  /// `owner` receives every result this adapter sends.
  NetLobbyRT(NetManager& owner, const VornAppearance& appearance);
  ~NetLobbyRT() override;

  // NetLobby
  void Connect(const ZuStr& hostName, const ZuStr& address, int port) override;
  void Disconnect() override;
  void Login() override;
  void RequestAnnouncements() override;
  void RequestLocations() override;
  void PickLocation(int id) override;
  void HostGame(const GameParams& params) override;
  const ConnectionInfo& GetGameHostRecord() const override { return mGameHostInfo; }
  void RefreshNow() override;
  void JoinGame(int worldId) override;
  void CreateChatroom(const ZuStr& name) override;
  void JoinChatroom(int roomId) override;
  void UpdateHostedGame(const GameParams& params) override;
  void BootPlayer(int accountId) override;
  void EndHostedGame() override;
  void SetGameInProgress() override;
  void SetGameOpen() override;
  void SetGameFull(bool full) override;
  void Update() override;
  const ChatroomList& GetChatroomList() const override { return mRooms.Front(); }
  int GetChatroomListVersion() const override { return mRooms.Version(); }
  void SetChatroomListAutoRefresh(bool on) override { mRoomControl.autoRefresh = on; }
  void SetPlayerListAutoRefresh(bool on) override { mPlayerControl.autoRefresh = on; }
  void SetGameListMode(bool on, bool onePage) override;
  void SendChat(const ZuStr& senderName, const ZuStr& text) override;
  void SetWatchedGame(int worldId) override;
  void SetGameFilter(int mode, int skill, const ZuStr& levelName) override;
  int GetGameWorldID() const override { return mGameWorldId; }
  bool HasError() const override;

  void RequestGameList();
  void RequestPlayerList();
  void RequestChatroomList();
  void SetCurrentGame(const GameParams& params);

  // LSListener: the results go into the queue.
  MsgSink* GetSink() override { return &mResults; }
  // MsgSink: the queue's flush hands each result here.
  void OnMsg(Message& message) override;

  /// The filtered screen name is back.
  void ContinueLogin(const ZuStr& filtered);
  /// The filtered name of a chat room to create is back.
  void ContinueCreateChatroom(const ZuStr& name, const ZuStr& filtered);

  State GetState() const { return mState; }
  const HostedGameRecord& GetHostedGame() const { return mHosted; }
  const ZuStr& GetAnnouncements() const { return mAnnouncements; }
  int GetChatroomId() const { return mChatroomId; }

 private:
  struct ListControl {
    bool autoRefresh = false;
    bool outstanding = false;
    int nextRefresh = 0;
    int lastRequest = 0;
    int page = 0;
    int received = 0;
  };
  struct Filter {
    int field = 0;
    int mode = 0;
    int value = 0;
  };

  LobbyClient& Client() const;
  bool IsConnected() const;
  void Send(Message& message);
  void Send(Message&& message) { Send(message); }

  void OnConnectResult(const LSConnectResultMsg& result);
  void OnSessionBegin(const LSSessionBeginResultMsg& result);
  void OnSessionEnd(const LSSessionEndResultMsg& result);
  void OnLogin(const LSAnonymousLoginResultMsg& result);
  void OnJoinChatroom(const LSJoinChatroomResultMsg& result);
  void OnJoinGame(const LSJoinGameResultMsg& result);
  void OnServerSession(const LSServerSessionBeginResultMsg& result);
  void OnServerHost(const LSServerHostResultMsg& result);
  void OnServerCreateGame(const LSServerCreateGameResultMsg& result);
  bool OnListResult(Message& message);
  void OnGameListEnd();

  /// Ends a step of going online that the lobby has left unanswered for too long, as a failure of that step.
  void GiveUpUnansweredStep();
  /// Tells the owner how the log-in ended; an answered log-in is no longer waited for.
  void ReportLogin(int code);
  void PerformRoomMove();
  void RunTimers();
  void UpdateRecords(int now);

  NetManager& mOwner;
  State mState = State::Created;
  /// The state that GiveUpUnansweredStep last saw, and when it began.
  State mTimedState = State::Created;
  int mStepStart = 0;
  bool mLoginAnswered = false;
  ListControl mGameControl;
  bool mOnePageWanted = false;
  bool mOnePageRunning = false;
  Filter mFilterA{6, 0, 0};
  Filter mFilterB{4, 0, 0};
  ListControl mPlayerControl;
  struct {
    int nextRequest = 0;
    bool outstanding = false;
    int worldId = -1;
  } mWatched;
  ListControl mRoomControl;
  DoubleBuffered<ChatroomList> mRooms;
  ZuStr mAnnouncements;
  int mNextPlayerRecord = 0;
  int mNextGameRecord = 0;
  ZuStr mHostName;
  MsgQueue mResults;
  bool mJoining = false;
  bool mRoomNameWanted = false;
  int mGameWorldId = 0;
  int mChatroomId = 0;
  int mLocationId = 0;
  ConnectionInfo mLobbyInfo{};
  ConnectionInfo mGameHostInfo{};
  bool mMovePending = false;
  ConnectionInfo mMoveInfo{};
  int mMoveRoomId = 0;
  VornAppearance mAppearance;
  ZuStr mStats;
  HostedGameRecord mHosted;
  FilterTaskSet mFilterTasks;
};
