/*
 * Sends the requests of the lobby and game connections, and turns the libraries' answers into
 * messages for the current listener or data receiver. The callbacks are free functions that reach
 * the one live client through a global, so the client has to exist before the libraries start and
 * until they are closed. Answers to counted requests lower a pending count that is checked when
 * the lobby is left. Connection attempts and joins advance as small state machines in `Poll`,
 * which `Update` runs before it pumps one of the two libraries. Chat lines and game packets too
 * long for one record are cut into marked pieces on sending and put together per sender on
 * arrival.
 */
#include "vorn/net/lobby/LobbyClient.h"

#include <algorithm>
#include <cstring>

#include "vorn/core/Debug.h"
#include "vorn/core/Random.h"
#include "vorn/core/RendererBase.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/net/FixedFields.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/net/lobby/TextFilter.h"

namespace {

// The callbacks are plain functions without a user pointer, so this is how they find their client.
// It is set first in the constructor and cleared last in the destructor; callbacks test it for
// null.
LobbyClient* gClient = nullptr;
// Filled in when the constructor registers the game-data record. `SendGameData` passes it with
// each piece so that the receiving side dispatches to `OnGameDataRecord`.
uint32_t gGameDataType = 0;

/// A game-data piece: its length in the low 14 bits, how it belongs to a packet in the top two.
struct GameDataRecord {
  // Kind and length share the field, so a lone piece of 100 bytes has the header 0x4000 | 100 =
  // 0x4064.
  uint16_t header = 0;
  uint8_t data[LobbyClient::kMaxPiece] = {};
};
constexpr uint16_t kOnlyPiece = 0x4000;
// Marks the first and the middle pieces alike. Pieces carry no sequence number, so the receiver
// relies on their arriving in order.
constexpr uint16_t kMorePieces = 0x8000;
constexpr uint16_t kLastPiece = 0xC000;
constexpr uint16_t kLengthMask = 0x3FFF;

/// The status of a listed game that takes no more players.
constexpr int32_t kGameClosed = 3;

/// The send flags of a delivery mode. Game data is always urgent.
uint8_t SendFlags(GameDelivery mode) {
  // Unlisted modes add nothing to the urgent flag; `ReliableOrdered` matches both tests and gets
  // all three flags.
  uint8_t flags = kJexUrgent;
  if (mode == GameDelivery::Ordered || mode == GameDelivery::ReliableOrdered) flags |= kJexOrdered;
  if (mode == GameDelivery::Reliable || mode == GameDelivery::ReliableOrdered) flags |= kJexReliable;
  return flags;
}

// Views the raw bytes as a record without copying or checking them. The caller has to name the
// type that belongs to its callback, and the reference lasts no longer than the buffer.
template <class Record>
const Record& As(const uint8_t* record) {
  return *reinterpret_cast<const Record*>(record);
}

// The value a completion hands back to the library. Completions return it on their early exits
// too, whether or not they used the record.
template <LobbyType Type>
int32_t Size() {
  return LobbyRecordSize(static_cast<int>(Type));
}

// ---- Completions

int32_t OnSessionBegin(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::SessionBeginResponse>();
  const auto& reply = As<LobbySessionBeginResponse>(record);
  // The request is settled before its result is posted, so a sink that disconnects at once does
  // not find it still counted as pending.
  gClient->RequestDone();
  // Only a negative status is a failure here, whereas most other completions take anything but
  // zero as one.
  if (reply.head.StatusCode < 0) {
    gClient->PostResult(LSSessionBeginResultMsg(0));
  } else {
    // The key has to be stored before the result goes out, because the listener's next request
    // builds its head from it.
    gClient->KeepSessionKey(reply.SessionKey);
    gClient->PostResult(LSSessionBeginResultMsg(1));
  }
  return Size<LobbyType::SessionBeginResponse>();
}

// `SessionEnd` does not count its request as pending, so there is no `RequestDone` to match here.
int32_t OnSessionEnd(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (gClient) gClient->PostResult(LSSessionEndResultMsg(As<LobbyStatusResponse>(record).head.StatusCode >= 0));
  return Size<LobbyType::SessionEndResponse>();
}

// Runs once per location. A list ends either with a failing status, which carries no entry, or
// with an entry marked as the last one, which posts both the entry and the end.
int32_t OnLocation(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::LocationsResponse>();
  const auto& reply = As<LobbyLocationResponse>(record);
  if (reply.StatusCode != 0) {
    gClient->PostResult(LobbyLocationListEndMsg());
  } else {
    gClient->PostResult(LobbyLocationListResultMsg(reply.LocationId, FieldText(reply.LocationName)));
    if (reply.EndOfList) gClient->PostResult(LobbyLocationListEndMsg());
  }
  return Size<LobbyType::LocationsResponse>();
}

int32_t OnPickLocation(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (gClient) gClient->PostResult(LobbyPickLocationResultMsg(As<LobbyStatusResponse>(record).head.StatusCode == 0));
  return Size<LobbyType::PickLocationResponse>();
}

int32_t OnLogin(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::AnonymousLoginResponse>();
  const auto& reply = As<LobbyLoginResponse>(record);
  // Only the answer to the latest `AnonymousLogin` counts. One that belongs to an earlier attempt
  // has a different message ID and is dropped without a message.
  if (!gClient->IsLoginReply(reply.head.MessageID)) return Size<LobbyType::AnonymousLoginResponse>();
  if (reply.head.StatusCode != 0) {
    gClient->PostResult(LSAnonymousLoginResultMsg(0, 0, ConnectionInfo()));
  } else {
    // `OnChat` compares senders with the account ID to leave out the player's own lines.
    gClient->KeepAccountId(reply.AccountId);
    gClient->PostResult(LSAnonymousLoginResultMsg(1, reply.value36, reply.Connection));
  }
  return Size<LobbyType::AnonymousLoginResponse>();
}

// The notice is only stored and no message is posted, so the listener learns nothing from its
// arrival.
int32_t OnNotice(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (gClient) {
    const auto& reply = As<LobbyNoticeResponse>(record);
    gClient->KeepNotice(reply.Text, sizeof reply.Text);
  }
  return Size<LobbyType::NoticeResponse>();
}

int32_t OnAnnouncement(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::AnnouncementsResponse>();
  const auto& reply = As<LobbyAnnouncementResponse>(record);
  if (reply.head.StatusCode != 0) {
    gClient->PostResult(LobbyAnnouncementListEndMsg());
  } else {
    gClient->PostResult(LobbyAnnouncementListResultMsg(FieldText(reply.Text)));
    if (reply.EndOfList) gClient->PostResult(LobbyAnnouncementListEndMsg());
  }
  return Size<LobbyType::AnnouncementsResponse>();
}

int32_t OnJoinChatroom(int32_t, int32_t, int32_t, const uint8_t* record);
// The room asked for last by `JoinChatroom`. The success message takes the room's ID from here.
int gJoiningRoom = 0;
int32_t OnJoinChatroom(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::JoinChatroomResponse>();
  const auto& reply = As<LobbyJoinChatroomResponse>(record);
  gClient->RequestDone();
  if (reply.head.StatusCode != 0) {
    gClient->PostResult(LSJoinChatroomResultMsg(0, 0, reply.Connection));
  } else {
    gClient->PostResult(LSJoinChatroomResultMsg(1, gJoiningRoom, reply.Connection));
  }
  return Size<LobbyType::JoinChatroomResponse>();
}

int32_t OnCreateChatroom(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::CreateChatroomResponse>();
  const auto& reply = As<LobbyWorldResponse>(record);
  gClient->RequestDone();
  const int status = reply.head.StatusCode;
  // Translates the status for the menus: 0 stays 0, a name already in use becomes 1, and any other
  // failure becomes 3.
  gClient->PostResult(LSCreateChatroomResultMsg(status == 0                          ? 0
                                                : status == kLobrinChannelNameExists ? 1
                                                                                     : 3,
                                                reply.WorldId));
  return Size<LobbyType::CreateChatroomResponse>();
}

// A list is one pending request however many entries it has, so `RequestDone` runs only where the
// list ends. Three rooms give three result messages, then one end message.
int32_t OnChatroom(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::ChatroomListResponse>();
  const auto& reply = As<LobbyChatroomResponse>(record);
  if (reply.head.StatusCode != 0) {
    gClient->RequestDone();
    gClient->PostResult(LobbyChatroomListEndMsg());
  } else {
    // The room's capacity comes from the client, not from this record; `OnChatroomInfo` is what
    // hands the client a size.
    gClient->PostResult(LobbyChatroomListResultMsg(
        {reply.ChatroomId, FieldText(reply.ChatroomName), reply.MemberCount, gClient->ChatroomSize()}));
    if (reply.EndOfList) {
      gClient->RequestDone();
      gClient->PostResult(LobbyChatroomListEndMsg());
    }
  }
  return Size<LobbyType::ChatroomListResponse>();
}

int32_t OnChatroomInfo(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::ChatroomInfoResponse>();
  const auto& reply = As<LobbyChatroomInfoResponse>(record);
  gClient->RequestDone();
  gClient->KeepChatroomSize(reply.ChatroomSize);
  gClient->PostResult(LobbyChatroomInfoResultMsg(FieldText(reply.ChatroomName)));
  return Size<LobbyType::ChatroomInfoResponse>();
}

int32_t OnGame(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::GameListResponse>();
  const auto& reply = As<LobbyGameResponse>(record);
  if (reply.head.StatusCode != 0) {
    gClient->RequestDone();
    gClient->PostResult(LobbyGameListEndMsg());
  } else {
    // Names start with the creator's prefix and a blank; a shorter name has nothing to show.
    constexpr size_t kShownFrom = LobbyClient::kGameNamePrefix + 1;
    const ZuStr name = FieldText(reply.GameName);
    // The view points into `name`, which therefore has to outlive the making of `shown`.
    const std::string_view view = name.View();
    const ZuStr shown(view.size() > kShownFrom ? view.substr(kShownFrom) : std::string_view());
    gClient->PostResult(
        LobbyGameListResultMsg({reply.WorldId, shown, reply.value104, reply.GameStatus != kGameClosed}));
    if (reply.EndOfList) {
      gClient->RequestDone();
      gClient->PostResult(LobbyGameListEndMsg());
    }
  }
  return Size<LobbyType::GameListResponse>();
}

int32_t OnGameInfo(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::GameInfoResponse>();
  const auto& reply = As<LobbyGameInfoResponse>(record);
  gClient->RequestDone();
  // A failed answer is reported as a failure, with an empty record, rather than as a game read from it.
  LobbyGameRecord game;
  if (reply.head.StatusCode == 0) {
    // The first of the received values is skipped: `numbers[0]` to `numbers[4]` come from
    // `values28[1]` to `values28[5]`.
    for (int i = 0; i < 5; ++i) game.numbers[i] = reply.values28[i + 1];
    game.gameName = FieldText(reply.GameName);
    game.gameStats = FieldText(reply.GameStats);
    for (int i = 0; i < 4; ++i) game.moreNumbers[i] = reply.values372[i];
  }
  gClient->PostResult(LobbyGameInfoResultMsg(reply.head.StatusCode == 0 ? 1 : 0, game));
  return Size<LobbyType::GameInfoResponse>();
}

int32_t OnGamePlayer(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::GamePlayerListResponse>();
  const auto& reply = As<LobbyGamePlayerResponse>(record);
  const bool failed = reply.head.StatusCode != 0;
  // An answer may end the list without naming a player, so an account ID of 0 posts no entry but
  // can still reach the end below.
  if (reply.AccountId != 0) {
    gClient->PostResult(GamePlayerListResultMsg(
        {reply.AccountId, FieldText(reply.AccountName), FieldText(reply.PlayerStats), reply.value320}));
  }
  // A failed answer ends the list too, so that whoever waits for its end is released.
  if (failed || reply.EndOfList) {
    gClient->RequestDone();
    gClient->PostResult(GamePlayerListEndMsg());
  }
  return Size<LobbyType::GamePlayerListResponse>();
}

int32_t OnPlayer(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::PlayerListResponse>();
  const auto& reply = As<LobbyPlayerResponse>(record);
  if (reply.head.StatusCode != 0) {
    gClient->RequestDone();
    gClient->PostResult(LobbyPlayerListEndMsg());
  } else {
    gClient->PostResult(
        LobbyPlayerListResultMsg({reply.AccountId, FieldText(reply.AccountName), FieldText(reply.PlayerStats)}));
    if (reply.EndOfList) {
      gClient->RequestDone();
      gClient->PostResult(LobbyPlayerListEndMsg());
    }
  }
  return Size<LobbyType::PlayerListResponse>();
}

int32_t OnPlayerInfo(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::PlayerInfoResponse>();
  const auto& reply = As<LobbyPlayerInfoResponse>(record);
  gClient->RequestDone();
  gClient->PostResult(
      LobbyPlayerInfoResultMsg({FieldText(reply.AccountName), reply.values60[1], FieldText(reply.PlayerStats)}));
  return Size<LobbyType::PlayerInfoResponse>();
}

int32_t OnJoinGame(int32_t, int32_t, int32_t, const uint8_t* record) {
  // Once `Poll` has timed the join out, the listener has been told of a failure, so a late answer
  // is dropped here. Joins are tracked by this flag and not by the pending count.
  if (!gClient || !gClient->TakeJoinReply()) return Size<LobbyType::JoinGameResponse>();
  const auto& reply = As<LobbyJoinGameResponse>(record);
  const int status = reply.head.StatusCode;
  // A ban is reported as 2, to tell it from other failures, which are reported as 1 just like a
  // timeout.
  if (status == kLobrinPlayerBanned) {
    gClient->PostResult(LSJoinGameResultMsg(2));
  } else if (status != 0) {
    gClient->PostResult(LSJoinGameResultMsg(1));
  } else {
    gClient->PostResult(LSJoinGameResultMsg(0, reply.value28, reply.Connection));
  }
  return Size<LobbyType::JoinGameResponse>();
}

int32_t OnTextFiltered(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (!gClient) return Size<LobbyType::TextFilterResponse>();
  const auto& reply = As<LobbyTextFilterResponse>(record);
  gClient->RequestDone();
  // The message ID is the key that `FilterText` gave its caller, which ties the filtered text to
  // the text that was sent.
  TextFilter::OnResult(FieldText(reply.FilteredText), FieldText(reply.MessageID));
  return Size<LobbyType::TextFilterResponse>();
}

int32_t Ignore(int32_t, int32_t, int32_t, const uint8_t*) { return -1; }

int32_t OnChatMessage(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (gClient) gClient->OnChat(As<LobbyChatMessage>(record));
  return Size<LobbyType::ChatMessage>();
}

int32_t OnServerNotice(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (gClient) gClient->RecordLobbyError(As<LobbyServerErrorNotice>(record).ErrorCode);
  return Size<LobbyType::ServerError>();
}

int32_t OnGameDataRecord(int32_t connection, int32_t, int32_t sender, const uint8_t* record) {
  if (gClient) gClient->OnGameData(connection, sender, record);
  const uint16_t header = As<GameDataRecord>(record).header;
  // The size is the two header bytes plus the data, so a length of 100 gives 102. The length comes
  // from the sender, and the clamp keeps the result within what a `GameDataRecord` can hold.
  return std::min<int32_t>(header & kLengthMask, LobbyClient::kMaxPiece) + 2;
}

void OnProbed(int32_t error, const char*, uint32_t) {
  if (gClient) gClient->OnProbe(error);
}

void OnLobbyConnect(int32_t connection) {
  if (gClient) gClient->OnLobbyConnected(connection);
}

void OnGameConnect(int32_t connection, int32_t, int32_t, int32_t result) {
  if (gClient) gClient->OnGameConnected(connection, result);
}
void OnGameDisconnect(int32_t, int32_t, int32_t, int32_t) {}
void OnGameClientJoined(int32_t, int32_t client, const NetworkAddress*) {
  if (gClient) gClient->OnClientJoined(client);
}
void OnGameClientLeft(int32_t, int32_t client, int32_t) {
  if (gClient) gClient->OnClientLeft(client);
}

}  // namespace

