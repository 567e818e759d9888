#pragma once

// Links carry packets in order between two consoles: the reliable UDP link and the TCP link share this interface,
// through which the game link and the game utility drive them. Times are NetTick milliseconds.

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "host/base/Bytes.h"
#include "iop/kelonet/Instances.h"
#include "iop/kelonet/Sockets.h"

namespace kelonet {

/// Link results beside counts.
enum LinkError : int {
  kLinkWrongState = -2,
  kLinkBadAddress = -3,
  kLinkNoSocket = -4,
  kLinkBindFailed = -5,
  kLinkTooLong = -6,
  kLinkNothing = -7,
  kLinkBusy = -8,
};

/// What Status answers.
enum LinkStatus : int { kLinkIdle = 1, kLinkPending = 2, kLinkOpen = 3, kLinkBroken = 4 };

/// Where a TCP or UDP link stands; only a UDP link can fail to bind.
enum LinkState : int { kBindFailed = 0, kIdle = 1, kConnecting = 2, kListening = 3, kOpen = 4, kClosed = 5 };

/// What a caller sees of a link's state.
constexpr LinkStatus StatusOf(LinkState state) {
  switch (state) {
    case kIdle:
    case kClosed:
      return kLinkIdle;
    case kConnecting:
    case kListening:
      return kLinkPending;
    case kOpen:
      return kLinkOpen;
    default:
      return kLinkBroken;
  }
}

/// Event flags given to the upper layer's callback.
enum LinkEvent : uint32_t { kLinkData = 1, kLinkCallbackSet = 2, kLinkTick = 4 };

class CommLink {
 public:
  using Callback = std::function<void(CommLink& link, uint32_t events)>;
  using SendHook = std::function<void(CommLink& link, host::ByteView payload)>;
  using ReceiveHook = std::function<void(CommLink& link, host::ByteView payload, uint32_t tick)>;

  virtual ~CommLink() = default;

  /// "localhost" (or a beginning of it) is the console's own address, and dotted text stands for itself; both give 1
  /// and the text in `result`. Anything else gives 0 and "*". No name is looked up.
  virtual int Resolve(std::string_view text, std::string& result);
  virtual void Unresolve() {}
  /// Text of an optional dotted address, a colon and a decimal port.
  virtual int Listen(std::string_view text) = 0;
  virtual int Unlisten() = 0;
  virtual int Connect(std::string_view text) = 0;
  virtual int Unconnect() = 0;
  virtual int SetCallback(Callback callback) = 0;
  virtual int Status() = 0;
  uint32_t Tick() const { return NetTick(); }
  /// The number of packets queued, at least 1; 0 when the queue is full. An empty packet asks for the count + 1.
  virtual int Send(host::ByteView payload) = 0;
  /// The oldest received packet's full length, with as much of it as fits and its arrival tick; kLinkNothing.
  virtual int Peek(host::ByteSpan buffer, uint32_t* tick) = 0;
  /// The same, and the packet is gone.
  virtual int Recv(host::ByteSpan buffer, uint32_t* tick) = 0;
  /// Packets queued to go out.
  virtual int Queued() const = 0;

  SendHook sendHook;
  ReceiveHook receiveHook;
  void* userData = nullptr;
  std::string typeName;
  uint32_t bytesSent = 0, bytesReceived = 0, packetsSent = 0, packetsReceived = 0;
};

/// The text "[a.b.c.d][:port]", after leading bytes 1 to 32. The address is 0 when none is given, and so is the port;
/// nothing when either is not readable.
struct LinkAddress {
  host::net::Ipv4 address = 0;
  bool hasAddress = false;
  uint16_t port = 0;
};
std::optional<LinkAddress> ParseLinkAddress(std::string_view text);

class UdpLinks;

/// Makes links; they are named by handles, so that they can cross the request ring.
class LinkFactory {
 public:
  explicit LinkFactory(SocketLayer& sockets);
  ~LinkFactory();

  /// A new reliable UDP link; its handle, or 0 when memory fails.
  uint32_t MakeUdp(int maximumPacket, int inputPackets, int outputPackets);
  uint32_t MakeTcp(int maximumPacket, int inputPackets, int outputPackets);
  CommLink* Find(uint32_t handle) { return mLinks.Find(handle); }
  void Destroy(uint32_t handle) { mLinks.Remove(handle); }

 private:
  SocketLayer& mSockets;
  std::unique_ptr<UdpLinks> mUdp;
  Instances<CommLink> mLinks;
};

}  // namespace kelonet
