/*
 * Backs the console's stream and datagram sockets with non-blocking sockets of the host, while
 * echo sockets have no descriptor and get replies made up here. A socket number leads through the
 * Stack to a SocketRecord, which owns the descriptor and the queue of waiting threads. A thread
 * that has to wait does so in Wait; the Stack's tick polls the host for the sockets waited on and
 * wakes their threads to look again, and it also holds console time back to real time. A stream's
 * connection may complete after Connect returns, so calls that depend on its outcome run Settle
 * first.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "host/base/Format.h"
#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Thread.h"
#include "host/net/Stack.h"

namespace host::net {
namespace {

using namespace std::chrono_literals;

/// How long the host takes to answer an echo, and to look a name up.
constexpr Time kEchoTime = 1ms;
constexpr Time kLookupTime = 1ms;
constexpr size_t kIpHeaderSize = 20;
constexpr size_t kIcmpHeaderSize = 8;
constexpr uint8_t kIcmpEchoReply = 0;
constexpr uint8_t kIcmpEchoRequest = 8;
constexpr uint8_t kIcmpProtocol = 1;

// Endpoint keeps address and port in the host's byte order and the socket calls want network
// order, so conversion happens only here and in FromSockaddr.
sockaddr_in ToSockaddr(Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  return address;
}

Endpoint FromSockaddr(const sockaddr_in& address) { return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)}; }

Endpoint LocalEndpoint(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? FromSockaddr(address) : Endpoint{};
}

std::optional<Endpoint> PeerEndpoint(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::nullopt;
  return FromSockaddr(address);
}

// A refusal, a reset and a write to a closed connection all become kRefused, and a code without a
// case of its own becomes kFailed.
int ErrorOf(int code) {
  switch (code) {
    case EAGAIN:
      return kWouldBlock;
    case ECONNREFUSED:
    case ECONNRESET:
    case EPIPE:
      return kRefused;
    case ETIMEDOUT:
      return kTimedOut;
    case EADDRINUSE:
      return kInUse;
    case ENOTCONN:
      return kNotConnected;
    default:
      return kFailed;
  }
}

// The zero timeout makes this a look, not a wait. The system reports POLLERR and POLLHUP unasked,
// so a nonzero result can also mean an error, which the socket call that follows then brings out.
short PollEvents(int fd, short events) {
  pollfd entry{.fd = fd, .events = events, .revents = 0};
  return ::poll(&entry, 1, 0) > 0 ? entry.revents : 0;
}

/// Ends a connection attempt once the machine knows how it went.
void Settle(SocketRecord& record) {
  // A pending connect becomes writable when it has succeeded and also when it has failed, so
  // POLLOUT only says that there is an outcome to fetch.
  if (!record.connecting || !PollEvents(record.fd, POLLOUT)) return;
  record.connecting = false;
  int error = 0;
  socklen_t length = sizeof error;
  // Reading SO_ERROR clears it, so a failure is kept in connectError for the later calls that
  // report it.
  getsockopt(record.fd, SOL_SOCKET, SO_ERROR, &error, &length);
  if (error != 0) {
    record.connectError = ErrorOf(error);
    return;
  }
  record.local = LocalEndpoint(record.fd);
  if (const auto peer = PeerEndpoint(record.fd)) record.peer = *peer;
}

bool IsBroadcast(Ipv4 address) { return address == kLimitedBroadcast || address == SubnetBroadcast(); }
bool IsLoopback(Ipv4 address) { return address >> 24 == 127; }

// The Internet checksum: big-endian 16-bit words are added, carries are folded back in, and the
// sum is inverted. An odd last byte counts as the high half of a word. The words FFFF and 0002 add
// up to 10001, which folds to 0002 and gives FFFD.
uint16_t Checksum(ByteView bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    sum += static_cast<uint32_t>(bytes[i]) << 8 | (i + 1 < bytes.size() ? bytes[i + 1] : 0);
  }
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

/// The host's answer to an echo request from `own` to `target`, or nothing when none comes.
std::optional<Bytes> EchoReply(ByteView request, Ipv4 target, Ipv4 own) {
  // The ICMP message is looked for right after a 20-byte IP header, so a request needs at least 28
  // bytes.
  if (request.size() < kIpHeaderSize + kIcmpHeaderSize || request[kIpHeaderSize] != kIcmpEchoRequest) return {};
  // Only loopback addresses and the console's own address answer; an echo to another host gets no
  // reply, and the sender is not told.
  if (!IsLoopback(target) && target != own) return {};
  Bytes reply(request.begin(), request.end());
  // Version 4 and a header of five 32-bit words, the 20 bytes that the offsets below count on.
  reply[0] = 0x45;
  StoreScalar(&reply[2], static_cast<uint16_t>(reply.size()), std::endian::big);
  reply[8] = 64;
  reply[9] = kIcmpProtocol;
  // The addresses trade places: the target becomes the source at offset 12, and the console the
  // destination at 16.
  StoreScalar(&reply[12], target, std::endian::big);
  StoreScalar(&reply[16], own, std::endian::big);
  reply[kIpHeaderSize] = kIcmpEchoReply;
  // The checksum covers its own field, which therefore has to be zero while the sum is taken.
  // Identifier, sequence number and payload stay as they were sent, so that the sender can match
  // the reply.
  StoreScalar<uint16_t>(&reply[kIpHeaderSize + 2], 0);
  const uint16_t sum = Checksum(ByteView(reply).subspan(kIpHeaderSize));
  StoreScalar(&reply[kIpHeaderSize + 2], sum, std::endian::big);
  return reply;
}

// Reports the full size even when a fault or an unanswering target means that no reply will come,
// as a real network would. The reply is scheduled with the socket's number and not its record,
// since the socket may be closed before it is due.
int SendEcho(int socket, ByteView data, Ipv4 target) {
  const int id = socket;
  if (ShouldFail(FaultSite::Network)) return static_cast<int>(data.size());
  if (auto reply = EchoReply(data, target, OwnAddress())) {
    Schedule(kEchoTime, [id, reply = std::move(*reply), target]() mutable {
      if (SocketRecord* record = GetStack().Find(id)) {
        record->echoReplies.push_back({std::move(reply), {target, 0}});
        record->waiters.WakeAll();
      }
    });
  }
  return static_cast<int>(data.size());
}

/// Sends one datagram, or one to each host of the subnet for a broadcast.
int Deliver(const SocketRecord& record, ByteView data, Endpoint to) {
  const auto sendOne = [&](Endpoint target) {
    const sockaddr_in address = ToSockaddr(target);
    return ::sendto(record.fd, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&address), sizeof address);
  };
  if (IsBroadcast(to.address)) {
    const Ipv4 subnet = OwnAddress() & kSubnetMask;
    // Each host gets a datagram of its own, from host number 1 up to kBroadcastReach. Single
    // failures are ignored, and the broadcast counts as sent in full.
    for (int host = 1; host <= kBroadcastReach; ++host) sendOne({subnet | static_cast<Ipv4>(host), to.port});
    return static_cast<int>(data.size());
  }
  return sendOne(to) < 0 ? ErrorOf(errno) : static_cast<int>(data.size());
}

/// Whether the settings' poor link loses the next datagram. The draws are the same in every run.
bool LinkLoses() {
  const int percent = GetSettings().datagramLossPercent;
  if (percent <= 0) return false;
  // A linear congruential generator that wraps at 64 bits. Its high bits are used because the low
  // ones repeat after short periods. From a state of 0 the first draw is 7, so a loss of 8 percent
  // drops that datagram and one of 7 percent lets it through. No draw is taken while the loss is
  // 0.
  uint64_t& state = GetStack().linkDraws;
  state = state * 6364136223846793005u + 1442695040888963407u;
  return static_cast<int>((state >> 33) % 100) < percent;
}

// A datagram lost to a fault or to the poor link still counts as sent. Without a delay the caller
// sees the host's error; with one it gets the size at once, and the bytes are copied because its
// buffer may change before they leave.
int SendDatagram(int socket, const SocketRecord& record, ByteView data, Endpoint to) {
  const int sent = static_cast<int>(data.size());
  if (ShouldFail(FaultSite::Network) || LinkLoses()) return sent;
  const Time delay = std::chrono::milliseconds(GetSettings().datagramDelayMs);
  if (delay <= Time::zero()) return Deliver(record, data, to);
  // On the way, the datagram is the network's: a failure there, or a socket closed meanwhile, loses it.
  Schedule(delay, [socket, bytes = Bytes(data.begin(), data.end()), to] {
    if (const SocketRecord* later = GetStack().Find(socket)) Deliver(*later, bytes, to);
  });
  return sent;
}

// Tells whether a Wait for the condition may end. An echo socket can be written to at any time. A
// stream still connecting turns readable only if the attempt fails, so that a reader wakes to
// collect the error; once connected, it goes by POLLIN. Connected means that the attempt is over,
// whether it succeeded or not.
bool Holds(SocketRecord& record, Condition condition) {
  if (record.kind == Kind::Echo) return condition != Condition::Readable || !record.echoReplies.empty();
  switch (condition) {
    case Condition::Readable:
      return record.connecting ? (Settle(record), record.connectError != 0) : PollEvents(record.fd, POLLIN) != 0;
    case Condition::Writable:
      Settle(record);
      return !record.connecting && PollEvents(record.fd, POLLOUT) != 0;
    case Condition::Connected:
      Settle(record);
      return !record.connecting;
  }
  return false;
}

}  // namespace

std::optional<Ipv4> ParseIpv4(std::string_view text) {
  Ipv4 address = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || value > 255 ||
        !std::isdigit(static_cast<unsigned char>(text[0]))) {
      return std::nullopt;
    }
    text.remove_prefix(end - text.data());
    address = address << 8 | value;
  }
  return text.empty() ? std::optional(address) : std::nullopt;
}

std::string Ipv4Text(Ipv4 address) {
  return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
         std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

// An address in the settings that does not parse falls back to loopback.
Ipv4 OwnAddress() { return ParseIpv4(GetSettings().address).value_or(kLoopback); }

SocketRecord::~SocketRecord() {
  if (fd >= 0) ::close(fd);
}

// Binds at once, for streams and datagrams alike. The record owns the descriptor from the moment
// it is made, so the early returns below close it.
int Open(Kind kind, uint16_t port) {
  if (ShouldFail(FaultSite::Network)) return kFailed;
  auto record = std::make_unique<SocketRecord>(kind);
  record->local = {OwnAddress(), port};
  if (kind != Kind::Echo) {
    record->fd = ::socket(AF_INET, (kind == Kind::Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (record->fd < 0) return kFailed;
    const int on = 1;
    // Lets a stream take its port again while old connections on it are still in TIME_WAIT.
    if (kind == Kind::Stream) setsockopt(record->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = ToSockaddr(record->local);
    if (::bind(record->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return ErrorOf(errno);
    // For port 0 the host picks a free port, which has to be read back.
    record->local = LocalEndpoint(record->fd);
  }
  return GetStack().Add(std::move(record));
}

int Close(int socket) {
  if (!GetStack().Find(socket)) return kBadSocket;
  GetStack().Remove(socket);
  return 0;
}

// Starts a connection, or sets the default peer of a datagram or echo socket. A result of 0 for a
// stream may only mean that the attempt is under way: Settle finds the outcome, and a wait for
// Condition::Connected ends with it. A socket that already has a peer is turned away.
int Connect(int socket, Endpoint peer) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return kBadSocket;
  if (record->listening || record->hasPeer || record->connecting) return kWrongKind;
  if (ShouldFail(FaultSite::Network)) return kFailed;
  record->peer = peer;
  record->hasPeer = true;
  if (record->kind == Kind::Echo) return 0;
  // The settings can send a port elsewhere: with 80 mapped to 8080, a connection to port 80 goes
  // to 8080 at the same address. Ports without an entry stay as they are.
  const auto& ports = GetSettings().connectPorts;
  const auto mapped = ports.find(peer.port);
  const sockaddr_in address = ToSockaddr({peer.address, mapped == ports.end() ? peer.port : mapped->second});
  if (::connect(record->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    record->local = LocalEndpoint(record->fd);
    return 0;
  }
  if (errno == EINPROGRESS && record->kind == Kind::Stream) {
    record->connecting = true;
    return 0;
  }
  record->connectError = ErrorOf(errno);
  return record->connectError;
}

int Listen(int socket, int backlog) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return kBadSocket;
  if (record->kind != Kind::Stream || record->hasPeer) return kWrongKind;
  if (ShouldFail(FaultSite::Network)) return kFailed;
  if (::listen(record->fd, std::max(backlog, 1)) != 0) return ErrorOf(errno);
  record->listening = true;
  return 0;
}

int Accept(int socket, Endpoint* peer) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return kBadSocket;
  if (!record->listening) return kWrongKind;
  // Looking first means that a fault is drawn only when a connection is there to take. That
  // connection stays in the host's queue, and a later call can accept it.
  if (!PollEvents(record->fd, POLLIN)) return kWouldBlock;
  if (ShouldFail(FaultSite::Network)) return kFailed;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is asked
  // for again.
  const int fd = ::accept4(record->fd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return ErrorOf(errno);
  auto accepted = std::make_unique<SocketRecord>(Kind::Stream);
  accepted->fd = fd;
  accepted->local = LocalEndpoint(fd);
  accepted->peer = FromSockaddr(address);
  accepted->hasPeer = true;
  if (peer) *peer = accepted->peer;
  return GetStack().Add(std::move(accepted));
}

// Ends only this side's sending; what the peer still sends can be received.
int ShutDownSending(int socket) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return kBadSocket;
  if (record->kind != Kind::Stream) return kWrongKind;
  if (::shutdown(record->fd, SHUT_WR) != 0) return ErrorOf(errno);
  record->ownEnded = true;
  return 0;
}

int Send(int socket, ByteView data) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return kBadSocket;
  if (record->kind == Kind::Echo) {
    if (data.size() < kIpHeaderSize) return kFailed;
    // An echo socket's data begins with its IP header, whose destination address is at offset 16.
    return SendEcho(socket, data, LoadScalar<Ipv4>(&data[16], std::endian::big));
  }
  if (record->kind == Kind::Datagram)
    return record->hasPeer ? SendDatagram(socket, *record, data, record->peer) : kNotConnected;
  Settle(*record);
  if (!record->hasPeer || record->connecting || record->listening) return kNotConnected;
  if (record->connectError) return record->connectError;
  if (data.empty()) return 0;
  if (ShouldFail(FaultSite::Network)) return kFailed;
  // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, where SIGPIPE would end the
  // process. The host may take only part of the data, and the result is then smaller than its
  // size.
  const ssize_t sent = ::send(record->fd, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  return sent < 0 ? ErrorOf(errno) : static_cast<int>(sent);
}

int SendTo(int socket, ByteView data, Endpoint to) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return kBadSocket;
  switch (record->kind) {
    case Kind::Echo:
      return SendEcho(socket, data, to.address);
    case Kind::Datagram:
      return SendDatagram(socket, *record, data, to);
    case Kind::Stream:
      return Send(socket, data);
  }
  return kWrongKind;
}

// Gives the number of bytes received or an error, and kWouldBlock when there is nothing yet. A
// datagram or echo reply longer than the buffer loses its tail, since it leaves the queue whole.
int Receive(int socket, ByteSpan buffer, Endpoint* from) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return kBadSocket;
  if (record->kind == Kind::Echo) {
    if (record->echoReplies.empty()) return kWouldBlock;
    Datagram reply = std::move(record->echoReplies.front());
    record->echoReplies.pop_front();
    // The reply has already left the queue, so a fault here loses it for good.
    if (ShouldFail(FaultSite::Network)) return kWouldBlock;
    if (from) *from = reply.from;
    const size_t size = std::min(buffer.size(), reply.bytes.size());
    std::copy_n(reply.bytes.begin(), size, buffer.begin());
    return static_cast<int>(size);
  }
  if (record->listening) return kWrongKind;
  Settle(*record);
  if (record->connecting) return kWouldBlock;
  if (record->connectError) return record->connectError;
  if (!PollEvents(record->fd, POLLIN)) return kWouldBlock;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (record->kind == Kind::Datagram) {
    const bool lost = ShouldFail(FaultSite::Network);
    const ssize_t size = ::recvfrom(record->fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr*>(&address), &length);
    if (size < 0) return ErrorOf(errno);
    // The lost datagram had to be read first to take it off the host's queue; otherwise the next
    // call would still find it.
    if (lost) return kWouldBlock;
    if (from) *from = FromSockaddr(address);
    return static_cast<int>(size);
  }
  if (record->peerEnded) return kClosed;
  if (ShouldFail(FaultSite::Network)) return kFailed;
  const ssize_t size = ::recv(record->fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
  if (size < 0) return ErrorOf(errno);
  // No bytes mean the end of the stream only if some were asked for, as an empty buffer also gives
  // 0. The end is remembered, and later calls return kClosed without asking the host.
  if (size == 0 && !buffer.empty()) {
    record->peerEnded = true;
    return kClosed;
  }
  if (from) *from = record->peer;
  return static_cast<int>(size);
}

int Pending(int socket) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return kBadSocket;
  if (record->kind == Kind::Echo) {
    return record->echoReplies.empty() ? 0 : static_cast<int>(record->echoReplies.front().bytes.size());
  }
  if (record->kind == Kind::Datagram) {
    // MSG_TRUNC gives the datagram's full length despite the empty buffer, and MSG_PEEK leaves it
    // in the queue. An empty datagram and none at all both give 0.
    const ssize_t size = ::recv(record->fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    return size < 0 ? 0 : static_cast<int>(size);
  }
  int size = 0;
  return ioctl(record->fd, FIONREAD, &size) == 0 ? size : 0;
}

std::optional<SocketInfo> Info(int socket) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return std::nullopt;
  SocketInfo info{.kind = record->kind, .local = record->local, .error = record->connectError};
  if (record->kind != Kind::Stream) {
    info.state = record->hasPeer ? ConnectionState::Established : ConnectionState::Closed;
    if (record->hasPeer) info.peer = record->peer;
    return info;
  }
  Settle(*record);
  info.error = record->connectError;
  if (record->listening) {
    info.state = ConnectionState::Listening;
  } else if (record->connecting) {
    info.state = ConnectionState::Connecting;
  } else if (record->hasPeer && !record->connectError) {
    uint8_t next = 0;
    // Peeking at one byte finds the peer's end without taking data from the stream. Unread bytes
    // hide the end, so the state changes only once they have been received.
    if (!record->peerEnded && ::recv(record->fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0) record->peerEnded = true;
    info.peer = record->peer;
    info.local = record->local;
    info.state = record->peerEnded  ? (record->ownEnded ? ConnectionState::BothEnded : ConnectionState::PeerEnded)
                 : record->ownEnded ? ConnectionState::Ending
                                    : ConnectionState::Established;
  }
  return info;
}

int Wait(int socket, Condition condition, std::optional<Time> timeout) {
  Stack& stack = GetStack();
  SocketRecord* record = stack.Find(socket);
  if (!record) return kBadSocket;
  // Fixed before the loop, so that waking without result does not lengthen the wait.
  const std::optional<Time> deadline = timeout ? std::optional(Now() + *timeout) : std::nullopt;
  // Only an Abort after this point ends the wait; earlier ones are already in the count.
  const uint64_t aborts = record->aborts;
  for (;;) {
    // A condition that holds wins over an abort and over the deadline, so a timeout of zero still
    // makes one check.
    if (Holds(*record, condition)) return 0;
    if (record->aborts != aborts) return kAborted;
    if (deadline && Now() >= *deadline) return kTimedOut;
    int& count = condition == Condition::Readable ? record->readers : record->writers;
    ++count;
    ++stack.waiting;
    // The tick has to learn of the new waiter, because Rearm arms it differently while threads
    // wait.
    stack.Rearm();
    const WaitResult result = record->waiters.Wait(deadline ? std::optional(*deadline - Now()) : std::nullopt);
    --stack.waiting;
    // The record went with the socket, so its count must not be touched any more. The Stack
    // outlives it, which is why its own count is lowered first.
    if (result == WaitResult::Deleted) return kBadSocket;
    --count;
  }
}

int Abort(int socket) {
  SocketRecord* record = GetStack().Find(socket);
  if (!record) return kBadSocket;
  ++record->aborts;
  record->waiters.WakeAll();
  return 0;
}

int LookUp(std::string_view name, Ipv4& address, Time timeout) {
  // A failed lookup uses up the whole timeout, even for a dotted address. The address is written
  // only on success.
  if (ShouldFail(FaultSite::Network)) {
    Delay(timeout);
    return kTimedOut;
  }
  if (const auto dotted = ParseIpv4(name)) {
    address = *dotted;
    return 0;
  }
  Delay(std::min(timeout, kLookupTime));
  const auto found = FindHost(name);
  if (!found) return kNotFound;
  address = *found;
  return 0;
}

std::optional<Ipv4> FindHost(std::string_view name) {
  if (const auto dotted = ParseIpv4(name)) return dotted;
  for (const auto& [known, text] : GetSettings().hostNames) {
    // The first name that matches decides, and gives nothing if its address is not a dotted one.
    if (SameLetters(known, name)) return ParseIpv4(text);
  }
  return std::nullopt;
}

// ---- The device

Stack& GetStack() { return Device<Stack>(); }

// The last socket number is kept, so a datagram or echo reply still scheduled for an old socket
// finds no record and cannot reach a new one. With no sockets left, Rearm stops the tick.
void Stack::OnIopReboot() {
  sockets.clear();
  interface.reset();
  handlers.clear();
  modemScript.clear();
  automaticMode = false;
  Rearm();
}

// The pointer stays good while other sockets come and go, but not past the removal of this one.
SocketRecord* Stack::Find(int socket) {
  const auto found = sockets.find(socket);
  return found == sockets.end() ? nullptr : found->second.get();
}

int Stack::Add(std::unique_ptr<SocketRecord> record) {
  sockets.emplace(++mLastSocket, std::move(record));
  Rearm();
  return mLastSocket;
}

void Stack::Remove(int socket) {
  sockets.erase(socket);
  Rearm();
}

void Stack::Rearm() {
  constexpr Time kStep = 1ms;
  if (sockets.empty()) {
    mTick.Cancel();
    mPaced = false;
    return;
  }
  if (!mPaced) {
    // The real time at which console time would have been zero, which lets PollSockets compare the
    // two clocks. It is taken afresh when sockets open again after none were left.
    mOrigin = Steady::now() - Now();
    mPaced = true;
  }
  // A thread that waits for the outside world is no deadlock, which only a single event shows the kernel.
  if (waiting > 0) {
    mTick.After(kStep, [this] { Tick(); });
  } else if (!mTick.Pending()) {
    mTick.Every(kStep, [this] { Tick(); });
  }
}

void Stack::Tick() {
  PollSockets();
  // A single event is used up by now and has to be armed again for as long as threads wait.
  Rearm();
}

void Stack::PollSockets() {
  // A longer stall, such as a stopped process, is not made up for by racing.
  constexpr Time kMaxLag = 200ms;
  std::vector<pollfd> entries;
  std::vector<SocketRecord*> records;
  for (const auto& [id, record] : sockets) {
    // Sockets that no thread waits on are left out, as their readiness would cut the sleep short
    // with nobody to wake.
    if (record->fd < 0 || (record->readers == 0 && record->writers == 0)) continue;
    const short events = (record->readers ? POLLIN : 0) | (record->writers ? POLLOUT : 0);
    entries.push_back({.fd = record->fd, .events = events, .revents = 0});
    records.push_back(record.get());
  }
  // Positive when console time runs ahead. If the console has advanced 5 ms since the origin and
  // the machine 3 ms, ppoll may sleep for 2 ms. A console 250 ms behind does not sleep, and its
  // origin moves up to the present.
  const Time ahead = std::chrono::duration_cast<Time>(mOrigin + Now() - Steady::now());
  if (-ahead > kMaxLag) mOrigin = Steady::now() - Now();
  const Time sleep = std::clamp(ahead, Time::zero(), Time(kMaxLag));
  const timespec limit{.tv_sec = 0, .tv_nsec = static_cast<long>(sleep.count())};
  // With no entries this is a plain sleep, which still paces the console; a socket that becomes
  // ready ends it early.
  if (ppoll(entries.data(), entries.size(), &limit, nullptr) <= 0) return;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].revents) records[i]->waiters.WakeAll();
  }
}

}  // namespace host::net
