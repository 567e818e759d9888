/*
 * Carries a game host's lobby traffic as fixed-size records over a Jex connection, with one table
 * behind registration, sending and dispatch. TESKInitialize resets the single shared state and
 * registers the record types, then TESKConnect obtains the connection that sends use.
 * TESKBeginSession sets the address mode, and its reply brings the session key and server address,
 * so it has to come before game server requests, world creation and reports. In address modes 1
 * and 2 TESKRequestGameServer only starts an address query, and a later TESKUpdate sends the held
 * record. Arriving records go through Handle to the callbacks kept in the state.
 */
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

// Progress of the address query behind a held game server request. TESKRequestGameServer sets
// Waiting, TESKDiscoveryDone turns that into Ready or Failed, and TESKUpdate takes Ready back to
// Idle as it sends.
enum class Pending : int32_t { Idle = 0, Ready = 1, Failed = 3, Waiting = 4 };

// One run of equal elements in a record: byte offset, bytes per element, number of elements. {24,
// 4, 3} is three ints at bytes 24 to 35.
struct Field {
  uint16_t offset;
  int16_t size;
  int16_t count;
};

// Only Request is treated differently at registration: it gets no handler, while Reply and Pushed
// both do.
enum class Role : uint8_t { Request, Reply, Pushed };

// Describes one message type. The size is both the length that Send passes on and the value that
// Handle returns, so it must equal the size of the matching struct, tail padding included.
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

// Everything the layer remembers between calls. The type numbers come from Jex during registration
// and are indexed, like the callbacks, by TeskType. The connection index is -1 while there is no
// connection.
struct State {
  uint16_t TeskInitialised = 0;
  bool TeskOwnsMessageClient = false;
  int32_t TeskConnectionIndex = -1;
  char TeskSessionKey[17] = {};
  int32_t TeskAddressMode = 0;
  int32_t TeskDirectPort = 0;
  NetworkAddress TeskServerAddress;
  Pending TeskPendingState = Pending::Idle;
  NetworkAddress TeskDiscoveredAddresses[2];
  TeskGameServerRequest TeskPendingRequest;
  TeskConnectCallback ConnectCallback = nullptr;
  TeskCallback TeskCallbacks[kTeskTypes] = {};
  TeskSessionCallback SessionCallback = nullptr;
  uint32_t TeskTypeNumbers[kTeskTypes] = {};
};

// The one instance, shared by the public functions and the handlers that Jex calls. TESKInitialize
// replaces it whole, so nothing from an earlier run survives a restart of the layer.
State gState;

/// Ends a text field of a record to send at its last byte, whatever the caller left in it.
template <size_t Size>
void Terminate(char (&field)[Size]) {
  // The array reference supplies the size at compile time, so a 21-byte MessageID gets its zero at
  // index 20. A plain pointer does not compile here.
  TESKTerminate(field, static_cast<int32_t>(Size));
}

// Returns the Jex error as it is, for callers that want to print it. The TeskType value is only a
// table index; the number that Jex knows the type by is the one stored at registration.
int32_t Send(TeskType type, const void* record) {
  const int index = static_cast<int>(type);
  return JexSend(kSendFlags, gState.TeskConnectionIndex, kJexServer, static_cast<int32_t>(JexClass::Tesk),
                 static_cast<int32_t>(gState.TeskTypeNumbers[index]), kTypes[index].size, record);
}

// Folds every Jex send error into kTeskSend, so the original code is lost to the caller.
int32_t SendOrFail(TeskType type, const void* record) { return Send(type, record) == 0 ? 0 : kTeskSend; }

// Offers the peer in a server request to Jex. The record holds a ConnectionInfo from byte 24: its
// kind, then two 24-byte addresses at 28 and 52. Kinds other than Join are ignored.
void AdmitPeer(const uint8_t* record) {
  if (host::LoadScalar<int32_t>(record + 24) != static_cast<int32_t>(JexConnectKind::Join)) return;
  JexPeerParams peer;
  JexInitPeerParams(&peer);
  std::memcpy(&peer.entries[0], record + 28, sizeof(NetworkAddress));
  std::memcpy(&peer.entries[1], record + 52, sizeof(NetworkAddress));
  // The texts come from a received record and may fill all 16 bytes, so the last byte is forced to
  // zero before Jex reads them as strings.
  peer.entries[0].Address[15] = peer.entries[1].Address[15] = 0;
  JexResult result;
  JexAddPeerIfHost(&peer, &result);
}

