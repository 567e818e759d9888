/*
 * Gives the `NetManager` interface one owner for the lobby client, the hosting wrapper, the
 * current session, the lobby adapter and both chats, each held by a `unique_ptr`. The inline
 * getters lend out raw pointers to these objects, so a caller gets null while one does not exist
 * and must not keep a pointer after its owner lets go. Progress through start-up is kept in
 * `mStartState`, while the session has its own lifetime in `mGame`. Callers therefore have to ask
 * for the two separately: being online does not mean that there is a game.
 */
#pragma once

#include <memory>
#include <vector>

#include "vorn/game/GameParams.h"
#include "vorn/net/NetGame.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/lobby/ChatServer.h"
#include "vorn/net/lobby/NetLobby.h"
#include "vorn/net/lobby/TeskClient.h"

/// The network manager. It checks the network and looks the lobby server up first; once both succeeded it makes
/// the lobby client, the hosting wrapper, the lobby adapter and the lobby chat.
class NetManagerImpl : public NetManager {
 public:
  // A new manager stands at `CheckingNetwork`, which is the initial value of `mStartState`.
  enum class StartState { CheckingNetwork = 0, LookingUp = 1, Online = 2, Failed = 3 };

  /// `endpoint` "*host:port" names the lobby server; anything else takes the one that start-up read.
  NetManagerImpl(const VornAppearance& appearance, const ZuStr& endpoint);
  ~NetManagerImpl() override;

  void OnMsg(Message& message) override;

  // NetManager
  void Shutdown() override;
  void Update() override;
  void StartRemixSharing() override;
  void EndOfGame() override;
  MsgSink* GameOutput() override;
  MsgSource* GameInput() override;
  // Looks at `mGame` alone, so a session that waits in `mRetiredGame` no longer counts as a game.
  bool HasNetGame() const override { return mGame != nullptr; }
  void ReportLevelLoaded(int loaded) override;
  // Only stores the number, as the world id in `mJoinWorldId`; the call itself joins nothing.
  void SetOption(int option) override { mJoinWorldId = option; }
  void SetGameParams(const GameParams& params) override;
  void ForwardHostUpdate() override;
  const std::vector<NetPlayerEntry>& GetPlayers() const override;
  int GetMyPlayerId() const override;
  int GetLocalLobbyValue() const override;
  void Host() override;
  void Join() override;
  void WorldDestroyed() override;
  void SetClientStatus(ClientStatus status) override;
  int GetGameClockMs() const override;
  bool IsHost() const override;

  ZuStr GetLobbyLibraryBuildTime() const override;
  ZuStr GetMessageLibraryVersion() const override;
  void RequestLocations() override;
  void PickLocation(int id) override;
  void RequestAnnouncements() override;
  void Login() override;
  void CreateChatroom(const ZuStr& name) override;
  void JoinChatroom(int roomId) override;
  void BootPlayer(int accountId) override;
  // Null without a current session. The manager keeps ownership, so fetch the pointer again rather
  // than storing it across updates.
  NetGame* GetGame() override { return mGame.get(); }
  void ShareRemix(const ZuStr& title, bool shareOnly) override;
  const NetPlayerTable& GetGamePlayers() const override;
  int GetGamePlayersVersion() const override;
  const ChatroomList& GetChatroomList() const override;
  int GetChatroomListVersion() const override;
  void SetChatroomListAutoRefresh(bool on) override;
  const LobbyPlayerList& GetPlayerList() const override;
  bool GetPlayerListPending() const override;
  int GetPlayerListVersion() const override;
  void SetPlayerListAutoRefresh(bool on) override;
  void RefreshLists() override;
  const GameList& GetGameList() const override;
  int GetGameListVersion() const override;
  void SetGameListMode(bool on, bool onePage) override;
  bool GetGameListPending() const override;
  ChatServer* GetLobbyChat() override { return mLobbyChat.get(); }
  ChatServer* GetGameChat() override { return mGameChat.get(); }
  void SetWatchedGame(int worldId) override;
  int GetGamePlayerListVersion() const override;
  const GamePlayerList& GetGamePlayerList() const override;
  void SetGameFilter(int mode, int skill, const ZuStr& levelName) override;
  // Returns a reference to the member, so text read through it changes with the next
  // `SetChatroomName`.
  const ZuStr& GetChatroomName() const override { return mChatroomName; }
  void SetChatroomName(const ZuStr& name) override { mChatroomName = name; }

  StartState GetStartState() const { return mStartState; }
  const ZuStr& GetServerHost() const { return mServerHost; }
  int GetServerPort() const { return mServerPort; }
  // Null until start-up has succeeded and the adapter has been made.
  NetLobbyRT* GetLobby() { return mLobby.get(); }

 private:
  void StartOnline();
  void FailStart();
  void CheckPlayerCount();
  /// The game chat and the session go; a host also ends its game world.
  void EndSession(bool host);
  void CreateHostSession(const Message& result);
  void CreateGuestSession(const Message& result);

  int mSeenPlayersVersion = 0;
  // Declaration order matters from here on: what the destructor's body leaves alive is destroyed
  // from the bottom up, so the chats go before the lobby adapter, the adapter before the sessions,
  // and the client last.
  std::unique_ptr<LobbyClient> mClient;
  std::unique_ptr<TeskClient> mTesk;
  std::unique_ptr<NetGame> mGame;
  /// A session that failed inside its own handler; it goes at the next update.
  std::unique_ptr<NetGame> mRetiredGame;
  std::unique_ptr<NetLobbyRT> mLobby;
  ZuStr mServerHost;
  int mServerPort = 0;
  StartState mStartState = StartState::CheckingNetwork;
  bool mKillPosted = false;
  bool mLostPosted = false;
  bool mDisconnectRequested = false;
  std::unique_ptr<LobbyChatServer> mLobbyChat;
  std::unique_ptr<GameChatServer> mGameChat;
  GameParams mParams;
  VornAppearance mAppearance;
  int mJoinWorldId = 0;
  ZuStr mChatroomName;
  // Mutable so that const member functions can refill it; `GetPlayers` is const and has to return
  // a reference to a vector that outlives the call.
  mutable std::vector<NetPlayerEntry> mPlayerEntries;
};
