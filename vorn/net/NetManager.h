#pragma once

#include <array>
#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/net/lobby/LobbyLists.h"
#include "vorn/profile/avatar/VornAppearance.h"

class ChatServer;
class GameParams;
class IBStream;
class MsgSource;
class NetGame;
class OBStream;
class PlayerInfo;

/// One entry of the current network game's player list. An entry without a player has id -1.
struct NetPlayerEntry {
  int id = -1;
  ZuStr name;
  VornAppearance appearance;
  int startTrack = 0;
};

/// The game's players by slot; a null entry is a free slot.
using NetPlayerTable = std::array<std::unique_ptr<PlayerInfo>, 4>;

/// The one object through which the game reaches online play. The game manager owns it from the lobby connection
/// until it asks to be deleted (`GameManager::RequestNetExit`). It brings the network up, runs the lobby adapter, the
/// lobby client and the hosting wrapper every frame, owns the current game session and the two chat servers, and
/// routes the lobby's results: those for the screens go to the menu renderer, the rest to the game manager.
///
/// Screens reach it through `Globals::GetNetManager`. The lobby operations have neutral bodies here (nothing is
/// sent, lists are empty) so that stand-ins for tests need override only what they use.
class NetManager : public MsgSink {
 public:
  /// The client statuses that this console reports to the host.
  enum class ClientStatus { Joined = 2, Launching = 3, Loaded = 4, Playing = 5, Ended = 6 };

  /// `endpoint` "*host:port" overrides the lobby server that start-up read.
  static std::unique_ptr<NetManager> Create(const VornAppearance& appearance, const ZuStr& endpoint);
  /// Who makes the managers that `Create` gives; null restores the real one.
  using Factory = std::unique_ptr<NetManager> (*)(const VornAppearance& appearance, const ZuStr& endpoint);
  static void SetFactory(Factory factory);

  // What the game manager calls.

  /// Once; the manager then asks the game manager to delete it.
  virtual void Shutdown() = 0;
  virtual void Update() = 0;
  /// Launches the hosted game: the lobby lists it as in progress and the host assigns tracks.
  virtual void StartRemixSharing() = 0;
  /// The game has ended: the hosted game opens again.
  virtual void EndOfGame() = 0;
  /// The current network game's outgoing packets and incoming packets; null without a game.
  virtual MsgSink* GameOutput() = 0;
  virtual MsgSource* GameInput() = 0;
  virtual bool HasNetGame() const = 0;
  /// Packets for the game world are passed on only while the level is loaded.
  virtual void ReportLevelLoaded(int loaded) = 0;
  /// The game world to join.
  virtual void SetOption(int option) = 0;
  virtual void SetGameParams(const GameParams& params) = 0;
  /// Host: every guest is to get the next shared remix again.
  virtual void ForwardHostUpdate() = 0;
  virtual const std::vector<NetPlayerEntry>& GetPlayers() const = 0;
  /// This console's slot in the game.
  virtual int GetMyPlayerId() const = 0;
  /// The lobby account id: carried by the join request and compared with the field of a boot packet.
  virtual int GetLocalLobbyValue() const = 0;
  virtual void Save(OBStream&) const {}
  virtual void Load(IBStream&) {}
  /// Hosts a game with the parameters given last.
  virtual void Host() = 0;
  /// Joins the game world given with `SetOption`.
  virtual void Join() = 0;
  /// Ends the current game session.
  virtual void WorldDestroyed() = 0;
  virtual void SetClientStatus(ClientStatus status) = 0;
  /// Milliseconds, in step with the host.
  virtual int GetGameClockMs() const = 0;
  virtual bool IsHost() const = 0;

