/*
 * Turns typed lobby requests into Jex messages and routes the answers back to callbacks, with all
 * state in one gState. A request goes from its public wrapper through RequestOf and Request to
 * Send, which looks up the type number that registration stored. Incoming records reach a Handle
 * instance made for their type, which may update the session state before it calls the stored
 * callback. Joins and creates that need this console's addresses are parked and leave from a later
 * update. Start-up must come first, then a connection, then requests, with LobrinUpdate called
 * regularly to send parked requests, keep the session alive and pump Jex.
 */
#include "vorn/online/lobby/Lobrin.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/base/Bytes.h"
#include "host/kernel/System.h"
#include "vorn/online/PsSocketLayer.h"
#include "vorn/online/RtRuntime.h"
#include "vorn/online/lobby/LobbyCatalogue.h"

namespace {

constexpr uint8_t kRequestFlags = kJexReliable;
// The message counter takes this value too before it returns to 0.
constexpr int32_t kCounterLast = 512;
constexpr int32_t kAddressModeDiscover = 2;
// Where a join, and a create with addresses, keep the address mode and then this console's two addresses.
constexpr uint32_t kJoinAddressMode = offsetof(LobbyJoinGameRequest, AddressMode);
constexpr uint32_t kJoinAddresses = offsetof(LobbyJoinGameRequest, Address0);
// The join offsets come from the struct, but these are plain numbers, so a change to the create
// record's layout must be repeated here. The addresses follow the four-byte mode, at 184 + 4 =
// 188.
constexpr uint32_t kCreateAddressMode = 184;
constexpr uint32_t kCreateAddresses = kCreateAddressMode + sizeof(int32_t);
constexpr uint32_t kCreateWithAddressesSize = 236;
static_assert(kJoinAddressMode == 76 && kJoinAddresses == 80);
// Where the answers that the library reads for itself keep their values.
constexpr uint32_t kStatusAt = offsetof(LobbyResponseHead, StatusCode);
constexpr uint32_t kSessionKeyAt = offsetof(LobbySessionBeginResponse, SessionKey);
constexpr uint32_t kAddressServerAt = offsetof(LobbyLoginResponse, Connection) + offsetof(ConnectionInfo, Address1);
// Handle reads these fields from raw bytes, so a change in a struct's layout stops the build here
// instead of making it read the wrong place.
static_assert(kStatusAt == 24 && kSessionKeyAt == 28 && kAddressServerAt == 68);
// The two kinds only need to differ: DeferredSend tests for the join value and takes anything else
// as a create.
constexpr int32_t kPendingJoin = 42;
constexpr int32_t kPendingCreate = 17;

// CompleteAddresses moves Idle to Waiting, the query callback moves Waiting to Ready or Failed,
// and DeferredSend brings either of those back to Idle.
enum class Pending : int32_t { Idle = 0, Ready = 1, Failed = 2, Waiting = 3 };

struct State {
  uint16_t Initialised = 0;
  // Negative means no connection. Request, LobrinSendUserAction, KeepAlive and LobrinDisconnect
  // all test for that.
  int32_t ConnectionIndex = -1;
  // In milliseconds, the unit of Now.
  uint32_t KeepAliveInterval = 0;
  uint32_t LastKeepAlive = 0;
  // Sixteen characters and a NUL. An empty first byte means that no session is active, which also
  // stops the keep-alive.
  char SessionKey[17] = {};
  int32_t LastJexError = 0;
  /// By the type of the answer, or of the pushed message.
  LobrinCallback Callbacks[kLobbyTypes] = {};
  LobrinConnectCallback ConnectCallback = nullptr;
  int32_t MessageIdCounter = 0;
  Pending PendingState = Pending::Idle;
  int32_t PendingKind = 0;
  // Taken from a successful account log-in. An AddressType of 0 means that none was given.
  NetworkAddress LobbyAddressForQuery;
  NetworkAddress DiscoveredAddresses[2];
  // Copies of the parked requests, so the caller's record need not outlive the call that parked
  // it. The addresses are patched into the copy, not into the caller's record.
  uint8_t PendingJoin[sizeof(LobbyJoinGameRequest)] = {};
  uint8_t PendingCreate[kCreateWithAddressesSize] = {};
  // Filled by registration and indexed by catalogue position; Send passes these to Jex in place of
  // the position.
  uint32_t TypeNumbers[kLobbyTypes] = {};
};

State gState;

uint32_t Now() {
  uint32_t ms = 0;
  JexGetTime(&ms);
  return ms;
}

// A size of zero or less still writes a NUL at the first byte, so the buffer must hold at least
// one. A size of 17 puts it at index 16.
int32_t Terminate(char* text, int32_t size) {
  if (!text) return -99;
  text[size > 0 ? size - 1 : 0] = 0;
  return 0;
}

// Walks the catalogue's field list, so a record can be terminated without knowing its struct.
void TerminateFields(int type, void* record) {
  // Records of these two types go out with their text exactly as the caller left it.
  if (type == static_cast<int>(LobbyType::Notice) || type == 19) return;
  auto* bytes = static_cast<uint8_t*>(record);
  for (const lobby::Field& field : lobby::Fields(type)) {
    if (field.kind == lobby::FieldKind::Text) Terminate(reinterpret_cast<char*>(bytes + field.offset), field.count);
  }
}

// Requests, parked requests and user actions all leave through here. The byte count comes from the
// catalogue, so the record must be at least that long, and any Jex error is folded into the one
// sending error. It does not check the type or the connection itself.
int32_t Send(int type, const void* record) {
  const int32_t error =
      JexSend(kRequestFlags, gState.ConnectionIndex, kJexServer, static_cast<int32_t>(JexClass::Lobby),
              static_cast<int32_t>(gState.TypeNumbers[type]), lobby::Entry(type).size, record);
  return error == 0 ? 0 : kLobrinSendingMessage;
}

// The handler's arguments do not include the message type, so each type gets its own instance with
// the number built in. State is updated before the callback runs, so a callback for a successful
// session begin can already read the new key with LobrinGetSessionKey.
template <int Type>
int32_t Handle(int32_t connection, int32_t world, int32_t sender, const uint8_t* record) {
  if constexpr (Type == static_cast<int>(LobbyType::SessionBeginResponse)) {
    if (host::LoadScalar<int32_t>(record + kStatusAt) == 0) {
      std::memcpy(gState.SessionKey, record + kSessionKeyAt, sizeof gState.SessionKey);
      // The key comes off the wire, so the last byte is forced to NUL and later string use stays
      // inside the 17 bytes.
      gState.SessionKey[sizeof gState.SessionKey - 1] = 0;
    }
  } else if constexpr (Type == static_cast<int>(LobbyType::SessionEndResponse)) {
    // Emptying the first byte is enough to end the session for KeepAlive and LobrinGetSessionKey.
    // A failed end leaves the key in use.
    if (host::LoadScalar<int32_t>(record + kStatusAt) == 0) gState.SessionKey[0] = 0;
  } else if constexpr (Type == static_cast<int>(LobbyType::AccountLoginResponse)) {
    if (host::LoadScalar<int32_t>(record + kStatusAt) == 0) {
      std::memcpy(&gState.LobbyAddressForQuery, record + kAddressServerAt, sizeof(NetworkAddress));
      gState.LobbyAddressForQuery.Address[sizeof gState.LobbyAddressForQuery.Address - 1] = 0;
    }
  }
  // Only answers and pushed messages are reported. A null callback drops the message, though the
  // state changes above still hold.
  if (lobby::Entry(Type).role != lobby::Role::Request && gState.Callbacks[Type]) {
    gState.Callbacks[Type](connection, world, sender, record);
  }
  return lobby::Entry(Type).size;
}

// Expands to one entry per type in index order, so entry 4 is Handle<4>. Registration relies on
// that match between index and type.
template <size_t... Types>
constexpr auto MakeHandlers(std::index_sequence<Types...>) {
  return std::array<JexHandler, sizeof...(Types)>{Handle<static_cast<int>(Types)>...};
}
constexpr auto kHandlers = MakeHandlers(std::make_index_sequence<kLobbyTypes>{});

// Only records the outcome. The send itself waits for DeferredSend in an update, so nothing is
// sent from inside the query's callback.
void LobrinAddressQueryDone(const JexDiscoveryEvent* event) {
  gState.PendingState = JexQueryFound(event, gState.DiscoveredAddresses) ? Pending::Ready : Pending::Failed;
}

// Does nothing until the query has finished. A failed query is reported once as a general error,
// because the state returns to Idle first, and the parked request is dropped.
int32_t DeferredSend() {
  if (gState.PendingState == Pending::Failed) {
    gState.PendingState = Pending::Idle;
    return kLobrinGeneral;
  }
  if (gState.PendingState != Pending::Ready) return 0;
  // Cleared before the send, so a parked request is tried once and a failed send is not repeated
  // on the next update.
  gState.PendingState = Pending::Idle;
  const bool join = gState.PendingKind == kPendingJoin;
  uint8_t* record = join ? gState.PendingJoin : gState.PendingCreate;
  // The pair of addresses overwrites the bytes from 80 in a join and from 188 in a create. The
  // address mode goes out as the caller set it.
  std::memcpy(record + (join ? kJoinAddresses : kCreateAddresses), gState.DiscoveredAddresses,
              sizeof gState.DiscoveredAddresses);
  const int type = join ? static_cast<int>(LobbyType::JoinGame) : static_cast<int>(LobbyType::CreateGameWithAddresses);
  return Send(type, record) == 0 ? 0 : kLobrinGeneral;
}

/// Holds a join or create request back until this console's two addresses are known.
int32_t CompleteAddresses(int type, const void* record) {
  JexAddressQuery query;
  if (JexInitAddressQuery(&query) != 0) return kLobrinConnecting;
  query.callback = LobrinAddressQueryDone;
  const NetworkAddress& server = gState.LobbyAddressForQuery;
  if (server.AddressType != 0) {
    query.server = JexAddressServerOf(server);
  } else {
    // An anonymous log-in names no address server; the one the lobby connection named serves.
    JexGetAddressServer(&query.server);
  }
  const bool join = type == static_cast<int>(LobbyType::JoinGame);
  // The state, kind and record are all in place before the query starts. Were Waiting set after
  // the start, it could overwrite an outcome that the callback had already stored.
  gState.PendingState = Pending::Waiting;
  gState.PendingKind = join ? kPendingJoin : kPendingCreate;
  std::memcpy(join ? gState.PendingJoin : gState.PendingCreate, record, lobby::Entry(type).size);
  JexResult result;
  if (JexStartAddressQuery(&query, &result) != 0) {
    // The caller learns of this failure from the return value, so Idle keeps DeferredSend from
    // reporting it again.
    gState.PendingState = Pending::Idle;
    return kLobrinConnecting;
  }
  return 0;
}

// The pointer and type are checked first because termination needs both. The start-up and
// connection checks come after it, so even a request refused with one of those errors has had its
// text fields terminated.
int32_t Request(int type, void* record, LobrinCallback callback) {
  if (!record || type < 0 || type >= kLobbyTypes) return kLobrinGeneral;
  TerminateFields(type, record);
  if (gState.Initialised != 1) return kLobrinNotInitialized;
  if (gState.ConnectionIndex < 0) return kLobrinNotConnected;
  const lobby::TypeEntry& entry = lobby::Entry(type);
  // Callbacks are kept per answer type, not per request. A second request of the same type
  // replaces the callback for an answer still on its way, and a null one silences it. It is stored
  // before the send so that it is in place when the answer comes.
  if (entry.response >= 0) gState.Callbacks[entry.response] = callback;
  const bool completes =
      type == static_cast<int>(LobbyType::JoinGame) || type == static_cast<int>(LobbyType::CreateGameWithAddresses);
  if (completes) {
    const uint32_t modeAt = type == static_cast<int>(LobbyType::JoinGame) ? kJoinAddressMode : kCreateAddressMode;
    // Read as raw bytes because the record arrives untyped. With any other mode the request is
    // sent at once with the addresses the caller filled in.
    if (host::LoadScalar<int32_t>(static_cast<const uint8_t*>(record) + modeAt) == kAddressModeDiscover) {
      return CompleteAddresses(type, record);
    }
  }
  return Send(type, record);
}

// Used only for connections made with a callback. Any state but Connected counts as a loss: the
// index is cleared before the user's callback runs, and the callback then receives -1.
void LobrinConnectHandler(int32_t connection, int32_t state, int32_t, int32_t) {
  if (state == static_cast<int32_t>(JexState::Connected)) {
    gState.ConnectionIndex = connection;
    JexSetConnectionMode(connection, kJexThroughServer);
  } else {
    gState.ConnectionIndex = -1;
    if (connection >= 0) JexDisconnect(connection);
  }
  if (gState.ConnectCallback) gState.ConnectCallback(gState.ConnectionIndex);
}

// The request counter, the session key and the lobby's address server live on from one start to the next, so that
// request ids never start over within a run.
int32_t Start(const LobrinStartupParams& params) {
  gState.PendingState = Pending::Idle;
  gState.Callbacks[static_cast<int>(LobbyType::ChatMessage)] = params.onChat;
  gState.Callbacks[static_cast<int>(LobbyType::Pushed69)] = params.onPushed69;
  gState.Callbacks[static_cast<int>(LobbyType::ServerError)] = params.onServerError;
  gState.Callbacks[static_cast<int>(LobbyType::Pushed154)] = params.onPushed154;
  gState.KeepAliveInterval = params.keepAliveInterval;
  // Counting starts here, so the first keep-alive falls due one interval after start-up at the
  // earliest.
  gState.LastKeepAlive = Now();
  if (const int32_t error = LobrinRegisterMessageTypes(); error != 0) {
    host::Printf("Error Registering Message Types in Jex %d\n", error);
    return kLobrinInitializing;
  }
  // Set only once registration has succeeded, so a failed start can be tried again.
  gState.Initialised = 1;
  return 0;
}

template <LobbyType Type, class Record>
int32_t RequestOf(Record* record, LobrinCallback callback) {
  return Request(static_cast<int>(Type), record, callback);
}

}  // namespace

