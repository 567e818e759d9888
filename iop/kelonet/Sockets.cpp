/*
 * Runs the hand-off between a socket's receive thread and its callers, along with address parsing
 * and name lookups. Open starts a thread that sleeps until the first Recvfrom asks for data.
 * ReceiveLoop then fills `held` and `source`, sets `received`, may run the callback, and sleeps
 * until Recvfrom sets `received` back to 0. Bind stores the local address that Connect and Listen
 * read later, so it has to come before them. Idle makes the periodic callbacks and, like Close,
 * frees sockets that were closed from their own thread.
 */
#include "iop/kelonet/Sockets.h"

#include <charconv>

#include "host/kernel/System.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

constexpr int kReceivePriority = 9;
constexpr int kLookupPriority = 12;
// One entry for each attempt at a name: four tries that wait at most 30 seconds together.
constexpr int kLookupLimitsMs[] = {5000, 5000, 10000, 10000};
constexpr size_t kMaxLookupName = 63;
// How many interfaces broadcasts and the own address look at, and the "*" lookup.
constexpr size_t kMaxInterfaces = 8;
constexpr size_t kMaxLookupInterfaces = 16;

std::vector<int> FirstInterfaces(size_t count) {
  std::vector<int> ids = net::Interfaces();
  if (ids.size() > count) ids.resize(count);
  return ids;
}

net::Kind KindOf(SocketType type) {
  switch (type) {
    case SocketType::Stream:
      return net::Kind::Stream;
    case SocketType::Datagram:
      return net::Kind::Datagram;
    case SocketType::Raw:
      return net::Kind::Echo;
  }
  // Reached only by a number cast to SocketType that matches no enumerator.
  return net::Kind::Datagram;
}

}  // namespace

// ---- Addresses

Sockaddr Sockaddr::FromBytes(host::ByteView bytes) {
  Sockaddr address;
  // Too short for family, port and address: the result stays all zero. With 8 to 11 bytes only the
  // arrival tick stays 0.
  if (bytes.size() < 8) return address;
  address.family = host::LoadScalar<uint16_t>(&bytes[0]);
  address.port = host::LoadScalar<uint16_t>(&bytes[2], std::endian::big);
  address.address = host::LoadScalar<uint32_t>(&bytes[4], std::endian::big);
  if (bytes.size() >= 12) address.arrival = host::LoadScalar<uint32_t>(&bytes[8], std::endian::big);
  return address;
}

void Sockaddr::ToBytes(host::ByteSpan bytes) const {
  // Clears at most 16 bytes, so bytes 12 to 15 end as zero. A span below 12 bytes is cleared and
  // gets no address.
  std::fill(bytes.begin(), bytes.begin() + std::min(bytes.size(), kSockaddrSize), 0);
  if (bytes.size() < 12) return;
  host::StoreScalar(&bytes[0], family);
  host::StoreScalar(&bytes[2], port, std::endian::big);
  host::StoreScalar(&bytes[4], address, std::endian::big);
  host::StoreScalar(&bytes[8], arrival, std::endian::big);
}

// The arrival tick is left out, so a received unit's source can equal an address set by hand.
int SockaddrCompare(const Sockaddr& a, const Sockaddr& b) {
  if (a.family != b.family) return a.family - b.family;
  if (a.port != b.port) return a.port < b.port ? -1 : 1;
  if (a.address != b.address) return a.address < b.address ? -1 : 1;
  return 0;
}

int SockaddrInSetAddrText(Sockaddr& address, std::string_view text) {
  uint32_t value = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      // The comma expression clears the address and then returns -1. "1.2.3" ends here, as no dot
      // is left before the fourth part.
      if (text.empty() || text.front() != '.') return address.address = 0, -1;
      text.remove_prefix(1);
    }
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data()) return address.address = 0, -1;
    text.remove_prefix(end - text.data());
    value = value << 8 | (number & 0xFF);
  }
  if (!text.empty()) return address.address = 0, -1;
  address.address = value;
  return 0;
}

std::optional<std::string> SockaddrInGetAddrText(const Sockaddr& address, int capacity) {
  if (capacity < 16) return std::nullopt;
  return net::Ipv4Text(address.address);
}

net::Ipv4 InterfaceAddress() {
  net::Ipv4 found = 0;
  for (const int id : FirstInterfaces(kMaxInterfaces)) {
    // There is no break, so a later interface with an address replaces an earlier one.
    if (const auto status = net::Interface(id); status && status->address != 0) found = status->address;
  }
  return found;
}

// ---- Sockets

