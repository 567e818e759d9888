/*
 * Takes the guest through joining, clock matching and remix reception. Incoming bytes enter at
 * OnData, which decodes and filters them and hands the survivors to OnMsg's handlers. An accepted
 * join starts a synchronising phase, in which each Update requests times and tests for completion;
 * it ends when the clock offset is known and every console placed from the accept has been heard,
 * or when the limit passes. The samples, the offset and the list of unheard consoles link the
 * packet handlers to these per-update steps.
 */
#include "vorn/net/NetGameJoin.h"

#include <algorithm>
#include <cstring>

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Timer.h"
#include "vorn/game/GameManager.h"
#include "vorn/net/lobby/LobbyLists.h"
#include "vorn/remix/MetRemixManager.h"

namespace {

/// The reason a refused join is given when the host's accept names a level or arena that is not plain.
constexpr int kUnplainAccept = 2;

/// Level and arena names end up in script expressions: only plain ones are taken.
bool HasPlainNames(const GameParams& params) { return IsPlainName(params.level) && IsPlainName(params.arena); }

}  // namespace

NetGameJoin::NetGameJoin(GameLink& client, const ConnectionInfo& info) : NetGame(client, info) {}

void NetGameJoin::Connect() { Client().ConnectGame(this, GetConnectInfo(), false); }

// Returning to Sync::None also shuts the remix handlers, which ignore packets in that state, and a
// zero offset puts GetGameTime back on the local clock.
void NetGameJoin::Disconnect() {
  mOffset = 0;
  mSync = Sync::None;
  NetGame::Disconnect();
}

// The flag true marks a lost host; the network manager posts the same message with false for a
// connection error.
void NetGameJoin::OnHostLost() {
  if (Manager()) Manager()->PostMsg(KillGameConnectionMsg(true));
}

void NetGameJoin::OnData(int sender, const uint8_t* data, int length) {
  std::unique_ptr<Packet> packet = Decode(sender, data, length);
  if (!packet) return;
  const int type = packet->TypeId();
  // This test precedes every change to mAwaitingAnswer, so a host order sent by another guest
  // cannot end the wait.
  if (NetGame::IsHostOrder(type) && packet->from != kHostClient) return;
  const bool answer = type == SPJoinAcceptPacket::kTypeId || type == SPJoinDenyPacket::kTypeId;
  // Before the answer only the answer counts.
  if (mAwaitingAnswer && !answer) return;
  if (const auto* accept = packet->As<SPJoinAcceptPacket>(); accept && !HasPlainNames(accept->params)) {
    // An accept whose names cannot be put to the scripts lets nobody in: the join ends as a refused one rather than
    // waiting for an answer that has come.
    mAwaitingAnswer = false;
    // Takes the same way to the game manager as a real refusal, so both end the join alike.
    if (Manager()) Manager()->PostMsg(SPJoinDenyPacket(kUnplainAccept));
    return;
  }
  if (const auto* load = packet->As<SCLoadLevelPacket>(); load && !HasPlainNames(load->params)) return;
  if (answer) mAwaitingAnswer = false;
  Dispatch(*packet);
}

void NetGameJoin::SendPacket(Packet& packet) { Route(packet, false); }

void NetGameJoin::OnMsg(Message& message) {
  // The handler is chosen by its parameter type. The second list is tried only if the first takes
  // nothing, and the base class gets what neither takes.
  const bool handled =
      ::Dispatch(this, message, &NetGameJoin::OnJoinAccept, &NetGameJoin::OnPlayerJoined,
                 &NetGameJoin::OnAllClientsStatus, &NetGameJoin::OnAllPlayersInfo, &NetGameJoin::OnClientDroppedPacket,
                 &NetGameJoin::AnswerTime, &NetGameJoin::OnTime, &NetGameJoin::OnShareBegin,
                 &NetGameJoin::OnSharePiece) ||
      ::Dispatch(
          message, [this](const CSClientStatusPacket& packet) { TakeStatus(packet.from, packet.status); },
          [this](SPJoinDenyPacket& packet) {
            if (Manager()) Manager()->PostMsg(packet);
          },
          [this](SCBootPacket& packet) {
            if (Manager()) Manager()->PostMsg(packet);
          });
  if (!handled) NetGame::OnMsg(message);
}

void NetGameJoin::OnJoinAccept(const SPJoinAcceptPacket& packet) {
  // The slot indexes the player table, so one outside 0 to kSlots - 1 is dropped before any state
  // changes.
  if (packet.plid < 0 || packet.plid >= kSlots) return;
  mSync = Sync::Synchronising;
  mSyncStart = GetTimeMs();
  SetMySlot(packet.plid);
  SetMyClientIndex(packet.to);
  auto self = std::make_unique<PlayerInfo>(packet.plid, packet.clr, packet.appearance, packet.to);
  Players()[packet.plid] = std::move(self);
  mUnheard.clear();
  for (const PlayerInfo& player : packet.players) {
    if (!PlacePlayer(player)) continue;
    // Synchronisation waits for each console listed here. Players that PlacePlayer turns down are
    // left out and so cannot hold it up.
    mUnheard.push_back(player.console);
  }
  RecountPlayers();
  if (Manager()) Manager()->PostMsg(packet);
  // A fresh accept restarts the measurement: old samples go, and a countdown of 0 lets the next
  // StepClock send a request at once.
  mSamples.clear();
  mCountdown = 0;
  mOffset = 0;
}

void NetGameJoin::OnPlayerJoined(const SCPlayerJoinedPacket& packet) {
  // This console's own entry was already placed by OnJoinAccept. Later joiners are not added to
  // mUnheard, so they do not prolong synchronisation.
  if (packet.info.console == GetMyClientIndex()) return;
  if (PlacePlayer(packet.info)) RecountPlayers();
}