// The range check comes before the table lookup, so any integer may be passed.
int32_t LobbyRecordSize(int type) { return type >= 0 && type < kLobbyTypes ? lobby::Entry(type).size : 0; }
int32_t LobbyResponseType(int type) { return type >= 0 && type < kLobbyTypes ? lobby::Entry(type).response : -1; }

// Starting twice is refused with the initialising error and leaves the running state and its
// callbacks untouched. The result receives just 0 or -1, while the return value carries the error
// code.
int32_t LobrinStartup(const LobrinStartupParams* params, int32_t* result) {
  int32_t error = kLobrinInitializing;
  if (params && gState.Initialised != 1) error = Start(*params);
  if (result) *result = error == 0 ? 0 : -1;
  return error;
}

int32_t LobrinInitialize(const LobrinInitializeParams* params, int32_t* result) {
  if (!params || gState.Initialised == 1) {
    if (result) *result = -1;
    return kLobrinInitializing;
  }
  JexStartupParams startup;
  // Must run before the three assignments below, so that the caller's values are the ones that
  // remain.
  JexInitialize(&startup);
  startup.ownKeyBlock = params->ownKeyBlock;
  startup.clientLimit = params->clientLimit;
  startup.applicationId = params->applicationId;
  JexResult started;
  if (JexStartMessageClient(&startup, &started) != 0) {
    if (result) *result = -1;
    return kLobrinInitializing;
  }
  return LobrinStartup(&params->startup, result);
}

