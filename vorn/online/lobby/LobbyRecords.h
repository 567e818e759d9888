/*
 * Gives lobby messages fixed memory images, so that code can fill and read them through named
 * members at the offsets the catalogue lists. Many records embed one of the two heads, and the
 * body follows at the next offset its alignment allows. Some shapes serve several messages and
 * hold nothing that tells them apart, so the message type must be known from outside the record.
 * The size checks at the end tie the structs to the catalogue's sizes.
 */
#pragma once

// The records of the lobby requests that the game sends and of their answers: wire images, little-endian, with
// natural alignment. A request starts with its request id and the session key, an answer with the echoed id and
// its status. List answers come one record an element, the last with EndOfList set.

#include <cstdint>

#include "vorn/online/jex/Jex.h"

// Holds only characters, so it has no padding and ends at 38. The member that follows decides the
// gap: an int32_t moves to 40, while text or a uint16_t starts at 38.
struct LobbyRequestHead {
  char MessageID[21] = {};
  char SessionKey[17] = {};
};
struct LobbyResponseHead {
  char MessageID[21] = {};
  // Lands at 24, after three bytes of padding behind the 21-character id.
  int32_t StatusCode = 0;
};
static_assert(sizeof(LobbyRequestHead) == 38 && sizeof(LobbyResponseHead) == 28);

/// A request whose answer is only its status.
struct LobbyStatusResponse {
  LobbyResponseHead head;
};

// Has no session key, because the answer to this request is what delivers it.
struct LobbySessionBeginRequest {
  char MessageID[21] = {};
  int32_t SessionMode = 0;
};
struct LobbySessionBeginResponse {
  LobbyResponseHead head;
  char SessionKey[17] = {};
};
struct LobbySessionEndRequest {
  LobbyRequestHead head;
};

// Text only, so nothing is padded: 38 + 32 + 256 = 326.
struct LobbyAnonymousLoginRequest {
  LobbyRequestHead head;
  char ScreenName[32] = {};
  char PlayerStats[256] = {};
};
/// Also the answer of the account log-in.
struct LobbyLoginResponse {
  LobbyResponseHead head;
  int32_t AccountId = 0;
  // The number in a name like this is the member's byte offset, so a member added or resized
  // before it would make the name wrong as well as the image.
  int32_t value32 = 0;
  int32_t value36 = 0;
  ConnectionInfo Connection;
};
struct LobbyAccountLoginRequest {
  LobbyRequestHead head;
  char AccountName[32] = {};
  char Password[32] = {};
};

struct LobbyNoticeRequest {
  LobbyRequestHead head;
};
// Carries no status, so code that handles answers in general can't read one from it.
struct LobbyNoticeResponse {
  char MessageID[21] = {};
  char Text[56] = {};
};

struct LobbyApplicationRequest {
  LobbyRequestHead head;
  int32_t ApplicationId = 0;
};
struct LobbyAnnouncementResponse {
  LobbyResponseHead head;
  int32_t value28 = 0;
  char Text[1000] = {};
  // Sits at 1032, and three bytes of tail padding bring the record to 1036. The padding is part of
  // the record's size.
  uint8_t EndOfList = 0;
};

struct LobbyLocationsRequest {
  LobbyRequestHead head;
};
// Does not start with LobbyResponseHead: offset 24 holds the location id, and the status comes at
// 92. Reading it through the common head would take the id for a status.
struct LobbyLocationResponse {
  char MessageID[21] = {};
  int32_t LocationId = 0;
  char LocationName[64] = {};
  int32_t StatusCode = 0;
  uint8_t EndOfList = 0;
};
struct LobbyPickLocationRequest {
  LobbyRequestHead head;
  int32_t LocationId = 0;
};

struct LobbyTextFilterRequest {
  LobbyRequestHead head;
  int32_t FilterMode = 0;
  char Text[64] = {};
};
// The text follows the id directly and ends at 85, so the status lands at 88, not at 24 as in the
// common head.
struct LobbyTextFilterResponse {
  char MessageID[21] = {};
  char FilteredText[64] = {};
  int32_t StatusCode = 0;
};

