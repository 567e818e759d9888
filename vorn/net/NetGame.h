#pragma once

// The session of one network game on this console, from hosting or joining until the game is left. It keeps the
// table of the game's players (at most four), carries packets between this console's components and the lobby
// client's game connection, and delivers each received packet to the component its header names. `NetGameHost`
// runs on the console that hosts, `NetGameJoin` on each guest.
//
// A peer is never trusted: a packet from the wire is used only when its type, recipient and sender fit.

#include <array>
#include <iosfwd>
#include <memory>

#include "vorn/core/msg/MsgQueue.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/msg/MsgSource.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/players/Player.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/Packets.h"
#include "vorn/net/lobby/ChatServer.h"
#include "vorn/net/lobby/LobbyClient.h"
#include "vorn/net/lobby/TextFilter.h"
#include "vorn/online/jex/Jex.h"

class GameManager;

class NetGame : public DataReceiver {
 public:
  static constexpr int kSlots = 4;
  static constexpr int kLowestPacket = 600;
  static constexpr int kHighestPacket = 635;
  /// Client statuses with a meaning here: every new player starts at 1, before it reports one of its own; a console
  /// that has loaded the level is ready to play.
  static constexpr int kStatusNew = 1;
  static constexpr int kStatusReady = static_cast<int>(NetManager::ClientStatus::Loaded);

  /// The colour name of a slot.
  static const ZuStr& SlotColour(int slot);

  NetGame(GameLink& client, const ConnectionInfo& info);
  ~NetGame() override;
  NetGame(const NetGame&) = delete;
  NetGame& operator=(const NetGame&) = delete;

  // DataReceiver
  void OnMsg(Message& message) override;
  void OnClientDropped(int client) override { RemovePlayer(client); }

  virtual void Connect() = 0;
  virtual void Disconnect();
  /// The game connection is open.
  virtual void OnGameConnected() {}
  /// Routes one outgoing packet by its header.
  virtual void SendPacket(Packet& packet) = 0;
  void SendPacket(Packet&& packet) { SendPacket(packet); }
  virtual void Launch() {}
  virtual void Boot(int /*accountId*/) {}
  virtual void ShareRemix(const ZuStr& /*title*/, bool /*shareOnly*/, const uint8_t* /*data*/, int /*length*/) {}
  virtual void Update() { mInbound.Flush(); }
  /// Milliseconds on the clock that every console of the game shares.
  virtual int GetGameTime() const = 0;
  virtual int GetRoundTrip() const = 0;
  virtual void ClearRemixMarks() {}
  virtual void Reopen() {}
  virtual void RecountPlayers();

  /// Writes the packet and gives it to the lobby client for the consoles its routing names.
  void Send(const Packet& packet);
  /// Hands a packet that is handled on this console to the component its recipient names.
  void Dispatch(Packet& packet);
  void RemovePlayer(int client);
  /// `kSlots` when the table is full.
  int FirstFreeSlot() const;
  PlayerInfo* FindPlayer(int client) const;
  /// Reports this console's status to the others; before the session is connected only the last one is kept.
  void SetClientStatus(int status);
  void SetConnected(bool connected);
  /// The line is in the log at once; the other consoles get it once the lobby's filter has passed it.
  void SendLaunchpadChat(const ZuStr& name, const ZuStr& text);
  void SetGameParams(const GameParams& params) { mParams = params; }
  bool HasConnectionError() const { return mClient.HasJexError(); }

  MsgSink& GetPacketSink() { return mPacketSink; }
  MsgSource& GetWorldSource() { return mWorld; }
  const NetPlayerTable& GetPlayers() const { return mPlayers; }
  int GetPlayersVersion() const { return mPlayersVersion; }
  int GetPlayerCount() const { return mPlayerCount; }
  int GetMySlot() const { return mMySlot; }
  int GetMyClientIndex() const { return mMyClient; }
  ChatLog& GetChatLog() { return mChat; }
  const ChatLog& GetChatLog() const { return mChat; }
  int GetChatLogVersion() const { return mChat.Version(); }
  void SetChatLogLimit(int lines) { mChat.SetLimit(lines); }
  void SetForwarding(bool on) { mForwarding = on; }
  bool IsForwarding() const { return mForwarding; }
  bool IsConnected() const { return mConnected; }
  const GameParams& GetGameParams() const { return mParams; }
  const ConnectionInfo& GetConnectInfo() const { return mInfo; }
  GameLink& Client() const { return mClient; }

 protected:
  /// Routes by the header: sent to the consoles it names, handled here when it names this console. `ToHost` is
  /// handled here on the host and sent from a guest.
  void Route(Packet& packet, bool host);
  /// Answers a clock request with this console's own clock.
  void AnswerTime(const RequestTimePacket& request);
  /// The packet decoded from one piece of game data from `sender`, or null when it is not a packet of the game
  /// meant for this console.
  std::unique_ptr<Packet> Decode(int sender, const uint8_t* data, int length) const;
  /// The orders that only the host gives.
  static bool IsHostOrder(int typeId);
  /// Puts a copy in the table at the slot it names; false for a slot outside the table.
  bool PlacePlayer(const PlayerInfo& info);
  /// The first player whose client index is `client` takes `status`.
  void TakeStatus(int client, int status);
  void SendToWorld(Message& message);
  void SendToMenus(Message& message);
  void SendToMenus(Message&& message) { SendToMenus(message); }
  GameManager* Manager() const { return mManager; }
  NetPlayerTable& Players() { return mPlayers; }
  void SetMySlot(int slot) { mMySlot = slot; }
  void SetMyClientIndex(int client) { mMyClient = client; }

 private:
  class SenderMsgSink : public MsgSink {
   public:
    explicit SenderMsgSink(NetGame& owner) : mOwner(owner) {}
    void OnMsg(Message& message) override;

   private:
    NetGame& mOwner;
  };
  /// Hands each message at once to every sink of its source side.
  class WorldSplitter : public MsgSource, public MsgSink {
   public:
    void OnMsg(Message& message) override { Send(message); }
  };
  class LaunchpadChatTask;

  void ClearPlayers();

  MsgQueue mInbound;
  WorldSplitter mWorld;
  GameManager* mManager = nullptr;
  GameLink& mClient;
  ConnectionInfo mInfo;
  int mMySlot = -1;
  int mMyClient = -1;
  ChatLog mChat;
  NetPlayerTable mPlayers;
  int mPlayersVersion = 1;
  int mPlayerCount = 0;
  bool mForwarding = false;
  GameParams mParams;
  SenderMsgSink mPacketSink{*this};
  bool mConnected = false;
  int mPendingStatus = kStatusNew;
  FilterTaskSet mFilterTasks;
};