int32_t LobrinShutdown() {
  if (gState.Initialised != 1) return kLobrinNotInitialized;
  // LobrinDisconnect refuses to work once the library is marked stopped, so it has to run before
  // the flag is cleared. If JexClose fails, the flag stays set and shutdown can be called again.
  if (gState.ConnectionIndex >= 0) LobrinDisconnect();
  if (JexClose() != 0) return kLobrinClosing;
  gState.Initialised = 0;
  return 0;
}

// Leaves Jex and the connection index as they are. LobrinDisconnect refuses after this, so a
// connection that should end must be dropped first.
int32_t LobrinClose() {
  if (gState.Initialised != 1) return kLobrinNotInitialized;
  gState.Initialised = 0;
  return 0;
}

// Works in two ways. Without a callback, the index is known when JexConnect returns and goes into
// the result. With one, the result keeps -1 and error 0, and the index arrives later through
// LobrinConnectHandler.
int32_t LobrinConnect(const LobrinConnectDescription* description, LobrinConnectResult* result) {
  LobrinConnectResult outcome{-1, 0};
  int32_t error = 0;
  if (gState.Initialised != 1) {
    error = kLobrinNotInitialized;
  } else if (gState.ConnectionIndex >= 0) {
    error = kLobrinAlreadyConnected;
  } else if (!description) {
    error = kLobrinConnecting;
  }
  if (error) {
    outcome.ErrorCode = error;
    if (result) *result = outcome;
    return error;
  }
  JexConnectParams params;
  JexInitConnectParams(&params);
  params.info = description->info;
  // Set before JexConnect so that the handler finds it whenever it is called.
  gState.ConnectCallback = description->callback;
  if (description->callback) params.onConnect = LobrinConnectHandler;
  params.onClientJoined = description->onClientJoined;
  params.onClientLeft = description->onClientLeft;
  JexResult connected;
  if (JexConnect(&params, &connected) != 0) {
    // Drops an index that the handler may have stored during the attempt. With none stored this
    // only returns an error, which is ignored.
    LobrinDisconnect();
    gState.ConnectCallback = nullptr;
    outcome.ErrorCode = kLobrinConnecting;
    if (result) *result = outcome;
    return kLobrinConnecting;
  }
  if (!description->callback) {
    gState.ConnectionIndex = connected.connection;
    outcome.ConnectionIndex = connected.connection;
    // LobrinConnectHandler does the same for connections with a callback, so both ways end in the
    // same mode.
    JexSetConnectionMode(connected.connection, kJexThroughServer);
  }
  if (result) *result = outcome;
  return 0;
}

