/*
 * Measures how long clients and plain addresses take to answer, and steers the net clock towards
 * that of the object master. A ping takes a slot in Lib().pings, travels as a system message that
 * carries the slot number, and ends in HandlePing or, unanswered, in PingUpkeep. Echo probes use
 * Lib().probes in a similar way, but their results wait there until ProbeUpdate hands them out, so
 * both upkeep functions have to run regularly. Beside these stand the query for the public
 * address, the search for hosts with its answer, and thin calls into the transport for queue and
 * traffic figures.
 */
#include <algorithm>
#include <cstring>

#include "host/base/Bytes.h"
#include "vorn/online/jex/JexInternal.h"
#include "vorn/online/transport/RtMsg.h"

namespace jex {
namespace {

// Ages are unsigned differences of millisecond times, so they stay right when the counter wraps.
// An entry expires only when it is older than the limit: a ping aged exactly 30000 ms still waits.
constexpr uint32_t kPingExpiryMs = 30000;
constexpr uint32_t kProbeExpiryMs = 10000;
constexpr uint8_t kPingFlags = kJexUrgent;

void SlotAddress(const AddressEntry& entry, PingSlot& slot) {
  JexParseAddress(slot.address, entry.address);
  slot.port = entry.port;
}

// Returns 0 once the ping is on its way; the callback then gets the answer or the timeout. When an
// error is returned the slot is free again and the callback is not called.
int32_t SendPing(int32_t connection, int32_t client, uint32_t kind, JexPingCallback callback) {
  Library& lib = Lib();
  ConnectionRecord* c = Connection(connection);
  if (!c) return kJexBadArgument;
  // A slot counts as used while its callback is set, so each ping needs a callback, even one that
  // does nothing.
  int slot = 0;
  while (slot < kPingSlots && lib.pings[slot].callback) ++slot;
  if (slot == kPingSlots) return kJexNoPingSlot;
  PingSlot& record = lib.pings[slot];
  record = {};
  // The server has no client entry to copy, so for it the callback is given the cleared address.
  if (client != kJexServer && client >= 0 && client < kJexMaxClients)
    SlotAddress(c->clients[client].Preferred(), record);
  record.kind = kind;
  record.callback = callback;
  record.sendTime = NowMs();
  record.connection = connection;
  record.client = client;
  uint8_t ping[8] = {};
  // The eight bytes are the sender's clock (0 for kind 0), the slot number, a 1 that marks a
  // request, and two zero bytes. The answer brings the slot number back with the mark at 0.
  host::StoreScalar<uint32_t>(ping, kind ? lib.netClock : 0);
  ping[4] = static_cast<uint8_t>(slot);
  ping[5] = 1;
  if (const int32_t error = SendSystem(System::Ping, kPingFlags, connection, client, ping, 8); error != 0) {
    record = {};
    return error;
  }
  return 0;
}

// Stores one-way times in a ring: next is the slot to overwrite, and count grows until all slots
// are filled and then stays there.
void NoteLatency(uint32_t client, uint32_t oneWay) {
  Library& lib = Lib();
  if (!lib.clientTables || client >= lib.clientLimit) return;
  Latency& latency = lib.clientTables->latency[client];
  latency.samples[latency.next] = oneWay;
  latency.next = (latency.next + 1) % kLatencySamples;
  latency.count = std::min<uint32_t>(latency.count + 1, kLatencySamples);
  latency.lastTime = NowMs();
}

/// The first `count` samples in order, read at count / 20 but never before the second: with fewer than two samples
/// that is a slot not yet filled.
uint32_t LowLatency(uint32_t client) {
  const Latency& latency = Lib().clientTables->latency[client];
  uint32_t sorted[kLatencySamples];
  std::copy_n(latency.samples, kLatencySamples, sorted);
  std::sort(sorted, sorted + latency.count);
  return sorted[std::max<uint32_t>(latency.count / 20, 1)];
}

// Does nothing, but its address keeps the slot of an internal ping marked as used; HandlePing does
// the real work for kind 1.
void InternalPingDone(int32_t, const char*, uint32_t, uint32_t, int32_t, int32_t) {}

// On success the found address becomes the public entry of this console, and the own client record
// is updated with it, since that record is what other members are told. On failure the old entry
// stays, and the event carries it along with the error.
void DiscoveryDone(const char* address, uint16_t port, int32_t result, int32_t) {
  Library& lib = Lib();
  JexDiscoveryEvent event;
  event.error = MapTransport(result, kJexIncomplete);
  if (result == 0) {
    RtCopyField(lib.local[0].address, address, sizeof lib.local[0].address);
    lib.local[0].port = port;
    ConnectionRecord* c = Connection(kJexPeerConnection);
    if (c && c->ownIndex < kJexMaxClients) c->clients[c->ownIndex].entries[0] = lib.local[0];
  }
  for (int which = 0; which < 2; ++which) {
    event.local[which].AddressType = static_cast<int32_t>(lib.local[which].kind);
    std::memcpy(event.local[which].Address, lib.local[which].address, 16);
    event.local[which].Port = lib.local[which].port;
  }
  if (lib.onDiscovery) lib.onDiscovery(&event);
}

// Copies the result and clears the record before the callback runs, so that the callback already
// finds the slot free. An unanswered probe reports a round trip of 0.
void HandOut(ProbeRecord& record) {
  const JexProbeCallback callback = record.callback;
  char address[16];
  std::memcpy(address, record.address, 16);
  const bool answered = record.state == ProbeState::Answered;
  const uint32_t roundTrip = record.roundTrip;
  record = {};
  if (callback) callback(answered ? 0 : kJexTimedOut, address, answered ? roundTrip : 0);
}

}  // namespace

// Forgets all pings and probes without telling their callbacks.
void ResetPings() {
  Library& lib = Lib();
  for (PingSlot& slot : lib.pings) slot = {};
  for (ProbeRecord& probe : lib.probes) probe = {};
}

int32_t InternalPing(int32_t connection, uint32_t client) {
  return SendPing(connection, static_cast<int32_t>(client), 1, InternalPingDone);
}

// Handles both directions: a request is answered at once with this console's clock, and an answer
// closes the slot that it names.
void HandlePing(int32_t connection, uint32_t sender, const uint8_t* record) {
  Library& lib = Lib();
  ConnectionRecord* c = Connection(connection);
  if (!c) return;
  const uint32_t time = host::LoadScalar<uint32_t>(record);
  const uint8_t slotIndex = record[4];
  if (record[5] == 1) {
    uint8_t answer[8] = {};
    host::StoreScalar<uint32_t>(answer, lib.netClock);
    answer[4] = slotIndex;
    SendSystem(System::Ping, kPingFlags, connection, static_cast<int32_t>(sender), answer, 8);
    return;
  }
  if (slotIndex >= kPingSlots) return;
  PingSlot& slot = lib.pings[slotIndex];
  // The slot number comes from the message, so an answer counts only if that slot is in use and
  // was sent to this very client on this connection.
  if (!slot.callback || slot.connection != connection ||
      (slot.client != static_cast<int32_t>(sender) && !(slot.client == kJexServer && sender == kJexServer))) {
    return;
  }
  const uint32_t roundTrip = NowMs() - slot.sendTime;
  // The slot is freed before the callback, which may therefore start another ping in it.
  const PingSlot done = slot;
  slot = {};
  char text[16];
  JexFormatAddress(text, done.address);
  if (done.kind == 1 && sender < lib.clientLimit) {
    const uint32_t oneWay = roundTrip / 2;
    NoteLatency(sender, oneWay);
    // Only the object master's clock is followed, and only when this answer was among the
    // quickest, because half the round trip is a poor guess for a delayed one. A clock of 5000
    // with a round trip of 80 ms sets 5000 + 40 = 5040.
    if (sender == c->objectMaster && oneWay <= LowLatency(sender)) lib.netClock = time + oneWay;
  }
  done.callback(0, text, roundTrip, time, connection, static_cast<int32_t>(sender));
}

// Over a server connection the clock is taken as sent, with no allowance for the way, and the
// server becomes the object master. On the peer connection the clock moves through ping answers
// instead.
void HandleClock(int32_t connection, uint32_t sender, const uint8_t* record) {
  ConnectionRecord* c = Connection(connection);
  if (!c || connection == kJexPeerConnection || sender != kJexServer) return;
  c->objectMaster = sender;
  Lib().netClock = host::LoadScalar<uint32_t>(record);
}

// Answers if this console hosts a connected session or advertises an address, and only for the
// same application id.
void HandleHostSearch(int32_t connection, uint32_t sender, const uint8_t* record) {
  Library& lib = Lib();
  const ConnectionRecord* c = Connection(kJexPeerConnection);
  const bool hosting = c && c->state == JexState::Connected && c->ownIndex == lib.sessionHost;
  const bool advertised = lib.advertisedPort != 0;
  if ((!hosting && !advertised) || host::LoadScalar<uint32_t>(record) != lib.applicationId) return;
  // A client of the session that searches for hosts is taken out first, without a notice to the
  // others.
  if (sender != kJexNoClient && connection == kJexPeerConnection) ClientLeaves(kJexPeerConnection, sender, 0, false);
  uint8_t answer[10] = {static_cast<uint8_t>(JexClass::System),
                        static_cast<uint8_t>(lib.systemTypes[static_cast<int>(System::HostAnswer)])};
  // Behind the two type bytes come the port at 2 and the address at 6. HandleHostAnswer gets the
  // record without the type bytes and so reads them at 0 and 4.
  host::StoreScalar<uint32_t>(answer + 2, hosting ? lib.defaultPort : lib.advertisedPort);
  if (advertised) {
    std::memcpy(answer + 6, lib.advertisedAddress, 4);
  } else {
    JexParseAddress(answer + 6, lib.local[1].address);
  }
  AddressEntry to;
  // The searcher need not have a client record, so the answer goes back to where the datagram came
  // from.
  std::memcpy(to.address, lib.lastSender, 16);
  to.port = lib.lastSenderPort;
  SendDatagram(0, to, answer, sizeof answer);
}

void HandleHostAnswer(int32_t, uint32_t, const uint8_t* record) {
  if (!Lib().onHostFound) return;
  char text[16];
  JexFormatAddress(text, record + 4);
  Lib().onHostFound(text, host::LoadScalar<uint32_t>(record));
}

// Ends pings that got no answer in time; as in HandlePing, the slot is freed before its callback
// runs.
void PingUpkeep() {
  Library& lib = Lib();
  const uint32_t now = NowMs();
  for (PingSlot& slot : lib.pings) {
    if (!slot.callback || now - slot.sendTime <= kPingExpiryMs) continue;
    const PingSlot done = slot;
    slot = {};
    char text[16];
    JexFormatAddress(text, done.address);
    done.callback(kJexTimedOut, text, 0, 0, done.connection, done.client);
  }
}

// Only notes the result; ProbeUpdate calls the callback. Address and sequence must both match, as
// several probes to one address may be open.
void EchoReceived(const char* address, uint16_t value) {
  Library& lib = Lib();
  for (ProbeRecord& record : lib.probes) {
    if (record.state == ProbeState::Sent && record.sequence == value &&
        std::strncmp(record.address, address, 16) == 0) {
      record.roundTrip = NowMs() - record.sendTime;
      record.state = ProbeState::Answered;
      return;
    }
  }
}

void ProbeUpdate() {
  Library& lib = Lib();
  if (!lib.probeServiceRunning) return;
  // Echoes are taken in before ages are tested, so one that has already arrived is not reported as
  // a timeout.
  RtMsgEchoReceive();
  const uint32_t now = NowMs();
  for (ProbeRecord& record : lib.probes) {
    if (record.state == ProbeState::Waiting) {
      uint8_t sent = 0;
      if (RtMsgEchoSend(&sent, record.address, record.sequence) == 0 && sent) {
        record.state = ProbeState::Sent;
        record.sendTime = now;
      }
    } else if (record.state == ProbeState::Sent && now - record.sendTime > kProbeExpiryMs) {
      record.state = ProbeState::TimedOut;
    }
    if (record.state == ProbeState::Answered || record.state == ProbeState::TimedOut) HandOut(record);
  }
}

void StopProbeService() {
  Library& lib = Lib();
  if (!lib.probeServiceRunning) return;
  lib.probeServiceRunning = false;
  RtMsgEchoStop();
  for (ProbeRecord& record : lib.probes) {
    if (record.state == ProbeState::Free) continue;
    // Probes that already have their answer still report it; the rest end as timed out.
    if (record.state != ProbeState::Answered) record.state = ProbeState::TimedOut;
    HandOut(record);
  }
}

}  // namespace jex

