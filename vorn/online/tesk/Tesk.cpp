#include "vorn/online/tesk/Tesk.h"

#include <array>
#include <cstring>
#include <utility>

#include "host/base/Bytes.h"
#include "host/kernel/System.h"
#include "vorn/online/PsSocketLayer.h"
#include "vorn/online/RtRuntime.h"

namespace {

constexpr uint8_t kSendFlags = kJexReliable;
constexpr const char* kVersionText = "1.38.1000";

enum class Pending : int32_t { Idle = 0, Ready = 1, Failed = 3, Waiting = 4 };

struct Field {
  uint16_t offset;
  int16_t size;
  int16_t count;
};

enum class Role : uint8_t { Request, Reply, Pushed };

struct TypeEntry {
  uint16_t size;
  Role role;
  std::initializer_list<Field> fields;
};

// Strings are described as one-byte elements, ints as 4, 16-bit numbers as 2.
const TypeEntry kTypes[kTeskTypes] = {
    {32, Role::Request, {{0, 1, 17}, {18, 2, 1}, {20, 2, 1}, {22, 2, 1}, {24, 2, 1}, {28, 4, 1}}},
    {76,
     Role::Request,
     {{0, 1, 21}, {24, 4, 1}, {28, 4, 1}, {32, 1, 16}, {48, 4, 1}, {52, 4, 1}, {56, 1, 16}, {72, 4, 1}}},
    {180, Role::Reply, {{0, 1, 21}, {21, 1, 1}, {24, 4, 1}, {28, 1, 152}}},
    {56, Role::Request, {{0, 1, 21}, {24, 4, 1}, {28, 4, 1}, {32, 4, 1}, {36, 1, 16}, {52, 4, 1}}},
    {180, Role::Reply, {{0, 1, 21}, {21, 1, 1}, {24, 4, 1}, {28, 1, 152}}},
    {21, Role::Request, {{0, 1, 21}}},
    {22, Role::Reply, {{0, 1, 21}, {21, 1, 1}}},
    {32, Role::Pushed, {{0, 1, 21}, {24, 4, 1}, {28, 4, 1}}},
    {28, Role::Request, {{0, 1, 21}, {21, 1, 1}, {24, 4, 1}}},
    {180, Role::Pushed, {{0, 1, 21}, {24, 4, 1}, {28, 1, 152}}},
    {104, Role::Request, {{0, 1, 21}, {21, 1, 1}, {22, 1, 17}, {40, 1, 64}}},
    {32, Role::Pushed, {{0, 1, 21}, {24, 4, 1}, {28, 1, 1}}},
    {22, Role::Request, {{0, 1, 21}, {21, 1, 1}}},
    {28, Role::Pushed, {{0, 1, 21}, {24, 4, 1}}},
    {40, Role::Request, {{0, 1, 21}, {24, 4, 3}, {36, 1, 1}}},
    {468,
     Role::Request,
     {{0, 1, 21}, {21, 1, 64}, {85, 1, 256}, {341, 1, 32}, {376, 4, 9}, {412, 4, 1}, {416, 1, 48}, {464, 4, 1}}},
    {28, Role::Reply, {{0, 1, 21}, {21, 1, 1}, {24, 4, 1}}},
    {28, Role::Request, {{0, 1, 21}, {24, 4, 1}}},
    {22, Role::Reply, {{0, 1, 21}, {21, 1, 1}}},
    {424, Role::Request, {{0, 1, 21}, {21, 1, 64}, {85, 1, 256}, {341, 1, 32}, {376, 4, 12}}},
    {80, Role::Request, {{0, 1, 21}, {24, 4, 1}, {28, 4, 1}, {32, 1, 48}}},
    {28, Role::Reply, {{0, 1, 21}, {21, 1, 1}, {24, 4, 1}}},
};

struct State {
  uint16_t initialised = 0;
  bool ownsMessageClient = false;
  int32_t connection = -1;
  char sessionKey[17] = {};
  int32_t addressMode = 0;
  int32_t directPort = 0;
  NetworkAddress serverAddress;
  Pending pending = Pending::Idle;
  NetworkAddress discovered[2];
  TeskGameServerRequest pendingRequest;
  TeskConnectCallback connectCallback = nullptr;
  TeskCallback callbacks[kTeskTypes] = {};
  TeskSessionCallback sessionCallback = nullptr;
  uint32_t typeNumbers[kTeskTypes] = {};
  ConnectionInfo lastConnect;
};

State gState;

/// Ends a text field of a record to send at its last byte, whatever the caller left in it.
template <size_t Size>
void Terminate(char (&field)[Size]) {
  field[Size - 1] = 0;
}

int32_t Send(TeskType type, const void* record) {
  const int index = static_cast<int>(type);
  return JexSend(kSendFlags, gState.connection, kJexServer, static_cast<int32_t>(JexClass::Tesk),
                 static_cast<int32_t>(gState.typeNumbers[index]), kTypes[index].size, record);
}

int32_t SendOrFail(TeskType type, const void* record, const char* what = nullptr) {
  const int32_t error = Send(type, record);
  if (error == 0) return 0;
  if (what) host::Printf("Error sending %s --- Jex Error %d.\n", what, error);
  return kTeskSend;
}

void AdmitPeer(const uint8_t* record) {
  if (host::LoadScalar<int32_t>(record + 24) != static_cast<int32_t>(JexConnectKind::Join)) return;
  JexPeerParams peer;
  JexInitPeerParams(&peer);
  std::memcpy(&peer.entries[0], record + 28, sizeof(NetworkAddress));
  std::memcpy(&peer.entries[1], record + 52, sizeof(NetworkAddress));
  peer.entries[0].Address[15] = peer.entries[1].Address[15] = 0;
  JexResult result;
  JexAddPeerIfHost(&peer, &result);
}

template <int Type>
int32_t Handle(int32_t connection, int32_t world, int32_t sender, const uint8_t* record) {
  constexpr auto type = static_cast<TeskType>(Type);
  if constexpr (type == TeskType::SessionReply) {
    if (record[21] == 0) {
      std::memcpy(gState.sessionKey, record + 24 + 120, 17);
      gState.sessionKey[16] = 0;
      std::memcpy(&gState.serverAddress, record + 28, sizeof(NetworkAddress));
      gState.serverAddress.Address[15] = 0;
    }
    if (gState.sessionCallback) gState.sessionCallback(connection, world, sender, record, 0);
  } else if constexpr (type == TeskType::ServerRequest) {
    const bool refused = gState.callbacks[Type] && gState.callbacks[Type](connection, world, sender, record) != 0;
    if (!refused) AdmitPeer(record);
  } else {
    if (gState.callbacks[Type]) gState.callbacks[Type](connection, world, sender, record);
  }
  return kTypes[Type].size;
}

template <size_t... Types>
constexpr auto MakeHandlers(std::index_sequence<Types...>) {
  return std::array<JexHandler, sizeof...(Types)>{Handle<static_cast<int>(Types)>...};
}
constexpr auto kHandlers = MakeHandlers(std::make_index_sequence<kTeskTypes>{});

int32_t RegisterTypes() {
  static uint8_t shape[468];
  int32_t error = 0;
  for (int type = 0; type < kTeskTypes; ++type) {
    JexMsgDescBegin();
    for (const Field& field : kTypes[type].fields)
      JexMsgDescField(shape, shape + field.offset, field.size, field.count);
    error = JexMsgDescRegister(&gState.typeNumbers[type], static_cast<int32_t>(JexClass::Tesk),
                               kTypes[type].role == Role::Request ? nullptr : kHandlers[type]);
  }
  return error;
}

void DiscoveryDone(const JexDiscoveryEvent* event) {
  gState.pending = JexQueryFound(event, gState.discovered) ? Pending::Ready : Pending::Failed;
}

void ConnectHandler(int32_t connection, int32_t state, int32_t, int32_t code) {
  if (state == static_cast<int32_t>(JexState::Connected)) {
    gState.connection = connection;
    JexSetConnectionMode(connection, kJexThroughServer);
  } else {
    gState.connection = -1;
    if (connection >= 0) JexDisconnect(connection);
    host::Print("Disconnected from Lobrin Server.\n");
    host::Printf("TESKConnect Failed. NetErrorCode = %d\n", code);
  }
  if (gState.connectCallback) gState.connectCallback(gState.connection, gState.connection >= 0 ? 0 : kTeskConnect);
}

/// Fills the two addresses of a creation or type-20 record from the session's address mode.
int32_t FillAddresses(uint8_t* addresses) {
  if (gState.addressMode == 1 || gState.addressMode == 2) {
    std::memcpy(addresses, gState.discovered, sizeof gState.discovered);
    return 0;
  }
  if (gState.addressMode == 0) {
    host::StoreScalar<int32_t>(addresses, 0);
    host::StoreScalar<int32_t>(addresses + 24, 0);
    return 0;
  }
  return kTeskBadRecord;
}

}  // namespace

