/*
 * Builds and keeps a session of consoles that talk directly to each other, all in the one peer
 * connection record. A joiner puts the host in its client table and probes it; the host stores the
 * joiner and describes each member to the other, and members then probe one another to learn which
 * address works. Once no client is untested the joiner becomes a member and announces itself, and
 * ClientJoins and ClientLeaves keep the table from then on. SessionUpdate drives probing, liveness
 * and joining, and has to run regularly, while the Handle functions react to messages in between.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "host/base/Bytes.h"
#include "vorn/online/RtKeyStore.h"
#include "vorn/online/jex/JexInternal.h"
#include "vorn/online/transport/RtMsg.h"

namespace jex {
namespace {

// A client gets 51 rounds of probes, since the count is tested with > before each round. The first
// goes out after 300 ms and the last after 15300 ms, so the client is given up after 15600 ms at
// the earliest.
constexpr uint32_t kProbePeriodMs = 300;
constexpr uint32_t kMaxProbes = 50;
constexpr uint32_t kSilenceMs = 30000;
constexpr uint32_t kPeerTimeoutMs = 45000;
constexpr uint32_t kBlockingJoinMs = 30000;
constexpr uint32_t kLivenessPingMs = 4000;
constexpr uint8_t kProbeFlags = kJexUrgent;
// Travels in the refusal message and reaches the refused joiner's connect callback as the reason,
// apart from kJoinFailed.
constexpr uint32_t kRefusedFull = 4;
/// The reason a join that failed on this side gives its connect callback.
constexpr int32_t kJoinFailed = 1;

uint32_t ElapsedMs(const RtTimeValue& since) {
  uint32_t ms = 0;
  RtTimeElapsedMs(&since, &ms);
  return ms;
}

ConnectionRecord& Peer() { return *Connection(kJexPeerConnection); }

// Rebuilds the record in its place, so references to it stay usable but all fields are back at
// their defaults. Callbacks, indices and state must therefore be set after this call.
void ResetPeerConnection() {
  ConnectionRecord& c = Peer();
  c.~ConnectionRecord();
  new (&c) ConnectionRecord();
}

NetworkAddress ToNetwork(const AddressEntry& entry) {
  NetworkAddress address;
  address.AddressType = static_cast<int32_t>(entry.kind);
  std::memcpy(address.Address, entry.address, 16);
  address.Port = entry.port;
  return address;
}

AddressEntry FromBytes(uint32_t kind, const uint8_t* bytes, uint16_t port) {
  AddressEntry entry;
  entry.kind = kind;
  JexFormatAddress(entry.address, bytes);
  entry.port = port;
  return entry;
}

// Compares the kind as well, so it does not suit LastSender, which calls every address public.
bool SameEntry(const AddressEntry& a, const AddressEntry& b) {
  return a.kind == b.kind && a.port == b.port && std::strncmp(a.address, b.address, 16) == 0;
}

// Entry 0 is the public address and entry 1 the private one, here as in all client records. Both
// must match in address, port and kind for a description to mean this console.
bool IsOwn(const AddressEntry entries[2]) {
  const Library& lib = Lib();
  return SameEntry(entries[0], lib.local[0]) && SameEntry(entries[1], lib.local[1]);
}

/// The bytes of a session message: addresses as four bytes in network order, then ports, little-endian.
void PutAddresses(uint8_t* target, const AddressEntry& priv, const AddressEntry& pub) {
  // The twelve bytes are the private address at 0, the public one at 4, the private port at 8 and
  // the public port at 10. HandleProbe and HandlePeerDescription read them back at these offsets.
  JexParseAddress(target, priv.address);
  JexParseAddress(target + 4, pub.address);
  host::StoreScalar<uint16_t>(target + 8, priv.port);
  host::StoreScalar<uint16_t>(target + 10, pub.port);
}

// Sixteen bytes: the addresses, then connection, client index, session host and player limit at 12
// to 15. HandlePeerDescription is the reader, so both must change together.
void Describe(uint8_t* out, uint32_t client) {
  const ConnectionRecord& c = Peer();
  const ClientRecord& record = c.clients[client];
  PutAddresses(out, record.entries[1], record.entries[0]);
  out[12] = kJexPeerConnection;
  out[13] = static_cast<uint8_t>(client);
  out[14] = static_cast<uint8_t>(Lib().sessionHost);
  out[15] = static_cast<uint8_t>(Lib().playerLimit);
}

/// Sends a system message straight to an address that may belong to no client: at most a client-joined notice.
void SendTo(System type, uint8_t flags, const AddressEntry& to, const uint8_t* data, uint32_t length) {
  constexpr uint32_t kLargest = 72;
  uint8_t packet[2 + kLargest];
  // A longer message is dropped without a word to the caller, as it would not fit behind the two
  // type bytes.
  if (length > kLargest) return;
  packet[0] = static_cast<uint8_t>(JexClass::System);
  packet[1] = static_cast<uint8_t>(Lib().systemTypes[static_cast<int>(type)]);
  std::memcpy(packet + 2, data, length);
  SendDatagram(flags, to, packet, 2 + length);
}

// The source of the datagram being handled, so it has meaning only while a message is processed.
// Its kind is set to public whatever the address really is.
AddressEntry LastSender() {
  AddressEntry entry;
  entry.kind = static_cast<uint32_t>(JexAddressKind::Public);
  std::memcpy(entry.address, Lib().lastSender, 16);
  entry.port = Lib().lastSenderPort;
  return entry;
}

// Decides which of a client's two addresses to use: the one its datagram just came from. If both
// entries are the same, the public one wins; if neither matches, the preference stays as it was.
void Settle(ClientRecord& record) {
  const AddressEntry sender = LastSender();
  for (int which = 0; which < 2; ++which) {
    const AddressEntry& entry = record.entries[which];
    if (entry.Set() && entry.port == sender.port && std::strncmp(entry.address, sender.address, 16) == 0) {
      record.preferred = which == 0 ? Preference::Public : Preference::Private;
      return;
    }
  }
}

bool IsMember(const ClientRecord& record) { return record.active && record.BothSet(); }

// Needs a connected state, so a host whose session is still pending does not yet answer joiners.
bool IsHost() {
  const ConnectionRecord& c = Peer();
  return c.ownIndex < kJexMaxClients && Lib().sessionHost == c.ownIndex && c.state == JexState::Connected;
}

// Tells one client who this console is: own index, address and 64 bytes of key data, followed by
// its flags in a second message.
void SendClientJoined(uint32_t client) {
  ConnectionRecord& c = Peer();
  const ClientRecord& record = c.clients[client];
  uint8_t notice[72] = {};
  notice[0] = kJexPeerConnection;
  notice[1] = static_cast<uint8_t>(c.ownIndex);
  const int kind = record.preferred == Preference::Public ? 0 : 1;
  // Gives the own address of the kind by which the client is reached, because a receiver that does
  // not know the sender yet compares this address with the source of the datagram.
  JexParseAddress(notice + 2, Lib().local[kind].address);
  uint8_t block[128] = {};
  RtKeyBlockGet(0, block);
  std::memcpy(notice + 8, block, 64);
  SendSystem(System::ClientJoined, kNoticeFlags, kJexPeerConnection, static_cast<int32_t>(client), notice, 72);
  const uint8_t flags = c.ownIndex < kJexMaxClients ? c.clients[c.ownIndex].flags : 0;
  SendSystem(System::Flags, kNoticeFlags, kJexPeerConnection, static_cast<int32_t>(client), &flags, 1);
}

// Takes the lowest index that is in the session, this console included. Consoles with the same
// table thus arrive at the same host without exchanging a message: if 0 leaves 1, 3 and 4, the
// host is 1.
void ChooseNewHost() {
  const ConnectionRecord& c = Peer();
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    const ClientRecord& record = c.clients[client];
    if ((record.active || client == c.ownIndex) && record.BothSet()) {
      Lib().sessionHost = client;
      if (Lib().onHostChanged) Lib().onHostChanged(kJexPeerConnection, static_cast<int32_t>(client));
      return;
    }
  }
  Lib().sessionHost = kJexNoClient;
}

// Completes a join on the joiner's side. The rescan it asks for lets Rescan announce this console
// to the clients that are already settled.
void BecomeMember() {
  ConnectionRecord& c = Peer();
  ClientRecord& own = c.clients[c.ownIndex];
  own.preferred = Preference::Private;
  own.active = true;
  RtClockRead(&own.lastHeard);
  ++c.activeClients;
  ++c.joinSequence;
  RtKeySetOwnIndex(kRtLocalContext, c.ownIndex);
  c.state = JexState::Connected;
  Lib().rescan = true;
  // The callback is taken out of the record before the call, so it reports the connection only
  // once.
  if (JexConnectCallback callback = std::exchange(c.onConnect, nullptr)) {
    callback(kJexPeerConnection, static_cast<int32_t>(JexState::Connected), 0, 0);
  }
}

/// A joining console that has its index becomes a member once nobody is left untested.
void FinishJoin() {
  ConnectionRecord& c = Peer();
  // The host sends the joiner's own description last, after those of the other members, so the own
  // index normally arrives when the members to be tested are already in the table.
  if (c.state != JexState::Connecting || c.ownIndex >= kJexMaxClients) return;
  if (Lib().hostedPending) return;
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    if (client == c.ownIndex) continue;
    const ClientRecord& record = c.clients[client];
    if (!record.BothSet()) continue;
    if (record.preferred == Preference::Untested) return;
    if (record.preferred == Preference::Unreachable) {
      JoinFails(kJoinFailed);
      return;
    }
  }
  BecomeMember();
}

// Probes both addresses of every client that is not yet a settled, active member, and gives up on
// those that have used up their rounds.
void ProbeClients() {
  ConnectionRecord& c = Peer();
  if (c.state == JexState::Idle) return;
  uint8_t probe[12];
  PutAddresses(probe, Lib().local[1], Lib().local[0]);
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    ClientRecord& record = c.clients[client];
    if (client == c.ownIndex || !record.BothSet()) continue;
    // A client that is settled but not active is still probed, as the other side may need the
    // probe to settle on an address for this console.
    if (record.preferred != Preference::Untested && record.active) continue;
    // The probe timer starts when the client is added, so that its first probe too waits a period.
    if (ElapsedMs(record.probeTimer) < kProbePeriodMs) continue;
    if (record.probeCount > kMaxProbes) {
      record.preferred = Preference::Unreachable;
      // The transport peers go first because the call reads the addresses that are cleared next.
      // The mark for unreachable stays in the emptied record, where JexGetClientState finds it
      // until the slot is used again.
      DropTransportPeers(kJexPeerConnection, client);
      record.entries[0] = record.entries[1] = {};
      continue;
    }
    // Both addresses are tried in each round; the receiver settles on the one from which a probe
    // gets through.
    for (const AddressEntry& entry : record.entries) SendTo(System::Probe, kProbeFlags, entry, probe, sizeof probe);
    ++record.probeCount;
    RtClockRead(&record.probeTimer);
  }
}

void Rescan() {
  ConnectionRecord& c = Peer();
  if (!Lib().rescan || c.state != JexState::Connected) return;
  // Cleared before the loop, so a rescan asked for by a join callback is kept for the next update.
  Lib().rescan = false;
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    const ClientRecord& record = c.clients[client];
    if (client != c.ownIndex && record.Settled() && !record.active && record.BothSet()) {
      ClientJoins(kJexPeerConnection, client, nullptr);
    }
  }
}

// Looks for a silent neighbour on each call, and pings the other members every four seconds.
void Liveness() {
  ConnectionRecord& c = Peer();
  if (c.state != JexState::Connected || c.ownIndex >= kJexMaxClients) return;
  // Each member watches only the next active one below it, wrapping at the end, so that one
  // console reports a loss and not all. With members 0, 2 and 5, member 5 watches 2, 2 watches 0,
  // and 0 watches 5.
  for (uint32_t step = 1; step < kJexMaxClients; ++step) {
    const uint32_t client = (c.ownIndex + kJexMaxClients - step) % kJexMaxClients;
    const ClientRecord& record = c.clients[client];
    if (!record.active || client == c.ownIndex) continue;
    if (ElapsedMs(record.lastHeard) > kSilenceMs) ClientLeaves(kJexPeerConnection, client, 0, true);
    break;
  }
  const uint32_t now = NowMs();
  if (now - Lib().lastLivenessPing < kLivenessPingMs) return;
  Lib().lastLivenessPing = now;
  // In an object space the members that receive broadcasts are heard from all the time.
  const bool space = ObjectSpaceCurrent();
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    const ClientRecord& record = c.clients[client];
    if (client == c.ownIndex || !record.active || (space && (record.flags & kReceivesBroadcasts) != 0)) continue;
    InternalPing(kJexPeerConnection, client);
  }
}

}  // namespace

// Does nothing if the port is already open, so the sizes of the first successful call stay in
// force.
int32_t OpenPeerPortWithSizes(uint32_t sendSize, uint32_t receiveSize) {
  Library& lib = Lib();
  if (lib.peerPortOpen) return 0;
  RtMsgDgramParams params;
  params.port = lib.defaultPort;
  params.onReceive = DispatchDatagram;
  params.sendSize = sendSize;
  params.receiveSize = receiveSize;
  params.timeout = kPeerTimeoutMs;
  params.onTimeout = DatagramTimeout;
  const int32_t error = RtMsgDgramStart(&params);
  if (error != 0) return MapTransport(error, kJexTransport);
  lib.peerPortOpen = true;
  return 0;
}

// Must run while the client's record still holds its addresses, as they name the transport peers
// to drop.
void DropTransportPeers(int32_t connection, uint32_t client) {
  const ConnectionRecord* c = Connection(connection);
  if (!c || client >= kJexMaxClients || !Lib().peerPortOpen) return;
  const ClientRecord& record = c->clients[client];
  if (record.entries[0].Set()) RtMsgDgramDropPeer(record.entries[0].address, record.entries[0].port);
  const AddressEntry& priv = record.entries[1];
  if (!priv.Set()) return;
  // Consoles behind different routers can have the same private address and port. A transport peer
  // that another client also names is therefore kept, unless this client was the one reached
  // through it.
  bool shared = false;
  for (uint32_t other = 0; other < kJexMaxClients && !shared; ++other) {
    const AddressEntry& entry = c->clients[other].entries[1];
    shared =
        other != client && entry.Set() && entry.port == priv.port && std::strncmp(entry.address, priv.address, 16) == 0;
  }
  if (!shared || record.preferred == Preference::Private) RtMsgDgramDropPeer(priv.address, priv.port);
}

// Puts a client to be probed into the lowest free slot. The two addresses may come in either
// order, since each is stored by its kind; any other kind is an error and changes nothing.
int32_t AddPeer(const NetworkAddress entries[2], uint32_t* slotOut) {
  ConnectionRecord& c = Peer();
  AddressEntry stored[2];
  for (int i = 0; i < 2; ++i) {
    const NetworkAddress& given = entries[i];
    const int which = given.AddressType == static_cast<int32_t>(JexAddressKind::Private)  ? 1
                      : given.AddressType == static_cast<int32_t>(JexAddressKind::Public) ? 0
                                                                                          : -1;
    if (which < 0) return kJexBadArgument;
    stored[which].kind = static_cast<uint32_t>(given.AddressType);
    std::memcpy(stored[which].address, given.Address, 16);
    stored[which].address[15] = 0;
    stored[which].port = static_cast<uint16_t>(given.Port);
  }
  uint32_t slot = 0;
  while (slot < Lib().clientLimit && (c.clients[slot].entries[0].Set() || c.clients[slot].entries[1].Set())) ++slot;
  if (slot >= Lib().clientLimit) return kJexNoMemory;
  ClientRecord& record = c.clients[slot];
  record = {};
  record.entries[0] = stored[0];
  record.entries[1] = stored[1];
  record.preferred = Preference::Untested;
  RtClockRead(&record.probeTimer);
  // A console that adds its own addresses learns its index here and needs no probing.
  if (IsOwn(stored)) {
    record.preferred = Preference::Private;
    c.ownIndex = slot;
  }
  // Clears what the transport still holds for these addresses, so that the new client starts
  // afresh.
  DropTransportPeers(kJexPeerConnection, slot);
  if (slotOut) *slotOut = slot;
  return 0;
}

// Makes a client an active member and reports it. The address is used only when the record has
// none, so Rescan, which requires both entries, may pass null.
void ClientJoins(int32_t connection, uint32_t client, const char* address) {
  ConnectionRecord* c = Connection(connection);
  if (!c || client >= kJexMaxClients) return;
  ClientRecord& record = c->clients[client];
  // Two consoles announce themselves to each other, and this test ends the exchange: the notice
  // sent back finds the client active and causes no further one.
  if (record.active) return;
  if (!record.entries[0].Set() && !record.entries[1].Set()) {
    // With only one address known, both entries get it on the session's port, so the record counts
    // as complete and settled without a probe.
    for (int which = 0; which < 2; ++which) {
      record.entries[which].kind = static_cast<uint32_t>(which == 0 ? JexAddressKind::Public : JexAddressKind::Private);
      RtCopyField(record.entries[which].address, address, sizeof record.entries[which].address);
      record.entries[which].port = Lib().defaultPort;
    }
    record.preferred = Preference::Private;
  }
  record.active = true;
  record.freeMark = false;
  RtClockRead(&record.lastHeard);
  ++c->activeClients;
  if (connection == kJexPeerConnection && c->state == JexState::Connected) SendClientJoined(client);
  // The object master starts the newcomer's latency time at its arrival, so it is not measured
  // from an earlier user of the slot.
  if (connection == kJexPeerConnection && c->objectMaster == c->ownIndex && Lib().clientTables) {
    Lib().clientTables->latency[client].lastTime = NowMs();
  }
  if (c->onClientJoined) {
    const NetworkAddress first = ToNetwork(record.entries[0]);
    c->onClientJoined(connection, static_cast<int32_t>(client), &first);
  }
}

// Removes a member and frees its slot; a client that is not a full member is left as it is. With
// notify set on the peer connection, the remaining members are told too.
void ClientLeaves(int32_t connection, uint32_t client, int32_t reason, bool notify) {
  ConnectionRecord* c = Connection(connection);
  if (!c || client >= kJexMaxClients) return;
  ClientRecord& record = c->clients[client];
  if (!IsMember(record)) return;
  ObjectsMemberLeft(connection, client);
  ClearFragments(client);
  // Runs while the record is still whole, so the callback can look up who left. The transport
  // peers and the notice below need the addresses as well, which is why the record is cleared only
  // after them.
  if (c->onClientLeft) c->onClientLeft(connection, static_cast<int32_t>(client), reason);
  DropTransportPeers(connection, client);
  if (connection == kJexPeerConnection && notify) {
    uint8_t notice[16] = {static_cast<uint8_t>(connection), static_cast<uint8_t>(client)};
    // The addresses go along with the index so that a receiver can tell whether its slot still
    // holds the same client.
    PutAddresses(notice + 4, record.entries[1], record.entries[0]);
    for (uint32_t other = 0; other < Lib().clientLimit; ++other) {
      if (other != client && other != c->ownIndex && c->clients[other].active) {
        SendSystem(System::ClientLeft, kNoticeFlags, connection, static_cast<int32_t>(other), notice, 16);
      }
    }
  }
  record = {};
  record.freeMark = true;
  if (c->activeClients) --c->activeClients;
  // A joining console that loses a client before it has its index, or the host before it is a member, gives up.
  const bool joining = connection == kJexPeerConnection && c->state == JexState::Connecting && !Lib().hostedPending;
  if (joining && (c->ownIndex >= kJexMaxClients || client == Lib().sessionHost)) {
    JoinFails(kJoinFailed);
    return;
  }
  // The slot is already empty here, so the host that left cannot be chosen again.
  if (connection == kJexPeerConnection && client == Lib().sessionHost) ChooseNewHost();
}

// The callback is moved out before the disconnect and called after it, so it runs once, when the
// failed connection has been taken down.
void JoinFails(int32_t reason) {
  ConnectionRecord& c = Peer();
  JexConnectCallback callback = std::exchange(c.onConnect, nullptr);
  c.state = JexState::Failed;
  JexDisconnect(kJexPeerConnection);
  if (callback) callback(kJexPeerConnection, static_cast<int32_t>(JexState::Failed), reason, kJexConnectFailed);
}

void SessionProbing() {
  if (Lib().peerPortOpen) ProbeClients();
}

void SessionLiveness() {
  if (Lib().peerPortOpen) Liveness();
}

// A hosted session becomes connected here and not in JexHostSession, so the connect callback comes
// from an update. FinishJoin then does nothing for the host, as its state is no longer connecting.
void SessionJoins() {
  Library& lib = Lib();
  ConnectionRecord& c = Peer();
  if (!lib.peerPortOpen) return;
  if (lib.hostedPending && c.state == JexState::Connecting) {
    lib.hostedPending = false;
    if (c.ownIndex < kJexMaxClients) {
      ClientRecord& own = c.clients[c.ownIndex];
      own.active = true;
      RtClockRead(&own.lastHeard);
      c.activeClients = 1;
    }
    c.state = JexState::Connected;
    lib.rescan = true;
    if (JexConnectCallback callback = std::exchange(c.onConnect, nullptr)) {
      callback(kJexPeerConnection, static_cast<int32_t>(JexState::Connected), 0, 0);
    }
  }
  FinishJoin();
  Rescan();
}

void SessionUpdate() {
  SessionProbing();
  SessionLiveness();
  SessionJoins();
}

// The transport's timeout alone does not remove a member: it must also have been silent for
// kSilenceMs. For an address that belongs to no active client only the transport peer is dropped.
void DatagramTimeout(const char* address, uint16_t port) {
  const uint32_t client = FindSender(kJexPeerConnection, address, port);
  if (client == kJexNoClient || !Peer().clients[client].active) {
    RtMsgDgramDropPeer(address, port);
    return;
  }
  if (ElapsedMs(Peer().clients[client].lastHeard) > kSilenceMs) ClientLeaves(kJexPeerConnection, client, 0, false);
}

// Starts a join, and needs a result that is not null. With a connect callback it returns 0 as soon
// as the host is in the table, and updates do the rest; without one it runs the updates itself
// until the join is decided.
int32_t JoinSession(const JexConnectParams& params, const ConnectionInfo& info, JexResult* result) {
  Library& lib = Lib();
  result->error = kJexIncomplete;
  ResetPeerConnection();
  ConnectionRecord& c = Peer();
  c.onConnect = params.onConnect;
  c.onClientJoined = params.onClientJoined;
  c.onClientLeft = params.onClientLeft;
  c.world = 1;
  c.datagramMode = true;
  // The table was just reset, so AddPeer puts the host in slot 0. If the host has another index,
  // its description moves the record later.
  lib.sessionHost = 0;
  c.state = JexState::Connecting;
  if (const int32_t error = OpenPeerPortWithSizes(lib.sendSize, lib.receiveSize); error != 0) {
    c.state = JexState::Idle;
    if (params.onConnect) params.onConnect(0, static_cast<int32_t>(JexState::Failed), 1, error);
    return result->error = error;
  }
  NetworkAddress entries[2] = {info.Address0, info.Address1};
  // Probing needs both entries, so a single address is used for both, the second under the other
  // kind: 3 - 1 is 2 and 3 - 2 is 1.
  if (entries[1].AddressType == 0) {
    entries[1] = entries[0];
    if (entries[0].AddressType == 1 || entries[0].AddressType == 2) entries[1].AddressType = 3 - entries[0].AddressType;
  }
  for (NetworkAddress& entry : entries) {
    if (entry.Port == 0) entry.Port = lib.defaultPort;
  }
  if (const int32_t error = AddPeer(entries, nullptr); error != 0) {
    c.state = JexState::Idle;
    return result->error = error;
  }
  result->connection = kJexPeerConnection;
  if (params.onConnect) return result->error = 0;
  const uint32_t start = NowMs();
  // The transport must be served here too, or no answer could arrive while the caller is blocked.
  // After 30 seconds the attempt is taken down.
  while (c.state == JexState::Connecting) {
    RtMsgDgramUpdate(true);
    SessionUpdate();
    if (c.state != JexState::Connecting) break;
    if (NowMs() - start >= kBlockingJoinMs) {
      JexDisconnect(kJexPeerConnection);
      return result->error = kJexTimedOut;
    }
    RtTimeWaitMs(1);
  }
  return result->error = c.state == JexState::Connected ? 0 : kJexConnectFailed;
}

// ---- Session messages

void HandleProbe(int32_t connection, uint32_t sender, const uint8_t* record) {
  if (connection != kJexPeerConnection) return;
  ConnectionRecord& c = Peer();
  Library& lib = Lib();
  if (sender == kJexNoClient) {
    if (!IsHost()) return;
    if (c.activeClients >= lib.playerLimit) {
      uint8_t refusal[4];
      host::StoreScalar<uint32_t>(refusal, kRefusedFull);
      SendTo(System::Refusal, kNoticeFlags, LastSender(), refusal, 4);
      return;
    }
    // The record has the layout of PutAddresses, private address first, so the public entry reads
    // offsets 4 and 10.
    NetworkAddress entries[2];
    entries[0].AddressType = static_cast<int32_t>(JexAddressKind::Public);
    JexFormatAddress(entries[0].Address, record + 4);
    entries[0].Port = host::LoadScalar<uint16_t>(record + 10);
    entries[1].AddressType = static_cast<int32_t>(JexAddressKind::Private);
    JexFormatAddress(entries[1].Address, record);
    entries[1].Port = host::LoadScalar<uint16_t>(record + 8);
    AddPeer(entries, nullptr);
    return;
  }
  ClientRecord& prober = c.clients[sender];
  if (prober.active && prober.Settled()) return;
  Settle(prober);
  if (!IsHost()) return;
  // Joiners that are still probing are not among the active clients, so the count above can let
  // too many through. With a limit of 8 and seven active members in slots 0 to 6, two joiners get
  // slots 7 and 8, and the second is refused here.
  if (sender >= lib.playerLimit) {
    uint8_t refusal[4];
    host::StoreScalar<uint32_t>(refusal, kRefusedFull);
    SendTo(System::Refusal, kNoticeFlags, LastSender(), refusal, 4);
    DropTransportPeers(kJexPeerConnection, sender);
    prober = {};
    prober.freeMark = true;
    return;
  }
  // The host describes itself first, so that the joiner can correct the index it assumed for the
  // host before it stores the other members.
  uint8_t description[16];
  Describe(description, c.ownIndex);
  SendSystem(System::PeerDescription, kNoticeFlags, kJexPeerConnection, static_cast<int32_t>(sender), description, 16);
  uint8_t proberDescription[16];
  Describe(proberDescription, sender);
  for (uint32_t other = 0; other < lib.clientLimit; ++other) {
    if (other == sender || other == c.ownIndex || !c.clients[other].Settled() || !c.clients[other].active) continue;
    Describe(description, other);
    SendSystem(System::PeerDescription, kNoticeFlags, kJexPeerConnection, static_cast<int32_t>(sender), description,
               16);
    // The members in the session hear of the joiner as well, so that they and the joiner probe
    // each other from both sides.
    SendSystem(System::PeerDescription, kNoticeFlags, kJexPeerConnection, static_cast<int32_t>(other),
               proberDescription, 16);
  }
  // Sent last, because this message gives the joiner its own index, without which FinishJoin does
  // not go on.
  SendSystem(System::PeerDescription, kNoticeFlags, kJexPeerConnection, static_cast<int32_t>(sender), proberDescription,
             16);
}

// Believed only from the session host. It tells this console either its own index, the host's real
// index, or another member to probe.
void HandlePeerDescription(int32_t connection, uint32_t sender, const uint8_t* record) {
  ConnectionRecord& c = Peer();
  Library& lib = Lib();
  if (connection != kJexPeerConnection || sender != lib.sessionHost || sender == kJexNoClient) return;
  ClientRecord& hostRecord = c.clients[sender];
  Settle(hostRecord);
  const uint32_t client = record[13];
  const uint32_t describedHost = record[14];
  if (client >= lib.clientLimit) return;
  lib.playerLimit = record[15];
  AddressEntry entries[2] = {
      FromBytes(static_cast<uint32_t>(JexAddressKind::Public), record + 4, host::LoadScalar<uint16_t>(record + 10)),
      FromBytes(static_cast<uint32_t>(JexAddressKind::Private), record, host::LoadScalar<uint16_t>(record + 8))};
  // The index is set once: a repeated description with the same index is ignored, and one with
  // another index ends the join.
  if (IsOwn(entries)) {
    if (c.ownIndex < kJexMaxClients && c.ownIndex != client) {
      JoinFails(kJoinFailed);
      return;
    }
    if (c.ownIndex == client) return;
    c.ownIndex = client;
    ClientRecord& own = c.clients[client];
    own.entries[0] = entries[0];
    own.entries[1] = entries[1];
    own.preferred = Preference::Private;
    return;
  }
  // A joiner keeps the host in slot 0 at first. If the host's description names 3 as host, the
  // record moves to slot 3 with its settled address, and slot 0 is free for the member that really
  // has it.
  if (describedHost != lib.sessionHost && describedHost < lib.clientLimit && describedHost != sender &&
      describedHost != c.ownIndex) {
    // The host record moves to the index the host now has; a description of another member is then taken too.
    c.clients[describedHost] = hostRecord;
    hostRecord = {};
    lib.sessionHost = describedHost;
    if (client == describedHost) return;
  }
  if (client == sender || client == c.ownIndex) return;
  ClientRecord& member = c.clients[client];
  if (member.active) {
    // The host repeats its descriptions while a joiner still probes, so the same addresses mean
    // nothing new. Different ones mean that the slot has a new owner, and the old member leaves
    // first.
    if (SameEntry(member.entries[0], entries[0]) && SameEntry(member.entries[1], entries[1])) return;
    ClientLeaves(kJexPeerConnection, client, 0, false);
  }
  member = {};
  member.entries[0] = entries[0];
  member.entries[1] = entries[1];
  member.preferred = Preference::Untested;
  RtClockRead(&member.probeTimer);
}

// The record holds connection and index, the address at 2 and 64 bytes of key data at 8, as
// SendClientJoined writes them.
void HandleClientJoined(int32_t connection, uint32_t sender, const uint8_t* record) {
  if (connection != kJexPeerConnection || record[0] != kJexPeerConnection) return;
  const uint32_t client = record[1];
  ConnectionRecord& c = Peer();
  if (client >= Lib().clientLimit || client == c.ownIndex) return;
  char address[16];
  JexFormatAddress(address, record + 2);
  // The host passes on who joined; any other console may only say who it is itself, and one not yet known
  // only from the address that it names.
  if (sender == kJexNoClient) {
    const AddressEntry from = LastSender();
    if (from.port != Lib().defaultPort || std::strncmp(from.address, address, sizeof address) != 0) return;
  } else if (sender != client && sender != Lib().sessionHost) {
    return;
  }
  // The key data is passed on before the client joins, so it is in place when the join callback
  // runs.
  RtKeySetPeerPublic(kRtLocalContext, client, record + 8);
  Settle(c.clients[client]);
  ClientJoins(kJexPeerConnection, client, address);
}

// Only a client that announces its own leaving is passed on to the other members; for any other
// index the removal stays on this console.
void HandleLeave(int32_t connection, uint32_t sender, const uint8_t* record) {
  if (connection != kJexPeerConnection || sender == kJexNoClient || !Peer().clients[sender].active) return;
  const uint32_t client = record[1];
  if (record[0] != kJexPeerConnection || client >= kJexMaxClients) return;
  ClientLeaves(kJexPeerConnection, client, 0, client == sender);
}

// Removes the client without a further notice, so notices do not circulate among the members.
void HandleClientLeft(int32_t connection, uint32_t sender, const uint8_t* record) {
  if (connection != kJexPeerConnection || sender == kJexNoClient || !Peer().clients[sender].active) return;
  const uint32_t client = record[1];
  if (record[0] != kJexPeerConnection || client >= kJexMaxClients || client == Peer().ownIndex) return;
  const ClientRecord& gone = Peer().clients[client];
  uint8_t addresses[12];
  PutAddresses(addresses, gone.entries[1], gone.entries[0]);
  // The slot may have been given to someone else since the notice was sent. Only if both addresses
  // and ports match the record is this the client that left.
  if (std::memcmp(addresses, record + 4, 12) == 0) ClientLeaves(kJexPeerConnection, client, 0, false);
}

// A way in without probing: the joiner sends its address and 64 bytes of key data, and gets a slot
// at once. Only the host answers, and only a sender that has no client record.
void HandleJoinRequest(int32_t connection, uint32_t sender, const uint8_t* record) {
  if (connection != kJexPeerConnection || !IsHost() || sender != kJexNoClient) return;
  ConnectionRecord& c = Peer();
  // The joiner is answered at the address that it gives, on the session's port.
  AddressEntry to;
  to.kind = static_cast<uint32_t>(JexAddressKind::Public);
  JexFormatAddress(to.address, record);
  to.port = Lib().defaultPort;
  uint32_t slot = 0;
  while (slot < Lib().clientLimit && (c.clients[slot].entries[0].Set() || c.clients[slot].active)) ++slot;
  if (c.activeClients >= Lib().playerLimit || slot >= Lib().clientLimit) {
    uint8_t refusal[4];
    host::StoreScalar<uint32_t>(refusal, kRefusedFull);
    SendTo(System::Refusal, kNoticeFlags, to, refusal, 4);
    return;
  }
  // One notice serves the joiner, who learns its slot from it, and the other members, who learn
  // the address and key data of the newcomer.
  uint8_t notice[72] = {kJexPeerConnection, static_cast<uint8_t>(slot)};
  std::memcpy(notice + 2, record, 4);
  std::memcpy(notice + 8, record + 4, 64);
  // Goes out before ClientJoins, which sends the joiner the host's own notice, so the joiner's
  // slot is sent first.
  SendTo(System::ClientJoined, kNoticeFlags, to, notice, 72);
  ClientJoins(kJexPeerConnection, slot, to.address);
  for (uint32_t other = 0; other < Lib().clientLimit; ++other) {
    if (other != slot && other != c.ownIndex && c.clients[other].active) {
      SendSystem(System::ClientJoined, kNoticeFlags, kJexPeerConnection, static_cast<int32_t>(other), notice, 72);
    }
  }
}

void HandleFlags(int32_t connection, uint32_t sender, const uint8_t* record) {
  ConnectionRecord* c = Connection(connection);
  if (!c || sender >= kJexMaxClients) return;
  c->clients[sender].flags = record[0];
  // A client that starts taking broadcasts learns who this console is in the object space.
  if (connection == kJexPeerConnection && (record[0] & kReceivesBroadcasts) != 0) {
    AnswerWithMemberInfo(connection, sender);
  }
}

void HandleRefusal(int32_t connection, uint32_t sender, const uint8_t* record) {
  ConnectionRecord& c = Peer();
  if (connection != kJexPeerConnection || c.state != JexState::Connecting || Lib().hostedPending) return;
  // Only the console we asked to join may refuse us: it is the host's record, found by the sender's address.
  if (sender != Lib().sessionHost) return;
  // The reason sent by the host is handed unchanged to the connect callback.
  JoinFails(static_cast<int32_t>(host::LoadScalar<uint32_t>(record)));
}

}  // namespace jex

using namespace jex;

int32_t JexOpenPeerPort(uint32_t sendSize, uint32_t receiveSize) {
  if (!Lib().started) return kJexNotStarted;
  return OpenPeerPortWithSizes(sendSize, receiveSize);
}

int32_t JexInitHostParams(JexHostParams* params) {
  if (!params) return kJexBadArgument;
  *params = {};
  params->version = kJexRecordVersion;
  params->playerLimit = 8;
  return 0;
}

// Starts a session with this console as client and host 0. A return of 0 means that the session is
// set up; SessionJoins makes it connected with the next update and calls the connect callback.
int32_t JexHostSession(const JexHostParams* params, JexResult* result) {
  if (!params || !result) return kJexBadArgument;
  result->version = kJexRecordVersion;
  result->error = kJexHostPending;
  if (params->version != kJexRecordVersion) return result->error = kJexVersion;
  Library& lib = Lib();
  if (!lib.started) return result->error = kJexNotStarted;
  ResetPeerConnection();
  ConnectionRecord& c = Peer();
  c.datagramMode = true;
  c.world = 1;
  lib.playerLimit = params->playerLimit;
  c.onConnect = params->onConnect;
  c.onClientJoined = params->onClientJoined;
  c.onClientLeft = params->onClientLeft;
  // Index 0 can be set ahead of time because the table is empty and AddPeer takes the lowest free
  // slot.
  c.ownIndex = 0;
  lib.sessionHost = 0;
  c.state = JexState::Connecting;
  if (const int32_t error = OpenPeerPortWithSizes(lib.sendSize, lib.receiveSize); error != 0) {
    c.state = JexState::Idle;
    if (params->onConnect) params->onConnect(0, static_cast<int32_t>(JexState::Failed), 1, error);
    return result->error = error;
  }
  JexPeerParams self;
  JexInitPeerParams(&self);
  // Both local addresses must already have their kinds, public and private, or AddPeer turns them
  // down.
  for (int which = 0; which < 2; ++which) self.entries[which] = ToNetwork(lib.local[which]);
  lib.hostedPending = true;
  const int32_t error = JexAddPeer(&self, result);
  result->connection = kJexPeerConnection;
  return error;
}

// Covers hosting and joining with one call. A joiner gives only the host's public address;
// JoinSession adds the second entry. The connection number is written even if the call fails.
int32_t JexOpenPeerSession(int32_t* connection, bool host, const char* hostAddress, JexConnectCallback onConnect,
                           JexClientJoinedCallback onClientJoined, JexClientLeftCallback onClientLeft) {
  JexResult result;
  if (connection) *connection = kJexPeerConnection;
  if (host) {
    JexHostParams params;
    JexInitHostParams(&params);
    params.onConnect = onConnect;
    params.onClientJoined = onClientJoined;
    params.onClientLeft = onClientLeft;
    return JexHostSession(&params, &result);
  }
  JexConnectParams params;
  JexInitConnectParams(&params);
  params.info.Kind = static_cast<int32_t>(JexConnectKind::Join);
  params.info.Address0.AddressType = static_cast<int32_t>(JexAddressKind::Public);
  if (hostAddress) std::strncpy(params.info.Address0.Address, hostAddress, 15);
  params.info.Address0.Port = Lib().defaultPort;
  params.onConnect = onConnect;
  params.onClientJoined = onClientJoined;
  params.onClientLeft = onClientLeft;
  return JexConnect(&params, &result);
}

int32_t JexInitPeerParams(JexPeerParams* params) {
  if (!params) return kJexBadArgument;
  *params = {};
  params->version = kJexRecordVersion;
  return 0;
}

int32_t JexAddPeer(const JexPeerParams* params, JexResult* result) {
  if (result) {
    result->version = kJexRecordVersion;
    result->error = kJexIncomplete;
  }
  int32_t error = 0;
  if (!Lib().started) {
    error = kJexNotStarted;
  } else if (!params || params->version != kJexRecordVersion) {
    error = kJexVersion;
  } else if (!Lib().peerPortOpen) {
    error = kJexNotPossible;
  } else {
    error = AddPeer(params->entries, nullptr);
  }
  if (result) result->error = error;
  return error;
}

// On a console that is not the host this succeeds without doing anything, and the result is then
// left unwritten.
int32_t JexAddPeerIfHost(const JexPeerParams* params, JexResult* result) {
  if (!Lib().started) return kJexNotStarted;
  if (!params || params->version != kJexRecordVersion) return kJexVersion;
  if (!Lib().peerPortOpen) return kJexNotPossible;
  if (!IsHost()) return 0;
  return JexAddPeer(params, result);
}

// The own flag changes even if a client cannot be told. The loop goes on after an error, and the
// last error is returned.
int32_t JexSetBroadcastFlag(int32_t connection, bool on) {
  ConnectionRecord* c = Connection(connection);
  if (!c || c->ownIndex >= kJexMaxClients) return kJexBadArgument;
  uint8_t& flags = c->clients[c->ownIndex].flags;
  flags = static_cast<uint8_t>(on ? flags | kReceivesBroadcasts : flags & ~kReceivesBroadcasts);
  int32_t result = 0;
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    if (client == c->ownIndex || !c->clients[client].active) continue;
    if (const int32_t error =
            SendSystem(System::Flags, kNoticeFlags, connection, static_cast<int32_t>(client), &flags, 1);
        error != 0) {
      result = error;
    }
  }
  if (connection != kJexPeerConnection && c->state == JexState::Connected) {
    RtMsgSendSwitch(static_cast<uint16_t>(connection - 1), on);
  }
  return result;
}

// Returns 1, and leaves the output alone, until this console is a connected member with an index.
int32_t JexGetSessionHost(int32_t connection, uint32_t* host) {
  if (connection != kJexPeerConnection || !host || !Connection(0)) return kJexBadArgument;
  const ConnectionRecord& c = Peer();
  if (c.state != JexState::Connected || c.ownIndex >= kJexMaxClients) return 1;
  *host = Lib().sessionHost;
  return 0;
}

int32_t JexSetHostChangedCallback(JexHostChangedCallback callback) {
  Lib().onHostChanged = callback;
  return 0;
}

// A slot without addresses is free, or unreachable if probing gave up on it. With both addresses
// it is probing until it becomes active. Anything in between, such as a single address, returns
// kJexIncomplete and writes no state.
int32_t JexGetClientState(int32_t connection, int32_t client, uint32_t* state) {
  const ConnectionRecord* c = Connection(connection);
  if (!c || !state || client < 0 || client >= kJexMaxClients) return kJexBadArgument;
  const ClientRecord& record = c->clients[client];
  if (!record.entries[0].Set() && !record.entries[1].Set()) {
    *state = static_cast<uint32_t>(record.preferred == Preference::Unreachable ? JexClientState::Unreachable
                                                                               : JexClientState::Free);
    return 0;
  }
  if (record.BothSet() && record.Settled() && record.active) {
    *state = static_cast<uint32_t>(JexClientState::Member);
  } else if (record.BothSet() && !record.active) {
    *state = static_cast<uint32_t>(JexClientState::Probing);
  } else {
    return kJexIncomplete;
  }
  return 0;
}

// Does not test whether the slot is in use; a caller who needs to know asks JexGetClientState.
int32_t JexGetPeerDescription(JexPeerDescription* description, int32_t connection, int32_t client) {
  const ConnectionRecord* c = Connection(connection);
  if (!description || !c || client < 0 || client >= kJexMaxClients) return kJexBadArgument;
  const ClientRecord& record = c->clients[client];
  uint8_t bytes[12];
  PutAddresses(bytes, record.entries[1], record.entries[0]);
  description->privateAddress = host::LoadScalar<uint32_t>(bytes);
  description->publicAddress = host::LoadScalar<uint32_t>(bytes + 4);
  description->privatePort = record.entries[1].port;
  description->publicPort = record.entries[0].port;
  description->connection = static_cast<uint8_t>(connection);
  description->client = static_cast<uint8_t>(client);
  description->sessionHost = static_cast<uint8_t>(Lib().sessionHost);
  description->playerLimit = static_cast<uint8_t>(Lib().playerLimit);
  return 0;
}
