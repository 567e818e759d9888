/*
 * Wraps the network stack's blocking socket calls in a small fixed pool of connection slots and
 * turns their results into the transport's codes. A connection takes a slot with
 * Network_AllocateConnection, opens a socket in it with Network_ConnectB, moves data through SendB
 * and ReceiveB, and ends with Network_DisconnectB and Network_DeallocateConnection. Calls that
 * need the stack's services first bind to them on demand through EnsureBound. The two interface
 * queries take a slot from the same pool for as long as they run.
 */
#include "konfigo/setup/transport/Connections.h"

#include <array>

#include "host/base/Bytes.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "host/modules/netring/NetRingProtocol.h"
#include "host/net/Inet.h"
#include "konfigo/setup/netcnf/NetCnfManager.h"
#include "konfigo/setup/transport/ChapMessages.h"
#include "konfigo/setup/transport/Transactions.h"

namespace konfigo {
namespace {

namespace ring = host::netring;

constexpr size_t kInterfaceIds = 16;
constexpr size_t kMessageSize = 256;

struct Slots {
  std::array<NetConnectionSlot, kConnectionSlots> slots;
  NetChap chap;
};

Slots& State() { return host::Device<Slots>(); }

/// 0 is the only success of a lookup, an open or a close.
uint32_t CodeOf(int result) {
  if (result == 0) return 0;
  return result == ring::kTimedOut ? kNetTimedOut : kNetFailure;
}

/// The text that an interface control answered.
std::string ControlText(int interface, int32_t code) {
  // The answer is cut at its first null character, or taken whole if it has none. A failed control
  // gives an empty string, which callers cannot tell from an empty answer.
  std::array<uint8_t, kMessageSize> text{};
  if (host::inet::InterfaceControl(interface, code, text) < 0) return {};
  const std::string_view answer = host::AsText(text);
  return std::string(answer.substr(0, answer.find('\0')));
}

// Binds only when that has not been done yet, so it can stand in front of every call that needs
// it.
bool EnsureBound() { return host::inet::Bound() || host::inet::Bind(); }

}  // namespace

uint32_t NetConnectionSlot::SendB(host::ByteView data, int& sent, int timeoutMs) {
  return Network_SendB(this, data, sent, timeoutMs);
}

uint32_t NetConnectionSlot::ReceiveB(host::ByteSpan buffer, int& received, int timeoutMs) {
  return Network_ReceiveB(this, buffer, received, timeoutMs);
}

uint32_t Network_SendB(NetConnectionSlot* slot, host::ByteView data, int& sent, int timeoutMs) {
  // Cleared first, so that a failed send leaves 0 and not an old count.
  sent = 0;
  uint32_t flags = 0;
  const int result = host::inet::SendWait(slot->socket, data, timeoutMs, flags);
  if (result < 0) return kNetFailure;
  sent = result;
  // A time-out is not a plain failure: `sent` already holds the part that went out, and the caller
  // can go on from there.
  return (flags & ring::kFlagTimedOut) ? kNetSendTimedOut : 0;
}

uint32_t Network_ReceiveB(NetConnectionSlot* slot, host::ByteSpan buffer, int& received, int timeoutMs) {
  uint32_t flags = 0;
  received = host::inet::ReceiveWait(slot->socket, buffer, timeoutMs, flags);
  return NetReceiveCode(received, flags);
}

// A time-out replaces the plain failure code. With -1 received and both flags set, the result is
// kNetTimedOut with kNetClosed or-ed in. With 10 bytes received and only the closed flag set it is
// 0, so the bytes are not lost behind an error.
uint32_t NetReceiveCode(int received, uint32_t flags) {
  uint32_t code = received < 0 ? kNetFailure : 0;
  if (flags & ring::kFlagTimedOut) code = kNetTimedOut;
  // The closed code is or-ed in: added, a timed-out close would wrap round to a code without the failure bit.
  if ((flags & ring::kPeerClosed) && received <= 0) code |= kNetClosed;
  return code;
}

void Network_ResetConnections() {
  for (NetConnectionSlot& slot : State().slots) {
    slot.busy = false;
    slot.socket = -1;
  }
}

NetConnectionSlot* Network_AllocateConnection() {
  for (NetConnectionSlot& slot : State().slots) {
    if (!slot.busy) {
      slot.busy = true;
      slot.socket = -1;
      return &slot;
    }
  }
  return nullptr;
}

// Only forgets the socket's id; closing the socket is the work of Network_DisconnectB, which needs
// that id and so has to come first.
int Network_DeallocateConnection(NetConnectionSlot* slot) {
  slot->busy = false;
  slot->socket = -1;
  return 0;
}

// The slot is not used, since a lookup needs no socket of its own. `address` is written only on
// success.
uint32_t Network_NameToAddressB(NetConnectionSlot*, std::string_view host, uint32_t& address, int timeoutMs,
                                int retries) {
  if (!EnsureBound()) return kNetFailure;
  std::array<uint8_t, ring::kAddressSize> record{};
  const int result = host::inet::Name2Address(host, record, 0, timeoutMs, retries);
  if (result != 0) return CodeOf(result);
  address = host::LoadScalar<uint32_t>(record.data() + ring::kAddressWord);
  return 0;
}

int Network_CreateSocket(uint32_t address, int port) {
  if (!EnsureBound()) return ring::kFailure;
  // The record starts zeroed, so fields that are not stored below go to the stack as 0.
  std::array<uint8_t, ring::kCreationSize> creation{};
  host::StoreScalar<int32_t>(creation.data() + ring::kCreationType, ring::kStream);
  host::StoreScalar<int32_t>(creation.data() + ring::kCreationLocalPort, -1);
  host::StoreScalar<uint32_t>(creation.data() + ring::kCreationAddress + ring::kAddressWord, address);
  host::StoreScalar<int32_t>(creation.data() + ring::kCreationRemotePort, port);
  return host::inet::Create(creation);
}

uint32_t Network_ConnectB(NetConnectionSlot* slot, uint32_t address, int port, int timeoutMs) {
  slot->socket = Network_CreateSocket(address, port);
  if (slot->socket < 0) return kNetFailure;
  return CodeOf(host::inet::Open(slot->socket, timeoutMs));
}

uint32_t Network_DisconnectB(NetConnectionSlot* slot, int timeoutMs) {
  const int result = host::inet::Close(slot->socket, timeoutMs);
  // The id is dropped only after a successful close; after a failure it stays in the slot, so the
  // close can be tried again.
  if (result == 0) slot->socket = -1;
  return CodeOf(result);
}

NetChap& NetChapState() { return State().chap; }

int NetGetChapMessage() {
  // No socket is opened in this slot. Holding it makes the query count as one of the pool's users,
  // so it fails while both slots are busy.
  NetConnectionSlot* slot = Network_AllocateConnection();
  if (!slot) {
    host::Print("NetGetChapMessage(): Network_AllocateConnection() error!\n");
    return -1;
  }
  NetChap& chap = NetChapState();
  int interface = NetManager().net_modem_id;
  if (EnsureBound()) {
    std::array<int32_t, kInterfaceIds> ids{};
    const int count = host::inet::GetInterfaceList(ids);
    // Searched from the end, so the last matching interface wins: with matches at 0 and 2, the one
    // at 2 is taken. Without a match, or with a negative count, the modem's id from the manager
    // stays in use.
    for (int i = count - 1; i >= 0; --i) {
      if (ControlText(ids[static_cast<size_t>(i)], ring::kInterfaceModules) == "ppp,pppoe") {
        interface = ids[static_cast<size_t>(i)];
        break;
      }
    }
    chap.NetChapMessage = ControlText(interface, ring::kInterfaceChatMessage);
    chap.NetChapText = NetChapUserText(chap.NetChapMessage, ControlText(interface, ring::kInterfaceAuthMessage));
  } else {
    // Old texts are cleared, so a message from an earlier dial-up is not shown as the current one.
    chap.NetChapMessage.clear();
    chap.NetChapText.clear();
  }
  Network_DeallocateConnection(slot);
  host::Printf("NetGetChapStr():\n%s\n%s\n", chap.NetChapMessage.c_str(), chap.NetChapText.c_str());
  return 0;
}

int NetGetLinkStatus() {
  NetConnectionSlot* slot = Network_AllocateConnection();
  if (!slot) return -1;
  std::array<uint8_t, 4> unused{};
  const int answer =
      EnsureBound() ? host::inet::InterfaceControl(NetManager().net_ethernet_id, ring::kInterfaceLinkState, unused) : 0;
  Network_DeallocateConnection(slot);
  // Only a positive answer means that the link is up. An error from the control and a failed bind
  // both read as down; -1 is kept for the missing slot.
  return answer > 0 ? 1 : 0;
}

}  // namespace konfigo