using namespace jex;

int32_t JexInitAddressQuery(JexAddressQuery* query) {
  if (!query) return kJexBadArgument;
  *query = {};
  query->version = kJexRecordVersion;
  return 0;
}

int32_t JexGetAddressServer(JexAddressServer* server) {
  if (!server) return kJexBadArgument;
  *server = Lib().addressServer;
  return 0;
}

JexAddressServer JexAddressServerOf(const NetworkAddress& server) {
  JexAddressServer query;
  query.kind = static_cast<uint32_t>(server.AddressType);
  std::memcpy(query.address, server.Address, sizeof query.address);
  query.port = static_cast<uint16_t>(server.Port);
  return query;
}

bool JexQueryFound(const JexDiscoveryEvent* event, NetworkAddress* addresses) {
  if (!event || event->error != 0 || event->first == 0 || !addresses) return false;
  addresses[0] = event->local[0];
  addresses[1] = event->local[1];
  return true;
}

// Returning 0 means only that the query has begun: the outcome reaches the callback through
// DiscoveryDone. The peer port is opened on the way if it was closed.
int32_t JexStartAddressQuery(const JexAddressQuery* query, JexResult* result) {
  if (result) {
    result->version = kJexRecordVersion;
    result->error = kJexIncomplete;
  }
  Library& lib = Lib();
  int32_t error = 0;
  if (!lib.started) {
    error = kJexNotStarted;
  } else if (!query || query->version != kJexRecordVersion) {
    error = kJexVersion;
  } else if (!query->callback || query->server.kind != static_cast<uint32_t>(JexAddressKind::AddressServer)) {
    error = kJexBadArgument;
  } else if ((error = OpenPeerPortWithSizes(lib.sendSize, lib.receiveSize)) == 0) {
    lib.addressServer = query->server;
    // Ends the text even if the caller filled all sixteen bytes.
    lib.addressServer.address[15] = 0;
    lib.onDiscovery = query->callback;
    const int32_t started = RtMsgProbeStart(lib.addressServer.address, lib.addressServer.port, DiscoveryDone);
    error = started == 0 ? 0 : MapTransport(started, kJexTransport);
  }
  if (result) result->error = error;
  return error;
}

