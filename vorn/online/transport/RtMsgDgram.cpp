#include <algorithm>
#include <cstring>

#include "host/base/Bytes.h"
#include "vorn/online/RtKeyStore.h"
#include "vorn/online/transport/RtMsgInternal.h"
#include "vorn/online/transport/RtNet.h"

namespace {

constexpr uint32_t kMinimumQueue = 531;

struct DgramSide {
  bool running = false;
  uint32_t handle = 0;
  RtMsgDgramParams params;
  RtMsgProbeCallback onProbe = nullptr;
};

struct EchoSide {
  bool running = false;
  RtCommHandle socket = 0;
  RtMsgEchoCallback onEcho = nullptr;
};

DgramSide gDgram;
EchoSide gEcho;

bool ShortText(const char* text) { return text && std::strlen(text) < 16; }

void TimeoutRelay(const char* address, uint16_t port) {
  if (gDgram.params.onTimeout) gDgram.params.onTimeout(address, port);
}

void ProbeRelay(uint32_t, const char* address, uint16_t port, int32_t status) {
  if (gDgram.running && gDgram.onProbe) {
    gDgram.onProbe(address, port, status == static_cast<int32_t>(RtNetProbeStatus::Resolved) ? 0 : kRtMsgNetwork,
                   status);
  }
}

/// a.b.c.d as a * 2^24 + b * 2^16 + c * 2^8 + d.
uint32_t AddressNumber(const char* text) {
  uint8_t bytes[4];
  RtNetAddrFromText(bytes, text);
  return host::LoadScalar<uint32_t>(bytes, std::endian::big);
}

int32_t DgramStep(bool process) {
  if (!gDgram.running) return kRtMsgNotRunning;
  if (RtNetUpdate(gDgram.handle) != 0) return kRtMsgNetwork;
  if (!process) return 0;
  uint8_t* buffer = rtmsg::Scratch();
  for (;;) {
    char address[16] = {};
    uint32_t port = 0;
    uint16_t length = 0;
    if (RtNetReceive(gDgram.handle, address, &port, buffer, kRtMsgLargest, &length) != 0) return kRtMsgNetwork;
    if (length == 0) return 0;
    if (length > kRtMsgLargest) return kRtMsgNetwork;
    if (gDgram.params.onReceive) gDgram.params.onReceive(address, static_cast<uint16_t>(port), buffer, length);
  }
}

int32_t EchoStep() {
  if (!rtmsg::Started() || !gEcho.running) return kRtMsgNotStarted;
  for (;;) {
    uint8_t got = 0;
    char address[16] = {};
    uint16_t value = 0;
    if (RtCommEchoRecv(gEcho.socket, &got, address, &value) != 0) return kRtMsgHandles;
    if (!got) return 0;
    if (gEcho.onEcho) gEcho.onEcho(address, value);
  }
}

}  // namespace

namespace rtmsg {

void ResetSides() {
  gDgram = {};
  gEcho = {};
}

void StopSides() {
  if (gDgram.running) {
    gDgram.running = false;
    RtNetShutdown(gDgram.handle);
    RtNetTerm();
    RtKeyContextDestroy(kRtLocalContext);
  }
  gDgram = {};
  if (gEcho.running) RtCommClose(gEcho.socket);
  gEcho = {};
}

int32_t UpdateSides(bool process) {
  if (gDgram.running) {
    if (const int32_t result = DgramStep(process); result != 0) return result;
  }
  if (process && gEcho.running) return EchoStep();
  return 0;
}

}  // namespace rtmsg

int32_t RtMsgDgramDefaults(RtMsgDgramParams* params) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!params) return kRtMsgBadArgument;
  *params = {};
  return 0;
}

int32_t RtMsgDgramStart(const RtMsgDgramParams* params) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!rtmsg::Started()) return kRtMsgNotStarted;
  if (!params || params->port == 0) return kRtMsgBadArgument;
  RtMsgDgramParams wanted = *params;
  wanted.sendSize = std::max(wanted.sendSize, kMinimumQueue);
  wanted.receiveSize = std::max(wanted.receiveSize, kMinimumQueue);
  if (gDgram.running) {
    const RtMsgDgramParams& p = gDgram.params;
    const bool same = p.port == wanted.port && p.onReceive == wanted.onReceive && p.sendSize == wanted.sendSize &&
                      p.receiveSize == wanted.receiveSize && p.flushDelay == wanted.flushDelay &&
                      p.timeout == wanted.timeout && p.onTimeout == wanted.onTimeout;
    return same ? 0 : kRtMsgBadArgument;
  }
  gDgram = {};
  rtmsg::Scratch();
  if (RtNetInit() != 0) return kRtMsgNetwork;
  if (RtNetStartup(&gDgram.handle, wanted.port, wanted.timeout, wanted.sendSize, wanted.receiveSize, wanted.flushDelay,
                   TimeoutRelay) != 0) {
    RtNetTerm();
    return kRtMsgNetwork;
  }
  gDgram.params = wanted;
  char local[kPsSockLocalAddressText] = {};
  RtCommLocalAddress(local);
  RtKeyContextCreate(kRtLocalContext, AddressNumber(local) & kRtCheckMask, nullptr);
  gDgram.running = true;
  return 0;
}

int32_t RtMsgDgramUpdate(bool process) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  return DgramStep(process);
}

