/*
 * Runs the game on the hosting console: admits guests, hands out slots, spreads statuses and level
 * orders, shares a remix and starts play. Guest packets pass `OnData`, which refuses host orders,
 * and those for the session come back through the queue to `OnMsg`. `Update` drives two waits:
 * `StepShare` sends the next piece once the guests have confirmed the last, and `StepStartWait`
 * begins play when all are ready or time runs out. `Launch` and a full `ShareRemix` close the game
 * to newcomers.
 */
#include "vorn/net/NetGameHost.h"

#include <algorithm>
#include <numeric>

#include "vorn/core/Random.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/time/Timer.h"
#include "vorn/game/GameManager.h"
#include "vorn/net/lobby/TeskClient.h"
#include "vorn/remix/MetRemixManager.h"

NetGameHost::NetGameHost(GameLink& client, const VornAppearance& appearance, const ConnectionInfo& info)
    : NetGame(client, info), mAppearance(appearance) {}

void NetGameHost::Connect() {
  const TeskClient* tesk = TheTeskClient();
  Client().ConnectGame(this, GetConnectInfo(), true, tesk ? tesk->GetHostingConnection() : -1);
}

void NetGameHost::OnData(int sender, const uint8_t* data, int length) {
  std::unique_ptr<Packet> packet = Decode(sender, data, length);
  // The host gives the orders: one that comes from a guest is not obeyed, here or by the game manager.
  if (!packet || IsHostOrder(packet->TypeId())) return;
  Dispatch(*packet);
}

void NetGameHost::OnGameConnected() {
  const int slot = FirstFreeSlot();
  if (slot >= kSlots) return;
  SetMySlot(slot);
  SetMyClientIndex(Client().GetClientIndex());
  auto self = std::make_unique<PlayerInfo>(slot, SlotColour(slot), mAppearance, GetMyClientIndex());
  self->value = Client().GetAccountId();
  // Marks the remix as present, so the host's own row never makes `ShareRemix` send anything.
  self->flag = true;
  Players()[slot] = std::move(self);
  RecountPlayers();
  // Comes last because it sends the kept status at once, which needs the client index and the
  // table row.
  SetConnected(true);
}

void NetGameHost::SendPacket(Packet& packet) { Route(packet, true); }

void NetGameHost::OnMsg(Message& message) {
  const bool handled =
      ::Dispatch(this, message, &NetGameHost::OnJoinRequest, &NetGameHost::OnLoadLevel, &NetGameHost::OnClientStatus,
                 &NetGameHost::OnPlayerJoined, &NetGameHost::OnReceivedRemix, &NetGameHost::AnswerTime);
  if (!handled) NetGame::OnMsg(message);
}

void NetGameHost::Deny(int client, int reason) {
  SPJoinDenyPacket deny(reason);
  deny.SetTo(client);
  SendPacket(deny);
}

void NetGameHost::OnJoinRequest(const PSJoinRequestPacket& request) {
  const int joiner = request.from;
  // A console asks once; whoever is in the table already gets no second slot.
  if (FindPlayer(joiner)) return;
  const int slot = FirstFreeSlot();
  // Full is tested before closed, so a game that is both answers `kDenyFull`.
  if (GetPlayerCount() >= GetGameParams().maxplayers || slot >= kSlots) {
    Deny(joiner, kDenyFull);
    return;
  }
  if (mClosed || mSharing) {
    Deny(joiner, kDenyClosed);
    return;
  }
  auto player = std::make_unique<PlayerInfo>(slot, SlotColour(slot), request.appearance, joiner);
  player->value = request.value;

  SPJoinAcceptPacket accept(slot, GetGameParams(), SlotColour(slot), request.appearance);
  accept.SetTo(joiner);
  for (const auto& other : GetPlayers()) {
    if (other && other->console != joiner) accept.AddPlayerInfo(*other);
  }
  SendPacket(accept);
  // `Send` puts this on the wire without handling it here. It must precede the move below, which
  // empties `player`.
  Send(SCPlayerJoinedPacket(*player));

  Players()[slot] = std::move(player);
  RecountPlayers();
  SendStatusTable();
}

void NetGameHost::SendStatusTable() {
  SCAllClientsStatusPacket table;
  for (const auto& player : GetPlayers()) {
    if (player) table.Add(player->console, player->status1);
  }
  SendPacket(table);
}

void NetGameHost::OnLoadLevel(const BSLoadLevelPacket& packet) {
  // Only this console's game manager orders a level.
  if (packet.from != GetMyClientIndex()) return;
  SetGameParams(packet.params);
  SendPacket(SCLoadLevelPacket(GetGameParams()));
}

void NetGameHost::OnClientStatus(const CSClientStatusPacket& packet) {
  TakeStatus(packet.from, packet.status);
  // 0 means that no start is awaited, so a clock reading of 0 is stored as 1.
  if (packet.from == GetMyClientIndex() && packet.status == kStatusReady) mStartWaitSince = std::max(GetTimeMs(), 1);
}

void NetGameHost::OnPlayerJoined(const SCPlayerJoinedPacket& packet) {
  // The host writes its own table; what guests claim of it is ignored.
  if (packet.from != GetMyClientIndex() || packet.info.console == GetMyClientIndex()) return;
  if (PlacePlayer(packet.info)) RecountPlayers();
}

void NetGameHost::OnReceivedRemix(const CSReceivedRemixPacket& packet) {
  const auto found = std::find(mWaiting.begin(), mWaiting.end(), packet.from);
  // Once the list is empty, `StepShare` may send the next piece. A repeated confirmation finds
  // nothing and changes nothing.
  if (found != mWaiting.end()) mWaiting.erase(found);
}