LobbyClient* TheLobbyClient() { return gClient; }

// The message is dropped silently while the game manager, the menus or their renderer do not
// exist.
void NetPostToMenus(Message& message) {
  GameManager* manager = TheApp().GetGameManager();
  MetaGameWorld* menus = manager ? manager->GetMetaGameWorld() : nullptr;
  if (menus && menus->GetRenderer()) menus->GetRenderer()->Receive(message);
}

// Lets code outside this file report a departure along the same path as the library's callback.
// Only `client` has an effect; the connection and the reason are not looked at.
void LobbyClient::HandleClientLeft(int32_t connection, int32_t client, int32_t reason) {
  OnGameClientLeft(connection, client, reason);
}

LobbyClient::LobbyClient() {
  // Set before either library starts, so that a callback raised during startup already finds its
  // client.
  gClient = this;
  JexStartupParams jex;
  RecordJexError(JexInitialize(&jex));
  // These two fields are set after `JexInitialize`, which is handed the same struct and may write
  // to it.
  jex.clientLimit = kMaxClients;
  jex.applicationId = kApplicationId;
  JexResult started;
  RecordJexError(JexStartMessageClient(&jex, &started));
  constexpr uint32_t kPeerSendBytes = 65536;
  constexpr uint32_t kPeerReceiveBytes = 32768;
  RecordJexError(JexOpenPeerPort(kPeerSendBytes, kPeerReceiveBytes));

  LobrinStartupParams lobby;
  lobby.onChat = OnChatMessage;
  lobby.onPushed69 = Ignore;
  lobby.onServerError = OnServerNotice;
  lobby.onPushed154 = nullptr;
  lobby.keepAliveInterval = 15000;
  int32_t result = 0;
  RecordLobbyError(LobrinStartup(&lobby, &result));

  // A sample that only serves to describe the layout: the library gets the addresses of the record
  // and of its header, and the contents are never sent.
  GameDataRecord shape;
  RecordJexError(JexMsgDescBegin());
  // Only the header is fixed: a piece is as long as its header says.
  RecordJexError(JexMsgDescField(&shape, &shape.header, 2, 1));
  RecordJexError(JexMsgDescRegisterApp(&gGameDataType, OnGameDataRecord));
}