int32_t TeskRecordSize(int type) { return type >= 0 && type < kTeskTypes ? kTypes[type].size : 0; }

int32_t TESKInitialize(const TeskInitializeParams* params, int32_t* result) {
  if (!params || gState.initialised == 1) {
    if (result) *result = kTeskStartup;
    return kTeskStartup;
  }
  JexStartupParams startup;
  JexInitialize(&startup);
  startup.ownKeyBlock = params->ownKeyBlock;
  startup.clientLimit = params->clientLimit;
  startup.applicationId = params->applicationId;
  int32_t error = 0;
  gState = State{};
  if (params->startMessageClient == 1) {
    JexResult started;
    error = JexStartMessageClient(&startup, &started);
    gState.ownsMessageClient = error == 0;
  }
  gState.pending = Pending::Idle;
  if (error == 0) error = RegisterTypes();
  gState.callbacks[static_cast<int>(TeskType::Pushed7)] = params->onPushed7;
  gState.callbacks[static_cast<int>(TeskType::ServerRequest)] = params->onServerRequest;
  gState.callbacks[static_cast<int>(TeskType::Pushed11)] = params->onPushed11;
  gState.callbacks[static_cast<int>(TeskType::Pushed13)] = params->onPushed13;
  if (error != 0) {
    host::Printf("Error Initializing Lobrin Communication Library --- Jex Error %d.\n", error);
    if (result) *result = kTeskStartup;
    return kTeskStartup;
  }
  host::Print("Lobrin Communication Library Initialized\n");
  if (result) *result = 0;
  gState.initialised = 1;
  return 0;
}

