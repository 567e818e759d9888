#pragma once

// Jex, the online library's message library. It keeps up to four connections: connection 0 is the peer session, a
// group of consoles that exchange datagrams directly, one of them its host; connections 1 to 3 reach servers through
// the message transport. Messages are {class, type, payload}; every type is registered with a handler before it can
// be received. Nothing runs by itself: JexUpdate pumps everything once a frame, and every callback runs inside a Jex
// call on the caller's thread. Calls return a JexError (0 success). Not thread-safe.

#include <cstdint>

#include "vorn/online/RtMemory.h"

enum JexError : int32_t {
  kJexOk = 0,
  kJexSilentServer = 2,
  kJexConnectFailed = 3,
  kJexOutOfRange = 8,
  kJexNoStream = 9,
  kJexMissing = 10,
  kJexAlreadyOwned = 11,
  kJexMalformed = 12,
  kJexSendFailed = 13,
  kJexTimedOut = 14,
  kJexBadConnection = 15,
  kJexNotAllowed = 16,
  kJexNotStarted = 17,
  kJexTransportStartup = 18,
  kJexNoHandle = 19,
  kJexNoFreeStream = 20,
  kJexNotMember = 21,
  kJexNoMemory = 22,
  kJexBadArgument = 23,
  kJexTransport = 24,
  kJexNoPingSlot = 25,
  kJexNotPossible = 26,
  kJexOwnIndexBeyondLimit = 28,
  kJexHostPending = 29,
  kJexIncomplete = 30,
  kJexTooLong = 31,
  kJexNoSealing = 32,
  kJexUnexpectedKind = 33,
  kJexTransport16 = 34,
  kJexHandles = 35,
  kJexRing = 36,
  kJexNetwork = 37,
  kJexVersion = 38,
  kJexRecordSize = 39,
};

inline constexpr int kJexConnections = 4;
inline constexpr int32_t kJexPeerConnection = 0;
inline constexpr int kJexMaxClients = 256;
inline constexpr uint32_t kJexNoClient = 256;
inline constexpr int32_t kJexAllClients = -1;
inline constexpr int32_t kJexServer = 65535;
inline constexpr uint16_t kJexDefaultPort = 10075;
inline constexpr uint32_t kJexApplicationId = 10010;
inline constexpr int kJexClasses = 6;
inline constexpr const char* kJexVersionText = "1.21.0014";
inline constexpr const char* kJexVersionLine = "jex version: 1.21.0014";
/// The version of every parameter and result record; a record of another version is refused.
inline constexpr uint32_t kJexRecordVersion = 1;

enum class JexClass : uint8_t { System = 0, Lobby = 1, App = 2, Tesk = 3 };

enum class JexState : uint32_t { Idle = 0, Connected = 1, Connecting = 2, Failed = 3 };
inline constexpr uint32_t kJexNoRecord = 16777215;

/// Send flags, one byte. Datagrams honour all three; server connections only kJexUrgent.
inline constexpr uint8_t kJexUrgent = 128;
inline constexpr uint8_t kJexReliable = 64;
inline constexpr uint8_t kJexOrdered = 16;

/// The longest payload of one datagram, and of one packet through the transport before it is fragmented.
inline constexpr int32_t kJexDatagramLimit = 510;
inline constexpr int32_t kJexPacketLimit = 510;
inline constexpr int32_t kJexFragmentData = 488;

enum class JexAddressKind : int32_t { None = 0, Public = 1, Private = 2, AddressServer = 3 };

/// A network address as the lobby records carry it.
struct NetworkAddress {
  int32_t AddressType = 0;
  char Address[16] = {};
  int32_t Port = 0;
};
static_assert(sizeof(NetworkAddress) == 24);

/// What a console needs to open a connection: the lobby hands one out for every connection. A wire image.
struct ConnectionInfo {
  int32_t Kind = 0;  ///< 1 client/server, 2 join of a peer session
  NetworkAddress Address0;
  NetworkAddress Address1;
  int32_t WorldId = 0;
  uint8_t ServerPublicKey[64] = {};
  char SessionKey[17] = {};
  char AccessKey[17] = {};
  uint8_t padding[2] = {};
};
static_assert(sizeof(ConnectionInfo) == 156);

enum class JexConnectKind : int32_t { Server = 1, Join = 2 };

using JexConnectCallback = void (*)(int32_t connection, int32_t state, int32_t reason, int32_t result);
using JexClientJoinedCallback = void (*)(int32_t connection, int32_t client, const NetworkAddress* address);
using JexClientLeftCallback = void (*)(int32_t connection, int32_t client, int32_t reason);
/// Gets a copy of the payload; returns the bytes it consumed, or -1 to stop the packet.
using JexHandler = int32_t (*)(int32_t connection, int32_t world, int32_t sender, const uint8_t* record);

