#pragma once

// Lobrin, the client side of the lobby protocol, over Jex. It keeps one connection to the lobby server, registers
// every lobby message type (class 1), sends fixed-size request records and hands each answer to the callback given
// with its request, inside LobrinUpdate. It keeps the session alive with a periodic user action and fills in this
// console's addresses for the join-game request. Before start-up every call returns -15; without a connection
// every request returns -16. A request forces a NUL into the last byte of every string field of its record, in
// place, before it checks anything. Single-threaded.

#include <cstdint>

#include "vorn/online/jex/Jex.h"
#include "vorn/online/lobby/LobbyRecords.h"

enum LobrinError : int32_t {
  kLobrinOk = 0,
  kLobrinInitializing = -1,
  kLobrinConnecting = -2,
  kLobrinDisconnecting = -3,
  kLobrinClosing = -4,
  kLobrinSendingMessage = -5,
  kLobrinFileNotFound = -6,
  kLobrinDeviceNotFound = -7,
  kLobrinDirectoryNotFound = -8,
  kLobrinGeneral = -10,
  kLobrinSessionInactive = -11,
  kLobrinItemNotFound = -12,
  kLobrinItemAlreadyExists = -13,
  kLobrinNoResult = -14,
  kLobrinNotInitialized = -15,
  kLobrinNotConnected = -16,
  kLobrinAlreadyConnected = -17,
  kLobrinWorldCreatedSizeReduced = 3,
};

/// The status of an answer: 0 success, small positive notices, failures from -1000 to -966.
enum LobrinStatus : int32_t {
  kLobrinSuccess = 0,
  kLobrinStatusNoResult = 1,
  kLobrinRequestAccepted = 2,
  kLobrinStatusWorldCreatedSizeReduced = 3,
  kLobrinPass = 4,
  kLobrinBeginSessionFailed = -1000,
  kLobrinLoginFailed = -995,
  kLobrinGameNotFound = -977,
  kLobrinChannelNotFound = -976,
  kLobrinChannelNameExists = -974,
  kLobrinPlayerBanned = -972,
  kLobrinSessionKeyInvalid = -969,
  kLobrinFail = -966,
};

/// Type numbers of class 1: the order of registration, which the server shares.
enum class LobbyType : uint8_t {
  GameWorldUpdate = 0,
  GameReport = 1,
  WorldStatus = 2,
  SessionBegin = 3,
  SessionBeginResponse = 4,
  SessionEnd = 5,
  SessionEndResponse = 6,
  AccountLogin = 7,
  AccountLoginResponse = 8,
  AnonymousLogin = 25,
  AnonymousLoginResponse = 26,
  CreateGame = 29,
  CreateGameResponse = 30,
  CreateGameWithAddresses = 31,
  CreateGameWithAddressesResponse = 32,
  CreateChatroom = 33,
  CreateChatroomResponse = 34,
  JoinGame = 35,
  JoinGameResponse = 36,
  JoinChatroom = 37,
  JoinChatroomResponse = 38,
  GameList = 41,
  GameListResponse = 42,
  ChatroomList = 43,
  ChatroomListResponse = 44,
  PlayerList = 45,
  PlayerListResponse = 46,
  GamePlayerList = 47,
  GamePlayerListResponse = 48,
  PlayerInfo = 49,
  PlayerInfoResponse = 50,
  GameInfo = 51,
  GameInfoResponse = 52,
  ChatroomInfo = 53,
  ChatroomInfoResponse = 54,
  SendChat = 59,
  ChatMessage = 60,
  Pushed69 = 69,
  UserAction = 73,
  ServerError = 74,
  Announcements = 75,
  Request76 = 76,
  AnnouncementsResponse = 77,
  ListEntry = 78,
  ListEntryResponse = 79,
  ListId = 80,
  ListIdResponse = 81,
  Notice = 134,
  NoticeResponse = 135,
  WorldNumbers = 138,
  WorldNumbersResponse = 139,
  Locations = 140,
  LocationsResponse = 141,
  PickLocation = 142,
  PickLocationResponse = 143,
  TextFilter = 152,
  TextFilterResponse = 153,
  Pushed154 = 154,
};
inline constexpr int kLobbyTypes = 159;

/// Size of the record of a type, as it goes on the wire.
int32_t LobbyRecordSize(int type);
/// The answer's type of a request type; -1 when none answers it.
int32_t LobbyResponseType(int type);