int32_t LobrinDisconnect() {
  if (gState.Initialised != 1) return kLobrinNotInitialized;
  if (gState.ConnectionIndex < 0) return kLobrinNotConnected;
  const int32_t error = JexDisconnect(gState.ConnectionIndex);
  // Forgotten even when Jex reports a failure, so a new LobrinConnect is not refused as already
  // connected.
  gState.ConnectionIndex = -1;
  return error == 0 ? 0 : kLobrinDisconnecting;
}

namespace {

int32_t KeepAlive() {
  const uint32_t now = Now();
  // The unsigned difference stays right when the clock wraps: from 4294967290 to 10 it gives 16.
  // The time must exceed the interval, so with an interval of 1000 nothing goes out at exactly
  // 1000.
  if (now - gState.LastKeepAlive <= gState.KeepAliveInterval || gState.SessionKey[0] == 0 ||
      gState.ConnectionIndex < 0) {
    return 0;
  }
  LobbyUserActionRecord action;
  std::memcpy(action.SessionKey, gState.SessionKey, 17);
  action.Action = static_cast<int32_t>(LobbyUserAction::KeepAlive);
  if (LobrinSendUserAction(&action) != 0) return kLobrinSendingMessage;
  // Moved on only after a successful send, so a failed keep-alive is tried again on the next
  // update.
  gState.LastKeepAlive = now;
  return 0;
}

}  // namespace