struct JexStartupParams {
  uint32_t version = kJexRecordVersion;
  uint32_t clientLimit = kJexMaxClients;
  uint32_t applicationId = kJexApplicationId;
  /// The console's own key pair, 128 bytes, or null.
  const uint8_t* ownKeyBlock = nullptr;
  /// 0 takes kJexDefaultPort.
  uint32_t localPort = 0;
};

/// Result of start-up, connect, host, join and discovery.
struct JexResult {
  uint32_t version = 0;
  int32_t error = 0;
  int32_t connection = 0;
  char text[16] = {};  ///< start-up: the version text
};

struct JexConnectParams {
  uint32_t version = 0;
  /// When its kind is 0, a client/server record is built from the fields below.
  ConnectionInfo info;
  const char* serverAddress = nullptr;
  uint32_t serverPort = 0;
  uint32_t world = 1;
  const uint8_t* serverPublicKey = nullptr;  ///< 64 bytes
  const char* firstCredential = nullptr;     ///< 16 bytes
  const char* secondCredential = nullptr;    ///< 16 bytes
  JexConnectCallback onConnect = nullptr;
  JexConnectCallback onDisconnect = nullptr;
  JexClientJoinedCallback onClientJoined = nullptr;
  JexClientLeftCallback onClientLeft = nullptr;
};

/// Client n is bit n % 8 of byte n / 8. Empty: lowest = client limit, highest = -1.
struct JexClientSet {
  uint8_t bits[33] = {};
  int32_t lowest = 0;
  int32_t highest = -1;
};

struct JexErrorInfo {
  uint32_t size = sizeof(JexErrorInfo);
  int32_t connection[kJexConnections] = {};
  int32_t datagram = 0;
};
static_assert(sizeof(JexErrorInfo) == 24);

// ---- Start-up, connections, send and update

int32_t JexInitialize(JexStartupParams* params);
int32_t JexStartMessageClient(const JexStartupParams* params, JexResult* result);
int32_t JexGetVersion(char* text);
int32_t JexGetBuildTime(char* text);
int32_t JexInitConnectParams(JexConnectParams* params);
/// Without a connect callback it waits for the outcome.
int32_t JexConnect(const JexConnectParams* params, JexResult* result);
/// Mode 1 makes a connection send like the peer session: datagrams straight to the clients.
/// How a connection's messages travel: through its server, or straight to the peers as datagrams through the peer
/// port, which must be open.
enum JexConnectionMode : int32_t { kJexThroughServer = 0, kJexDatagrams = 1 };
int32_t JexSetConnectionMode(int32_t connection, int32_t mode);
int32_t JexSend(uint8_t flags, int32_t connection, int32_t destination, int32_t messageClass, int32_t type,
                int32_t length, const void* data);
int32_t JexSendApp(uint8_t flags, int32_t connection, int32_t destination, int32_t type, int32_t length,
                   const void* data);
int32_t JexSendSystem(uint8_t flags, int32_t connection, int32_t destination, int32_t type, int32_t length,
                      const void* data);
int32_t JexSendToSet(uint8_t flags, int32_t connection, int32_t messageClass, int32_t type, int32_t length,
                     const void* data, const JexClientSet* set);
/// Non-zero for a client that is to get the message.
using JexClientPredicate = int32_t (*)(int32_t client, int32_t own);
int32_t JexSendToMatching(uint8_t flags, int32_t connection, int32_t messageClass, int32_t type, int32_t length,
                          const void* data, JexClientPredicate predicate);
int32_t JexUpdate();
int32_t JexDisconnect(int32_t connection);
int32_t JexClose();
int32_t JexGetErrorInfo(JexErrorInfo* info);
int32_t JexGetTime(uint32_t* ms);
int32_t JexGetLocalAddress(char* text);
int32_t JexGetOwnClientIndex(uint32_t* index, int32_t connection);
int32_t JexGetConnectionState(uint32_t* state, int32_t connection);
int32_t JexCountClients(uint32_t* count, int32_t connection);
int32_t JexGetClientAddress(char* text, int32_t connection, int32_t client);
int32_t JexGetConnectionToken(uint8_t* token, int32_t connection);
int32_t JexParseAddress(uint8_t* bytes, const char* text);
int32_t JexFormatAddress(char* text, const uint8_t* bytes);
/// Send and receive ring sizes for every later connection and the peer port; 8192 each by default. They may be set
/// before start-up, and start-up and close keep them.
int32_t JexSetBufferSizes(uint32_t sendSize, uint32_t receiveSize);

// ---- Message types. A type number is the position of its registration within its class since start-up.

int32_t JexMsgDescBegin();
int32_t JexMsgDescField(const void* structure, const void* field, int32_t elementSize, int32_t elementCount);
int32_t JexMsgDescRegister(uint32_t* type, int32_t messageClass, JexHandler handler);
int32_t JexMsgDescRegisterApp(uint32_t* type, JexHandler handler);
/// Inside a handler: how many bytes of the message arrived, which may be fewer than its described record.
int32_t JexGetDispatchLength(uint32_t* length);

// ---- The peer session on connection 0