int32_t TESKClose() {
  if (gState.initialised != 1) return kTeskNotStarted;
  if (gState.ownsMessageClient) {
    if (const int32_t error = JexClose(); error != 0) {
      host::Printf("Error closing Report Library --- Jex Error %d.\n", error);
      return kTeskClose;
    }
  }
  gState.initialised = 0;
  return 0;
}

void TESKInitConnectInfo(TeskConnectDescription* description) {
  if (description) *description = {};
}

void TESKMakeConnectInfo(TeskConnectDescription* description, const char* address, int32_t port, int32_t world,
                         TeskConnectCallback callback) {
  if (!description) return;
  description->info.Kind = static_cast<int32_t>(JexConnectKind::Server);
  description->info.Address0.AddressType = static_cast<int32_t>(JexAddressKind::Public);
  RtCopyField(description->info.Address0.Address, address, sizeof description->info.Address0.Address);
  description->info.Address0.Port = port;
  description->info.WorldId = world;
  if (callback) description->callback = callback;
}

int32_t TESKConnect(const TeskConnectDescription* description, int32_t* result) {
  if (gState.initialised != 1) return kTeskNotStarted;
  if (!description) return kTeskBadRecord;
  JexConnectParams params;
  JexInitConnectParams(&params);
  params.info = description->info;
  gState.connectCallback = description->callback;
  if (description->callback) params.onConnect = ConnectHandler;
  JexResult connected;
  const ConnectionInfo& info = description->info;
  if (const int32_t error = JexConnect(&params, &connected); error != 0) {
    host::Printf("Error connecting to Lobrin Server at IP= %.15s Port= %d World= %d --- Jex Error %d.\n",
                 info.Address0.Address, info.Address0.Port, info.WorldId, error);
    if (result) *result = kTeskConnect;
    return kTeskConnect;
  }
  if (!description->callback) {
    gState.connection = connected.connection;
    JexSetConnectionMode(connected.connection, kJexThroughServer);
    host::Printf("Connected to Lobrin Server at IP= %.15s Port= %d World= %d.\n", info.Address0.Address,
                 info.Address0.Port, info.WorldId);
  }
  if (result) *result = 0;
  return 0;
}