// Closes the libraries in the reverse order of their start. The global stays set until both are
// closed, so callbacks raised meanwhile still find the client, but their results go nowhere
// because `DisconnectLobby` has cleared the listener.
LobbyClient::~LobbyClient() {
  DisconnectGame();
  DisconnectLobby();
  RecordLobbyError(LobrinClose());
  RecordJexError(JexClose());
  gClient = nullptr;
}

ZuStr LobbyClient::GetLibraryBuildTime() const {
  char text[64] = {};
  return LobrinGetBuildTime(text) == 0 ? ZuStr(text) : ZuStr("error");
}

ZuStr LobbyClient::GetJexVersion() const {
  char text[64] = {};
  return JexGetVersion(text) == 0 ? ZuStr(text) : ZuStr("error");
}

// Success does not clear an earlier error: the value stays until the game connection is finished.
// `Poll` relies on that, since any error still held makes a connecting game fail.
void LobbyClient::RecordJexError(int code) {
  if (code != 0) mLastJexError = code;
}

// Only negative codes are errors in the lobby library; zero and positive results leave the last
// error as it was.
void LobbyClient::RecordLobbyError(int code) {
  if (code < 0) mLastLobbyError = code;
}

// The count stops at zero, because `DisconnectLobby` resets it and an answer to an older request
// may still come in afterwards.
void LobbyClient::RequestDone() {
  if (mPending > 0) --mPending;
}

