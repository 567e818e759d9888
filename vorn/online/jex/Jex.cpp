/*
 * Runs the client side of a messaging library whose whole state sits in one global Library.
 * JexStartMessageClient must succeed first, as it creates the connection records that the other
 * calls use; JexConnect then opens a server connection or hands over to JoinSession. Incoming
 * traffic is handled inside JexUpdate, or inside a blocking connect: the transport calls back into
 * the OnTransport functions, which change the records, and the timed upkeep follows. JexSend
 * chooses per connection between datagrams to clients' addresses and the transport slot.
 * JexDisconnect empties one record, and JexClose ends the transport and clears everything but the
 * buffer sizes.
 */
#include "vorn/online/jex/Jex.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "host/base/Bytes.h"
#include "host/kernel/System.h"
#include "vorn/online/RtKeyStore.h"
#include "vorn/online/jex/JexInternal.h"
#include "vorn/online/transport/RtMsg.h"

namespace jex {
namespace {

// Passed to the transport as each server connection's keep-alive setting.
constexpr uint32_t kKeepAliveMs = 15000;
constexpr uint32_t kBlockingConnectMs = 30001;
// How long JexDisconnect keeps running the transport after a peer's leave notices.
constexpr uint32_t kLeaveDrainMs = 500;

Library gLibrary;

}  // namespace

Library& Lib() { return gLibrary; }

// Null for an index out of range, and also before start-up, when no records exist. Callers that
// have checked `started` and the index may use the result directly.
ConnectionRecord* Connection(int32_t index) {
  if (!IsConnectionIndex(index)) return nullptr;
  return gLibrary.connections[index].get();
}

// A failed read leaves 0. The value counts from the first use of the runtime's start point, not
// from JexStartMessageClient.
uint32_t NowMs() {
  uint32_t ms = 0;
  RtTimeMsSinceStart(&ms);
  return ms;
}

// Translates a transport code into this library's own. Several codes share a result, such as 14,
// 15 and 19, which all give 13; a code not in the table, such as 4, gives the caller's fallback.
int32_t MapTransport(int32_t code, int32_t fallback) {
  static constexpr struct {
    int32_t transport, jex;
  } kMap[] = {{0, 0},   {2, 23},  {3, 33},  {5, 18},  {6, 35},  {8, 22},  {9, 10},  {11, 15},
              {12, 3},  {13, 14}, {14, 13}, {15, 13}, {19, 13}, {16, 34}, {17, 26}, {18, 37},
              {22, 37}, {20, 36}, {21, 36}, {23, 16}, {25, 2},  {27, 32}, {28, 32}};
  for (const auto& entry : kMap) {
    if (entry.transport == code) return entry.jex;
  }
  return fallback;
}

int32_t SendDatagram(uint8_t flags, const AddressEntry& to, const uint8_t* packet, uint32_t length) {
  // A datagram to one of our own two addresses is dropped and reported as sent. The port must
  // match too, because another client may share the address under a different port.
  for (const AddressEntry& own : gLibrary.local) {
    if (own.port == to.port && std::strncmp(own.address, to.address, 16) == 0) return 0;
  }
  const int32_t result = RtMsgDgramSend(to.address, to.port, flags, packet, length);
  return result == 0 ? 0 : MapTransport(result, kJexTransport);
}

// `which` must be 0 for the public entry or 1 for the private one; it is not checked.
void OwnAddress(int which, uint8_t* bytes, uint16_t* port) {
  const AddressEntry& entry = gLibrary.local[which];
  JexParseAddress(bytes, entry.address);
  *port = entry.port;
}

}  // namespace jex

using namespace jex;