int32_t TESKDisconnect() {
  if (gState.initialised != 1) return kTeskNotStarted;
  const int32_t error = JexDisconnect(gState.connection);
  gState.connection = -1;
  if (error != 0) {
    host::Printf("Error Disconnecting from Lobrin Server --- Jex Error %d.\n", error);
    return kTeskDisconnect;
  }
  host::Print("Disconnected from Lobrin Server.\n");
  return 0;
}

int32_t TESKUpdate() {
  if (gState.initialised != 1) return kTeskNotStarted;
  if (gState.pending == Pending::Ready) {
    gState.pending = Pending::Idle;
    TeskGameServerRequest record = gState.pendingRequest;
    record.Address0 = gState.discovered[0];
    record.Address1 = gState.discovered[1];
    if (SendOrFail(TeskType::GameServerRequest, &record) != 0) return kTeskSend;
  } else if (gState.pending == Pending::Failed) {
    return kTeskDiscovery;
  }
  if (const int32_t error = JexUpdate(); error != 0) {
    host::Printf("Error Network I/O --- Jex Error %d.\n", error);
    return kTeskNetwork;
  }
  return 0;
}

int32_t TESKSendServerReport(TeskServerReport* record) {
  if (!record) return kTeskBadRecord;
  Terminate(record->SessionKey);
  for (const int index : {2, 0, 3, 1}) {
    if (record->values[index] < 0) return kTeskNotStarted;
  }
  if (static_cast<uint32_t>(record->ReportState) > 3) record->ReportState = 0;
  if (gState.initialised != 1) return kTeskNotStarted;
  std::memcpy(record->SessionKey, gState.sessionKey, 17);
  return SendOrFail(TeskType::ServerReport, record, "Server Report");
}

int32_t TESKBeginSession(TeskSessionRequest* record, TeskSessionCallback callback) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  if (gState.initialised != 1) return kTeskNotStarted;
  gState.sessionCallback = callback;
  gState.addressMode = record->AddressMode;
  if (record->AddressMode == 0) {
    gState.directPort = record->DirectPort;
  } else {
    record->DirectPort = 0;
  }
  std::memset(record->VersionText, 0, sizeof record->VersionText);
  std::strcpy(record->VersionText, kVersionText);
  return SendOrFail(TeskType::SessionRequest, record);
}

int32_t TESKRequestGameServer(TeskGameServerRequest* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  if (gState.initialised != 1) return kTeskNotStarted;
  gState.callbacks[static_cast<int>(TeskType::GameServerReply)] = callback;
  if (gState.addressMode == 0) {
    record->Address0 = {};
    record->Address0.AddressType = static_cast<int32_t>(JexAddressKind::Public);
    JexGetLocalAddress(record->Address0.Address);
    record->Address0.Port = gState.directPort;
    record->Address1.AddressType = 0;
    return SendOrFail(TeskType::GameServerRequest, record);
  }
  if (gState.addressMode != 1 && gState.addressMode != 2) return kTeskBadRecord;
  JexAddressQuery query;
  if (JexInitAddressQuery(&query) != 0) return kTeskSend;
  query.callback = DiscoveryDone;
  query.server = JexAddressServerOf(gState.serverAddress);
  gState.pending = Pending::Waiting;
  gState.pendingRequest = *record;
  JexResult result;
  if (JexStartAddressQuery(&query, &result) != 0) {
    gState.pending = Pending::Idle;
    return kTeskSend;
  }
  return 0;
}