  // The same operations under the names the screens use.
  void Disconnect() { Shutdown(); }
  void LaunchGame() { StartRemixSharing(); }
  void ReopenGame() { EndOfGame(); }
  MsgSink* GetGamePacketSink() { return GameOutput(); }
  MsgSource* GetGameMessageSource() { return GameInput(); }
  void SetGameForwarding(bool on) { ReportLevelLoaded(on ? 1 : 0); }
  void SetJoinWorldID(int worldId) { SetOption(worldId); }
  void ClearRemixMarks() { ForwardHostUpdate(); }
  int GetMySlot() const { return GetMyPlayerId(); }
  int GetMyAccountId() const { return GetLocalLobbyValue(); }
  void HostGame() { Host(); }
  void JoinGame() { Join(); }
  void EndGame() { WorldDestroyed(); }
  bool HasGame() const { return HasNetGame(); }
  bool IsInGame() const { return HasNetGame(); }

  // The lobby and the screens.

  /// Texts of the libraries; "error" when they cannot say.
  virtual ZuStr GetLobbyLibraryBuildTime() const { return "error"; }
  virtual ZuStr GetMessageLibraryVersion() const { return "error"; }
  virtual void RequestLocations() {}
  virtual void PickLocation(int /*id*/) {}
  /// The announcements arrive joined in one `LobbyAnnouncementListResultMsg`.
  virtual void RequestAnnouncements() {}
  /// `LSCreateUserResultMsg` follows: 0 logged in, 1 the name was refused, 2 the lobby failed.
  virtual void Login() {}
  virtual void CreateChatroom(const ZuStr& /*name*/) {}
  virtual void JoinChatroom(int /*roomId*/) {}
  /// Host, in a game: removes the player with that account id from the game and from the lobby's game world.
  virtual void BootPlayer(int /*accountId*/) {}
  /// The current session; null outside a game.
  virtual NetGame* GetGame() { return nullptr; }
  /// Shares the remix serialised in the shared memory stream with every guest that lacks it.
  virtual void ShareRemix(const ZuStr& /*title*/, bool /*shareOnly*/) {}
  ZuStr GetEmptyText() const { return {}; }
  /// The session's player table, empty outside a game, and its version.
  virtual const NetPlayerTable& GetGamePlayers() const;
  virtual int GetGamePlayersVersion() const { return 0; }
  virtual const ChatroomList& GetChatroomList() const;
  virtual int GetChatroomListVersion() const { return 0; }
  virtual void SetChatroomListAutoRefresh(bool /*on*/) {}
  virtual const LobbyPlayerList& GetPlayerList() const;
  virtual bool GetPlayerListPending() const { return false; }
  virtual int GetPlayerListVersion() const { return 0; }
  virtual void SetPlayerListAutoRefresh(bool /*on*/) {}
  /// The lists that refresh themselves are asked for soon, but no sooner than 2000 ms after their last request.
  virtual void RefreshLists() {}
  virtual const GameList& GetGameList() const;
  virtual int GetGameListVersion() const { return 0; }
  /// `onePage`: searched games, a page at a time; otherwise every open game of the room's lobby world.
  virtual void SetGameListMode(bool /*on*/, bool /*onePage*/) {}
  virtual bool GetGameListPending() const { return false; }
  /// The lobby room's chat; null before the lobby is reached.
  virtual ChatServer* GetLobbyChat() { return nullptr; }
  /// The current game's chat; null outside a game.
  virtual ChatServer* GetGameChat() { return nullptr; }
  /// The game world whose players `GetGamePlayerList` gives; -1 none.
  virtual void SetWatchedGame(int /*worldId*/) {}
  virtual int GetGamePlayerListVersion() const { return 0; }
  virtual const GamePlayerList& GetGamePlayerList() const;
  /// `mode` 0 any skill, 1 the given skill (-1 jams), 2 jams; an empty level name any level.
  virtual void SetGameFilter(int /*mode*/, int /*skill*/, const ZuStr& /*levelName*/) {}
  virtual const ZuStr& GetChatroomName() const;
  virtual void SetChatroomName(const ZuStr& /*name*/) {}
};