/// The signature of a Jex handler; the result is ignored.
using LobrinCallback = JexHandler;
using LobrinConnectCallback = void (*)(int32_t connection);

struct LobrinStartupParams {
  LobrinCallback onChat = nullptr;
  LobrinCallback onPushed69 = nullptr;
  LobrinCallback onServerError = nullptr;
  LobrinCallback onPushed154 = nullptr;
  uint32_t keepAliveInterval = 0;
};

struct LobrinInitializeParams {
  const uint8_t* ownKeyBlock = nullptr;
  LobrinStartupParams startup;
  uint32_t clientLimit = kJexMaxClients;
  uint32_t applicationId = kJexApplicationId;
};

struct LobrinConnectDescription {
  ConnectionInfo info;
  LobrinConnectCallback callback = nullptr;  ///< null: connect synchronously
  JexClientJoinedCallback onClientJoined = nullptr;
  JexClientLeftCallback onClientLeft = nullptr;
};

struct LobrinConnectResult {
  int32_t ConnectionIndex = -1;
  int32_t ErrorCode = 0;
};

/// Starts on a Jex that the caller has started.
int32_t LobrinStartup(const LobrinStartupParams* params, int32_t* result);
/// Starts Jex too.
int32_t LobrinInitialize(const LobrinInitializeParams* params, int32_t* result);
/// Disconnects and closes Jex.
int32_t LobrinShutdown();
/// Only stops the library.
int32_t LobrinClose();
int32_t LobrinConnect(const LobrinConnectDescription* description, LobrinConnectResult* result);
int32_t LobrinDisconnect();
/// Deferred sends, the keep-alive and one Jex pump; -10 when Jex reports an error.
int32_t LobrinUpdate();
int32_t LobrinUpdateKeepAlive();
int32_t LobrinSendUserAction(LobbyUserActionRecord* record);
/// "%s.%d" of the key and (tag | counter << 7); the counter runs through 513 values.
int32_t LobrinMakeMessageID(const char* sessionKey, int32_t tag, char* id);
void LobrinMakeConnectInfo(ConnectionInfo* info, const char* sessionKey, const char* address, int32_t port,
                           int32_t world);
int32_t LobrinGetSessionKey(char* key);
int32_t LobrinGetVersion(char* text);
int32_t LobrinGetBuildTime(char* text);
const char* LobrinStatusName(int32_t status);
const char* LobrinErrorName(int32_t error);
int32_t LobrinSetChatMessageCallback(LobrinCallback callback);
int32_t LobrinSetPushed69Callback(LobrinCallback callback);
int32_t LobrinSetServerErrorCallback(LobrinCallback callback);
/// The last error that a Jex pump gave LobrinUpdate.
int32_t LobrinLastJexError();

/// Registers the 159 types in their fixed order; done by start-up.
int32_t LobrinRegisterMessageTypes();
/// The type number that registration gave a catalogue position.
uint32_t LobrinTypeNumber(LobbyType type);

/// Any request of the catalogue, as its record's bytes; `record` must hold LobbyRecordSize(type) bytes.
int32_t LobrinSendRequest(int type, void* record, LobrinCallback callback);