// One instance exists per record type, and the branch is picked at compile time, so each handler
// holds only its own case. The return value is the record's size from the table.
template <int Type>
int32_t Handle(int32_t connection, int32_t world, int32_t sender, const uint8_t* record) {
  constexpr auto type = static_cast<TeskType>(Type);
  if constexpr (type == TeskType::SessionReply) {
    // Only a zero status updates the stored key and server address; otherwise the earlier ones
    // stay. The connection part begins at byte 24 and the key lies 120 bytes into it, at bytes 144
    // to 160.
    if (record[21] == 0) {
      std::memcpy(gState.TeskSessionKey, record + 24 + 120, 17);
      std::memcpy(&gState.TeskServerAddress, record + 28, sizeof(NetworkAddress));
      gState.TeskServerAddress.Address[15] = 0;
    }
    // Called for failed replies too, and after the state is updated, so on success the callback
    // can already make calls that need the new key or server address.
    if (gState.SessionCallback) gState.SessionCallback(connection, world, sender, record, 0);
  } else if constexpr (type == TeskType::ServerRequest) {
    // The callback decides first, and a non-zero result keeps the peer out. With no callback set,
    // nothing refuses and the peer goes on to AdmitPeer.
    const bool refused =
        gState.TeskCallbacks[Type] && gState.TeskCallbacks[Type](connection, world, sender, record) != 0;
    if (!refused) AdmitPeer(record);
  } else {
    if (gState.TeskCallbacks[Type]) gState.TeskCallbacks[Type](connection, world, sender, record);
  }
  return kTypes[Type].size;
}

// Expands to Handle<0>, Handle<1> and so on, so that an entry's position equals its type number.
// Registration relies on that when it pairs kHandlers with kTypes.
template <size_t... Types>
constexpr auto MakeHandlers(std::index_sequence<Types...>) {
  return std::array<JexHandler, sizeof...(Types)>{Handle<static_cast<int>(Types)>...};
}
constexpr auto kHandlers = MakeHandlers(std::make_index_sequence<kTeskTypes>{});

int32_t RegisterTypes() {
  // Serves only as a base for field addresses; no record is stored in it. Its 468 bytes match the
  // largest record, type 15, and a larger type would need it to grow.
  static uint8_t shape[468];
  int32_t error = 0;
  for (int type = 0; type < kTeskTypes; ++type) {
    JexMsgDescBegin();
    for (const Field& field : kTypes[type].fields)
      JexMsgDescField(shape, shape + field.offset, field.size, field.count);
    // The assigned number is written straight into the state, so registration must follow the
    // reset in TESKInitialize, which would otherwise wipe the numbers.
    error = JexMsgDescRegister(&gState.TeskTypeNumbers[type], static_cast<int32_t>(JexClass::Tesk),
                               kTypes[type].role == Role::Request ? nullptr : kHandlers[type]);
  }
  return error;
}

// Records only the outcome and the two addresses. The send itself is left to the next TESKUpdate.
void TESKDiscoveryDone(const JexDiscoveryEvent* event) {
  gState.TeskPendingState = JexQueryFound(event, gState.TeskDiscoveredAddresses) ? Pending::Ready : Pending::Failed;
}

// Installed only when the connect description has a callback, and then it is this handler that
// stores the connection index. Any state other than Connected counts as a failure, and the
// callback receives -1 with kTeskConnect.
void TESKConnectHandler(int32_t connection, int32_t state, int32_t, int32_t code) {
  if (state == static_cast<int32_t>(JexState::Connected)) {
    gState.TeskConnectionIndex = connection;
    JexSetConnectionMode(connection, kJexThroughServer);
  } else {
    gState.TeskConnectionIndex = -1;
    TESKDisconnect();
    host::Printf("TESKConnect Failed. NetErrorCode = %d\n", code);
  }
  if (gState.ConnectCallback)
    gState.ConnectCallback(gState.TeskConnectionIndex, gState.TeskConnectionIndex >= 0 ? 0 : kTeskConnect);
}