// The pump comes last, and an error from either earlier step returns before it, so no messages are
// handled in that call. A successful pump does not clear the stored Jex error.
int32_t LobrinUpdate() {
  if (gState.Initialised != 1) return kLobrinNotInitialized;
  if (const int32_t error = DeferredSend(); error != 0) return error;
  if (const int32_t error = KeepAlive(); error != 0) return error;
  if (const int32_t error = JexUpdate(); error != 0) {
    gState.LastJexError = error;
    host::Printf("Jex Net Error %d\n", error);
    return kLobrinGeneral;
  }
  return 0;
}

// Does the sending half of LobrinUpdate without pumping Jex, so it cannot replace LobrinUpdate for
// receiving answers.
int32_t LobrinUpdateKeepAlive() {
  if (gState.Initialised != 1) return kLobrinNotInitialized;
  if (const int32_t error = DeferredSend(); error != 0) return error;
  return KeepAlive();
}

// Goes straight to Send, so no callback is stored, and terminates the session key itself because
// Request is bypassed.
int32_t LobrinSendUserAction(LobbyUserActionRecord* record) {
  if (gState.Initialised != 1) return kLobrinNotInitialized;
  if (gState.ConnectionIndex < 0) return kLobrinNotConnected;
  if (!record) return kLobrinGeneral;
  record->SessionKey[16] = 0;
  return Send(static_cast<int>(LobbyType::UserAction), record);
}

