#pragma once

// The transport's two connection slots: one TCP socket each, reached through the network stack's blocking calls,
// which the text stream reads and writes. Also two questions for the live interface: why a dial-up failed, and
// whether the adaptor's cable is plugged in.

#include <cstdint>
#include <string>
#include <string_view>

#include "konfigo/setup/transport/TextStream.h"

namespace konfigo {

inline constexpr int kConnectionSlots = 2;

/// A slot's socket. Every call is limited by its time-out in milliseconds; the results are the transport's codes.
class NetConnectionSlot : public NetConnection {
 public:
  uint32_t SendB(host::ByteView data, int& sent, int timeoutMs) override;
  uint32_t ReceiveB(host::ByteSpan buffer, int& received, int timeoutMs) override;

  bool busy = false;
  int socket = -1;
};

/// One send on the slot's socket: 0, kNetSendTimedOut with `sent` telling how much went, or kNetFailure.
uint32_t Network_SendB(NetConnectionSlot* slot, host::ByteView data, int& sent, int timeoutMs);
/// One receive on the slot's socket: the count in `received`, and a code of NetReceiveCode.
uint32_t Network_ReceiveB(NetConnectionSlot* slot, host::ByteSpan buffer, int& received, int timeoutMs);
/// The result of a receive that took `received` bytes (negative: failed) and reported `flags`: 0, kNetFailure,
/// kNetTimedOut, kNetClosed or kNetClosedTimedOut.
uint32_t NetReceiveCode(int received, uint32_t flags);

/// Both slots free and without a socket, as the transport's start leaves them.
void Network_ResetConnections();
/// A free slot, now busy, without a socket; null when both are busy.
NetConnectionSlot* Network_AllocateConnection();
int Network_DeallocateConnection(NetConnectionSlot* slot);
/// The address has its first octet in the top byte.
uint32_t Network_NameToAddressB(NetConnectionSlot* slot, std::string_view host, uint32_t& address, int timeoutMs,
                                int retries = 0);
/// A stream socket towards `address` and `port`, not yet open: its id, or a negative error.
int Network_CreateSocket(uint32_t address, int port);
uint32_t Network_ConnectB(NetConnectionSlot* slot, uint32_t address, int port, int timeoutMs);
uint32_t Network_DisconnectB(NetConnectionSlot* slot, int timeoutMs);

/// The PPP interface's last chat message and the sentence chosen for it, filled by NetGetChapMessage.
struct NetChap {
  std::string NetChapMessage;
  std::string NetChapText;
};
NetChap& NetChapState();
/// 0, or -1 when no slot is free.
int NetGetChapMessage();
/// 1 with the link up, 0 down, -1 when no slot is free.
int NetGetLinkStatus();

}  // namespace konfigo