/// Fills the two addresses of a creation or type-20 record from the session's address mode.
int32_t FillAddresses(uint8_t* addresses) {
  // Uses what the last address query left in the state, so in these modes TESKRequestGameServer
  // must have completed its query before a world is created.
  if (gState.TeskAddressMode == 1 || gState.TeskAddressMode == 2) {
    std::memcpy(addresses, gState.TeskDiscoveredAddresses, sizeof gState.TeskDiscoveredAddresses);
    return 0;
  }
  // In direct mode only the leading type of each address is set to 0, at bytes 0 and 24. The text
  // and port keep whatever the caller put there.
  if (gState.TeskAddressMode == 0) {
    host::StoreScalar<int32_t>(addresses, 0);
    host::StoreScalar<int32_t>(addresses + 24, 0);
    return 0;
  }
  return kTeskBadRecord;
}

}  // namespace

int32_t TESKTerminate(char* text, int32_t size) {
  if (!text) return -1;
  text[size > 0 ? size - 1 : 0] = 0;
  return 0;
}

int32_t TeskRecordSize(int type) { return type >= 0 && type < kTeskTypes ? kTypes[type].size : 0; }

int32_t TESKInitialize(const TeskInitializeParams* params, int32_t* result) {
  // A second start without a TESKClose in between is refused before anything is touched, which
  // protects the live state from the reset below.
  if (!params || gState.TeskInitialised == 1) {
    if (result) *result = kTeskStartup;
    return kTeskStartup;
  }
  JexStartupParams startup;
  JexInitialize(&startup);
  startup.ownKeyBlock = params->ownKeyBlock;
  startup.clientLimit = params->clientLimit;
  startup.applicationId = params->applicationId;
  int32_t error = 0;
  // Has to precede the ownership flag, the type numbers and the callbacks, all of which are
  // written into the fresh state.
  gState = State{};
  // With any other value Jex is not started here and the ownership flag stays false, so TESKClose
  // will leave Jex running.
  if (params->startMessageClient == 1) {
    JexResult started;
    error = JexStartMessageClient(&startup, &started);
    gState.TeskOwnsMessageClient = error == 0;
  }
  gState.TeskPendingState = Pending::Idle;
  if (error == 0) error = RegisterTypes();
  gState.TeskCallbacks[static_cast<int>(TeskType::Pushed7)] = params->onPushed7;
  gState.TeskCallbacks[static_cast<int>(TeskType::ServerRequest)] = params->onServerRequest;
  gState.TeskCallbacks[static_cast<int>(TeskType::Pushed11)] = params->onPushed11;
  gState.TeskCallbacks[static_cast<int>(TeskType::Pushed13)] = params->onPushed13;
  if (error != 0) {
    host::Printf("Error Initializing Lobrin Communication Library --- Jex Error %d.\n", error);
    if (result) *result = kTeskStartup;
    return kTeskStartup;
  }
  host::Print("Lobrin Communication Library Initialized\n");
  if (result) *result = 0;
  gState.TeskInitialised = 1;
  return 0;
}

int32_t TESKClose() {
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  if (gState.TeskOwnsMessageClient) {
    if (const int32_t error = JexClose(); error != 0) {
      host::Printf("Error closing Report Library --- Jex Error %d.\n", error);
      // The layer still counts as initialised after a failed close, so TESKClose can be called
      // again.
      return kTeskClose;
    }
  }
  gState.TeskInitialised = 0;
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
  // A null callback leaves the one already in the description, so it cannot be used to clear it.
  if (callback) description->callback = callback;
}

// Works in two ways. Without a callback the connection index is taken from the result of
// JexConnect before returning. With one, a return of 0 means only that the attempt was accepted,
// and the index arrives through TESKConnectHandler.
int32_t TESKConnect(const TeskConnectDescription* description, int32_t* result) {
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  if (!description) return kTeskBadRecord;
  JexConnectParams params;
  JexInitConnectParams(&params);
  params.info = description->info;
  gState.ConnectCallback = description->callback;
  if (description->callback) params.onConnect = TESKConnectHandler;
  JexResult connected;
  const ConnectionInfo& info = description->info;
  // One byte longer than the field and zeroed, so the text printed with %s ends even when the
  // address fills all 16 bytes.
  char address[sizeof info.Address0.Address + 1] = {};
  std::memcpy(address, info.Address0.Address, sizeof info.Address0.Address);
  if (const int32_t error = JexConnect(&params, &connected); error != 0) {
    host::Printf("Error connecting to Lobrin Server at IP= %s Port= %d World= %d --- Jex Error %d.\n", address,
                 info.Address0.Port, info.WorldId, error);
    if (result) *result = kTeskConnect;
    return kTeskConnect;
  }
  if (!description->callback) {
    gState.TeskConnectionIndex = connected.connection;
    JexSetConnectionMode(connected.connection, kJexThroughServer);
    host::Printf("Connected to Lobrin Server at IP= %s Port= %d World= %d.\n", address, info.Address0.Port,
                 info.WorldId);
  }
  if (result) *result = 0;
  return 0;
}

