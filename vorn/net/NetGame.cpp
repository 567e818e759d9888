/*
 * Carries packets both ways for one session. An outgoing packet reaches the subclass's
 * `SendPacket`, and `Route` can then write it to the wire, handle it here, or do both. Incoming
 * bytes go through `Decode`, which checks them and stamps the sender, and `Dispatch` picks the
 * session's own queue, the game manager or the world. `Update` flushes that queue into `OnMsg`. A
 * change to the player table must be followed by `RecountPlayers`, which keeps the count and the
 * version in step.
 */
#include "vorn/net/NetGame.h"

#include <cstring>
#include <ostream>

#include "vorn/core/RendererBase.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Timer.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/net/NetManager.h"

/// The filtering of one outgoing launch-room line.
class NetGame::LaunchpadChatTask : public TextFilteredTask {
 public:
  LaunchpadChatTask(NetGame& owner, const ZuStr& name) : mOwner(owner), mName(name) {}

  void OnFiltered(const ZuStr& text) override {
    mOwner.mFilterTasks.Done(*this);
    LaunchpadChatPacket packet(mName, mOwner.GetMyClientIndex(), text);
    mOwner.SendPacket(packet);
  }

 private:
  NetGame& mOwner;
  ZuStr mName;
};

const ZuStr& NetGame::SlotColour(int slot) {
  static const ZuStr colours[kSlots] = {ZuStr("green"), ZuStr("purple"), ZuStr("yellow"), ZuStr("red")};
  // The second remainder brings negatives into range: slot -1 gives -1, then 3, so red, and slot 5
  // gives purple.
  return colours[((slot % kSlots) + kSlots) % kSlots];
}

NetGame::NetGame(GameLink& client, const ConnectionInfo& info)
    : mManager(TheApp().GetGameManager()), mClient(client), mInfo(info) {
  mInbound.AddSink(this);
}

NetGame::~NetGame() {
  // The base's own disconnect, whatever the subclass does in its own.
  NetGame::Disconnect();
}

void NetGame::OnMsg(Message& message) {
  if (auto* chat = message.As<LaunchpadChatPacket>()) {
    // The line carries the console that really sent it, whatever the packet claims.
    mChat.Add(chat->name, chat->from, chat->text);
  } else if (auto* aborted = message.As<SCGameAbortedPacket>()) {
    // Only the world is told here; the player's row stays in the table until something else
    // removes it.
    const PlayerInfo* player = FindPlayer(aborted->from);
    if (player && mForwarding) {
      PlayerLeftGameMsg left(player->id);
      SendToWorld(left);
    }
  } else if (auto* result = message.As<GSConnectResultMsg>()) {
    // Runs before the network manager is told, so that a host is already in its own table by then.
    OnGameConnected();
    // The network manager may delete this session while it handles the result: nothing follows it here.
    NetManager* net = mManager ? mManager->GetNetManager() : nullptr;
    if (net) net->Receive(*result);
  }
}

void NetGame::Disconnect() {
  mClient.DisconnectGame();
  ClearPlayers();
  RecountPlayers();
}

void NetGame::ClearPlayers() {
  for (auto& player : mPlayers) player.reset();
}

void NetGame::RecountPlayers() {
  // The version rises even when the count stays the same, so a status change shows to whoever
  // compares versions.
  ++mPlayersVersion;
  mPlayerCount = 0;
  for (const auto& player : mPlayers) mPlayerCount += player != nullptr;
}

void NetGame::Send(const Packet& packet) {
  // -1 names no single console and is kept for every routing but the two below.
  int destination = -1;
  if (packet.routing == Packet::Routing::ToOne) destination = packet.to;
  if (packet.routing == Packet::Routing::ToHost) destination = 0;
  IOBMemStream stream;
  MessageRegistry::WriteNet(stream, packet);
  const host::ByteView bytes = stream.View();
  mClient.SendGameData(bytes.data(), static_cast<int>(bytes.size()), packet.mode, destination);
}

void NetGame::Dispatch(Packet& packet) {
  switch (packet.recipient) {
    case Packet::Recipient::NetManager:
      mInbound.Receive(packet);
      break;
    case Packet::Recipient::GameController:
      if (mManager) mManager->PostMsg(packet);
      break;
    default:
      // Packets for the world are dropped while forwarding is off, not kept for later.
      if (mForwarding) mWorld.OnMsg(packet);
      break;
  }
}

void NetGame::Route(Packet& packet, bool host) {
  switch (packet.routing) {
    case Packet::Routing::ToHost:
      if (host) {
        Dispatch(packet);
      } else {
        Send(packet);
      }
      break;
    case Packet::Routing::ToOne:
      if (packet.to == mClient.GetClientIndex()) {
        Dispatch(packet);
      } else {
        Send(packet);
      }
      break;
    case Packet::Routing::ToOthers:
      Send(packet);
      break;
    default:
      Send(packet);
      Dispatch(packet);
      break;
  }
}

void NetGame::AnswerTime(const RequestTimePacket& request) {
  // The asker's own time goes back beside this console's clock, so the asker can tell which
  // request the reading belongs to.
  TimePacket answer(request.time, GetTimeMs());
  answer.to = request.from;
  SendPacket(answer);
}