int32_t TESKEndSession(TeskIdRecord* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  if (gState.initialised != 1) return kTeskNotStarted;
  gState.callbacks[static_cast<int>(TeskType::EndReply)] = callback;
  return SendOrFail(TeskType::EndRequest, record);
}

int32_t TESKCreateGameWorld(TeskCreateWorld* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  Terminate(record->GameName);
  Terminate(record->Password);
  Terminate(record->Description);
  record->AddressMode = gState.addressMode;
  if (gState.initialised != 1) return kTeskNotStarted;
  if (FillAddresses(reinterpret_cast<uint8_t*>(&record->Address0)) != 0) return kTeskBadRecord;
  const int32_t error = SendOrFail(TeskType::CreateWorld, record);
  gState.callbacks[static_cast<int>(TeskType::CreateWorldReply)] = callback;
  return error;
}

int32_t TESKUpdateGameWorld(TeskUpdateWorld* record) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  Terminate(record->GameName);
  Terminate(record->Password);
  Terminate(record->Description);
  if (gState.initialised != 1) return kTeskNotStarted;
  return SendOrFail(TeskType::UpdateWorld, record);
}

int32_t TESKAnswerServer(TeskAnswer* record) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  Terminate(record->text22);
  if (gState.initialised != 1) return kTeskNotStarted;
  return SendOrFail(TeskType::Answer, record);
}

int32_t TESKSend8(TeskRecord28* record) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  return SendOrFail(TeskType::Send8, record);
}

int32_t TESKSend12(TeskStatusReply* record) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  return SendOrFail(TeskType::Send12, record);
}

int32_t TESKSend14(TeskRecord40* record) {
  if (!record) return kTeskBadRecord;
  if (record->values[2] < 0 || gState.initialised != 1) return kTeskNotStarted;
  return SendOrFail(TeskType::Send14, record);
}

int32_t TESKSend17(TeskRecord28* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  if (gState.initialised != 1) return kTeskNotStarted;
  const int32_t error = SendOrFail(TeskType::Send17, record);
  gState.callbacks[static_cast<int>(TeskType::Reply18)] = callback;
  return error;
}

int32_t TESKSend20(TeskRecord80* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  if (record->value28 < 0) return kTeskBadRecord;
  if (gState.initialised != 1) return kTeskNotStarted;
  if (FillAddresses(reinterpret_cast<uint8_t*>(&record->Address0)) != 0) return kTeskBadRecord;
  const int32_t error = SendOrFail(TeskType::Send20, record);
  gState.callbacks[static_cast<int>(TeskType::Reply21)] = callback;
  return error;
}

int32_t TESKGetVersion(char* text) {
  return PsSockCopyVersion(text, "Lobrin Game Communication Library Version 1.38.1000");
}

int32_t TESKGetBuildTime(char* text) { return PsSockCopyBuildStamp(text); }

int32_t TESKGetTime(uint32_t* ms) { return ms ? JexGetTime(ms) : kTeskStartup; }

int32_t TESKParseAddress(uint8_t* bytes, const char* text) {
  if (!bytes || !text) return kTeskStartup;
  std::memset(bytes, 0, 4);
  char copy[16] = {};
  std::strncpy(copy, text, 15);
  const char* p = copy;
  for (int part = 0; part < 4 && p; ++part) {
    unsigned value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<unsigned>(*p++ - '0');
    bytes[part] = static_cast<uint8_t>(value);
    p = std::strchr(p, '.');
    if (p) ++p;
  }
  return 0;
}

int32_t TESKConnectionIndex() { return gState.connection; }