int32_t TESKDisconnect() {
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  const int32_t error = JexDisconnect(gState.TeskConnectionIndex);
  // Cleared whether or not Jex reports an error, so the old index is not used again.
  gState.TeskConnectionIndex = -1;
  if (error != 0) {
    host::Printf("Error Disconnecting from Lobrin Server --- Jex Error %d.\n", error);
    return kTeskDisconnect;
  }
  host::Print("Disconnected from Lobrin Server.\n");
  return 0;
}

int32_t TESKUpdate() {
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  if (gState.TeskPendingState == Pending::Ready) {
    // Cleared before the send, so the held request goes out once and is not repeated by later
    // updates, even if this send fails.
    gState.TeskPendingState = Pending::Idle;
    // The held copy supplies the message ID and value24; the discovered addresses replace both of
    // its address fields.
    TeskGameServerRequest record = gState.TeskPendingRequest;
    record.Address0 = gState.TeskDiscoveredAddresses[0];
    record.Address1 = gState.TeskDiscoveredAddresses[1];
    if (SendOrFail(TeskType::GameServerRequest, &record) != 0) return kTeskSend;
  } else if (gState.TeskPendingState == Pending::Failed) {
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
  // One negative value stops the report, with the same code as a layer that was not started.
  for (const int index : {2, 0, 3, 1}) {
    if (record->values[index] < 0) return kTeskNotStarted;
  }
  // The unsigned cast catches negative states as well: -1 becomes 4294967295, which is above 3, so
  // the state is set to 0. States 0 to 3 pass unchanged.
  if (static_cast<uint32_t>(record->ReportState) > 3) record->ReportState = 0;
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  // The key from the session reply replaces whatever the caller put in the record.
  std::memcpy(record->SessionKey, gState.TeskSessionKey, 17);
  if (const int32_t error = Send(TeskType::ServerReport, record); error != 0) {
    host::Printf("Error sending Server Report --- Jex Error %d.\n", error);
    return kTeskSend;
  }
  return 0;
}

// Fixes the address mode for the rest of the session: TESKRequestGameServer, TESKCreateGameWorld
// and TESKSend20 all read it from the state. The caller's record is changed too, in its version
// text and, outside mode 0, its port.
int32_t TESKBeginSession(TeskSessionRequest* record, TeskSessionCallback callback) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  gState.SessionCallback = callback;
  gState.TeskAddressMode = record->AddressMode;
  if (record->AddressMode == 0) {
    gState.TeskDirectPort = record->DirectPort;
  } else {
    record->DirectPort = 0;
  }
  // The version takes 10 of the 16 bytes with its ending zero. Clearing the field first keeps the
  // caller's old bytes out of the remaining 6.
  std::memset(record->VersionText, 0, sizeof record->VersionText);
  std::strcpy(record->VersionText, kVersionText);
  return SendOrFail(TeskType::SessionRequest, record);
}