// Results are dropped when there is no listener or when it has no sink.
void LobbyClient::PostResult(Message& message) {
  if (MsgSink* sink = mListener ? mListener->GetSink() : nullptr) sink->Receive(message);
}

// Copies a fixed number of bytes whatever the key's length, so `key` has to point to at least
// `sizeof mSessionKey - 1` readable bytes. The last byte is kept for the terminator.
void LobbyClient::KeepSessionKey(const char* key) {
  std::memcpy(mSessionKey, key, sizeof mSessionKey - 1);
  mSessionKey[sizeof mSessionKey - 1] = 0;
}

void LobbyClient::KeepNotice(const char* text, int size) { mNotice = FieldText(text, static_cast<size_t>(size)); }

bool LobbyClient::IsLoginReply(const char* messageId) const {
  return strncmp(messageId, mLoginId, sizeof mLoginId) == 0;
}

// Claims the outcome of a join and can succeed once per `JoinGame`. Either the answer or the
// timeout in `Poll` clears the flag, so the listener does not hear of the same join twice.
bool LobbyClient::TakeJoinReply() {
  if (!mJoinPending) return false;
  mJoinPending = false;
  return true;
}

// Makes the start shared by most requests: the session key and a message ID derived from it and
// the tag. It is meaningful only after `OnSessionBegin` has stored a key, which is why
// `SessionBegin` does without it.
LobbyRequestHead LobbyClient::Head(RequestTag tag) const {
  LobbyRequestHead head;
  LobrinMakeMessageID(mSessionKey, static_cast<int32_t>(tag), head.MessageID);
  std::memcpy(head.SessionKey, mSessionKey, sizeof head.SessionKey);
  return head;
}

// ---- The lobby connection

void LobbyClient::CheckServer(LSListener* listener, const ZuStr& address, int port, int world) {
  // Starts a probe and returns without connecting. `OnProbe` moves the state from checking to
  // reachable or unreachable, and the next `Poll` acts on it, either connecting with the address,
  // port and world kept here or reporting the failure.
  mListener = listener;
  mServerAddress = address;
  mServerPort = port;
  mServerWorld = world;
  // Has to come before the probe starts: `OnProbe` ignores answers in any other state, so one
  // given during the call itself would be lost.
  mCheckState = CheckState::Checking;
  // A probe that cannot start, or of no address at all, calls nothing back: it counts as an unreachable server.
  const int result = mServerAddress.View().empty() ? 0 : JexResolveHost(mServerAddress.c_str(), OnProbed);
  RecordJexError(result);
  // The state is tested again so that an answer already given by the callback is not overwritten.
  if ((result != 0 || mServerAddress.View().empty()) && mCheckState == CheckState::Checking)
    mCheckState = CheckState::Unreachable;
}

// Only notes the outcome. The connection itself is opened from `Poll`, outside the library's
// callback.
void LobbyClient::OnProbe(int error) {
  if (mCheckState == CheckState::Checking) mCheckState = error == 0 ? CheckState::Reachable : CheckState::Unreachable;
}

void LobbyClient::Connect(LSListener* listener, const ConnectionInfo& info) {
  mListener = listener;
  // Set before the outcome is known, so that `DisconnectLobby` also ends an attempt still under
  // way.
  mSession = true;
  LobrinConnectDescription description;
  description.info = info;
  description.callback = OnLobbyConnect;
  LobrinConnectResult result;
  RecordLobbyError(LobrinConnect(&description, &result));
}

void LobbyClient::OnLobbyConnected(int connection) {
  // The second value tells the failures apart: 2 is a refused or failed connection, while `Poll`
  // sends 1 for a server that could not be reached.
  PostResult(connection == -1 ? LSConnectResultMsg(0, 2) : LSConnectResultMsg(1, 0));
}