SocketLayer::SocketLayer(IdleList& idle) : mIdle(idle) {
  mIdle.Add([this] { Idle(); }, this);
}

SocketLayer::~SocketLayer() {
  mIdle.Remove(this);
  mIdle.Done();
  while (!mSockets.empty()) Close(mSockets.front().get());
}

Socket* SocketLayer::Open(SocketType type) {
  auto socket = std::make_unique<Socket>();
  socket->record = host::IopBuffer(Socket::kRecordSize, host::HeapEnd::High);
  if (!socket->record) return nullptr;
  socket->type = type;
  // Refers to the heap object, which stays where it is when the unique_ptr moves into the list, so
  // the thread can keep using it.
  Socket& record = *socket;
  socket->thread =
      host::Thread(host::Processor::Iop, "socket receiver", kReceivePriority, [this, &record] { ReceiveLoop(record); });
  mSockets.push_front(std::move(socket));
  return &record;
}

int SocketLayer::Close(Socket* socket) {
  Bury();
  // The pointer is only compared until it is found, so closing a socket a second time gives -1.
  const auto found = std::ranges::find_if(mSockets, [&](const auto& owned) { return owned.get() == socket; });
  if (found == mSockets.end()) return -1;
  std::unique_ptr<Socket> owned = std::move(*found);
  mSockets.erase(found);
  // Must be set before the abort and the wake-up, since the receive thread tests it as soon as
  // either one releases it.
  owned->closing = true;
  if (owned->endpoint >= 0) net::Abort(owned->endpoint);
  if (host::CurrentThread() == owned->thread.Id()) {
    // Its own receive thread, in a callback: it ends when the callback returns.
    if (owned->endpoint >= 0) net::Close(owned->endpoint);
    owned->endpoint = -1;
    // A thread can't wait for its own end, so the socket is parked here, still allocated, until
    // Bury sees that the loop has finished.
    mClosed.push_back(std::move(owned));
    return 0;
  }
  // The abort only reaches a thread waiting in the stack. One that sleeps without an endpoint, or
  // over a unit nobody took, needs this wake-up.
  host::WakeUp(owned->thread.Id());
  while (!owned->ended && owned->thread.Alive()) host::Delay(5us);
  owned->thread.Terminate();
  // Comes after the thread has stopped, because ReceiveLoop uses the endpoint until then.
  if (owned->endpoint >= 0) net::Close(owned->endpoint);
  return 0;
}

void SocketLayer::Bury() {
  std::erase_if(mClosed, [](const auto& socket) { return socket->ended || !socket->thread.Alive(); });
}

int SocketLayer::Shutdown(Socket& socket, uint32_t mode) {
  socket.shutdown |= mode;
  if ((mode & kShutdownSend) && socket.endpoint >= 0 && socket.type == SocketType::Stream) {
    net::ShutDownSending(socket.endpoint);
  }
  return 0;
}

int SocketLayer::Bind(Socket& socket, const Sockaddr& address) {
  socket.local = address;
  // A stream, or port 0, only stores the address; Connect or Listen opens the endpoint later with
  // that port.
  if (socket.type == SocketType::Stream || address.port == 0 || socket.endpoint >= 0) return 0;
  const int endpoint = net::Open(KindOf(socket.type), socket.type == SocketType::Raw ? 0 : address.port);
  if (endpoint < 0) return -3;
  socket.endpoint = endpoint;
  return 0;
}

int SocketLayer::Connect(Socket& socket, const Sockaddr& address) {
  if (socket.endpoint >= 0) return -1;
  socket.peer = address;
  const int endpoint = net::Open(KindOf(socket.type), socket.local.port);
  if (endpoint < 0) return -3;
  socket.endpoint = endpoint;
  // A failed connect is still reported as 0 and the endpoint is kept. Callers learn of the
  // connection by polling Info with kInfoPeer, as TcpLink does.
  if (const int result = net::Connect(endpoint, address.Endpoint()); result < 0 && result != net::kTimedOut) {
    host::Printf("SocketConnect: connecting to peer, err=%d\n", result);
  }
  return 0;
}

int SocketLayer::Listen(Socket& socket, int backlog) {
  if (socket.endpoint >= 0) return -1;
  const int endpoint = net::Open(KindOf(socket.type), socket.local.port);
  if (endpoint < 0) return -3;
  if (socket.type == SocketType::Stream && net::Listen(endpoint, backlog) < 0) {
    net::Close(endpoint);
    return -3;
  }
  // Set only on success, so that a refused Listen leaves the socket without an endpoint and can be
  // tried again.
  socket.endpoint = endpoint;
  return 0;
}