// The tag takes the low seven bits and the counter those above. Tag 5 with the counter at 3 gives
// 5 | 384 = 389. A tag above 127 would run into the counter's bits. A null session key gives an id
// that starts with the dot.
int32_t LobrinMakeMessageID(const char* sessionKey, int32_t tag, char* id) {
  if (!id) return 0;
  char key[17] = {};
  // Copies at most 16 characters into a zeroed 17-byte array, so the key is terminated even when
  // the source is longer.
  if (sessionKey) std::strncpy(key, sessionKey, 16);
  // An id of more than 20 characters is cut: the field holds 21 bytes with its terminator.
  std::snprintf(id, 21, "%s.%d", key, tag | (gState.MessageIdCounter << 7));
  gState.MessageIdCounter = gState.MessageIdCounter < kCounterLast ? gState.MessageIdCounter + 1 : 0;
  return 0;
}

void LobrinMakeConnectInfo(ConnectionInfo* info, const char* sessionKey, const char* address, int32_t port,
                           int32_t world) {
  if (!info) return;
  info->Kind = static_cast<int32_t>(JexConnectKind::Server);
  info->Address0.AddressType = static_cast<int32_t>(JexAddressKind::Public);
  RtCopyField(info->Address0.Address, address, sizeof info->Address0.Address);
  info->Address0.Port = port;
  // The caller's struct may hold old values, so the unused second address is emptied explicitly,
  // with type 0 as its mark.
  info->Address1.AddressType = 0;
  info->Address1.Address[0] = 0;
  info->Address1.Port = 0;
  info->WorldId = world;
  std::memset(info->ServerPublicKey, 0, sizeof info->ServerPublicKey);
  RtCopyField(info->SessionKey, sessionKey, sizeof info->SessionKey);
  info->AccessKey[0] = 0;
}

// A null buffer is allowed and just tests whether a session is active. Otherwise it must hold 17
// bytes.
int32_t LobrinGetSessionKey(char* key) {
  if (gState.SessionKey[0] == 0) return kLobrinSessionInactive;
  if (key) std::memcpy(key, gState.SessionKey, 17);
  return 0;
}

int32_t LobrinGetVersion(char* text) { return PsSockCopyVersion(text, "Lobrin Client Library Version 1.38.0000"); }

int32_t LobrinGetBuildTime(char* text) { return PsSockCopyBuildStamp(text); }

// The failures are consecutive, so the table is indexed by the distance from -1000: -995 gives
// entry 5, LobrinLoginFailed. A new status must keep its place in the order. An unknown value
// gives a fixed text, never null.
const char* LobrinStatusName(int32_t status) {
  static constexpr const char* kFailures[] = {
      "LobrinBeginSessionFailed",
      "LobrinAccountAlreadyExists",
      "LobrinAccountNotFound",
      "LobrinAccountLoggedIn",
      "LobrinEndSessionFailed",
      "LobrinLoginFailed",
      "LobrinRegistrationFailed",
      "LobrinIncorrectLoginStep",
      "LobrinAlreadyLeaderOfClan",
      "LobrinWMError",
      "LobrinNotClanLeader",
      "LobrinPlayerNotPrivileged",
      "LobrinDBError",
      "LobrinJexError",
      "LobrinExceedsMaxWorlds",
      "LobrinRequestDenied",
      "LobrinSetGameListFilterFailed",
      "LobrinClearGameListFilterFailed",
      "LobrinGetGameListFilterFailed",
      "LobrinNumFiltersAtMax",
      "LobrinFilterNotFound",
      "LobrinInvalidRequestMsg",
      "LobrinInvalidPassword",
      "LobrinGameNotFound",
      "LobrinChannelNotFound",
      "LobrinGameNameExists",
      "LobrinChannelNameExists",
      "LobrinGameNameNotFound",
      "LobrinPlayerBanned",
      "LobrinClanNotFound",
      "LobrinClanNameInUse",
      "LobrinSessionKeyInvalid",
      "LobrinTextStringInvalid",
      "LobrinFilterFailed",
      "LobrinFail",
  };
  static constexpr const char* kNotices[] = {"LobrinSuccess", "LobrinNoResult", "LobrinRequestAccepted",
                                             "LobrinWorldCreatedSizeReduced", "LobrinPass"};
  if (status >= kLobrinBeginSessionFailed && status <= kLobrinFail)
    return kFailures[status - kLobrinBeginSessionFailed];
  if (status >= 0 && status < static_cast<int32_t>(std::size(kNotices))) return kNotices[status];
  return "UNKNOWN LOBRINCALLBACKSTATUS";
}