int LobbyClient::SessionBegin() {
  LobbySessionBeginRequest request;
  request.SessionMode = 1;
  const int result = LobrinSessionBegin(&request, OnSessionBegin);
  RecordLobbyError(result);
  // Counted only if the library took the request, since `OnSessionBegin` takes one off again.
  if (result == 0) ++mPending;
  return result;
}

int LobbyClient::SessionEnd() {
  LobbySessionEndRequest request{Head(RequestTag::SessionEnd)};
  const int result = LobrinSessionEnd(&request, OnSessionEnd);
  RecordLobbyError(result);
  return result;
}

void LobbyClient::DisconnectLobby() {
  if (mSession) {
    RecordLobbyError(LobrinDisconnect());
    mLastLobbyError = 0;
    // Anything left here is a counted request whose answer never came. Resetting the count keeps
    // it from being blamed on the next session.
    if (mPending != 0) {
      DebugNotify(TheDebug, "************ LSPendingRequest mismatch: %d ***********\n", mPending);
      mPending = 0;
    }
  }
  // Cleared even without a session, so that results arriving from now on have nowhere to go.
  mListener = nullptr;
  mSession = false;
}

// ---- Requests

int LobbyClient::AnonymousLogin(const ZuStr& screenName, const ZuStr& stats) {
  LobbyAnonymousLoginRequest request{Head(RequestTag::AnonymousLogin)};
  CopyToField(request.ScreenName, screenName);
  CopyToField(request.PlayerStats, stats);
  // Remembered before sending, because `OnLogin` recognises its answer by this ID.
  std::memcpy(mLoginId, request.head.MessageID, sizeof mLoginId);
  const int result = LobrinAnonymousLogin(&request, OnLogin);
  RecordLobbyError(result);
  return result;
}

int LobbyClient::RequestLocations() {
  LobbyLocationsRequest request{Head(RequestTag::Locations)};
  const int result = LobrinGetLocations(&request, OnLocation);
  RecordLobbyError(result);
  return result;
}

int LobbyClient::PickLocation(int locationId) {
  LobbyPickLocationRequest request{Head(RequestTag::PickLocation), locationId};
  const int result = LobrinPickLocation(&request, OnPickLocation);
  RecordLobbyError(result);
  return result;
}

int LobbyClient::RequestAnnouncements() {
  // Two requests go out. The notice is only stored when it comes, and its error is recorded but
  // not returned: the result covers the announcements alone.
  LobbyNoticeRequest notice{Head(RequestTag::Notice)};
  RecordLobbyError(LobrinGetNotice(&notice, OnNotice));
  LobbyApplicationRequest request{Head(RequestTag::Announcements), kApplicationId};
  const int result = LobrinGetAnnouncements(&request, OnAnnouncement);
  RecordLobbyError(result);
  return result;
}

int LobbyClient::SendEnteredAction() {
  LobbyUserActionRecord record;
  std::memcpy(record.SessionKey, mSessionKey, sizeof record.SessionKey);
  record.Action = static_cast<int32_t>(LobbyUserAction::Entered);
  const int result = LobrinSendUserAction(&record);
  RecordLobbyError(result);
  return result;
}

namespace {

/// Sends a request whose answer is counted as pending until it is finished.
template <class Request, class Send>
int Counted(LobbyClient& client, int& pending, Request& request, Send send, LobrinCallback done) {
  const int result = send(&request, done);
  client.RecordLobbyError(result);
  // A refused request is reported to the caller through the result. Counting it as well would show
  // up as a mismatch in `DisconnectLobby`, as no completion would take it off.
  if (result == 0) ++pending;
  return result;
}

}  // namespace

int LobbyClient::JoinChatroom(int roomId) {
  LobbyJoinChatroomRequest request{Head(RequestTag::JoinChatroom), roomId};
  // Stored before sending, so that the completion finds it however soon it runs.
  gJoiningRoom = roomId;
  return Counted(*this, mPending, request, LobrinJoinChatroom, OnJoinChatroom);
}

int LobbyClient::CreateChatroom(const ZuStr& name) {
  LobbyCreateChatroomRequest request{Head(RequestTag::CreateChatroom), kApplicationId, mChatroomSize};
  CopyToField(request.ChatroomName, name);
  return Counted(*this, mPending, request, LobrinCreateChatroom, OnCreateChatroom);
}

int LobbyClient::RequestChatroomList(int page, int pageSize) {
  // Both numbers travel as 16 bits and have to lie between 0 and 65535; a page of 65536 would be
  // sent as page 0.
  LobbyPageRequest request{Head(RequestTag::ChatroomList), static_cast<uint16_t>(page),
                           static_cast<uint16_t>(pageSize)};
  return Counted(*this, mPending, request, LobrinGetChatroomList, OnChatroom);
}

int LobbyClient::RequestChatroomInfo(int roomId) {
  LobbyIdRequest request{Head(RequestTag::ChatroomInfo), roomId};
  return Counted(*this, mPending, request, LobrinGetChatroomInfo, OnChatroomInfo);
}

int LobbyClient::RequestGameList(int page, int pageSize) {
  LobbyGameListRequest request{Head(RequestTag::GameList), kApplicationId, static_cast<uint16_t>(page),
                               static_cast<uint16_t>(pageSize)};
  return Counted(*this, mPending, request, LobrinGetGameList, OnGame);
}

int LobbyClient::RequestGameInfo(int worldId) {
  LobbyIdRequest request{Head(RequestTag::GameInfo), worldId};
  return Counted(*this, mPending, request, LobrinGetGameInfo, OnGameInfo);
}

int LobbyClient::RequestGamePlayerList(int worldId) {
  LobbyIdRequest request{Head(RequestTag::GamePlayerList), worldId};
  return Counted(*this, mPending, request, LobrinGetGamePlayerList, OnGamePlayer);
}

int LobbyClient::RequestPlayerList(int id) {
  LobbyIdRequest request{Head(RequestTag::PlayerList), id};
  return Counted(*this, mPending, request, LobrinGetPlayerList, OnPlayer);
}