// Sends a ping of kind 0, which reports to the caller but touches neither the latency samples nor
// the clock.
int32_t JexPing(int32_t connection, int32_t client, JexPingCallback callback) {
  if (!callback || !IsConnectionIndex(connection) || !Connection(connection)) return kJexBadArgument;
  if (client == -1) return kJexOutOfRange;
  if (client != kJexServer && (client < 0 || static_cast<uint32_t>(client) >= Lib().clientLimit)) return kJexOutOfRange;
  return SendPing(connection, client, 0, callback);
}

// Starts an echo probe to an address, and the probe service with it if needed. An empty address
// instead stops the service, which ends the open probes with their callbacks.
int32_t JexResolveHost(const char* address, JexProbeCallback callback) {
  if (!address) return kJexBadArgument;
  Library& lib = Lib();
  if (address[0] == 0) {
    StopProbeService();
    return 0;
  }
  if (!callback) return kJexBadArgument;
  if (!lib.started) return kJexNotStarted;
  if (!lib.probeServiceRunning) {
    RtMsgEchoParams params;
    params.onEcho = EchoReceived;
    if (const int32_t error = RtMsgEchoStart(&params); error != 0) return MapTransport(error, kJexTransport);
    lib.probeServiceRunning = true;
  }
  ProbeRecord* free = nullptr;
  // The new sequence is one above the highest still open for this address, so that echoes can be
  // told apart: with 1 and 2 open, the next is 3.
  uint16_t highest = 0;
  for (ProbeRecord& record : lib.probes) {
    if (record.state == ProbeState::Free) {
      if (!free) free = &record;
    } else if (std::strncmp(record.address, address, 16) == 0) {
      highest = std::max(highest, record.sequence);
    }
  }
  if (!free) return kJexOutOfRange;
  *free = {};
  std::strncpy(free->address, address, 15);
  free->sequence = static_cast<uint16_t>(highest + 1);
  free->callback = callback;
  uint8_t sent = 0;
  if (RtMsgEchoSend(&sent, free->address, free->sequence) == 0 && sent) {
    free->state = ProbeState::Sent;
    free->sendTime = NowMs();
  } else {
    // ProbeUpdate tries the send again; the expiry time counts only from a send that worked.
    free->state = ProbeState::Waiting;
  }
  return 0;
}