namespace {

/// The transport slot of a server connection; the peer connection has none.
int32_t Transport(int32_t connection) {
  // Slot n serves connection n + 1, so connection 1 gives slot 0. The result is -1 for the peer
  // connection and for an index out of range.
  return connection > kJexPeerConnection && IsConnectionIndex(connection) ? connection - 1 : -1;
}

// Ends a pending connect in one of three ways: connected, accepted but with a client index at or
// beyond our limit, or refused. In the last two cases the slot is only marked for closing, since
// this runs inside a transport update; CloseGivenUp does the closing afterwards.
void OnTransportConnect(uint16_t slot, int32_t accepted, uint16_t client, uint16_t value, int32_t reason) {
  const int32_t index = slot + 1;
  ConnectionRecord* c = Connection(index);
  if (!c) return;
  int32_t result = 0;
  if (accepted && client < gLibrary.clientLimit) {
    c->ownIndex = client;
    c->joinSequence = value;
    c->state = JexState::Connected;
    c->activeClients = 1;
    AddressEntry* local = gLibrary.local;
    // Start-up gives both local entries the same address. While they still match, the public one
    // takes the address text from the transport's reply, if it has any; once they differ, later
    // connects leave it alone.
    if (std::strncmp(local[0].address, local[1].address, 16) == 0) {
      char seen[16] = {};
      if (RtMsgReplyText(slot, seen) == 0 && seen[0]) RtCopyField(local[0].address, seen, 16);
    }
    // We enter ourselves in the client table, so our own record reads like that of any other
    // active client.
    ClientRecord& own = c->clients[client];
    own.entries[0] = local[0];
    own.entries[1] = local[1];
    own.preferred = Preference::Private;
    own.active = true;
    RtClockRead(&own.lastHeard);
  } else if (accepted) {
    c->ownIndex = kJexNoClient;
    c->state = JexState::Failed;
    result = kJexOwnIndexBeyondLimit;
    reason = 1;
    c->closeTransport = true;
  } else {
    c->state = JexState::Failed;
    result = kJexConnectFailed;
    // Reasons outside 0 to 6 are reported to the callback as 1.
    if (reason < 0 || reason > 6) reason = 1;
    c->closeTransport = true;
  }
  // The callback is taken out of the record before it is called, so it runs at most once for a
  // connect, even if it causes further events.
  if (JexConnectCallback callback = std::exchange(c->onConnect, nullptr)) {
    callback(index, static_cast<int32_t>(c->state), result == 0 ? 0 : reason, result);
  }
}

// A client index at or beyond the limit is ignored, which keeps it out of the client table.
void OnTransportPeer(uint16_t slot, uint16_t client, const char* address, int32_t) {
  if (client < gLibrary.clientLimit) ClientJoins(slot + 1, client, address);
}

void OnTransportData(uint16_t slot, uint16_t source, const uint8_t* data, uint32_t length) {
  DispatchTransport(slot + 1, source, data, length);
}

// Reports the loss and leaves the record unchanged, so the callback receives the state from before
// the disconnect.
void OnTransportDisconnect(uint16_t slot, int32_t, const uint8_t*, uint32_t) {
  ConnectionRecord* c = Connection(slot + 1);
  if (c && c->onDisconnect) c->onDisconnect(slot + 1, static_cast<int32_t>(c->state), 1, 0);
}

/// Closes the transport slots that a callback gave up on while the transport was busy.
void CloseGivenUp() {
  // Starts at 1 because the peer connection has no transport slot. The flag is cleared before the
  // close, so each request closes its slot once.
  for (int index = 1; index < kJexConnections; ++index) {
    ConnectionRecord* c = Connection(index);
    if (c && c->closeTransport) {
      c->closeTransport = false;
      RtMsgClose(static_cast<uint16_t>(Transport(index)));
    }
  }
}

/// Empties the library's state. The buffer sizes are settings of their own, which start-up and close keep.
void ResetLibrary() {
  const uint32_t sendSize = gLibrary.sendSize, receiveSize = gLibrary.receiveSize;
  // Assigning a fresh Library drops the connection records and clears `started`, so pointers from
  // Connection must not be kept across this call.
  gLibrary = Library{};
  gLibrary.sendSize = sendSize;
  gLibrary.receiveSize = receiveSize;
}

// Rebuilds the record in its existing storage, so references to it stay usable and no allocation
// can fail. The record must already exist.
void ResetConnection(int32_t index) {
  ConnectionRecord& c = *gLibrary.connections[index];
  c.~ConnectionRecord();
  new (&c) ConnectionRecord();
}

/// The session and access keys that a server connection presents, each in a zero-terminated field.
using Credentials = std::array<uint8_t, sizeof ConnectionInfo::SessionKey + sizeof ConnectionInfo::AccessKey>;

/// The transport's parameters for the server that `info` names. `credentials` must last until the connect is made.
RtMsgConnectParams ServerTransport(const ConnectionInfo& info, Credentials& credentials) {
  RtMsgConnectParams transport;
  RtCopyField(transport.address, info.Address0.Address, sizeof transport.address);
  transport.port = static_cast<uint16_t>(info.Address0.Port);
  transport.world = static_cast<uint16_t>(info.WorldId);
  transport.serverPublicKey = info.ServerPublicKey;
  transport.keepAlive = kKeepAliveMs;
  transport.sendSize = gLibrary.sendSize;
  transport.receiveSize = gLibrary.receiveSize;
  // Keys are presented only when both are non-empty. Each copy leaves out the last byte of its
  // field, so the terminators come from the caller's zeroed `credentials`.
  if (info.SessionKey[0] && info.AccessKey[0]) {
    constexpr size_t kKeyText = sizeof info.SessionKey - 1;
    std::memcpy(credentials.data(), info.SessionKey, kKeyText);
    std::memcpy(credentials.data() + sizeof info.SessionKey, info.AccessKey, kKeyText);
    transport.connectData = credentials.data();
    transport.connectLength = static_cast<uint16_t>(credentials.size());
  }
  transport.onConnect = OnTransportConnect;
  transport.onPeer = OnTransportPeer;
  transport.onData = OnTransportData;
  transport.onDisconnect = OnTransportDisconnect;
  return transport;
}

/// Drives the transport of a blocking connect until the server answers, the transport fails or the time runs out.
int32_t AwaitServer(int32_t index, uint16_t slot) {
  const ConnectionRecord& c = *gLibrary.connections[index];
  const uint32_t start = NowMs();
  // The state changes through OnTransportConnect, called from within the update. The given-up slot
  // is closed before the error is looked at, so it is closed on either path.
  while (c.state == JexState::Connecting) {
    const int32_t error = RtMsgUpdateConnection(slot, true);
    CloseGivenUp();
    if (error != 0) return MapTransport(error, kJexConnectFailed);
    if (c.state != JexState::Connecting) break;
    if (NowMs() - start >= kBlockingConnectMs) return kJexConnectFailed;
    RtTimeWaitMs(1);
  }
  return c.state == JexState::Connected ? 0 : kJexConnectFailed;
}

int32_t ConnectServer(const JexConnectParams& params, const ConnectionInfo& info, JexResult* result) {
  // An address server named in the second address is remembered for the whole library, whether or
  // not this connect succeeds.
  if (info.Address1.AddressType == static_cast<int32_t>(JexAddressKind::AddressServer)) {
    gLibrary.addressServer.kind = static_cast<uint32_t>(JexAddressKind::AddressServer);
    RtCopyField(gLibrary.addressServer.address, info.Address1.Address, sizeof gLibrary.addressServer.address);
    gLibrary.addressServer.port = static_cast<uint16_t>(info.Address1.Port);
  }
  Credentials credentials{};
  const RtMsgConnectParams transport = ServerTransport(info, credentials);
  uint16_t slot = 0;
  if (const int32_t error = RtMsgConnect(&slot, &transport); error != 0) {
    // No record exists yet, so the callback gets -1 as its connection.
    if (params.onConnect) params.onConnect(-1, static_cast<int32_t>(JexState::Failed), 1, kJexConnectFailed);
    result->error = MapTransport(error, kJexConnectFailed);
    return result->error;
  }
  const int32_t index = slot + 1;
  // The transport may hand out a slot that has no record here; it is closed again at once.
  if (index >= kJexConnections) {
    RtMsgClose(slot);
    result->error = kJexBadConnection;
    return result->error;
  }
  // Clears what an earlier use of this index left behind. State and callbacks are filled in before
  // any update below can deliver the server's answer.
  ResetConnection(index);
  ConnectionRecord& c = *gLibrary.connections[index];
  c.onConnect = params.onConnect;
  c.onDisconnect = params.onDisconnect;
  c.onClientJoined = params.onClientJoined;
  c.onClientLeft = params.onClientLeft;
  c.world = static_cast<uint32_t>(info.WorldId);
  c.state = JexState::Connecting;
  RtCopyField(c.serverAddress, info.Address0.Address, sizeof c.serverAddress);
  result->connection = index;
  // With a callback the connect completes in later updates; without one it blocks here.
  result->error = params.onConnect ? 0 : AwaitServer(index, slot);
  // A failed blocking connect empties its record again, although `result->connection` still names
  // the index.
  if (result->error) JexDisconnect(index);
  return result->error;
}

// Class and type each travel in one byte, which sets the upper limit on the type. Empty messages
// are refused as well.
int32_t CheckSend(int32_t messageClass, int32_t type, int32_t length, const void* data) {
  if (messageClass < 0 || messageClass >= kJexClasses || type < 0 || type > 255 || length <= 0 || !data) {
    return kJexBadArgument;
  }
  return 0;
}

// Sends straight to clients' addresses, with class and type in the first two bytes. Messages over
// kJexDatagramLimit are refused here, as only SendTransport splits them.
int32_t SendDatagrams(uint8_t flags, ConnectionRecord& c, int32_t destination, uint8_t messageClass, uint8_t type,
                      int32_t length, const void* data) {
  if (length > kJexDatagramLimit) return kJexSendFailed;
  uint8_t packet[2 + kJexDatagramLimit];
  packet[0] = messageClass;
  packet[1] = type;
  std::memcpy(packet + 2, data, static_cast<size_t>(length));
  const auto size = static_cast<uint32_t>(length + 2);
  if (destination == kJexAllClients) {
    bool failed = false;
    for (uint32_t client = 0; client < gLibrary.clientLimit; ++client) {
      const ClientRecord& record = c.clients[client];
      // A broadcast skips ourselves, clients whose address is not settled and those that do not
      // take broadcasts. One failed send does not stop the rest; it only turns the final result
      // into an error.
      if (client == c.ownIndex || !record.Settled() || !(record.flags & kReceivesBroadcasts)) continue;
      if (SendDatagram(flags, record.Preferred(), packet, size) != 0) failed = true;
    }
    return failed ? kJexSendFailed : 0;
  }
  if (destination == kJexServer) {
    uint8_t bytes[4];
    if (JexParseAddress(bytes, c.serverAddress) != 0) return kJexSendFailed;
    AddressEntry server;
    JexFormatAddress(server.address, bytes);
    server.port = gLibrary.defaultPort;
    return SendDatagram(flags, server, packet, size) == 0 ? 0 : kJexSendFailed;
  }
  if (destination < 0 || static_cast<uint32_t>(destination) >= gLibrary.clientLimit) return kJexSendFailed;
  const ClientRecord& record = c.clients[destination];
  // Ourselves or an unsettled client count as success with nothing sent, so 0 does not prove that
  // a datagram left.
  if (static_cast<uint32_t>(destination) == c.ownIndex || !record.Settled()) return 0;
  return SendDatagram(flags, record.Preferred(), packet, size) == 0 ? 0 : kJexSendFailed;
}

// Sends through the server's slot: in one packet up to kJexPacketLimit bytes, above that as
// numbered fragments. The connection must have both a record and a transport slot.
int32_t SendTransport(uint8_t flags, int32_t connection, int32_t destination, uint8_t messageClass, uint8_t type,
                      int32_t length, const void* data) {
  ConnectionRecord& c = *Connection(connection);
  const auto slot = static_cast<uint16_t>(Transport(connection));
  uint16_t target = static_cast<uint16_t>(destination);
  if (destination == kJexAllClients) target = kRtMsgAllClients;
  // A message to our own index is dropped and reported as sent.
  if (destination != kJexServer && destination != kJexAllClients && static_cast<uint32_t>(destination) == c.ownIndex) {
    return 0;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint8_t packet[2 + kJexPacketLimit];
  if (length <= kJexPacketLimit) {
    packet[0] = messageClass;
    packet[1] = type;
    std::memcpy(packet + 2, bytes, static_cast<size_t>(length));
    const int32_t error = RtMsgSend(slot, target, flags, packet, static_cast<uint32_t>(length + 2));
    if (error != 0) {
      host::Printf("SendPacket error sending message, msg error code = %d\n", error);
      return kJexSendFailed;
    }
    return 0;
  }
  const auto total = static_cast<uint32_t>(length);
  // A length that is an exact multiple of kJexFragmentData gets one more piece without data: twice
  // that size gives a count of 3, and the last piece has length 0.
  const uint32_t count = (total + kJexFragmentData) / kJexFragmentData;
  // Runs from 0 to 7 and back to 0, shared by all connections. Every fragment of one message
  // carries the same number.
  gLibrary.fragmentSequence = static_cast<uint8_t>((gLibrary.fragmentSequence + 1) & 7);
  for (uint32_t index = 0; index < count; ++index) {
    const uint32_t offset = index * kJexFragmentData;
    const uint32_t piece = std::min<uint32_t>(kJexFragmentData, total - offset);
    // Each fragment is a system message with a 22-byte header: the original class and type, then
    // piece size, count, index, sequence, total length and offset. `packet` must therefore have
    // room for 22 + kJexFragmentData bytes.
    packet[0] = static_cast<uint8_t>(JexClass::System);
    packet[1] = static_cast<uint8_t>(gLibrary.systemTypes[static_cast<int>(System::Fragment)]);
    packet[2] = messageClass;
    packet[3] = type;
    host::StoreScalar<uint16_t>(packet + 4, static_cast<uint16_t>(piece));
    host::StoreScalar<uint16_t>(packet + 6, static_cast<uint16_t>(count));
    host::StoreScalar<uint16_t>(packet + 8, static_cast<uint16_t>(index));
    packet[10] = gLibrary.fragmentSequence;
    packet[11] = packet[12] = packet[13] = 0;
    host::StoreScalar<uint32_t>(packet + 14, total);
    host::StoreScalar<uint32_t>(packet + 18, offset);
    if (piece) std::memcpy(packet + 22, bytes + offset, piece);
    const int32_t error = RtMsgSend(slot, target, flags, packet, 22 + piece);
    // A failure stops here, with the earlier fragments already handed to the transport.
    if (error != 0) {
      host::Printf("SendPacket error sending message, msg error code = %d\n", error);
      return kJexSendFailed;
    }
  }
  return 0;
}

// Runs the transport of every live server connection and then the datagram port if it is open. An
// error does not stop the pass: each is stored in its own place for JexGetErrorInfo, and the last
// one is returned.
int32_t ReceivePass() {
  int32_t last = 0;
  gLibrary.errors = {};
  for (int index = 1; index < kJexConnections; ++index) {
    ConnectionRecord* c = Connection(index);
    if (!c || (c->state != JexState::Connected && c->state != JexState::Connecting)) continue;
    const int32_t error = RtMsgUpdateConnection(static_cast<uint16_t>(Transport(index)), true);
    CloseGivenUp();
    if (error != 0) {
      last = MapTransport(error, kJexTransport);
      gLibrary.errors.connection[index] = last;
    }
  }
  if (gLibrary.peerPortOpen) {
    const int32_t error = RtMsgDgramUpdate(true);
    if (error != 0) {
      last = MapTransport(error, kJexTransport);
      gLibrary.errors.datagram = last;
    }
  }
  return last;
}

}  // namespace

namespace jex {

// Turns the internal message kind into the type number held in `systemTypes`, so it works only
// after RegisterSystemTypes has run at start-up.
int32_t SendSystem(System type, uint8_t flags, int32_t connection, int32_t destination, const void* data,
                   int32_t length) {
  return JexSendSystem(flags, connection, destination,
                       static_cast<int32_t>(gLibrary.systemTypes[static_cast<int>(type)]), length, data);
}

}  // namespace jex

// Only fills in defaults; JexStartMessageClient does the actual start.
int32_t JexInitialize(JexStartupParams* params) {
  if (!params) return kJexBadArgument;
  *params = {};
  return 0;
}

int32_t JexStartMessageClient(const JexStartupParams* params, JexResult* result) {
  if (!result) return kJexBadArgument;
  result->version = kJexRecordVersion;
  result->error = kJexTransportStartup;
  RtCopyField(result->text, kJexVersionText, sizeof result->text);
  if (!params || params->version != kJexRecordVersion || params->clientLimit > kJexMaxClients) {
    // A wrong record version is told apart only in `result->error`; the return value is
    // kJexBadArgument for each refusal here.
    result->error = params && params->version != kJexRecordVersion ? kJexVersion : kJexBadArgument;
    return kJexBadArgument;
  }
  Library& lib = gLibrary;
  // A second start succeeds without looking at the new parameters; JexClose has to come first for
  // them to take effect.
  if (lib.started) {
    result->error = 0;
    return 0;
  }
  ResetLibrary();
  lib.started = true;
  for (auto& connection : lib.connections) {
    connection = RtMake<ConnectionRecord>();
    if (!connection) {
      // Drops the records made so far and clears `started`, so the start can be tried again.
      ResetLibrary();
      result->error = kJexNoMemory;
      return kJexNoMemory;
    }
  }
  lib.clientLimit = params->clientLimit;
  lib.applicationId = params->applicationId;
  lib.dispatch = RtBuffer(kDispatchBuffer);
  lib.clientTables = RtMake<ClientTables>();
  ResetObjects();
  RegisterSystemTypes();
  ResetPings();
  if (const int32_t error = RtMsgStartup(params->ownKeyBlock); error != 0) {
    host::Printf("msg client startup failed, msg error code = %d\n", error);
    ResetLibrary();
    result->error = kJexTransportStartup;
    return kJexTransportStartup;
  }
  char local[kPsSockLocalAddressText] = {};
  // A missing local address is only logged, and start-up goes on.
  if (const int32_t error = RtMsgLocalAddress(local); error != 0) {
    host::Printf("get local IP failed, msg error code = %d\n", error);
  }
  lib.defaultPort = static_cast<uint16_t>(params->localPort ? params->localPort : kJexDefaultPort);
  // Both entries start with the same address and port. OnTransportConnect uses that equality to
  // tell that the public address is still to be learnt.
  for (int which = 0; which < 2; ++which) {
    lib.local[which].kind = static_cast<uint32_t>(which == 0 ? JexAddressKind::Public : JexAddressKind::Private);
    RtCopyField(lib.local[which].address, local, 16);
    lib.local[which].port = lib.defaultPort;
  }
  // Makes the first JexUpdate add only the time since start-up to `netClock`.
  lib.lastUpdateMs = NowMs();
  result->error = 0;
  return 0;
}

// `text` must have room for the whole version text and its terminator.
int32_t JexGetVersion(char* text) {
  if (!text) return kJexBadArgument;
  std::strcpy(text, kJexVersionText);
  return 0;
}

// `text` must hold 48 bytes.
int32_t JexGetBuildTime(char* text) {
  if (!text) return kJexBadArgument;
  char stamp[32] = {};
  PsSockBuildStamp(stamp, sizeof stamp);
  std::snprintf(text, 48, "Time of build: %s", stamp);
  return 0;
}

// The version must be filled in, as JexConnect refuses any other value.
int32_t JexInitConnectParams(JexConnectParams* params) {
  if (!params) return kJexBadArgument;
  *params = {};
  params->version = kJexRecordVersion;
  params->world = 1;
  return 0;
}

int32_t JexConnect(const JexConnectParams* params, JexResult* result) {
  if (!result) return kJexBadArgument;
  result->version = kJexRecordVersion;
  result->error = kJexConnectFailed;
  if (!params) return result->error = kJexBadArgument;
  if (params->version != kJexRecordVersion) return result->error = kJexVersion;
  if (!gLibrary.started) return result->error = kJexNotStarted;
  // Works on a copy, so the caller's parameters stay as they were.
  ConnectionInfo info = params->info;
  // Kind 0 means that the caller filled the plain fields instead of `info`, so a server connect is
  // built from them. The optional pointers are read in full: 64 bytes for the public key and 16
  // for each credential.
  if (info.Kind == 0) {
    info = {};
    info.Kind = static_cast<int32_t>(JexConnectKind::Server);
    info.Address0.AddressType = static_cast<int32_t>(JexAddressKind::Public);
    RtCopyField(info.Address0.Address, params->serverAddress, 16);
    info.Address0.Port = static_cast<int32_t>(params->serverPort);
    info.WorldId = static_cast<int32_t>(params->world);
    if (params->serverPublicKey) std::memcpy(info.ServerPublicKey, params->serverPublicKey, 64);
    if (params->firstCredential) std::memcpy(info.SessionKey, params->firstCredential, 16);
    if (params->secondCredential) std::memcpy(info.AccessKey, params->secondCredential, 16);
  }
  // Ends both keys after 16 characters, also when the caller supplied `info` with all 17 bytes
  // filled.
  info.SessionKey[16] = info.AccessKey[16] = 0;
  if (info.Kind == static_cast<int32_t>(JexConnectKind::Server)) return ConnectServer(*params, info, result);
  if (info.Kind == static_cast<int32_t>(JexConnectKind::Join)) return JoinSession(*params, info, result);
  return result->error = kJexBadArgument;
}

int32_t JexSetConnectionMode(int32_t connection, int32_t mode) {
  if (!IsConnectionIndex(connection)) return kJexBadArgument;
  ConnectionRecord* c = Connection(connection);
  // Without a running library the mode is not stored, yet the result is 0.
  if (!gLibrary.started || !c) return 0;
  if (mode == kJexThroughServer) {
    c->datagramMode = false;
  } else if (mode == kJexDatagrams) {
    // Datagrams need the open peer port; JexSend reads the flag set here to choose the route.
    if (!gLibrary.peerPortOpen) return kJexNotPossible;
    c->datagramMode = true;
  } else {
    return kJexNotAllowed;
  }
  return 0;
}

int32_t JexSend(uint8_t flags, int32_t connection, int32_t destination, int32_t messageClass, int32_t type,
                int32_t length, const void* data) {
  if (const int32_t error = CheckSend(messageClass, type, length, data); error != 0) return error;
  if (!IsConnectionIndex(connection)) return kJexBadConnection;
  if (!gLibrary.started) return kJexNotStarted;
  // Start-up creates a record for every index, so the checks above make this dereference valid.
  ConnectionRecord& c = *Connection(connection);
  const auto cls = static_cast<uint8_t>(messageClass);
  const auto t = static_cast<uint8_t>(type);
  if (connection == kJexPeerConnection || c.datagramMode) {
    return SendDatagrams(flags, c, destination, cls, t, length, data);
  }
  return SendTransport(flags, connection, destination, cls, t, length, data);
}

int32_t JexSendApp(uint8_t flags, int32_t connection, int32_t destination, int32_t type, int32_t length,
                   const void* data) {
  return JexSend(flags, connection, destination, static_cast<int32_t>(JexClass::App), type, length, data);
}

int32_t JexSendSystem(uint8_t flags, int32_t connection, int32_t destination, int32_t type, int32_t length,
                      const void* data) {
  return JexSend(flags, connection, destination, static_cast<int32_t>(JexClass::System), type, length, data);
}

int32_t JexSendToSet(uint8_t flags, int32_t connection, int32_t messageClass, int32_t type, int32_t length,
                     const void* data, const JexClientSet* set) {
  if (const int32_t error = CheckSend(messageClass, type, length, data); error != 0) return error;
  if (!set || set->highest < set->lowest) return kJexBadArgument;
  ConnectionRecord* c = Connection(connection);
  if (!c) return kJexBadConnection;
  bool failed = false;
  // The range is cut to the clients that exist, which keeps the bit lookup within the limit.
  // Client 10 is bit 2 of byte 1.
  const int32_t lowest = std::max(set->lowest, 0);
  const int32_t highest = std::min<int32_t>(set->highest, static_cast<int32_t>(gLibrary.clientLimit) - 1);
  for (int32_t client = lowest; client <= highest; ++client) {
    // Ourselves and clients without member information are passed over, so a set of only such
    // clients gives 0 with nothing sent.
    if (!(set->bits[client / 8] & (1 << (client % 8))) || static_cast<uint32_t>(client) == c->ownIndex) continue;
    if (!HasMemberInfo(connection, static_cast<uint32_t>(client))) continue;
    if (JexSend(flags, connection, client, messageClass, type, length, data) != 0) failed = true;
  }
  return failed ? kJexSendFailed : 0;
}

int32_t JexSendToMatching(uint8_t flags, int32_t connection, int32_t messageClass, int32_t type, int32_t length,
                          const void* data, JexClientPredicate predicate) {
  if (const int32_t error = CheckSend(messageClass, type, length, data); error != 0) return error;
  ConnectionRecord* c = Connection(connection);
  if (!c || !predicate) return kJexBadArgument;
  JexClientSet set;
  // Starts past the last valid index, so the first match lowers it.
  set.lowest = static_cast<int32_t>(gLibrary.clientLimit);
  for (uint32_t client = 0; client < gLibrary.clientLimit; ++client) {
    if (client == c->ownIndex || !HasMemberInfo(connection, client)) continue;
    if (predicate(static_cast<int32_t>(client), static_cast<int32_t>(c->ownIndex)) == 0) continue;
    set.bits[client / 8] = static_cast<uint8_t>(set.bits[client / 8] | 1 << client % 8);
    set.lowest = std::min(set.lowest, static_cast<int32_t>(client));
    set.highest = std::max(set.highest, static_cast<int32_t>(client));
  }
  // A predicate that names nobody leaves an empty set, which JexSendToSet refuses.
  return JexSendToSet(flags, connection, messageClass, type, length, data, &set);
}

int32_t JexUpdate() {
  Library& lib = gLibrary;
  if (!lib.started) return kJexNotStarted;
  lib.protocolError = false;
  // Traffic comes first, so the upkeep below works on current records. On an error the upkeep is
  // skipped and `lastUpdateMs` stays: after updates at 1000 and a failed one at 1016, a good one
  // at 1033 adds all 33 ms to `netClock`.
  if (const int32_t error = ReceivePass(); error != 0) return error;
  if (lib.protocolError) return kJexMalformed;
  const uint32_t now = NowMs();
  lib.netClock += now - lib.lastUpdateMs;
  lib.lastUpdateMs = now;
  SessionProbing();
  ObjectUpdate();
  PingUpkeep();
  SessionLiveness();
  ProbeUpdate();
  SessionJoins();
  return 0;
}

// Leaves a connection and empties its record, even when closing the transport slot fails; that
// error is still returned. Leaving the peer connection blocks for at least kLeaveDrainMs.
int32_t JexDisconnect(int32_t connection) {
  if (!IsConnectionIndex(connection)) return kJexBadArgument;
  ConnectionRecord* c = Connection(connection);
  if (!gLibrary.started || !c) return 0;
  int32_t result = 0;
  if (c->state == JexState::Connected || c->state == JexState::Connecting) {
    if (connection == kJexPeerConnection) {
      // Without a valid index of our own there is nobody to announce as leaving, so no notice is
      // sent.
      if (c->ownIndex < kJexMaxClients) {
        const uint8_t leave[2] = {0, static_cast<uint8_t>(c->ownIndex)};
        for (uint32_t client = 0; client < gLibrary.clientLimit; ++client) {
          if (client != c->ownIndex && c->clients[client].Settled()) {
            SendSystem(System::Leave, kNoticeFlags, kJexPeerConnection, static_cast<int32_t>(client), leave, 2);
          }
        }
      }
      // The notices need a running transport to get out, so it is driven for 500 ms before the
      // peers are dropped.
      const uint32_t start = NowMs();
      while (NowMs() - start < kLeaveDrainMs) {
        RtMsgUpdate(false);
        RtTimeWaitMs(1);
      }
      for (uint32_t client = 0; client < gLibrary.clientLimit; ++client) {
        if (client != c->ownIndex) DropTransportPeers(kJexPeerConnection, client);
      }
      gLibrary.sessionHost = kJexNoClient;
    } else {
      if (gLibrary.peerPortOpen) {
        for (uint32_t client = 0; client < gLibrary.clientLimit; ++client) {
          if (client != c->ownIndex) DropTransportPeers(connection, client);
        }
      }
      const int32_t error = RtMsgClose(static_cast<uint16_t>(Transport(connection)));
      if (error != 0) result = MapTransport(error, kJexTransport);
    }
  } else if (connection != kJexPeerConnection && c->state == JexState::Failed) {
    // A failed connect may still have a slot. Its close result is ignored, as the connection never
    // worked.
    RtMsgClose(static_cast<uint16_t>(Transport(connection)));
  }
  ResetConnection(connection);
  return result;
}

int32_t JexClose() {
  Library& lib = gLibrary;
  if (!lib.started) return kJexNotStarted;
  StopProbeService();
  // Connections end before RtMsgShutdown because JexDisconnect still sends through the transport.
  // ResetLibrary comes last, since it drops the records used here.
  for (int index = 0; index < kJexConnections; ++index) {
    if (Connection(index)->state == JexState::Connected) JexDisconnect(index);
  }
  ResetObjects();
  lib.peerPortOpen = false;
  const int32_t error = RtMsgShutdown();
  ResetLibrary();
  return error == 0 ? 0 : MapTransport(error, kJexTransport);
}

int32_t JexGetErrorInfo(JexErrorInfo* info) {
  if (!info) return kJexMissing;
  // The caller must set `size` before the call. The copy overwrites it, so it is written again
  // afterwards.
  if (info->size != sizeof(JexErrorInfo)) return kJexRecordSize;
  *info = gLibrary.errors;
  info->size = sizeof(JexErrorInfo);
  return 0;
}

int32_t JexGetTime(uint32_t* ms) {
  if (!ms) return kJexBadArgument;
  *ms = NowMs();
  return 0;
}

int32_t JexGetLocalAddress(char* text) {
  if (!gLibrary.started) return kJexNotStarted;
  if (!text) return kJexBadArgument;
  // Copies 16 bytes of the public entry, which can change from the machine's own address to the
  // one learnt during a connect.
  std::memcpy(text, gLibrary.local[0].address, 16);
  return 0;
}

int32_t JexGetOwnClientIndex(uint32_t* index, int32_t connection) {
  if (!gLibrary.started) return kJexNotStarted;
  if (!index || !IsConnectionIndex(connection)) return kJexBadArgument;
  *index = Connection(connection)->ownIndex;
  return 0;
}

// Works before start-up too, when it gives kJexNoRecord.
int32_t JexGetConnectionState(uint32_t* state, int32_t connection) {
  if (!state || !IsConnectionIndex(connection)) return kJexBadArgument;
  const ConnectionRecord* c = Connection(connection);
  *state = c ? static_cast<uint32_t>(c->state) : kJexNoRecord;
  return 0;
}

int32_t JexCountClients(uint32_t* count, int32_t connection) {
  if (!count || !IsConnectionIndex(connection)) return kJexBadArgument;
  const ConnectionRecord* c = Connection(connection);
  *count = c ? c->activeClients : 0;
  return 0;
}

int32_t JexGetClientAddress(char* text, int32_t connection, int32_t client) {
  if (!text || !IsConnectionIndex(connection) || !Connection(connection)) return kJexBadArgument;
  if (client < 0 || static_cast<uint32_t>(client) >= gLibrary.clientLimit) return kJexOutOfRange;
  const ClientRecord& record = Connection(connection)->clients[client];
  // A client within the limit is also reported as out of range while it is inactive or its address
  // is not settled.
  if (!record.active || !record.Settled()) return kJexOutOfRange;
  std::memcpy(text, record.Preferred().address, 16);
  return 0;
}

int32_t JexGetConnectionToken(uint8_t* token, int32_t connection) {
  if (!token || !IsConnectionIndex(connection) || !Connection(connection)) return kJexBadArgument;
  std::memcpy(token, Connection(connection)->token, 16);
  return 0;
}

int32_t JexParseAddress(uint8_t* bytes, const char* text) {
  if (!bytes || !text) return kJexMissing;
  // Looks at no more than 16 bytes; a text that fills them all without a terminator has length 16
  // and is refused below.
  const std::string_view view(text, strnlen(text, 16));
  if (view.empty()) return kJexBadArgument;
  if (std::count(view.begin(), view.end(), '.') < 3 || view.size() > 15) return kJexMissing;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    const size_t dot = part < 3 ? view.find('.', at) : view.size();
    unsigned value = 0;
    for (size_t i = at; i < dot && view[i] >= '0' && view[i] <= '9'; ++i) value = value * 10 + (view[i] - '0');
    bytes[part] = static_cast<uint8_t>(value);
    at = dot + 1;
  }
  return 0;
}

int32_t JexFormatAddress(char* text, const uint8_t* bytes) {
  if (!text || !bytes) return kJexMissing;
  std::snprintf(text, 16, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return 0;
}

// Can be called before start-up, because ResetLibrary keeps both sizes. They are read when a
// server connect is prepared, so existing connections are not changed here.
int32_t JexSetBufferSizes(uint32_t sendSize, uint32_t receiveSize) {
  gLibrary.sendSize = sendSize;
  gLibrary.receiveSize = receiveSize;
  return 0;
}