struct LobbyCreateChatroomRequest {
  LobbyRequestHead head;
  int32_t ApplicationId = 0;
  int32_t ChatroomSize = 0;
  char ChatroomName[64] = {};
  char Password[32] = {};
};
struct LobbyWorldResponse {
  LobbyResponseHead head;
  int32_t WorldId = 0;
};
struct LobbyJoinChatroomRequest {
  LobbyRequestHead head;
  int32_t ChatroomId = 0;
  char Password[32] = {};
};
struct LobbyJoinChatroomResponse {
  LobbyResponseHead head;
  ConnectionInfo Connection;
};
struct LobbyPageRequest {
  LobbyRequestHead head;
  // Starts at 38, right behind the head. In LobbyGameListRequest the int32_t before it moves the
  // same pair to 44 and 46.
  uint16_t PageStart = 0;
  uint16_t PageSize = 0;
};
struct LobbyChatroomResponse {
  LobbyResponseHead head;
  int32_t ChatroomId = 0;
  char ChatroomName[64] = {};
  int32_t MemberCount = 0;
  uint8_t EndOfList = 0;
};
struct LobbyIdRequest {
  LobbyRequestHead head;
  int32_t Id = 0;  ///< a chat room, world or account
};
struct LobbyChatroomInfoResponse {
  LobbyResponseHead head;
  char ChatroomName[64] = {};
  int32_t value92 = 0;
  int32_t ChatroomSize = 0;
};
// Differs from LobbyGamePlayerResponse by the extra int at 28, which moves the account id from 28
// to 32 and the end mark from 324 to 328. The two can't be read through each other.
struct LobbyPlayerResponse {
  LobbyResponseHead head;
  int32_t value28 = 0;
  int32_t AccountId = 0;
  char AccountName[32] = {};
  char PlayerStats[256] = {};
  int32_t value324 = 0;
  uint8_t EndOfList = 0;
};

struct LobbySendChatRequest {
  LobbyRequestHead head;
  int32_t ChatKind = 0;
  // Starts at -1, unlike the zero of the other members, so a target left unset differs from an id
  // of 0.
  int32_t TargetId = -1;
  char Text[64] = {};
};

struct LobbyCreateGameRequest {
  LobbyRequestHead head;
  int32_t ApplicationId = 0;
  int32_t values44[3] = {};
  char GameName[64] = {};
  char Password[32] = {};
  int32_t values152[5] = {};
  int32_t value172 = 0;
};
// The addresses start at 80 and 104, 24 bytes each, which gives 128 in all.
struct LobbyJoinGameRequest {
  LobbyRequestHead head;
  int32_t WorldId = 0;
  char Password[32] = {};
  int32_t AddressMode = 0;  ///< 2: the library fills in this console's two addresses
  NetworkAddress Address0;
  NetworkAddress Address1;
};
struct LobbyJoinGameResponse {
  LobbyResponseHead head;
  int32_t value28 = 0;
  ConnectionInfo Connection;
};
struct LobbyGameListRequest {
  LobbyRequestHead head;
  int32_t ApplicationId = 0;
  uint16_t PageStart = 0;
  uint16_t PageSize = 0;
};
struct LobbyGameResponse {
  LobbyResponseHead head;
  int32_t WorldId = 0;
  char GameName[64] = {};
  int32_t GameStatus = 0;
  int32_t value100 = 0;
  int32_t value104 = 0;  ///< the player count
  uint8_t EndOfList = 0;
};
// A single answer, not a list element, so it has no end mark. The stats come before the name here,
// the reverse of LobbyGameWorldUpdate.
struct LobbyGameInfoResponse {
  LobbyResponseHead head;
  int32_t values28[6] = {};
  char GameStats[256] = {};
  char GameName[64] = {};
  int32_t values372[6] = {};
};
struct LobbyGamePlayerResponse {
  LobbyResponseHead head;
  int32_t AccountId = 0;
  char AccountName[32] = {};
  char PlayerStats[256] = {};
  int32_t value320 = 0;
  uint8_t EndOfList = 0;
};
struct LobbyPlayerInfoResponse {
  LobbyResponseHead head;
  char AccountName[32] = {};
  int32_t values60[3] = {};
  char PlayerStats[256] = {};
};

struct LobbyListEntryRequest {
  LobbyRequestHead head;
  int32_t Id = 0;
  int32_t Flag = 0;
  int32_t Value = 0;
};
struct LobbyWorldNumbersRequest {
  LobbyRequestHead head;
  int32_t Value = 0;
  int32_t value44 = 0;
  // The world id is the third number, at 48, not the first as in LobbyJoinGameRequest.
  int32_t WorldId = 0;
  int32_t value52 = 0;
};