// The codes have a gap at -9 and one positive value, so they are searched as pairs and not used as
// an index.
const char* LobrinErrorName(int32_t error) {
  static constexpr struct {
    int32_t code;
    const char* name;
  } kNames[] = {{0, "LobrinErrorNone"},
                {-1, "LobrinErrorInitializing"},
                {-2, "LobrinErrorConnecting"},
                {-3, "LobrinErrorDisconnecting"},
                {-4, "LobrinErrorClosing"},
                {-5, "LobrinErrorSendingMessage"},
                {-6, "LobrinErrorFileNotFound"},
                {-7, "LobrinErrorDeviceNotFound"},
                {-8, "LobrinErrorDirectoryNotFound"},
                {-10, "LobrinErrorGeneral"},
                {-11, "LobrinErrorSessionInactive"},
                {-12, "LobrinErrorItemNotFound"},
                {-13, "LobrinErrorItemAlreadyExists"},
                {-14, "LobrinErrorNoResult"},
                {-15, "LobrinErrorNotInitialized"},
                {-16, "LobrinErrorNotConnected"},
                {-17, "LobrinErrorAlreadyConnected"},
                {3, "LobrinWorldCreatedSizeReduced"}};
  for (const auto& entry : kNames) {
    if (entry.code == error) return entry.name;
  }
  return "UNKNOWN LOBRINERRORCODE";
}

namespace {

// Start overwrites these entries from its parameters, so a change is accepted only after start-up.
// Null turns the message off.
int32_t SetPushed(LobbyType type, LobrinCallback callback) {
  if (gState.Initialised != 1) return kLobrinNotInitialized;
  gState.Callbacks[static_cast<int>(type)] = callback;
  return 0;
}

}  // namespace

int32_t LobrinSetChatMessageCallback(LobrinCallback callback) { return SetPushed(LobbyType::ChatMessage, callback); }
int32_t LobrinSetPushed69Callback(LobrinCallback callback) { return SetPushed(LobbyType::Pushed69, callback); }
int32_t LobrinSetServerErrorCallback(LobrinCallback callback) { return SetPushed(LobbyType::ServerError, callback); }
int32_t LobrinLastJexError() { return gState.LastJexError; }

// Describes each record to Jex field by field and stores the number it is given. The loop order
// fixes the numbering shared with the server, so types must not be skipped or reordered.
int32_t LobrinRegisterMessageTypes() {
  // Stands in for a record so that fields can be described by address; its contents are not used
  // here. Field offsets must stay within its 1036 bytes.
  static uint8_t shape[1036];
  for (int type = 0; type < kLobbyTypes; ++type) {
    JexMsgDescBegin();
    for (const lobby::Field& field : lobby::Fields(type)) {
      // Text keeps these defaults, so 17 characters are declared as 17 items of one byte. An Int
      // field with a count of 3 becomes 3 items of 4 bytes, while Short and Byte fields are
      // declared as single items.
      int32_t size = 1, count = field.count;
      switch (field.kind) {
        case lobby::FieldKind::Int:
          size = 4;
          break;
        case lobby::FieldKind::Short:
          size = 2;
          count = 1;
          break;
        case lobby::FieldKind::Byte:
          count = 1;
          break;
        default:
          break;
      }
      JexMsgDescField(shape, shape + field.offset, size, count);
    }
    JexMsgDescRegister(&gState.TypeNumbers[type], static_cast<int32_t>(JexClass::Lobby), kHandlers[type]);
  }
  return 0;
}

// Gives 0 for a type until registration has run.
uint32_t LobrinTypeNumber(LobbyType type) { return gState.TypeNumbers[static_cast<int>(type)]; }

int32_t LobrinSendRequest(int type, void* record, LobrinCallback callback) { return Request(type, record, callback); }

