#pragma once

// The message client: the transport under Jex. It owns stream connections to servers, each a slot with a send and
// a receive ring, a small state machine for connecting, keep-alive and time-out, batching of small data messages,
// and the frames and sealing of RtFrame. Beside them it runs one datagram side over RtNet and one echo socket. It
// never runs by itself: the update entry points pump it, and every callback runs inside them. All entry points but
// start-up and the build time take the library's recursive lock, so a callback may call back in.

#include <cstdint>

#include "vorn/online/RtComm.h"

enum RtMsgResult : int32_t {
  kRtMsgOk = 0,
  kRtMsgMalformed = 1,
  kRtMsgBadArgument = 2,
  kRtMsgUnexpectedKind = 3,
  kRtMsgNotStarted = 5,
  kRtMsgHandles = 6,
  kRtMsgNoRoom = 8,  ///< also: out of memory
  kRtMsgNotInUse = 11,
  kRtMsgSendNothing = 14,
  kRtMsgNotRunning = 17,
  kRtMsgSendPart = 19,
  kRtMsgRing = 21,
  kRtMsgNetwork = 22,
  kRtMsgState = 23,
  kRtMsgClock = 24,
  kRtMsgSilent = 25,
  kRtMsgLock = 26,
  kRtMsgNoKeyRead = 27,
  kRtMsgNoKey = 28,
};

enum class RtMsgState : uint32_t {
  SettingUp = 0,
  Free = 1,
  Connecting = 2,
  KeyExchange = 3,
  ConnectRequest = 4,
  Accepted = 5,
  SayingGoodbye = 6,
  Closing = 7,
  Failed = 8,
};

inline constexpr uint16_t kRtMsgServer = 65535;
inline constexpr uint16_t kRtMsgAllClients = 65534;
inline constexpr uint32_t kRtMsgLargest = 512;

/// (slot, accepted, client index, value, reason): reason 2, 4, 5, 6 refused; 3 malformed reply; 1 failed.
using RtMsgConnectCallback = void (*)(uint16_t slot, int32_t accepted, uint16_t client, uint16_t value, int32_t reason);
using RtMsgPeerCallback = void (*)(uint16_t slot, uint16_t client, const char* address, int32_t withKey);
using RtMsgDataCallback = void (*)(uint16_t slot, uint16_t source, const uint8_t* data, uint32_t length);
using RtMsgDisconnectCallback = void (*)(uint16_t slot, int32_t reason, const uint8_t* data, uint32_t length);

struct RtMsgConnectParams {
  char address[16] = {};
  uint16_t port = 0;
  uint16_t world = 0;
  const uint8_t* serverPublicKey = nullptr;  ///< 64 bytes
  uint32_t keepAlive = 15000;                ///< ms; 0: no keep-alive and no time-out
  uint32_t batchDelay = 30;
  uint32_t sendSize = 32768;
  uint32_t receiveSize = 32768;
  const uint8_t* connectData = nullptr;
  uint16_t connectLength = 0;
  RtMsgConnectCallback onConnect = nullptr;
  RtMsgPeerCallback onPeer = nullptr;
  RtMsgDataCallback onData = nullptr;
  RtMsgDisconnectCallback onDisconnect = nullptr;
};

int32_t RtMsgStartup(const uint8_t* ownKeyBlock);
int32_t RtMsgShutdown();
int32_t RtMsgConnectDefaults(RtMsgConnectParams* params);
int32_t RtMsgConnect(uint16_t* slot, const RtMsgConnectParams* params);
int32_t RtMsgClose(uint16_t slot);
int32_t RtMsgCloseAll();
int32_t RtMsgUpdateConnection(uint16_t slot, bool process);
int32_t RtMsgUpdate(bool process);
int32_t RtMsgSend(uint16_t slot, uint16_t destination, uint8_t flags, const uint8_t* data, uint32_t length);
int32_t RtMsgSendSwitch(uint16_t slot, bool on);
int32_t RtMsgSendSetting(uint16_t slot, uint16_t value);
int32_t RtMsgSetBatchDelay(uint16_t slot, uint32_t ms);
int32_t RtMsgConnectionUsage(uint16_t slot, uint32_t* sendBytes, uint32_t* receiveBytes, uint32_t* sendPercent,
                             uint32_t* receivePercent);
int32_t RtMsgReplyText(uint16_t slot, char* text);
int32_t RtMsgUnsupported(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t RtMsgBuildTime(char* text, int size);
/// For tests: the state of a slot, or Free when it is not in use.
RtMsgState RtMsgSlotState(uint16_t slot);

// ---- The datagram side, the echo side and queries

using RtMsgDgramCallback = void (*)(const char* address, uint16_t port, const uint8_t* data, uint32_t length);
using RtMsgTimeoutCallback = void (*)(const char* address, uint16_t port);
using RtMsgProbeCallback = void (*)(const char* address, uint16_t port, int32_t result, int32_t status);
using RtMsgEchoCallback = void (*)(const char* address, uint16_t value);

struct RtMsgDgramParams {
  uint16_t port = 2002;
  RtMsgDgramCallback onReceive = nullptr;
  uint32_t sendSize = 32768;
  uint32_t receiveSize = 32768;
  uint32_t flushDelay = 30;
  uint32_t timeout = 45000;
  RtMsgTimeoutCallback onTimeout = nullptr;
};

struct RtMsgEchoParams {
  RtMsgEchoCallback onEcho = nullptr;
};

int32_t RtMsgDgramDefaults(RtMsgDgramParams* params);
int32_t RtMsgDgramStart(const RtMsgDgramParams* params);
int32_t RtMsgDgramUpdate(bool process);
int32_t RtMsgDgramSend(const char* address, uint16_t port, uint8_t flags, const uint8_t* data, uint32_t length);
int32_t RtMsgDgramUsage(uint32_t* sendBytes, uint32_t* receiveBytes, uint32_t* sendPercent, uint32_t* receivePercent);
int32_t RtMsgDgramSetFlushDelay(uint32_t ms);
int32_t RtMsgDgramDropPeer(const char* address, uint16_t port);
bool RtMsgDgramRunning();
int32_t RtMsgProbeStart(const char* address, uint16_t port, RtMsgProbeCallback callback);
int32_t RtMsgProbeResult(char* address, uint16_t* port);
int32_t RtMsgProbeStopKeepAlive();
int32_t RtMsgEchoDefaults(RtMsgEchoParams* params);
int32_t RtMsgEchoStart(const RtMsgEchoParams* params);
int32_t RtMsgEchoStop();
int32_t RtMsgEchoSend(uint8_t* sent, const char* address, uint16_t value);
int32_t RtMsgEchoReceive();
/// Class 0: the socket handles' totals; 1 to 5: the datagram layer's delivery classes.
int32_t RtMsgGetStats(uint32_t deliveryClass, RtCommStats* stats);
int32_t RtMsgLocalAddress(char* text);
int32_t RtMsgInterfaceAddress(char* text);
int32_t RtMsgResolve(const char* name, char* text);
int32_t RtMsgNotifyService();