int LobbyClient::RequestPlayerInfo(int accountId) {
  LobbyIdRequest request{Head(RequestTag::PlayerInfo), accountId};
  return Counted(*this, mPending, request, LobrinGetPlayerInfo, OnPlayerInfo);
}

int LobbyClient::JoinGame(int worldId) {
  LobbyJoinGameRequest request{Head(RequestTag::JoinGame), worldId};
  request.AddressMode = 2;
  // The timer and flag are set before sending, so that an answer given during the call is
  // accepted. If the library refuses the request they keep running, and the listener also gets a
  // failure from `Poll` once the countdown ends.
  mJoinCountdown = kJoinTimeoutUpdates;
  mJoinPending = true;
  mJoinTimedOut = false;
  const int result = LobrinJoinGame(&request, OnJoinGame);
  RecordLobbyError(result);
  return result;
}

int LobbyClient::FilterText(const ZuStr& text, ZuStr& key) {
  LobbyTextFilterRequest request{Head(RequestTag::TextFilter), 1};
  CopyToField(request.Text, text);
  // The caller gets the message ID as its key before the request goes out, so that it can match
  // the answer that `OnTextFiltered` passes on under the same ID.
  key = FieldText(request.head.MessageID);
  return Counted(*this, mPending, request, LobrinTextFilter, OnTextFiltered);
}

int LobbyClient::SendGameReport(int worldId, const ZuStr& report) {
  LobbyGameReport record;
  std::memcpy(record.SessionKey, mSessionKey, sizeof record.SessionKey);
  record.WorldId = worldId;
  CopyToField(record.ReportText, report);
  const int result = LobrinSendGameReport(&record);
  RecordLobbyError(result);
  return result;
}

int LobbyClient::UpdateGameWorld(int worldId, int number, const ZuStr& gameName, const ZuStr& text,
                                 const int numbers[9]) {
  LobbyGameWorldUpdate record;
  std::memcpy(record.SessionKey, mSessionKey, sizeof record.SessionKey);
  record.WorldId = worldId;
  record.value24 = number;
  // Puts the random prefix and a blank in front of the name; `OnGame` cuts both off again before
  // the name is shown.
  CopyToField(record.GameName, ZuStr(std::string(mGameNamePrefix) + " " + std::string(gameName.View())));
  CopyToField(record.GameStats, text);
  // `numbers` has to point to nine values; the declared array size is not enforced by the
  // language.
  std::copy_n(numbers, 9, record.values348);
  const int result = LobrinUpdateGameWorld(&record);
  RecordLobbyError(result);
  return result;
}

int LobbyClient::SendWorldStatus(int worldId, const ZuStr& text, const ZuStr& shortText, int status) {
  LobbyWorldStatus record;
  std::memcpy(record.SessionKey, mSessionKey, sizeof record.SessionKey);
  record.WorldId = worldId;
  CopyToField(record.Text, text);
  CopyToField(record.ShortText, shortText);
  record.WorldStatus = status;
  const int result = LobrinSendWorldStatus(&record);
  RecordLobbyError(result);
  return result;
}

int LobbyClient::SendWorldNumbers(int worldId, int value) {
  LobbyWorldNumbersRequest request{Head(RequestTag::WorldNumbers), value, 300, worldId, 0};
  const int result = LobrinSendWorldNumbers(&request, nullptr);
  RecordLobbyError(result);
  return result;
}

// Sends only the entries that do not match one in the list sent last, then remembers the new list.
// Entries with flag 0 all go out first, by ID alone, and the others follow with their value. If
// entry A was sent before and the new list is A and B, only B is sent; an entry that merely
// disappears from the list sends nothing.
void LobbyClient::SendListChanges(const std::vector<ListChange>& list) {
  auto sent = [&](const ListChange& change) {
    return std::find(mSentList.begin(), mSentList.end(), change) != mSentList.end();
  };
  for (const ListChange& change : list) {
    if (change.flag != 0 || sent(change)) continue;
    LobbyIdRequest request{Head(RequestTag::ListId), change.id};
    RecordLobbyError(LobrinSendListId(&request, nullptr));
  }
  for (const ListChange& change : list) {
    if (change.flag == 0 || sent(change)) continue;
    // A flag of 1 is sent as 2, and every other nonzero flag as 0.
    LobbyListEntryRequest request{Head(RequestTag::ListEntry), change.id, change.flag == 1 ? 2 : 0, change.value};
    RecordLobbyError(LobrinSendListEntry(&request, nullptr));
  }
  mSentList = list;
}

// ---- Chat

void LobbyClient::SendChat(const ZuStr& text) {
  const std::string_view view = text.View();
  if (view.empty()) return;
  // Each piece starts with a marker: `^` for a line that fits in one, otherwise `<` for the first
  // piece, `-` for the middle ones and `>` for the last. A line of `2 * kChatPiece + 1` characters
  // goes out as `<`, `-` and a `>` with one character; one of exactly `2 * kChatPiece` needs only
  // `<` and `>`.
  for (size_t at = 0; at < view.size(); at += kChatPiece) {
    char marker = '^';
    if (view.size() > kChatPiece) marker = at == 0 ? '<' : at + kChatPiece >= view.size() ? '>' : '-';
    LobbySendChatRequest request{Head(RequestTag::SendChat), 0, -1};
    CopyToField(request.Text, ZuStr(std::string(1, marker) + std::string(view.substr(at, kChatPiece))));
    RecordLobbyError(LobrinSendChat(&request));
  }
}