struct JexHostParams {
  uint32_t version = 0;
  JexConnectCallback onConnect = nullptr;
  JexClientJoinedCallback onClientJoined = nullptr;
  JexClientLeftCallback onClientLeft = nullptr;
  uint32_t playerLimit = 0;
};

struct JexPeerParams {
  uint32_t version = 0;
  NetworkAddress entries[2];
};

/// 16-byte record of one console of the session.
struct JexPeerDescription {
  uint32_t privateAddress = 0;
  uint32_t publicAddress = 0;
  uint16_t privatePort = 0;
  uint16_t publicPort = 0;
  uint8_t connection = 0;
  uint8_t client = 0;
  uint8_t sessionHost = 0;
  uint8_t playerLimit = 0;
};
static_assert(sizeof(JexPeerDescription) == 16);

enum class JexClientState : uint32_t { Free = 0, Member = 1, Probing = 2, Unreachable = 3 };

using JexHostChangedCallback = void (*)(int32_t connection, int32_t host);

int32_t JexOpenPeerPort(uint32_t sendSize, uint32_t receiveSize);
int32_t JexInitHostParams(JexHostParams* params);
int32_t JexHostSession(const JexHostParams* params, JexResult* result);
int32_t JexOpenPeerSession(int32_t* connection, bool host, const char* hostAddress, JexConnectCallback onConnect,
                           JexClientJoinedCallback onClientJoined, JexClientLeftCallback onClientLeft);
int32_t JexInitPeerParams(JexPeerParams* params);
int32_t JexAddPeer(const JexPeerParams* params, JexResult* result);
int32_t JexAddPeerIfHost(const JexPeerParams* params, JexResult* result);
int32_t JexSetBroadcastFlag(int32_t connection, bool on);
int32_t JexGetSessionHost(int32_t connection, uint32_t* host);
int32_t JexSetHostChangedCallback(JexHostChangedCallback callback);
int32_t JexGetClientState(int32_t connection, int32_t client, uint32_t* state);
int32_t JexGetPeerDescription(JexPeerDescription* description, int32_t connection, int32_t client);

// ---- Pings, the network clock, address probes and discovery

/// An address server as discovery names it.
struct JexAddressServer {
  uint32_t kind = 0;  ///< 3
  char address[16] = {};
  uint16_t port = 0;
};

/// What discovery reports: the two local address entries, public first.
struct JexDiscoveryEvent {
  uint32_t first = 1;
  int32_t error = 0;
  NetworkAddress local[2];
};

using JexDiscoveryCallback = void (*)(const JexDiscoveryEvent* event);
/// Internal pings also give the answerer's time, connection and client.
using JexPingCallback = void (*)(int32_t error, const char* address, uint32_t roundTrip, uint32_t theirTime,
                                 int32_t connection, int32_t client);
using JexProbeCallback = void (*)(int32_t error, const char* address, uint32_t roundTrip);
using JexHostFoundCallback = void (*)(const char* address, uint32_t port);

struct JexAddressQuery {
  uint32_t version = 0;
  JexDiscoveryCallback callback = nullptr;
  JexAddressServer server;
};

int32_t JexInitAddressQuery(JexAddressQuery* query);
/// The address server that the last server connect named; kind 0 when none did.
int32_t JexGetAddressServer(JexAddressServer* server);
int32_t JexStartAddressQuery(const JexAddressQuery* query, JexResult* result);
/// The address server as a lobby or game server record names it.
JexAddressServer JexAddressServerOf(const NetworkAddress& server);
/// Copies the two addresses that a finished query found, public first; false when it found none.
bool JexQueryFound(const JexDiscoveryEvent* event, NetworkAddress* addresses);
int32_t JexPing(int32_t connection, int32_t client, JexPingCallback callback);
/// Tests whether an address answers an echo. An empty text stops the probe service.
int32_t JexResolveHost(const char* address, JexProbeCallback callback);
int32_t JexSearchHosts(JexHostFoundCallback callback);
int32_t JexSetAdvertisedAddress(const char* address, uint32_t port);
int32_t JexGetNetTime(uint32_t* ms);
int32_t JexSetNetTime(uint32_t ms);
int32_t JexGetClientLatency(uint32_t* ms, int32_t client);
int32_t JexGetClientLatencyLow(uint32_t* ms, int32_t client);
int32_t JexGetQueueUsage(int32_t connection, uint32_t* sendBytes, uint32_t* receiveBytes, uint32_t* sendPercent,
                         uint32_t* receivePercent);
int32_t JexSetSendDelay(int32_t connection, uint32_t ms, uint16_t setting);

/// Rates per second and the highest rates of the socket traffic: sends, bytes sent, receives, bytes received.
struct JexTrafficStats {
  float sends = 0, sendsHighest = 0;
  float bytesSent = 0, bytesSentHighest = 0;
  float receives = 0, receivesHighest = 0;
  float bytesReceived = 0, bytesReceivedHighest = 0;
};
static_assert(sizeof(JexTrafficStats) == 32);
int32_t JexGetTrafficStats(JexTrafficStats* stats);
