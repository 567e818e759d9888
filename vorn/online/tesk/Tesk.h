#pragma once

// TESK, through which a console that hosts an online game talks to the lobby service's server side: a session for
// the host, a game server, the game world, answers to the server's requests to admit players, and server reports.
// A layer of plain functions over Jex with its own connection and its own 22 message types in class 3. It prints
// its events and errors on the console. Single-threaded; handlers and callbacks run inside the Jex pumps.

#include <cstddef>
#include <cstdint>

#include "vorn/online/jex/Jex.h"

enum TeskError : int32_t {
  kTeskOk = 0,
  kTeskConnect = -2,
  kTeskDisconnect = -3,
  kTeskSend = -5,
  kTeskStartup = -6,
  kTeskClose = -7,
  kTeskNetwork = -8,
  kTeskNotStarted = -12,
  kTeskBadRecord = -13,
  kTeskDiscovery = -14,
};

enum class TeskType : uint8_t {
  ServerReport = 0,
  GameServerRequest = 1,
  GameServerReply = 2,
  SessionRequest = 3,
  SessionReply = 4,
  EndRequest = 5,
  EndReply = 6,
  Pushed7 = 7,
  Send8 = 8,
  ServerRequest = 9,
  Answer = 10,
  Pushed11 = 11,
  Send12 = 12,
  Pushed13 = 13,
  Send14 = 14,
  CreateWorld = 15,
  CreateWorldReply = 16,
  Send17 = 17,
  Reply18 = 18,
  UpdateWorld = 19,
  Send20 = 20,
  Reply21 = 21,
};
inline constexpr int kTeskTypes = 22;
int32_t TeskRecordSize(int type);
/// Ends a text field at its last byte (the first for a size of 0 or less); -1 for a null field.
int32_t TESKTerminate(char* text, int32_t size);

using TeskCallback = JexHandler;
/// The session reply's callback gets a fifth argument, 0.
using TeskSessionCallback = int32_t (*)(int32_t connection, int32_t world, int32_t sender, const uint8_t* record,
                                        int32_t extra);
using TeskConnectCallback = void (*)(int32_t connection, int32_t result);

struct TeskInitializeParams {
  const uint8_t* ownKeyBlock = nullptr;
  uint32_t startMessageClient = 0;  ///< 1: start Jex here
  TeskCallback onPushed7 = nullptr;
  /// Its non-zero result refuses the peer.
  TeskCallback onServerRequest = nullptr;
  TeskCallback onPushed11 = nullptr;
  TeskCallback onPushed13 = nullptr;
  uint32_t clientLimit = kJexMaxClients;
  uint32_t applicationId = kJexApplicationId;
};

struct TeskConnectDescription {
  ConnectionInfo info;
  TeskConnectCallback callback = nullptr;
};

struct TeskServerReport {
  char SessionKey[17] = {};
  int16_t values[4] = {};  ///< at 18, 20, 22 and 24
  int32_t ReportState = 0;
};
struct TeskGameServerRequest {
  char MessageID[21] = {};
  int32_t value24 = 0;
  NetworkAddress Address0;
  NetworkAddress Address1;
};
/// The replies that carry a connection: game server, session and the server's request.
struct TeskConnectionReply {
  char MessageID[21] = {};
  uint8_t Status = 0;
  ConnectionInfo Connection;
};
struct TeskSessionRequest {
  char MessageID[21] = {};
  int32_t StartValue = 0;
  int32_t ApplicationId = 0;
  int32_t AddressMode = 0;  ///< 0 direct; 1 or 2: discover the addresses first
  char VersionText[16] = {};
  int32_t DirectPort = 0;
};
struct TeskIdRecord {
  char MessageID[21] = {};
};
struct TeskStatusReply {
  char MessageID[21] = {};
  uint8_t Status = 0;
};
struct TeskAnswer {
  char MessageID[21] = {};
  uint8_t value21 = 0;
  char text22[17] = {};
  uint8_t padding39 = 0;
  uint8_t data40[64] = {};
};
struct TeskCreateWorld {
  char MessageID[21] = {};
  char GameName[64] = {};
  char Description[256] = {};
  char Password[32] = {};
  int32_t values[9] = {};  ///< application id, player limit, 2, song, difficulty, skill, 0, lobby world, closed
  int32_t AddressMode = 0;
  NetworkAddress Address0;
  NetworkAddress Address1;
  int32_t value464 = 0;
};
struct TeskCreateWorldReply {
  char MessageID[21] = {};
  uint8_t Status = 0;
  int32_t WorldId = 0;
};
struct TeskUpdateWorld {
  char MessageID[21] = {};
  char GameName[64] = {};
  char Description[256] = {};
  char Password[32] = {};
  int32_t values[12] = {};
};
struct TeskRecord28 {
  char MessageID[21] = {};
  uint8_t value21 = 0;
  int32_t value24 = 0;
};
struct TeskRecord40 {
  char MessageID[21] = {};
  int32_t values[3] = {};
  uint8_t value36 = 0;
};
struct TeskRecord80 {
  char MessageID[21] = {};
  int32_t value24 = 0;
  int32_t value28 = 0;
  NetworkAddress Address0;
  NetworkAddress Address1;
};
static_assert(sizeof(TeskServerReport) == 32 && sizeof(TeskGameServerRequest) == 76);
static_assert(sizeof(TeskConnectionReply) == 180 && sizeof(TeskSessionRequest) == 56);
static_assert(sizeof(TeskStatusReply) == 22 && sizeof(TeskAnswer) == 104 && sizeof(TeskCreateWorld) == 468);
static_assert(offsetof(TeskAnswer, data40) == 40);
static_assert(sizeof(TeskCreateWorldReply) == 28 && sizeof(TeskUpdateWorld) == 424);
static_assert(sizeof(TeskRecord28) == 28 && sizeof(TeskRecord40) == 40 && sizeof(TeskRecord80) == 80);

int32_t TESKInitialize(const TeskInitializeParams* params, int32_t* result);
int32_t TESKClose();
void TESKInitConnectInfo(TeskConnectDescription* description);
void TESKMakeConnectInfo(TeskConnectDescription* description, const char* address, int32_t port, int32_t world,
                         TeskConnectCallback callback);
int32_t TESKConnect(const TeskConnectDescription* description, int32_t* result);
int32_t TESKDisconnect();
int32_t TESKUpdate();
int32_t TESKSendServerReport(TeskServerReport* record);
int32_t TESKBeginSession(TeskSessionRequest* record, TeskSessionCallback callback);
int32_t TESKRequestGameServer(TeskGameServerRequest* record, TeskCallback callback);
int32_t TESKEndSession(TeskIdRecord* record, TeskCallback callback);
int32_t TESKCreateGameWorld(TeskCreateWorld* record, TeskCallback callback);
int32_t TESKUpdateGameWorld(TeskUpdateWorld* record);
int32_t TESKAnswerServer(TeskAnswer* record);
int32_t TESKSend8(TeskRecord28* record);
int32_t TESKSend12(TeskStatusReply* record);
int32_t TESKSend14(TeskRecord40* record);
int32_t TESKSend17(TeskRecord28* record, TeskCallback callback);
int32_t TESKSend20(TeskRecord80* record, TeskCallback callback);
int32_t TESKGetVersion(char* text);
int32_t TESKGetBuildTime(char* text);
int32_t TESKGetTime(uint32_t* ms);
int32_t TESKParseAddress(uint8_t* bytes, const char* text);
/// The connection of the layer; -1 without one.
int32_t TESKConnectionIndex();