void LobbyClient::OnChat(const LobbyChatMessage& message) {
  if (message.SenderAccountId == mAccountId) return;
  // Drops a message delivered twice in a row. Only the latest ID is kept, so this does not catch a
  // repeat that comes after another message.
  if (strncmp(message.MessageID, mLastChatId, sizeof mLastChatId) == 0) return;
  std::memcpy(mLastChatId, message.MessageID, sizeof mLastChatId);
  mLastChatId[sizeof mLastChatId - 1] = 0;
  const ZuStr whole = FieldText(message.Text);
  if (whole.View().empty()) return;
  const char marker = whole.View()[0];
  const std::string piece(whole.View().substr(1));
  const ZuStr sender = FieldText(message.SenderName);
  // Unfinished lines are kept per account, so pieces of two players talking at once do not mix.
  auto entry = std::find_if(mChats.begin(), mChats.end(),
                            [&](const ChatAssembly& chat) { return chat.sender == message.SenderAccountId; });
  switch (marker) {
    case '^':
      PostResult(LSChatMessage2Msg(ZuStr(piece), sender));
      break;
    case '<':
      if (entry != mChats.end()) {
        // A new first piece replaces whatever was left of a line by this sender that never got its
        // end.
        entry->text = ZuStr(piece);
      } else {
        mChats.push_back({message.SenderAccountId, ZuStr(piece)});
      }
      break;
    case '-':
      // Without a first piece there is nothing to add to, and the piece is dropped; the last piece
      // below follows the same rule.
      if (entry != mChats.end()) entry->text = ZuStr(std::string(entry->text.View()) + piece);
      break;
    case '>':
      if (entry != mChats.end()) {
        const ZuStr line(std::string(entry->text.View()) + piece);
        // The entry is removed before posting, since the whole line is already in `line` and the
        // sink may react at once. `entry` is invalid from here on.
        mChats.erase(entry);
        PostResult(LSChatMessage2Msg(line, sender));
      }
      break;
    default:
      break;
  }
}

// ---- The game connection

void LobbyClient::ConnectGame(DataReceiver* receiver, const ConnectionInfo& info, bool asHost, int hostConnection) {
  // Removes half-received packets of an earlier game, which would otherwise be joined to the first
  // pieces of this one.
  for (Reassembly& reassembly : mReassembly) reassembly = {};
  mReceiver = receiver;
  // A host brings a connection that is already open, so nothing is awaited: the state goes
  // straight to connected, and the next `Poll` checks the client index.
  if (asHost) {
    mGameConnection = hostConnection;
    mHost = true;
    mGameState = GameState::Connected;
    return;
  }
  mHost = false;
  JexConnectParams params;
  RecordJexError(JexInitConnectParams(&params));
  params.info = info;
  params.onConnect = OnGameConnect;
  params.onDisconnect = OnGameDisconnect;
  params.onClientJoined = OnGameClientJoined;
  params.onClientLeft = OnGameClientLeft;
  // A guest needs two events before `Poll` can call the game ready: its own connection and the
  // arrival of client 0. Both are reset before connecting, as the callbacks may follow at any
  // time.
  mJoined = false;
  mConnectCountdown = kConnectTimeoutUpdates;
  mGameState = GameState::Connecting;
  JexResult result;
  RecordJexError(JexConnect(&params, &result));
}

void LobbyClient::OnGameConnected(int connection, int error) {
  // An error does not stop the state from becoming connected; it stays recorded, and `Poll` turns
  // it into a failure.
  RecordJexError(error);
  mGameConnection = connection;
  mGameState = GameState::Connected;
}

void LobbyClient::OnClientJoined(int client) {
  // Client 0 is the host. Other arrivals are not acted on here.
  if (client == 0) mJoined = true;
}

void LobbyClient::OnClientLeft(int client) {
  // After `DisconnectGame` there is no receiver, and departures no longer concern anyone.
  if (!mReceiver) return;
  if (client == 0) {
    mJoined = false;
    mReceiver->OnHostLost();
  } else {
    mReceiver->OnClientDropped(client);
  }
}

void LobbyClient::DisconnectGame() {
  // The receiver is let go at once, even when the disconnect has to wait, so no more data or
  // events reach it after this call.
  mReceiver = nullptr;
  // The call may come from a callback while a library is being pumped. Closing the connection is
  // then left to `Update`, after the pump has returned.
  if (mInUpdate) {
    mDeferredDisconnect = true;
    return;
  }
  FinishDisconnectGame();
}

void LobbyClient::FinishDisconnectGame() {
  // A failed attempt is disconnected too; only when there never was a connection is there nothing
  // to close or to announce.
  if (mGameState != GameState::None) {
    RecordJexError(JexDisconnect(mGameConnection));
    LobbyUserActionRecord record;
    std::memcpy(record.SessionKey, mSessionKey, sizeof record.SessionKey);
    record.Action = static_cast<int32_t>(LobbyUserAction::Leaving);
    RecordLobbyError(LobrinSendUserAction(&record));
  }
  mGameState = GameState::None;
  mHost = false;
  // An error left over from this game would make `Poll` fail the next one.
  mLastJexError = 0;
}

int LobbyClient::SendGameData(const void* data, int length, GameDelivery mode, int destination) {
  const bool large = length > kMaxPiece;
  // Pieces have no numbers, so a lost or swapped one would spoil the packet unnoticed. A packet
  // that needs several is therefore sent reliably and in order, whatever mode was asked for.
  if (large) mode = GameDelivery::ReliableOrdered;
  JexSetConnectionMode(mGameConnection, kJexDatagrams);
  const uint8_t flags = SendFlags(mode);
  const auto* bytes = static_cast<const uint8_t*>(data);
  int result = 0;
  // A packet of `2 * kMaxPiece + 5` bytes becomes two full pieces marked as having more to come
  // and a last one with the header 0xC000 | 5 = 0xC005. With a length of 0 the loop does not run,
  // so nothing is sent and the result is 0.
  for (int at = 0; at < length; at += kMaxPiece) {
    const int piece = std::min(kMaxPiece, length - at);
    GameDataRecord record;
    const uint16_t kind = !large ? kOnlyPiece : at + piece < length ? kMorePieces : kLastPiece;
    record.header = static_cast<uint16_t>(kind | piece);
    std::memcpy(record.data, bytes + at, piece);
    // Only the header and the bytes in use are sent, not the whole record.
    result = JexSendApp(flags, mGameConnection, destination, static_cast<int32_t>(gGameDataType), piece + 2, &record);
  }
  return result;
}

