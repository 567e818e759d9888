#pragma once

// The state that the parts of Jex share: connections and clients, registered types, the peer session, pings and
// probes. One instance, made at start-up.

#include <cstdint>

#include "vorn/online/RtMemory.h"
#include "vorn/online/RtRuntime.h"
#include "vorn/online/jex/Jex.h"

namespace jex {

/// How the library sends its own notices to the peers: resent when lost, and in order.
inline constexpr uint8_t kNoticeFlags = kJexReliable | kJexOrdered;

inline constexpr int kFragmentSlots = 8;
inline constexpr int kPingSlots = 127;
inline constexpr int kProbeRecords = 256;
inline constexpr int kLatencySamples = 100;
inline constexpr int kMaxFields = 32;
inline constexpr uint32_t kDispatchBuffer = 8192;
inline constexpr uint32_t kFragmentHeader = 20;

enum class Preference : uint8_t { Public = 0, Private = 1, Untested = 2, Unreachable = 3 };

/// The system messages of class 0, in their order of registration.
enum class System : uint8_t {
  Token = 0,
  Ping,
  Fragment,
  FieldUpdate,
  Object,
  StreamClosed,
  Clock,
  RangeRequest,
  JoinRequest,
  RangeGrant,
  ObjectDeleted,
  HoldRequest,
  Holder,
  Release,
  StreamData,
  MemberInfo,
  ClientJoined,
  Leave,
  SpaceLeave,
  HostSearch,
  HostAnswer,
  Flags,
  PeerDescription,
  Probe,
  Refusal,
  ClientLeft,
  Count,
};

struct AddressEntry {
  uint32_t kind = 0;
  char address[16] = {};
  uint16_t port = 0;
  bool Set() const { return kind != 0; }
};

/// The client flag that admits it to messages for every client.
inline constexpr uint8_t kReceivesBroadcasts = 1;

struct ClientRecord {
  AddressEntry entries[2];  ///< public, private
  RtTimeValue probeTimer;
  uint32_t probeCount = 0;
  Preference preferred = Preference::Untested;
  bool active = false;
  RtTimeValue lastHeard;
  bool freeMark = false;
  uint8_t flags = 0;  ///< bit 0: receives broadcasts
  bool BothSet() const { return entries[0].Set() && entries[1].Set(); }
  bool Settled() const {
    return (preferred == Preference::Public || preferred == Preference::Private) &&
           entries[static_cast<int>(preferred)].Set();
  }
  const AddressEntry& Preferred() const { return entries[preferred == Preference::Public ? 0 : 1]; }
};

struct ConnectionRecord {
  ClientRecord clients[kJexMaxClients];
  uint32_t ownIndex = kJexNoClient;
  uint32_t objectMaster = kJexNoClient;
  char serverAddress[16] = {};
  uint8_t token[16] = {};
  JexClientJoinedCallback onClientJoined = nullptr;
  JexClientLeftCallback onClientLeft = nullptr;
  bool datagramMode = false;
  JexState state = JexState::Idle;
  uint32_t world = 0;
  uint32_t activeClients = 0;
  uint32_t joinSequence = 0;
  /// The connect attempt's callbacks; the connect callback is forgotten once called.
  JexConnectCallback onConnect = nullptr;
  JexConnectCallback onDisconnect = nullptr;
  bool closeTransport = false;  ///< after the current transport step
};

struct Descriptor {
  int fieldCount = 0;
  struct Field {
    int32_t offset = 0;
    int16_t size = 0;
    int16_t count = 0;
  } fields[kMaxFields];
  JexHandler handler = nullptr;
  /// The bytes a message of the type needs, from its field description.
  uint32_t size = 0;
};

struct Reassembly {
  uint32_t state = 0;  ///< 0 free, 2 collecting
  uint32_t count = 0;
  uint32_t total = 0;
  uint8_t messageClass = 0;
  uint8_t type = 0;
  RtBuffer marks;
  RtBuffer buffer;
  uint32_t firstTime = 0;
};

struct Latency {
  uint32_t samples[kLatencySamples] = {};
  uint32_t count = 0;
  uint32_t next = 0;
  uint32_t lastTime = 0;
};

struct PingSlot {
  uint8_t address[4] = {};
  uint16_t port = 0;
  uint32_t kind = 0;  ///< 1 internal, 0 user
  JexPingCallback callback = nullptr;
  uint32_t sendTime = 0;
  int32_t connection = 0;
  int32_t client = 0;
};

enum class ProbeState : uint8_t { Free = 0, Waiting = 1, Sent = 2, Answered = 3, TimedOut = 4 };
struct ProbeRecord {
  ProbeState state = ProbeState::Free;
  char address[16] = {};
  uint16_t sequence = 0;
  uint32_t sendTime = 0;
  uint32_t roundTrip = 0;
  JexProbeCallback callback = nullptr;
};

/// Per client: eight reassembly slots and the latency samples.
struct ClientTables {
  Reassembly fragments[kJexMaxClients][kFragmentSlots];
  Latency latency[kJexMaxClients];
};

struct Library {
  bool started = false;
  RtUnique<ConnectionRecord> connections[kJexConnections];
  uint32_t clientLimit = kJexMaxClients;
  uint32_t applicationId = kJexApplicationId;
  uint16_t defaultPort = kJexDefaultPort;
  AddressEntry local[2];  ///< public (kind 1), private (kind 2)
  RtUnique<Descriptor> types[kJexClasses][kJexMaxClients];
  uint32_t typeCount[kJexClasses] = {};
  uint32_t systemTypes[static_cast<int>(System::Count)] = {};
  bool protocolError = false;
  uint32_t netClock = 0;
  uint32_t lastUpdateMs = 0;
  uint32_t sendSize = 8192;
  uint32_t receiveSize = 8192;
  JexErrorInfo errors;
  bool peerPortOpen = false;
  uint32_t sessionHost = kJexNoClient;
  uint32_t playerLimit = 8;
  JexHostChangedCallback onHostChanged = nullptr;
  bool rescan = false;
  bool hostedPending = false;  ///< hosting becomes connected on the next update
  uint8_t fragmentSequence = 0;
  RtBuffer dispatch;            ///< kDispatchBuffer bytes
  uint32_t dispatchLength = 0;  ///< bytes of the message being handled, from its type on
  char lastSender[16] = {};
  uint16_t lastSenderPort = 0;
  RtUnique<ClientTables> clientTables;
  PingSlot pings[kPingSlots];
  ProbeRecord probes[kProbeRecords];
  bool probeServiceRunning = false;
  JexHostFoundCallback onHostFound = nullptr;
  uint8_t advertisedAddress[4] = {};
  uint16_t advertisedPort = 0;
  JexAddressServer addressServer;
  JexDiscoveryCallback onDiscovery = nullptr;
  uint32_t lastObjectPing = 0;
  uint32_t lastLivenessPing = 0;
};

Library& Lib();
/// Whether `index` names one of the connections, the peer connection included.
constexpr bool IsConnectionIndex(int32_t index) { return index >= 0 && index < kJexConnections; }
ConnectionRecord* Connection(int32_t index);
uint32_t NowMs();

int32_t MapTransport(int32_t code, int32_t fallback);

/// Sends one system message.
int32_t SendSystem(System type, uint8_t flags, int32_t connection, int32_t destination, const void* data,
                   int32_t length);

// Dispatch
void RegisterSystemTypes();
void DispatchDatagram(const char* address, uint16_t port, const uint8_t* data, uint32_t length);
void DispatchTransport(int32_t connection, uint16_t sender, const uint8_t* data, uint32_t length);
/// The client of a connection whose entry matches; 256 for none.
uint32_t FindSender(int32_t connection, const char* address, uint16_t port);
/// The connection of a sender that no connection knows.
inline constexpr int32_t kJexUnknownConnection = 65535;
/// The client with that address and port: in the object space's connection first, then in connections 0 to 3.
/// `connection` becomes the client's connection, or 65535 when nobody matches.
uint32_t LookUpSender(const char* address, uint16_t port, int32_t* connection);
void ClearFragments(uint32_t client);

// The peer session
void DatagramTimeout(const char* address, uint16_t port);
void ClientJoins(int32_t connection, uint32_t client, const char* address);
void ClientLeaves(int32_t connection, uint32_t client, int32_t reason, bool notify);
int32_t JoinSession(const JexConnectParams& params, const ConnectionInfo& info, JexResult* result);
int32_t OpenPeerPortWithSizes(uint32_t sendSize, uint32_t receiveSize);
int32_t AddPeer(const NetworkAddress entries[2], uint32_t* slot);
void DropTransportPeers(int32_t connection, uint32_t client);
/// The probes of clients whose addresses are not settled.
void SessionProbing();
/// The silent neighbour and the pings of the other members.
void SessionLiveness();
/// A hosted session's start, a pending join and the activation of settled clients.
void SessionJoins();
/// Both, as a blocking join pumps them.
void SessionUpdate();
void JoinFails(int32_t reason);
void HandleProbe(int32_t connection, uint32_t sender, const uint8_t* record);
void HandlePeerDescription(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleClientJoined(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleLeave(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleClientLeft(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleJoinRequest(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleFlags(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleRefusal(int32_t connection, uint32_t sender, const uint8_t* record);
/// The session's public/private address as four bytes and a port.
void OwnAddress(int which, uint8_t* bytes, uint16_t* port);
int32_t SendDatagram(uint8_t flags, const AddressEntry& to, const uint8_t* packet, uint32_t length);

// The object space
int PendingFieldCount();
const Descriptor::Field& PendingField(int index);
void ClearFieldAttributes();
void ObjectUpdate();
/// True while some connection is the current object-space connection.
bool ObjectSpaceCurrent();
/// The connection of the current object space, or -1.
int32_t ObjectSpaceConnection();
/// Whether a client of the connection has told the object space who it is.
bool HasMemberInfo(int32_t connection, uint32_t client);
/// Sends this console's member information to one client, when the object space on that connection is ready.
void AnswerWithMemberInfo(int32_t connection, uint32_t client);
void ObjectsMemberLeft(int32_t connection, uint32_t client);
void ResetObjects();
void HandleObject(int32_t connection, uint32_t sender, const uint8_t* record);
int32_t HandleFieldUpdate(int32_t connection, int32_t world, int32_t sender, const uint8_t* record);
int32_t HandleObjectMessage(int32_t connection, int32_t world, int32_t sender, const uint8_t* record);
void HandleRangeRequest(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleRangeGrant(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleObjectDeleted(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleHoldRequest(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleHolder(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleRelease(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleMemberInfo(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleSpaceLeave(int32_t connection, uint32_t sender, const uint8_t* record);
int32_t HandleStreamData(int32_t connection, int32_t world, int32_t sender, const uint8_t* record);
void HandleStreamClosed(int32_t connection, uint32_t sender, const uint8_t* record);

// Pings, probes, discovery and searches
void ResetPings();
void HandlePing(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleHostSearch(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleHostAnswer(int32_t connection, uint32_t sender, const uint8_t* record);
void HandleClock(int32_t connection, uint32_t sender, const uint8_t* record);
void PingUpkeep();
void ProbeUpdate();
void StopProbeService();
void EchoReceived(const char* address, uint16_t value);
int32_t InternalPing(int32_t connection, uint32_t client);

}  // namespace jex