// ---- The requests of the game
int32_t LobrinSessionBegin(LobbySessionBeginRequest* record, LobrinCallback callback);
int32_t LobrinSessionEnd(LobbySessionEndRequest* record, LobrinCallback callback);
int32_t LobrinAnonymousLogin(LobbyAnonymousLoginRequest* record, LobrinCallback callback);
int32_t LobrinAccountLogin(LobbyAccountLoginRequest* record, LobrinCallback callback);
int32_t LobrinGetNotice(LobbyNoticeRequest* record, LobrinCallback callback);
int32_t LobrinGetAnnouncements(LobbyApplicationRequest* record, LobrinCallback callback);
int32_t LobrinGetLocations(LobbyLocationsRequest* record, LobrinCallback callback);
int32_t LobrinPickLocation(LobbyPickLocationRequest* record, LobrinCallback callback);
int32_t LobrinTextFilter(LobbyTextFilterRequest* record, LobrinCallback callback);
int32_t LobrinCreateChatroom(LobbyCreateChatroomRequest* record, LobrinCallback callback);
int32_t LobrinJoinChatroom(LobbyJoinChatroomRequest* record, LobrinCallback callback);
int32_t LobrinGetChatroomList(LobbyPageRequest* record, LobrinCallback callback);
int32_t LobrinGetChatroomInfo(LobbyIdRequest* record, LobrinCallback callback);
int32_t LobrinGetPlayerList(LobbyIdRequest* record, LobrinCallback callback);
int32_t LobrinSendChat(LobbySendChatRequest* record);
int32_t LobrinCreateGame(LobbyCreateGameRequest* record, LobrinCallback callback);
/// With AddressMode 2 it returns at once and sends from a later update, once this console's addresses are known.
int32_t LobrinJoinGame(LobbyJoinGameRequest* record, LobrinCallback callback);
int32_t LobrinGetGameList(LobbyGameListRequest* record, LobrinCallback callback);
int32_t LobrinGetGameInfo(LobbyIdRequest* record, LobrinCallback callback);
int32_t LobrinGetGamePlayerList(LobbyIdRequest* record, LobrinCallback callback);
int32_t LobrinGetPlayerInfo(LobbyIdRequest* record, LobrinCallback callback);
int32_t LobrinSendListEntry(LobbyListEntryRequest* record, LobrinCallback callback);
int32_t LobrinSendListId(LobbyIdRequest* record, LobrinCallback callback);
int32_t LobrinSendWorldNumbers(LobbyWorldNumbersRequest* record, LobrinCallback callback);
int32_t LobrinUpdateGameWorld(LobbyGameWorldUpdate* record);
int32_t LobrinSendGameReport(LobbyGameReport* record);
int32_t LobrinSendWorldStatus(LobbyWorldStatus* record);