void LobbyClient::OnGameData(int connection, int sender, const uint8_t* record) {
  // Only the members of this game's connection may send game data, each piece within what arrived.
  if (!mReceiver || connection != mGameConnection || sender < 0 || sender >= kMaxClients) return;
  uint32_t arrived = 0;
  if (JexGetDispatchLength(&arrived) != 0) return;
  const auto& piece = As<GameDataRecord>(record);
  const int length = piece.header & kLengthMask;
  // The length in the header has to fit both the record and what really came: a header that claims
  // 100 bytes needs 102 to have arrived.
  if (length > kMaxPiece || static_cast<uint32_t>(length) + 2 > arrived) return;
  const uint16_t kind = piece.header & ~kLengthMask;
  // `sender` was checked against `kMaxClients` above, which makes it a valid index. Each sender
  // has its own buffer, as pieces from several may alternate.
  Reassembly& reassembly = mReassembly[sender];
  // A packet in one piece is delivered straight away and leaves a larger one still being collected
  // from the same sender untouched.
  if (kind == kOnlyPiece) {
    mReceiver->OnData(sender, piece.data, length);
    return;
  }
  if (!reassembly.overflowed && reassembly.bytes.size() + length <= kMaxPacket) {
    reassembly.bytes.insert(reassembly.bytes.end(), piece.data, piece.data + length);
  } else {
    // Stays set until the last piece, so the rest of a packet that is too large is skipped and no
    // shortened packet is delivered.
    reassembly.overflowed = true;
  }
  if (kind == kLastPiece) {
    // Taken out and reset before the delivery, so that the buffer is ready for the next packet
    // even if the receiver reacts by starting or ending a game.
    const Reassembly whole = std::move(reassembly);
    reassembly = {};
    if (!whole.overflowed) mReceiver->OnData(sender, whole.bytes.data(), static_cast<int>(whole.bytes.size()));
  }
}

// Picks random lower-case letters. The array needs room for `kGameNamePrefix` letters and the
// terminator.
void LobbyClient::MakeGameNamePrefix() {
  constexpr int kLetters = 26;
  for (int i = 0; i < kGameNamePrefix; ++i) mGameNamePrefix[i] = static_cast<char>('a' + QuickRand() % kLetters);
  mGameNamePrefix[kGameNamePrefix] = 0;
}

// ---- The pump

void LobbyClient::Poll() {
  if (mCheckState == CheckState::Unreachable) {
    // Back to idle before posting, so the outcome is handled once and the sink may start another
    // check from within the message.
    mCheckState = CheckState::Idle;
    PostResult(LSConnectResultMsg(0, 1));
  } else if (mCheckState == CheckState::Reachable) {
    mCheckState = CheckState::Idle;
    LobrinConnectDescription description;
    LobrinMakeConnectInfo(&description.info, nullptr, mServerAddress.c_str(), mServerPort, mServerWorld);
    description.callback = OnLobbyConnect;
    LobrinConnectResult result;
    RecordLobbyError(LobrinConnect(&description, &result));
    mSession = true;
  }

  // The timeout counts calls, not time: a countdown of 3 reports the failure on the third `Poll`
  // after `JoinGame`.
  if (mJoinPending && --mJoinCountdown <= 0) {
    mJoinPending = false;
    mJoinTimedOut = true;
    PostResult(LSJoinGameResultMsg(1));
  }

  if (mGameState == GameState::Connecting) {
    if (--mConnectCountdown <= 0) {
      mGameState = GameState::Failed;
      if (mReceiver) mReceiver->Receive(GSConnectResultMsg(2));
    }
  } else if (mGameState == GameState::Connected && (mHost || mJoined)) {
    uint32_t index = 0;
    // The index has to suit the role: the host must be client 0 and a guest must not be. Any error
    // recorded since the last disconnect counts as a failure too.
    const bool failed = mLastJexError != 0 || JexGetOwnClientIndex(&index, mGameConnection) != 0 ||
                        (mHost && index != 0) || (!mHost && index == 0);
    if (failed) {
      mGameState = GameState::Failed;
      if (mReceiver) mReceiver->Receive(GSConnectResultMsg(2));
    } else {
      mClientIndex = static_cast<int>(index);
      JexSetBroadcastFlag(mGameConnection, true);
      // Neither branch applies in the ready state, so the receiver is told of the success only
      // once.
      mGameState = GameState::Ready;
      mJoined = false;
      if (mReceiver) mReceiver->Receive(GSConnectResultMsg(0));
    }
  }
}

// Runs the timeouts, then pumps at most one library. The lobby's turn comes every
// `mLobbyPumpPeriod + 1` calls and restarts the Jex countdown as well. With periods of 3 and 1,
// starting at a lobby pump, the lobby is pumped on calls 1, 5 and 9 and Jex on calls 3 and 7. The
// Jex period has to be smaller than the lobby period: with 3 and 3, each lobby pump would restart
// the countdown just before Jex got its turn.
void LobbyClient::Update() {
  Poll();
  mInUpdate = true;
  if (mLobbyCountdown == 0) {
    RecordLobbyError(LobrinUpdate());
    TextFilter::Poll();
    mLobbyCountdown = mLobbyPumpPeriod;
    mJexCountdown = mJexPumpPeriod;
    // The flag stays raised: a disconnect asked for now waits for an update that does not pump the lobby.
    return;
  }
  --mLobbyCountdown;
  if (mJexCountdown == 0) {
    RecordJexError(JexUpdate());
    mJexCountdown = mJexPumpPeriod;
  } else {
    --mJexCountdown;
  }
  mInUpdate = false;
  // The pump has returned by now, so a disconnect asked for by one of its callbacks can be carried
  // out.
  if (mDeferredDisconnect) {
    mDeferredDisconnect = false;
    FinishDisconnectGame();
  }
}