// Starts with the session key and has no message id; the catalogue lists no answer for this shape.
// The 17-character key is padded to 20, where the world id begins.
struct LobbyGameWorldUpdate {
  char SessionKey[17] = {};
  int32_t WorldId = 0;
  int32_t value24 = 0;
  char GameName[64] = {};
  char GameStats[256] = {};
  int32_t values348[9] = {};
};
struct LobbyGameReport {
  char SessionKey[17] = {};
  int32_t WorldId = 0;
  char ReportText[256] = {};
};
struct LobbyWorldStatus {
  char SessionKey[17] = {};
  int32_t WorldId = 0;
  char Text[64] = {};
  char ShortText[32] = {};
  int32_t WorldStatus = 0;
};

enum class LobbyUserAction : int32_t { KeepAlive = 0, Entered = 1, Leaving = 2 };
struct LobbyUserActionRecord {
  char SessionKey[17] = {};
  // Holds a LobbyUserAction as a plain number; the scoped enum needs an explicit cast to be stored
  // here.
  int32_t Action = 0;
};

// Sent by the server unasked.
struct LobbyChatMessage {
  char MessageID[21] = {};
  int32_t SenderAccountId = 0;
  char SenderName[32] = {};
  int32_t ChatKind = 0;
  char Text[64] = {};
};
struct LobbyPushed69 {
  char MessageID[21] = {};
  int32_t value24 = 0;
  char text28[32] = {};
};
// Has no message id, so the code is at offset 0 and the text at 4.
struct LobbyServerErrorNotice {
  int32_t ErrorCode = 0;
  char ErrorText[256] = {};
};
struct LobbyPushed154 {
  int32_t values[2] = {};
};

// These checks catch a changed size, not a changed order: swapping two int32_t members would still
// compile. Compare the offsets with the catalogue's layout whenever members move.
static_assert(sizeof(LobbySessionBeginRequest) == 28 && sizeof(LobbySessionBeginResponse) == 48);
static_assert(sizeof(LobbyAnonymousLoginRequest) == 326 && sizeof(LobbyLoginResponse) == 196);
static_assert(sizeof(LobbyAccountLoginRequest) == 102 && sizeof(LobbyNoticeResponse) == 77);
static_assert(sizeof(LobbyApplicationRequest) == 44 && sizeof(LobbyAnnouncementResponse) == 1036);
static_assert(sizeof(LobbyLocationResponse) == 100 && sizeof(LobbyPickLocationRequest) == 44);
static_assert(sizeof(LobbyTextFilterRequest) == 108 && sizeof(LobbyTextFilterResponse) == 92);
static_assert(sizeof(LobbyCreateChatroomRequest) == 144 && sizeof(LobbyWorldResponse) == 32);
static_assert(sizeof(LobbyJoinChatroomRequest) == 76 && sizeof(LobbyJoinChatroomResponse) == 184);
static_assert(sizeof(LobbyPageRequest) == 42 && sizeof(LobbyChatroomResponse) == 104);
static_assert(sizeof(LobbyIdRequest) == 44 && sizeof(LobbyChatroomInfoResponse) == 100);
static_assert(sizeof(LobbyPlayerResponse) == 332 && sizeof(LobbySendChatRequest) == 112);
static_assert(sizeof(LobbyCreateGameRequest) == 176 && sizeof(LobbyJoinGameRequest) == 128);
static_assert(sizeof(LobbyJoinGameResponse) == 188 && sizeof(LobbyGameListRequest) == 48);
static_assert(sizeof(LobbyGameResponse) == 112 && sizeof(LobbyGameInfoResponse) == 396);
static_assert(sizeof(LobbyGamePlayerResponse) == 328 && sizeof(LobbyPlayerInfoResponse) == 328);
static_assert(sizeof(LobbyListEntryRequest) == 52 && sizeof(LobbyWorldNumbersRequest) == 56);
static_assert(sizeof(LobbyGameWorldUpdate) == 384 && sizeof(LobbyGameReport) == 280);
static_assert(sizeof(LobbyWorldStatus) == 124 && sizeof(LobbyUserActionRecord) == 24);
static_assert(sizeof(LobbyChatMessage) == 128 && sizeof(LobbyPushed69) == 60);
static_assert(sizeof(LobbyServerErrorNotice) == 260 && sizeof(LobbyPushed154) == 8);
static_assert(sizeof(LobbyStatusResponse) == 28 && sizeof(LobbyNoticeRequest) == 38);