Socket* SocketLayer::Accept(Socket& /*socket*/, Sockaddr* /*address*/) { return nullptr; }

int SocketLayer::Sendto(Socket& socket, host::ByteView data, const Sockaddr* to) {
  if (socket.endpoint < 0) return -1;
  // A stack that can't take data now counts as 0 sent, not as an error; TcpLink::Transmit then
  // keeps its frame for the next event.
  const auto outcome = [](int result) { return result == net::kWouldBlock ? 0 : result; };
  if (socket.type != SocketType::Datagram || !to) return outcome(net::Send(socket.endpoint, data));
  // The limited broadcast goes out once per interface, to that interface's own broadcast address.
  // The result is that of the last one tried, or 0 if none has such an address.
  if (to->address == net::kLimitedBroadcast) {
    int result = 0;
    for (const int id : FirstInterfaces(kMaxInterfaces)) {
      if (const auto status = net::Interface(id); status && status->broadcast != 0) {
        result = outcome(net::SendTo(socket.endpoint, data, {status->broadcast, to->port}));
      }
    }
    return result;
  }
  return outcome(net::SendTo(socket.endpoint, data, to->Endpoint()));
}

int SocketLayer::Recvfrom(Socket& socket, host::ByteSpan buffer, Sockaddr* source) {
  if (socket.endpoint < 0) return -1;
  // The first call only starts reception and returns 0, whatever the buffer; TcpLink makes it with
  // an empty one.
  if (socket.received == Socket::kNotAsked) {
    socket.received = 0;
    host::WakeUp(socket.thread.Id());
    return 0;
  }
  // An empty buffer leaves the held unit in place for a later call.
  if (socket.received == 0 || buffer.empty()) return 0;
  const auto release = [&] {
    socket.received = 0;
    // In a callback on the receive thread no wake-up is needed: ReceiveLoop tests `received`
    // before it sleeps.
    if (host::CurrentThread() != socket.thread.Id()) host::WakeUp(socket.thread.Id());
  };
  // An error or the end of the stream is handed over once, then released like data.
  if (socket.received < 0) {
    const int code = socket.received;
    release();
    return code;
  }
  if (source) *source = socket.source;
  size_t copied = 0;
  if (socket.type == SocketType::Stream) {
    // The thread took just one byte of the stream; the rest is read straight from the stack. With
    // 40 bytes waiting and room for 100, that is 1 + 39 = 40.
    buffer[0] = socket.held[0];
    copied = 1;
    if (buffer.size() > 1) {
      const int more = net::Receive(socket.endpoint, buffer.subspan(1));
      if (more > 0) copied += more;
    }
  } else {
    // A unit longer than the buffer is cut and its rest lost: 576 bytes held and room for 100
    // gives 100.
    copied = std::min(buffer.size(), static_cast<size_t>(socket.received));
    std::copy_n(socket.held.begin(), copied, buffer.begin());
  }
  release();
  return static_cast<int>(copied);
}

int SocketLayer::Info(Socket& socket, uint32_t selector, Sockaddr* address) {
  if (address) *address = {};
  if (socket.endpoint < 0) return -1;
  if (selector == kInfoConnect) {
    if (address) *address = socket.peer;
    return 0;
  }
  const auto info = net::Info(socket.endpoint);
  if (!info) return -1;
  const bool connected = net::IsConnected(info->state);
  switch (selector) {
    case kInfoState:
      return connected ? 1 : 0;
    case kInfoBind:
      // The stack's answer replaces the stored address, here and for the peer, so a later
      // kInfoConnect returns the peer found by kInfoPeer.
      socket.local = Sockaddr::Inet(info->local.address, info->local.port);
      if (address) *address = socket.local;
      return 0;
    case kInfoPeer:
      if (!connected) return -1;
      socket.peer = Sockaddr::Inet(info->peer.address, info->peer.port);
      if (address) *address = socket.peer;
      return 0;
    default:
      return -1;
  }
}

int SocketLayer::SetCallback(Socket& socket, uint32_t mask, uint32_t period, Socket::Callback callback) {
  socket.callbackMask = mask;
  socket.period = period;
  socket.callback = std::move(callback);
  return 0;
}

int SocketLayer::Host(Sockaddr& result, const Sockaddr& address) {
  if (address.family != kFamilyInet) {
    result = {};
    return -3;
  }
  result = address;
  result.address = InterfaceAddress();
  return 0;
}