int32_t LobrinSessionBegin(LobbySessionBeginRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::SessionBegin>(r, c);
}
int32_t LobrinSessionEnd(LobbySessionEndRequest* r, LobrinCallback c) { return RequestOf<LobbyType::SessionEnd>(r, c); }
int32_t LobrinAnonymousLogin(LobbyAnonymousLoginRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::AnonymousLogin>(r, c);
}
int32_t LobrinAccountLogin(LobbyAccountLoginRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::AccountLogin>(r, c);
}
// This type is exempt from the forced termination, so the caller must terminate its text.
int32_t LobrinGetNotice(LobbyNoticeRequest* r, LobrinCallback c) { return RequestOf<LobbyType::Notice>(r, c); }
int32_t LobrinGetAnnouncements(LobbyApplicationRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::Announcements>(r, c);
}
int32_t LobrinGetLocations(LobbyLocationsRequest* r, LobrinCallback c) { return RequestOf<LobbyType::Locations>(r, c); }
int32_t LobrinPickLocation(LobbyPickLocationRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::PickLocation>(r, c);
}
int32_t LobrinTextFilter(LobbyTextFilterRequest* r, LobrinCallback c) { return RequestOf<LobbyType::TextFilter>(r, c); }
int32_t LobrinCreateChatroom(LobbyCreateChatroomRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::CreateChatroom>(r, c);
}
int32_t LobrinJoinChatroom(LobbyJoinChatroomRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::JoinChatroom>(r, c);
}
int32_t LobrinGetChatroomList(LobbyPageRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::ChatroomList>(r, c);
}
int32_t LobrinGetChatroomInfo(LobbyIdRequest* r, LobrinCallback c) { return RequestOf<LobbyType::ChatroomInfo>(r, c); }
int32_t LobrinGetPlayerList(LobbyIdRequest* r, LobrinCallback c) { return RequestOf<LobbyType::PlayerList>(r, c); }
// With no callback to pass, the return value tells only whether the record was handed to Jex.
int32_t LobrinSendChat(LobbySendChatRequest* r) { return RequestOf<LobbyType::SendChat>(r, nullptr); }
// Sent at once in any case; the create that can wait for addresses is type 31, reached through
// LobrinSendRequest.
int32_t LobrinCreateGame(LobbyCreateGameRequest* r, LobrinCallback c) { return RequestOf<LobbyType::CreateGame>(r, c); }
// When the join waits for addresses, 0 means only that the query has started. A later failure
// comes back from LobrinUpdate or LobrinUpdateKeepAlive as a general error, not through this
// callback.
int32_t LobrinJoinGame(LobbyJoinGameRequest* r, LobrinCallback c) { return RequestOf<LobbyType::JoinGame>(r, c); }
int32_t LobrinGetGameList(LobbyGameListRequest* r, LobrinCallback c) { return RequestOf<LobbyType::GameList>(r, c); }
int32_t LobrinGetGameInfo(LobbyIdRequest* r, LobrinCallback c) { return RequestOf<LobbyType::GameInfo>(r, c); }
int32_t LobrinGetGamePlayerList(LobbyIdRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::GamePlayerList>(r, c);
}
int32_t LobrinGetPlayerInfo(LobbyIdRequest* r, LobrinCallback c) { return RequestOf<LobbyType::PlayerInfo>(r, c); }
int32_t LobrinSendListEntry(LobbyListEntryRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::ListEntry>(r, c);
}
int32_t LobrinSendListId(LobbyIdRequest* r, LobrinCallback c) { return RequestOf<LobbyType::ListId>(r, c); }
int32_t LobrinSendWorldNumbers(LobbyWorldNumbersRequest* r, LobrinCallback c) {
  return RequestOf<LobbyType::WorldNumbers>(r, c);
}
int32_t LobrinUpdateGameWorld(LobbyGameWorldUpdate* r) { return RequestOf<LobbyType::GameWorldUpdate>(r, nullptr); }
int32_t LobrinSendGameReport(LobbyGameReport* r) { return RequestOf<LobbyType::GameReport>(r, nullptr); }
int32_t LobrinSendWorldStatus(LobbyWorldStatus* r) { return RequestOf<LobbyType::WorldStatus>(r, nullptr); }