// Sends a single search; each answer calls the callback. A null callback makes HandleHostAnswer
// ignore answers.
int32_t JexSearchHosts(JexHostFoundCallback callback) {
  Library& lib = Lib();
  if (!lib.peerPortOpen) return kJexNotPossible;
  lib.onHostFound = callback;
  char interface[kPsSockInterfaceAddressText] = {};
  if (const int32_t error = RtMsgInterfaceAddress(interface); error != 0) return MapTransport(error, kJexTransport);
  AddressEntry to;
  std::strncpy(to.address, interface, 15);
  to.port = lib.defaultPort;
  uint8_t search[6] = {static_cast<uint8_t>(JexClass::System),
                       static_cast<uint8_t>(lib.systemTypes[static_cast<int>(System::HostSearch)])};
  host::StoreScalar<uint32_t>(search + 2, lib.applicationId);
  return SendDatagram(0, to, search, sizeof search);
}

int32_t JexSetAdvertisedAddress(const char* address, uint32_t port) {
  if (!address || address[0] == 0 || port == 0) return kJexBadArgument;
  if (const int32_t error = JexParseAddress(Lib().advertisedAddress, address); error != 0) return kJexBadArgument;
  // A port other than 0 is the sign that an address is advertised, so it is set only after the
  // address has been parsed.
  Lib().advertisedPort = static_cast<uint16_t>(port);
  return 0;
}