void NetGameHost::Launch() {
  mClosed = true;
  const int count = GetPlayerCount();
  // The shuffled numbers 0 to count - 1 give each player a different start track: three players
  // may get 2, 0 and 1.
  std::vector<int> tracks(count);
  std::iota(tracks.begin(), tracks.end(), 0);
  for (int i = count - 1; i >= 1; --i) std::swap(tracks[i], tracks[SharedRand.Range(0, i + 1)]);

  const GameParams* managerParams = Manager() ? Manager()->GetGameParams() : nullptr;
  SCAllPlayersInfoPacket info(managerParams ? managerParams->powerupseed : 0);
  int k = 0;
  for (const auto& player : Players()) {
    if (!player || k >= count) continue;
    player->status2 = 0;
    player->startTrack = tracks[k++];
    info.Add(player->id, player->startTrack);
  }
  SendPacket(info);
  if (Manager()) Manager()->StartNetLaunch();
}

void NetGameHost::Boot(int accountId) {
  // The order goes out while the player is still in the table, and even if no player has this
  // account.
  SendPacket(SCBootPacket(accountId));
  int client = -1;
  bool found = false;
  for (const auto& player : GetPlayers()) {
    if (player && player->value == accountId) client = player->console, found = true;
  }
  if (found) OnClientDropped(client);
}

void NetGameHost::DropClient(int client) {
  RemovePlayer(client);
  SendPacket(ClientDroppedPacket(client));
}

void NetGameHost::Update() {
  // Sharing steps before the queue is flushed, so a confirmation delivered by this flush counts at
  // the next update. The start wait steps after it and sees the statuses just delivered.
  StepShare();
  NetGame::Update();
  StepStartWait();
}

int NetGameHost::GetGameTime() const { return GetTimeMs(); }

void NetGameHost::StepStartWait() {
  if (mStartWaitSince == 0) return;
  int ready = 0;
  for (const auto& player : GetPlayers()) ready += player && player->status1 == kStatusReady;
  // With two of three players ready this keeps waiting until `kStartWaitMs` has passed.
  if (ready != GetPlayerCount() && GetTimeMs() - mStartWaitSince <= kStartWaitMs) return;
  SendPacket(SCStartPlayingPacket(GetGameTime() + kStartDelayMs));
  mStartWaitSince = 0;
  // Collected first, since `Boot` can empty rows of the table being walked.
  std::vector<int> late;
  for (const auto& player : GetPlayers()) {
    if (player && player->status1 != kStatusReady) late.push_back(player->value);
  }
  for (const int accountId : late) Boot(accountId);
}

// Remix sharing

void NetGameHost::ShareRemix(const ZuStr& title, bool shareOnly, const uint8_t* data, int length) {
  if (!shareOnly) mClosed = true;
  bool someoneLacks = false;
  for (const auto& player : GetPlayers()) someoneLacks |= player && !player->flag;
  if (!someoneLacks) {
    SendToMenus(MetNetShareProgressMsg(1.0f));
    SendToMenus(MetNetShareSuccessMsg());
    return;
  }
  MetRemixManager* remixes = MetRemixManager::Instance();
  SendPacket(SCRemixSharingBeginPacket(title, mAppearance.GetUsername(), length, shareOnly,
                                       remixes ? remixes->GetCurrentRemix() : RemixInfo()));
  mSharing = true;
  mWaiting.clear();
  // A negative length counts as 0, which ends the share without a piece and without the division
  // by the size.
  mShareRemaining = mShareSize = std::max(length, 0);
  // The bytes are not copied, so they must stay valid until the last piece is sent.
  mSharePos = data;
}

void NetGameHost::StepShare() {
  if (!mSharing) return;
  // The time may date from an earlier share. Nobody is booted for that at the first step, because
  // `mWaiting` is still empty.
  if (GetTimeMs() - mLastPieceTime > kShareTimeoutMs) {
    // The list is moved out so that calls made in the loop cannot change what it walks; clearing
    // then gives the member a known state.
    for (const int client : std::vector<int>(std::move(mWaiting))) {
      if (const PlayerInfo* player = FindPlayer(client)) Boot(player->value);
      OnClientDropped(client);
    }
    mWaiting.clear();
  }
  if (!mWaiting.empty()) return;
  for (const auto& player : GetPlayers()) {
    if (player && player->console != GetMyClientIndex()) mWaiting.push_back(player->console);
  }
  // Reached only after the last piece is confirmed or the guests still waited for are dropped.
  if (mShareRemaining == 0) {
    SendToMenus(MetNetShareSuccessMsg());
    for (const auto& player : Players()) {
      if (player && player->console != GetMyClientIndex()) player->flag = true;
    }
    mSharing = false;
    return;
  }
  mLastPieceTime = GetTimeMs();
  const int piece = std::min(mShareRemaining, SCRemixStreamPacket::kMaxPiece);
  SendPacket(SCRemixStreamPacket(mSharePos, piece));
  mShareRemaining -= piece;
  mSharePos += piece;
  // With 250 of 1000 bytes left this reports 0.75.
  SendToMenus(MetNetShareProgressMsg(1.0f - static_cast<float>(mShareRemaining) / static_cast<float>(mShareSize)));
}

void NetGameHost::ClearRemixMarks() {
  for (const auto& player : Players()) {
    // Makes the next `ShareRemix` send to the guests again; the host keeps its mark.
    if (player && player->console != GetMyClientIndex()) player->flag = false;
  }
}