int32_t RtMsgDgramSend(const char* address, uint16_t port, uint8_t flags, const uint8_t* data, uint32_t length) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!gDgram.running) return kRtMsgNotRunning;
  if (!ShortText(address) || !data || length == 0 || length > kRtMsgLargest) return kRtMsgBadArgument;
  uint16_t sent = 0;
  if (RtNetSend(gDgram.handle, flags, address, port, data, length, &sent) != 0) return kRtMsgNetwork;
  if (sent == 0) return kRtMsgSendNothing;
  return sent < length ? kRtMsgSendPart : 0;
}

int32_t RtMsgDgramUsage(uint32_t* sendBytes, uint32_t* receiveBytes, uint32_t* sendPercent, uint32_t* receivePercent) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  uint32_t values[4] = {};
  if (gDgram.running) {
    if (RtNetSendQueueUsage(gDgram.handle, &values[0], &values[2]) != 0 ||
        RtNetRecvQueueUsage(gDgram.handle, &values[1], &values[3]) != 0) {
      return kRtMsgNetwork;
    }
  }
  uint32_t* outputs[4] = {sendBytes, receiveBytes, sendPercent, receivePercent};
  for (int i = 0; i < 4; ++i) {
    if (outputs[i]) *outputs[i] = values[i];
  }
  return 0;
}

int32_t RtMsgDgramSetFlushDelay(uint32_t ms) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  gDgram.params.flushDelay = ms;
  return RtNetSetFlushDelay(gDgram.handle, ms) == 0 && gDgram.running ? 0 : kRtMsgNetwork;
}

int32_t RtMsgDgramDropPeer(const char* address, uint16_t port) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!gDgram.running) return kRtMsgNotRunning;
  if (!ShortText(address)) return kRtMsgBadArgument;
  return RtNetDropPeer(gDgram.handle, address, port) == 0 ? 0 : kRtMsgNetwork;
}

bool RtMsgDgramRunning() { return gDgram.running; }

int32_t RtMsgProbeStart(const char* address, uint16_t port, RtMsgProbeCallback callback) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!gDgram.running) return kRtMsgNotRunning;
  if (!address || !callback) return kRtMsgBadArgument;
  gDgram.onProbe = callback;
  return RtNetProbeStart(gDgram.handle, address, port, ProbeRelay) == 0 ? 0 : kRtMsgNetwork;
}

int32_t RtMsgProbeResult(char* address, uint16_t* port) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!gDgram.running) return kRtMsgNotRunning;
  if (!address || !port) return kRtMsgBadArgument;
  return RtNetProbeResult(address, port) == 0 ? 0 : kRtMsgNetwork;
}

int32_t RtMsgProbeStopKeepAlive() {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!gDgram.running) return kRtMsgNotRunning;
  return RtNetProbeStopKeepAlive() == 0 ? 0 : kRtMsgNetwork;
}

int32_t RtMsgEchoDefaults(RtMsgEchoParams* params) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!params) return kRtMsgBadArgument;
  *params = {};
  return 0;
}

int32_t RtMsgEchoStart(const RtMsgEchoParams* params) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!rtmsg::Started()) return kRtMsgNotStarted;
  if (!params) return kRtMsgBadArgument;
  if (gEcho.running) return kRtMsgMalformed;
  const RtCommOptions options{static_cast<uint32_t>(RtCommKind::Echo), 0};
  if (RtCommOpen(&gEcho.socket, nullptr, 0, &options) != 0) return kRtMsgHandles;
  gEcho.onEcho = params->onEcho;
  gEcho.running = true;
  return 0;
}

int32_t RtMsgEchoStop() {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!gEcho.running) return kRtMsgNotStarted;
  RtCommClose(gEcho.socket);
  gEcho = {};
  return 0;
}

int32_t RtMsgEchoSend(uint8_t* sent, const char* address, uint16_t value) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!sent) return kRtMsgBadArgument;
  *sent = 0;
  if (!rtmsg::Started() || !gEcho.running) return kRtMsgNotStarted;
  if (!ShortText(address)) return kRtMsgBadArgument;
  return RtCommEchoSend(gEcho.socket, sent, address, value) == 0 ? 0 : kRtMsgHandles;
}

int32_t RtMsgEchoReceive() {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  return EchoStep();
}

int32_t RtMsgGetStats(uint32_t deliveryClass, RtCommStats* stats) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!stats) return kRtMsgBadArgument;
  if (deliveryClass == 0) return RtCommGetStats(stats) == 0 ? 0 : kRtMsgHandles;
  return RtNetGetStats(deliveryClass, stats) == 0 ? 0 : kRtMsgNetwork;
}

namespace {

template <class Query>
int32_t AddressQuery(char* text, Query query) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!rtmsg::Started()) return kRtMsgNotStarted;
  if (!text) return kRtMsgBadArgument;
  return query() == 0 ? 0 : kRtMsgHandles;
}

}  // namespace

int32_t RtMsgLocalAddress(char* text) {
  return AddressQuery(text, [&] { return RtCommLocalAddress(text); });
}

int32_t RtMsgInterfaceAddress(char* text) {
  return AddressQuery(text, [&] { return RtCommInterfaceAddress(text); });
}

int32_t RtMsgResolve(const char* name, char* text) {
  // A missing name is a bad argument too, once the client is known to run.
  return AddressQuery(name ? text : nullptr, [&] { return RtCommResolve(name, text); });
}

int32_t RtMsgNotifyService() {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  return RtCommNotifyService() == 0 ? 0 : kRtMsgHandles;
}