// ---- The further requests of the catalogue, which the game does not send. Each record holds LobbyRecordSize(type)
// bytes in the catalogue's layout.
inline int32_t LobrinRequest9(void* record, LobrinCallback callback) { return LobrinSendRequest(9, record, callback); }
inline int32_t LobrinRequest11(void* record, LobrinCallback callback) {
  return LobrinSendRequest(11, record, callback);
}
inline int32_t LobrinRequest13(void* record, LobrinCallback callback) {
  return LobrinSendRequest(13, record, callback);
}
inline int32_t LobrinRequest15(void* record, LobrinCallback callback) {
  return LobrinSendRequest(15, record, callback);
}
inline int32_t LobrinRequest17(void* record, LobrinCallback callback) {
  return LobrinSendRequest(17, record, callback);
}
inline int32_t LobrinRequest19(void* record, LobrinCallback callback) {
  return LobrinSendRequest(19, record, callback);
}
inline int32_t LobrinRequest21(void* record, LobrinCallback callback) {
  return LobrinSendRequest(21, record, callback);
}
inline int32_t LobrinRequest23(void* record, LobrinCallback callback) {
  return LobrinSendRequest(23, record, callback);
}
inline int32_t LobrinRequest27(void* record, LobrinCallback callback) {
  return LobrinSendRequest(27, record, callback);
}
inline int32_t LobrinRequest31(void* record, LobrinCallback callback) {
  return LobrinSendRequest(31, record, callback);
}
inline int32_t LobrinRequest55(void* record, LobrinCallback callback) {
  return LobrinSendRequest(55, record, callback);
}
inline int32_t LobrinRequest57(void* record, LobrinCallback callback) {
  return LobrinSendRequest(57, record, callback);
}
inline int32_t LobrinRequest61(void* record, LobrinCallback callback) {
  return LobrinSendRequest(61, record, callback);
}
inline int32_t LobrinRequest63(void* record, LobrinCallback callback) {
  return LobrinSendRequest(63, record, callback);
}
inline int32_t LobrinRequest65(void* record, LobrinCallback callback) {
  return LobrinSendRequest(65, record, callback);
}
inline int32_t LobrinRequest67(void* record, LobrinCallback callback) {
  return LobrinSendRequest(67, record, callback);
}
inline int32_t LobrinRequest70(void* record) { return LobrinSendRequest(70, record, nullptr); }
inline int32_t LobrinRequest71(void* record, LobrinCallback callback) {
  return LobrinSendRequest(71, record, callback);
}
inline int32_t LobrinRequest76(void* record, LobrinCallback callback) {
  return LobrinSendRequest(76, record, callback);
}
inline int32_t LobrinRequest82(void* record, LobrinCallback callback) {
  return LobrinSendRequest(82, record, callback);
}
inline int32_t LobrinRequest84(void* record, LobrinCallback callback) {
  return LobrinSendRequest(84, record, callback);
}
inline int32_t LobrinRequest86(void* record, LobrinCallback callback) {
  return LobrinSendRequest(86, record, callback);
}
inline int32_t LobrinRequest88(void* record, LobrinCallback callback) {
  return LobrinSendRequest(88, record, callback);
}
inline int32_t LobrinRequest90(void* record, LobrinCallback callback) {
  return LobrinSendRequest(90, record, callback);
}
inline int32_t LobrinRequest92(void* record, LobrinCallback callback) {
  return LobrinSendRequest(92, record, callback);
}
inline int32_t LobrinRequest94(void* record, LobrinCallback callback) {
  return LobrinSendRequest(94, record, callback);
}
inline int32_t LobrinRequest96(void* record, LobrinCallback callback) {
  return LobrinSendRequest(96, record, callback);
}
inline int32_t LobrinRequest98(void* record, LobrinCallback callback) {
  return LobrinSendRequest(98, record, callback);
}
inline int32_t LobrinRequest100(void* record, LobrinCallback callback) {
  return LobrinSendRequest(100, record, callback);
}
inline int32_t LobrinRequest102(void* record, LobrinCallback callback) {
  return LobrinSendRequest(102, record, callback);
}
inline int32_t LobrinRequest104(void* record, LobrinCallback callback) {
  return LobrinSendRequest(104, record, callback);
}
inline int32_t LobrinRequest106(void* record, LobrinCallback callback) {
  return LobrinSendRequest(106, record, callback);
}
inline int32_t LobrinRequest108(void* record, LobrinCallback callback) {
  return LobrinSendRequest(108, record, callback);
}
inline int32_t LobrinRequest110(void* record, LobrinCallback callback) {
  return LobrinSendRequest(110, record, callback);
}
inline int32_t LobrinRequest112(void* record, LobrinCallback callback) {
  return LobrinSendRequest(112, record, callback);
}
inline int32_t LobrinRequest114(void* record, LobrinCallback callback) {
  return LobrinSendRequest(114, record, callback);
}
inline int32_t LobrinRequest116(void* record, LobrinCallback callback) {
  return LobrinSendRequest(116, record, callback);
}
inline int32_t LobrinRequest118(void* record, LobrinCallback callback) {
  return LobrinSendRequest(118, record, callback);
}
inline int32_t LobrinRequest120(void* record, LobrinCallback callback) {
  return LobrinSendRequest(120, record, callback);
}
inline int32_t LobrinRequest122(void* record, LobrinCallback callback) {
  return LobrinSendRequest(122, record, callback);
}
inline int32_t LobrinRequest124(void* record, LobrinCallback callback) {
  return LobrinSendRequest(124, record, callback);
}
inline int32_t LobrinRequest126(void* record, LobrinCallback callback) {
  return LobrinSendRequest(126, record, callback);
}
inline int32_t LobrinRequest128(void* record, LobrinCallback callback) {
  return LobrinSendRequest(128, record, callback);
}
inline int32_t LobrinRequest130(void* record, LobrinCallback callback) {
  return LobrinSendRequest(130, record, callback);
}
inline int32_t LobrinRequest132(void* record, LobrinCallback callback) {
  return LobrinSendRequest(132, record, callback);
}
inline int32_t LobrinRequest136(void* record, LobrinCallback callback) {
  return LobrinSendRequest(136, record, callback);
}
inline int32_t LobrinRequest144(void* record, LobrinCallback callback) {
  return LobrinSendRequest(144, record, callback);
}
inline int32_t LobrinRequest146(void* record, LobrinCallback callback) {
  return LobrinSendRequest(146, record, callback);
}
inline int32_t LobrinRequest148(void* record, LobrinCallback callback) {
  return LobrinSendRequest(148, record, callback);
}
inline int32_t LobrinRequest150(void* record, LobrinCallback callback) {
  return LobrinSendRequest(150, record, callback);
}
inline int32_t LobrinRequest155(void* record, LobrinCallback callback) {
  return LobrinSendRequest(155, record, callback);
}
inline int32_t LobrinRequest157(void* record, LobrinCallback callback) {
  return LobrinSendRequest(157, record, callback);
}