std::unique_ptr<Lookup> SocketLayer::StartLookup(std::string_view text, int limitMs) {
  if (limitMs < 0) return nullptr;
  auto lookup = std::make_unique<Lookup>();
  // Digits and dots alone are never looked up as a name. The lookup returns already decided,
  // without a thread.
  if (!text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos) {
    const auto address = net::ParseIpv4(text);
    lookup->state = address ? Lookup::Found : Lookup::Malformed;
    lookup->address = address.value_or(0);
    return lookup;
  }
  lookup->name = std::string(text.substr(0, kMaxLookupName));
  Lookup& record = *lookup;
  lookup->thread = host::Thread(host::Processor::Iop, "SocketLookupThread", kLookupPriority, [&record] {
    if (record.name == "*") {
      // The interface address, though the lookup counts as failed.
      const std::vector<int> ids = FirstInterfaces(kMaxLookupInterfaces);
      // Goes from the last interface to the first and stops at the first usable address.
      for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        const auto status = net::Interface(*id);
        const net::Ipv4 address = status ? status->address : 0;
        host::Printf("netkelo: inetiface err=%d\n", status ? 0 : -1);
        host::Printf("netkelo: address=%d.%d.%d.%d\n", address >> 24, address >> 16 & 0xFF, address >> 8 & 0xFF,
                     address & 0xFF);
        record.address = address;
        if (address != 0 && address != net::kLimitedBroadcast) break;
      }
      record.state = Lookup::Failed;
      return;
    }
    for (const int limit : kLookupLimitsMs) {
      net::Ipv4 address = 0;
      const int result = net::LookUp(record.name, address, std::chrono::milliseconds(limit));
      if (result == 0) {
        record.address = address;
        // Set after the address, because a poller reads the address once Done is no longer
        // Pending.
        record.state = Lookup::Found;
        return;
      }
    }
    record.state = Lookup::Failed;
  });
  return lookup;
}

void SocketLayer::ReceiveLoop(Socket& socket) {
  host::Sleep();
  while (!socket.closing) {
    if (socket.endpoint < 0) {
      host::Sleep();
      continue;
    }
    if (net::Wait(socket.endpoint, net::Condition::Readable) == net::kAborted || socket.closing) break;
    net::Endpoint from;
    // One byte is enough to show that a stream has data; the rest waits in the stack until a
    // caller has room for it.
    const size_t want = socket.type == SocketType::Stream ? 1 : kReceiveBufferSize;
    int result = net::Receive(socket.endpoint, host::ByteSpan(socket.held).first(want), &from);
    // An empty datagram is skipped, since a `received` of 0 means that nothing is held.
    if (result == net::kWouldBlock || (result == 0 && socket.type != SocketType::Stream)) continue;
    if (result == net::kClosed) result = -2;
    if (result == net::kBadSocket) break;
    socket.source = Sockaddr::Inet(socket.type == SocketType::Raw ? 0 : from.address,
                                   socket.type == SocketType::Raw ? 0 : from.port);
    socket.source.arrival = NetTick();
    // Set after `held` and `source`, as a value other than 0 tells Recvfrom that both can be read.
    socket.received = result;
    if ((socket.callbackMask & kCallOnReceive) && socket.callback && socket.lastCall >= 0) Call(socket);
    while (socket.received != 0 && !socket.closing) host::Sleep();
  }
  // The loop's last access to the socket: from here on Close or Bury may free it.
  socket.ended = true;
}

void SocketLayer::Call(Socket& socket) {
  // Marks a call in progress, so that neither the receive thread nor Idle starts a second one,
  // even if the callback leads back here.
  socket.lastCall = -1;
  // A copy, because the callback may replace itself through SetCallback while it runs.
  const Socket::Callback callback = socket.callback;
  callback(socket);
  socket.lastCall = NetTick();
}

void SocketLayer::Idle() {
  Bury();
  const uint32_t now = NetTick();
  // Collected first, since a callback may open or close sockets and so change the list being
  // walked.
  std::vector<Socket*> due;
  for (const auto& socket : mSockets) {
    // The unsigned difference holds when the tick wraps: from 0xFFFFFFF0 to 5 is 21. With a period
    // of 100 the call is due at 101.
    if (socket->period && socket->callback && socket->lastCall >= 0 &&
        now - static_cast<uint32_t>(socket->lastCall) > socket->period) {
      due.push_back(socket.get());
    }
  }
  for (Socket* socket : due) {
    // An earlier callback may have closed it.
    if (std::ranges::any_of(mSockets, [&](const auto& owned) { return owned.get() == socket; })) Call(*socket);
  }
}

}  // namespace kelonet