int32_t JexGetNetTime(uint32_t* ms) {
  if (!ms) return kJexBadArgument;
  *ms = Lib().netClock;
  return 0;
}

int32_t JexSetNetTime(uint32_t ms) {
  Lib().netClock = ms;
  return 0;
}

// Sorts the whole ring and takes its middle slot; count is not consulted here.
int32_t JexGetClientLatency(uint32_t* ms, int32_t client) {
  if (!ms || client < 0 || client >= kJexMaxClients || !Lib().clientTables) return kJexBadArgument;
  uint32_t sorted[kLatencySamples];
  std::copy_n(Lib().clientTables->latency[client].samples, kLatencySamples, sorted);
  std::sort(sorted, sorted + kLatencySamples);
  *ms = sorted[kLatencySamples / 2];
  return 0;
}

int32_t JexGetClientLatencyLow(uint32_t* ms, int32_t client) {
  if (!ms || client < 0 || client >= kJexMaxClients || !Lib().clientTables) return kJexBadArgument;
  *ms = LowLatency(static_cast<uint32_t>(client));
  return 0;
}

// Connection 0 and the server connection share the datagram queues; any other has its own
// transport slot, one below its number, so connection 3 reads slot 2.
int32_t JexGetQueueUsage(int32_t connection, uint32_t* sendBytes, uint32_t* receiveBytes, uint32_t* sendPercent,
                         uint32_t* receivePercent) {
  const int32_t error = connection == 0 || connection == kJexServer
                            ? RtMsgDgramUsage(sendBytes, receiveBytes, sendPercent, receivePercent)
                            : RtMsgConnectionUsage(static_cast<uint16_t>(connection - 1), sendBytes, receiveBytes,
                                                   sendPercent, receivePercent);
  return error == 0 ? 0 : MapTransport(error, kJexTransport);
}

// The setting is used only for connections with their own transport slot, and only after the delay
// was accepted.
int32_t JexSetSendDelay(int32_t connection, uint32_t ms, uint16_t setting) {
  if (connection == 0 || connection == kJexServer) {
    const int32_t error = RtMsgDgramSetFlushDelay(ms);
    return error == 0 ? 0 : MapTransport(error, kJexTransport);
  }
  const auto slot = static_cast<uint16_t>(connection - 1);
  int32_t error = RtMsgSetBatchDelay(slot, ms);
  if (error == 0) error = RtMsgSendSetting(slot, setting);
  return error == 0 ? 0 : MapTransport(error, kJexTransport);
}

int32_t JexGetTrafficStats(JexTrafficStats* stats) {
  if (!stats) return kJexBadArgument;
  RtCommStats totals;
  if (const int32_t error = RtMsgGetStats(0, &totals); error != 0) return MapTransport(error, kJexTransport);
  *stats = {totals.sends.perSecond,         totals.sends.highest,        totals.bytesSent.perSecond,
            totals.bytesSent.highest,       totals.receives.perSecond,   totals.receives.highest,
            totals.bytesReceived.perSecond, totals.bytesReceived.highest};
  return 0;
}