// In mode 0 the record is completed with the local address and the port from TESKBeginSession and
// sent at once. In modes 1 and 2 a return of 0 means only that the query has started; the send
// happens in TESKUpdate, which reports its own errors.
int32_t TESKRequestGameServer(TeskGameServerRequest* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  gState.TeskCallbacks[static_cast<int>(TeskType::GameServerReply)] = callback;
  if (gState.TeskAddressMode == 0) {
    record->Address0 = {};
    record->Address0.AddressType = static_cast<int32_t>(JexAddressKind::Public);
    JexGetLocalAddress(record->Address0.Address);
    record->Address0.Port = gState.TeskDirectPort;
    record->Address1.AddressType = 0;
    return SendOrFail(TeskType::GameServerRequest, record);
  }
  if (gState.TeskAddressMode != 1 && gState.TeskAddressMode != 2) return kTeskBadRecord;
  JexAddressQuery query;
  if (JexInitAddressQuery(&query) != 0) return kTeskSend;
  query.callback = TESKDiscoveryDone;
  query.server = JexAddressServerOf(gState.TeskServerAddress);
  // The state and the copy are set before the query starts, so they cannot overwrite its outcome.
  // The copy also means the caller's record need not outlive this call.
  gState.TeskPendingState = Pending::Waiting;
  gState.TeskPendingRequest = *record;
  JexResult result;
  if (JexStartAddressQuery(&query, &result) != 0) {
    // No query is running, so the state must not stay at Waiting.
    gState.TeskPendingState = Pending::Idle;
    return kTeskSend;
  }
  return 0;
}

int32_t TESKEndSession(TeskIdRecord* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  gState.TeskCallbacks[static_cast<int>(TeskType::EndReply)] = callback;
  return SendOrFail(TeskType::EndRequest, record);
}

int32_t TESKCreateGameWorld(TeskCreateWorld* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  Terminate(record->GameName);
  Terminate(record->Password);
  Terminate(record->Description);
  // The mode given to TESKBeginSession overrides the one in the caller's record, so that it agrees
  // with the addresses filled in below.
  record->AddressMode = gState.TeskAddressMode;
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  if (FillAddresses(reinterpret_cast<uint8_t*>(&record->Address0)) != 0) return kTeskBadRecord;
  const int32_t error = SendOrFail(TeskType::CreateWorld, record);
  // Stored even when the send failed, replacing the callback of an earlier creation.
  gState.TeskCallbacks[static_cast<int>(TeskType::CreateWorldReply)] = callback;
  return error;
}

int32_t TESKUpdateGameWorld(TeskUpdateWorld* record) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  Terminate(record->GameName);
  Terminate(record->Password);
  Terminate(record->Description);
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  return SendOrFail(TeskType::UpdateWorld, record);
}

int32_t TESKAnswerServer(TeskAnswer* record) {
  if (!record) return kTeskBadRecord;
  Terminate(record->MessageID);
  Terminate(record->text22);
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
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
  // The third value, at byte 32 of the record, must not be negative; the error is the same as for
  // a layer that was not started.
  if (record->values[2] < 0 || gState.TeskInitialised != 1) return kTeskNotStarted;
  return SendOrFail(TeskType::Send14, record);
}

int32_t TESKSend17(TeskRecord28* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  const int32_t error = SendOrFail(TeskType::Send17, record);
  gState.TeskCallbacks[static_cast<int>(TeskType::Reply18)] = callback;
  return error;
}

int32_t TESKSend20(TeskRecord80* record, TeskCallback callback) {
  if (!record) return kTeskBadRecord;
  // A negative value28 is rejected as a bad record before the state is consulted.
  if (record->value28 < 0) return kTeskBadRecord;
  if (gState.TeskInitialised != 1) return kTeskNotStarted;
  if (FillAddresses(reinterpret_cast<uint8_t*>(&record->Address0)) != 0) return kTeskBadRecord;
  const int32_t error = SendOrFail(TeskType::Send20, record);
  gState.TeskCallbacks[static_cast<int>(TeskType::Reply21)] = callback;
  return error;
}

int32_t TESKGetVersion(char* text) {
  return PsSockCopyVersion(text, "Lobrin Game Communication Library Version 1.38.1000");
}

int32_t TESKGetBuildTime(char* text) { return PsSockCopyBuildStamp(text); }

int32_t TESKGetTime(uint32_t* ms) { return ms ? JexGetTime(ms) : kTeskStartup; }

// Reads dotted text into four bytes and returns 0 for any non-null input, without judging the
// text. Missing parts stay 0, so "10.1" gives 10, 1, 0, 0. Each part keeps only its low 8 bits, so
// 300 becomes 44.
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
    // Skips anything left in the part up to the next dot, so "1x.2" gives 1 and then 2. Without
    // another dot the pointer becomes null and the loop ends.
    p = std::strchr(p, '.');
    if (p) ++p;
  }
  return 0;
}

int32_t TESKConnectionIndex() { return gState.TeskConnectionIndex; }