void NetGameJoin::OnAllClientsStatus(const SCAllClientsStatusPacket& packet) {
  for (const auto& entry : packet.clients) TakeStatus(entry.id, entry.status);
}

void NetGameJoin::OnAllPlayersInfo(const SCAllPlayersInfoPacket& packet) {
  for (const auto& [slot, track] : packet.players) {
    // Tracks for slots that are out of range or empty here are skipped; the table is filled before
    // StartNetLaunch runs.
    if (slot < 0 || slot >= kSlots || !Players()[slot]) continue;
    Players()[slot]->status2 = 0;
    Players()[slot]->startTrack = track;
    RecountPlayers();
  }
  if (!Manager()) return;
  Manager()->PostMsg(packet);
  Manager()->StartNetLaunch();
}

void NetGameJoin::OnClientDroppedPacket(const ClientDroppedPacket& packet) {
  if (packet.player != GetMyClientIndex()) OnClientDropped(packet.player);
}

void NetGameJoin::OnTime(const TimePacket& packet) {
  if (packet.from == kHostClient && mOffset == 0) {
    const int now = GetTimeMs();
    const int roundTrip = now - packet.echo;
    // Assumes the answer took half the round trip. With a request sent at 1000, a host time of
    // 5030 and arrival at 1060, the round trip is 60 and the offset 5030 + 30 - 1060 = 4000.
    mSamples.push_back({roundTrip, packet.now + roundTrip / 2 - now});
  }
  // An answer from any console counts as hearing it, but only the host's answers give samples
  // above.
  const auto found = std::find(mUnheard.begin(), mUnheard.end(), packet.from);
  if (found != mUnheard.end()) mUnheard.erase(found);
}

void NetGameJoin::ComputeOffset() {
  if (static_cast<int>(mSamples.size()) < kMinSamples) return;
  // The median keeps one delayed answer from shifting the clock: offsets 3990, 3998, 4000, 4003
  // and 4100 give 4000, while their mean would be about 4018. The round trip is a plain mean.
  std::sort(mSamples.begin(), mSamples.end(), [](const Sample& a, const Sample& b) { return a.offset < b.offset; });
  unsigned total = 0;
  for (const Sample& sample : mSamples) total += static_cast<unsigned>(sample.roundTrip);
  mRoundTrip = static_cast<int>(total / mSamples.size());
  mOffset = mSamples[mSamples.size() / 2].offset;
  // 0 means not measured.
  if (mOffset == 0) mOffset = 1;
}

void NetGameJoin::StepClock() {
  if (mOffset == 0) ComputeOffset();
  // Counts updates, not milliseconds: after a request 16 updates pass and the 17th may send the
  // next.
  if (mCountdown >= 1) {
    --mCountdown;
    return;
  }
  // Requests go on after the offset is known for as long as some console is still unheard.
  if (mOffset != 0 && mUnheard.empty()) return;
  SendPacket(RequestTimePacket(GetTimeMs()));
  mCountdown = kRequestEvery;
}

void NetGameJoin::CheckSync() {
  // The limit is tested first, so a synchronisation that becomes complete only after it has passed
  // still fails.
  if (GetTimeMs() > mSyncStart + kSyncLimitMs) {
    if (Manager()) Manager()->PostMsg(MetIncompatibleGameMsg());
    mSync = Sync::None;
  } else if (mUnheard.empty() && mOffset != 0) {
    SetConnected(true);
    mSync = Sync::Synchronised;
  }
}

void NetGameJoin::Update() {
  NetGame::Update();
  // Once synchronised, the offset stays fixed until another accept or a disconnect.
  if (mSync != Sync::Synchronising) return;
  StepClock();
  CheckSync();
}

int NetGameJoin::GetGameTime() const { return GetTimeMs() + mOffset; }

// Remix reception

void NetGameJoin::OnShareBegin(const SCRemixSharingBeginPacket& packet) {
  ConsoleStream() << "NetGameJoin::OnMsg " << packet << '\n';
  if (mSync == Sync::None) return;
  IOBPreallocMemStream* stream = TheApp().ResetMemStream();
  // The whole remix must fit the shared buffer.
  if (!stream || packet.size < 1 || packet.size > stream->Capacity()) {
    // The shared stream has already been reset, so a transfer under way cannot go on; its
    // remaining pieces are ignored.
    mReceiving = false;
    return;
  }
  if (MetRemixManager* remixes = MetRemixManager::Instance()) remixes->SetCurrentRemix(packet.remix);
  SendToMenus(MetNetReceiveShareMsg(packet.sender, packet.shareOnly));
  mReceiving = true;
  mReceived = 0;
  mExpected = packet.size;
}

void NetGameJoin::OnSharePiece(const SCRemixStreamPacket& packet) {
  if (mSync == Sync::None || !mReceiving) return;
  IOBPreallocMemStream* stream = TheApp().GetMemStream();
  // The piece limit bounds the read from the packet, and the remainder bounds the write: with 900
  // of 1000 bytes received, a piece of 200 is dropped without acknowledgement. OnShareBegin has
  // already checked the total against the stream's capacity.
  if (!stream || packet.size < 0 || packet.size > SCRemixStreamPacket::kMaxPiece ||
      packet.size > mExpected - mReceived) {
    return;
  }
  std::memcpy(stream->Data() + mReceived, packet.data.data(), packet.size);
  mReceived += packet.size;
  SendToMenus(MetNetShareProgressMsg(static_cast<float>(mReceived) / static_cast<float>(mExpected)));
  SendPacket(CSReceivedRemixPacket(true));
  if (mReceived == mExpected) {
    SendToMenus(MetNetShareSuccessMsg());
    stream->SetSize(mExpected);
    mReceiving = false;
  }
}