bool NetGame::IsHostOrder(int typeId) {
  switch (typeId) {
    case SPJoinAcceptPacket::kTypeId:
    case SPJoinDenyPacket::kTypeId:
    case SCPlayerJoinedPacket::kTypeId:
    case SCAllClientsStatusPacket::kTypeId:
    case SCAllPlayersInfoPacket::kTypeId:
    case SCLoadLevelPacket::kTypeId:
    case SCStartPlayingPacket::kTypeId:
    case SCGameOverPacket::kTypeId:
    case SCBootPacket::kTypeId:
    case ClientDroppedPacket::kTypeId:
    case SCRemixSharingBeginPacket::kTypeId:
    case SCRemixStreamPacket::kTypeId:
      return true;
    default:
      return false;
  }
}

std::unique_ptr<Packet> NetGame::Decode(int sender, const uint8_t* data, int length) const {
  IOBMemStream stream(data, length);
  stream.Seek(0);
  std::unique_ptr<Message> message = MessageRegistry::ReadNet(stream);
  if (!message || message->TypeId() < kLowestPacket || message->TypeId() > kHighestPacket) return nullptr;
  auto* packet = dynamic_cast<Packet*>(message.get());
  if (!packet) return nullptr;
  // The game manager's queue halts on a packet it has no handler for, and takes the network game's own packets past
  // the network game's checks: only the packets sent to it by their class reach it.
  if (packet->recipient == Packet::Recipient::GameController) {
    // A new object of the same type shows the recipient its class sets, to compare with the one
    // that came in.
    const std::unique_ptr<Message> model = MessageRegistry::Create(packet->TypeId());
    const auto* expected = model ? dynamic_cast<const Packet*>(model.get()) : nullptr;
    if (!expected || expected->recipient != Packet::Recipient::GameController) return nullptr;
  }
  // Later checks go by `from`, so it is overwritten with the sender that the connection reported.
  packet->SetFrom(sender);
  if (packet->routing == Packet::Routing::ToOne && packet->to != mClient.GetClientIndex()) return nullptr;
  // Both pointers name one object, so the first owner lets go before the returned pointer takes
  // over.
  message.release();
  return std::unique_ptr<Packet>(packet);
}

void NetGame::RemovePlayer(int client) {
  for (auto& player : mPlayers) {
    if (!player || player->console != client) continue;
    // The slot is copied out because the reset frees the player. The loop goes on, so every row of
    // that console is cleared.
    const int slot = player->id;
    player.reset();
    RecountPlayers();
    if (mForwarding) {
      PlayerLeftGameMsg left(slot);
      SendToWorld(left);
    }
  }
}

int NetGame::FirstFreeSlot() const {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!mPlayers[slot]) return slot;
  }
  return kSlots;
}

PlayerInfo* NetGame::FindPlayer(int client) const {
  for (const auto& player : mPlayers) {
    if (player && player->console == client) return player.get();
  }
  return nullptr;
}

bool NetGame::PlacePlayer(const PlayerInfo& info) {
  if (info.id < 0 || info.id >= kSlots) return false;
  // Replaces whoever held the slot, and pointers from `FindPlayer` to that row die with it. The
  // caller must recount.
  mPlayers[info.id] = std::make_unique<PlayerInfo>(info);
  return true;
}

void NetGame::TakeStatus(int client, int status) {
  if (PlayerInfo* player = FindPlayer(client)) {
    player->status1 = status;
    RecountPlayers();
  }
}

void NetGame::SetClientStatus(int status) {
  if (!mConnected) {
    mPendingStatus = status;
    return;
  }
  CSClientStatusPacket packet(status);
  packet.from = 0;
  packet.to = -1;
  mPacketSink.Receive(packet);
  // The session then takes the packet itself under its own index, since a status is matched to a
  // player by `from`.
  packet.from = mMyClient;
  Receive(packet);
}

void NetGame::SetConnected(bool connected) {
  mConnected = connected;
  // Sends the last status set before the connection, or `kStatusNew` if there was none.
  if (connected) SetClientStatus(mPendingStatus);
}

void NetGame::SendLaunchpadChat(const ZuStr& name, const ZuStr& text) {
  RefPtr<LaunchpadChatTask> task = MakeRef<LaunchpadChatTask>(*this, name);
  // The task sends what the filter returns, while the log of this console gets the text as it was
  // typed.
  mFilterTasks.Submit(*task, text);
  mChat.Add(name, mMyClient, text);
}

void NetGame::SendToWorld(Message& message) { mWorld.OnMsg(message); }

void NetGame::SendToMenus(Message& message) {
  MetaGameWorld* menus = mManager ? mManager->GetMetaGameWorld() : nullptr;
  if (menus && menus->GetRenderer()) menus->GetRenderer()->Receive(message);
}

void NetGame::SenderMsgSink::OnMsg(Message& message) {
  // The lower bound is one under that of `Decode`: type 599 can leave through this sink but is
  // refused when it arrives from the wire.
  if (message.TypeId() < kLowestPacket - 1 || message.TypeId() > kHighestPacket) return;
  if (auto* packet = dynamic_cast<Packet*>(&message)) mOwner.SendPacket(*packet);
}
