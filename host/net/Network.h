#pragma once

// The network adaptor and the stack behind it, for the I/O processor's modules.
//
// Sockets are real TCP and UDP sockets of the machine, bound to the console's own address (Settings::address), so
// that consoles on 127.0.0.2, 127.0.0.3 ... run side by side. Every call returns at once; only the Wait calls and
// LookUp make a thread wait. While a socket is open the console runs at real time, and the waits end as soon as the
// machine's socket is ready.
//
// The adaptor, its interface and the echo (ICMP) replies are simulated: raw sockets need privileges. An interface
// exists only after Configure, and only when the adaptor is plugged in (Settings::networkAdaptor). The local network
// is the sender's 24-bit subnet: a broadcast goes to the same port of the first kBroadcastReach addresses in it, the
// sender's own included, so that 127.0.0.2 and 127.0.0.3 hear each other, and 127.5.6.2 neither of them.
//
// Results of 0 or more are success; failures are negative Errors. FaultSite::Network strikes these operations: Open,
// Connect, Listen, a Send or SendTo, an Accept or Receive that takes something, a LookUp and an echo request. A struck
// stream operation fails with kFailed and changes nothing. A struck datagram is lost on the way, as the network may
// lose one: its sender is told that it went, and its receiver never sees it. A struck echo gets no reply, and a struck
// lookup times out.
//
// For tests of network play, Settings::datagramLossPercent and datagramDelayMs make a poor link: that share of the
// datagrams sent is lost in the same way, and each of the others leaves only after the delay. Streams and echoes are
// not affected.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"
#include "host/kernel/Clock.h"

namespace host::net {

/// An IPv4 address as a number: its first octet is the top byte.
using Ipv4 = uint32_t;

constexpr Ipv4 MakeIpv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return static_cast<Ipv4>(a) << 24 | static_cast<Ipv4>(b) << 16 | static_cast<Ipv4>(c) << 8 | d;
}
inline constexpr Ipv4 kAnyAddress = 0;
inline constexpr Ipv4 kLimitedBroadcast = 0xFFFF'FFFF;
inline constexpr Ipv4 kLoopback = MakeIpv4(127, 0, 0, 1);
/// The simulated interface's net mask.
inline constexpr Ipv4 kSubnetMask = MakeIpv4(255, 255, 255, 0);
/// A broadcast reaches hosts 1 to kBroadcastReach of the sender's subnet.
inline constexpr int kBroadcastReach = 16;

/// Exactly four decimal parts of at most 255, with three dots and nothing else.
std::optional<Ipv4> ParseIpv4(std::string_view text);
/// Dotted decimal.
std::string Ipv4Text(Ipv4 address);
/// The console's own address, from Settings::address.
Ipv4 OwnAddress();
/// The broadcast address of the console's subnet.
inline Ipv4 SubnetBroadcast() { return OwnAddress() | ~kSubnetMask; }

struct Endpoint {
  Ipv4 address = kAnyAddress;
  uint16_t port = 0;

  bool operator==(const Endpoint&) const = default;
};

enum Error : int {
  kTimedOut = -500,
  kAborted = -501,     ///< by Abort
  kWouldBlock = -502,  ///< nothing to take, or no room to send, just now
  kClosed = -503,      ///< the peer has ended its stream
  kRefused = -504,     ///< nobody listens there, or the connection was reset
  kBadSocket = -505,   ///< no such socket, or it was closed meanwhile
  kInUse = -506,       ///< the port is taken
  kNotFound = -507,    ///< no such host name
  kNotConnected = -508,
  kWrongKind = -509,  ///< the operation does not suit the socket
  kFailed = -510,     ///< anything else, and what a fault gives
};

// ---- Sockets

enum class Kind {
  Stream,    ///< TCP
  Datagram,  ///< UDP
  /// ICMP, as a raw socket sees it: every packet, sent or received, begins with a 20-byte IPv4 header, of which only
  /// the destination (bytes 16 to 19) is read. Echo requests to a loopback address are answered by the host.
  Echo,
};

/// A new socket, bound to the console's address and `port` (0: one that is free). Returns its id, which is positive
/// and never used again by this console. A stream socket goes on with Connect or Listen.
int Open(Kind kind, uint16_t port = 0);
/// Closes at once; waits on the socket end with kBadSocket.
int Close(int socket);

/// A stream socket starts connecting; Info and Wait(Condition::Connected) tell how that ends. A datagram socket only
/// takes `peer` as the target of Send and the only sender that Receive hears.
int Connect(int socket, Endpoint peer);
/// A stream socket begins to take connections.
int Listen(int socket, int backlog = 5);
/// A waiting connection as a new socket, with the peer's endpoint if asked; kWouldBlock when none waits.
int Accept(int socket, Endpoint* peer = nullptr);
/// Ends the sending half of a stream: the peer reads the end after what was sent.
int ShutDownSending(int socket);

/// The number of bytes taken: a stream may take fewer than given, and kWouldBlock means none. A datagram socket
/// sends one datagram to its connected peer. Sending to a stream whose peer has gone gives kRefused.
int Send(int socket, ByteView data);
/// One datagram (or echo request) to `to`; kLimitedBroadcast and SubnetBroadcast() broadcast it.
int SendTo(int socket, ByteView data, Endpoint to);
/// A stream gives what it holds, at most `buffer.size()` bytes, and kClosed after the peer's end. A datagram socket
/// gives one datagram, whose bytes beyond the buffer are lost. kWouldBlock when there is nothing.
int Receive(int socket, ByteSpan buffer, Endpoint* from = nullptr);
/// How many bytes Receive would give now at most: those a stream holds, or the size of the next datagram. 0 for none.
int Pending(int socket);

/// What the stack reports of a connection. The connected states are 7 to 13.
enum class ConnectionState : int {
  Closed = 0,
  Listening = 1,
  Connecting = 2,
  Established = 7,
  PeerEnded = 8,  ///< the peer has ended its stream; this side may still send
  Ending = 9,     ///< this side has ended its own
  BothEnded = 10,
};
constexpr bool IsConnected(ConnectionState state) { return static_cast<int>(state) >= 7; }

struct SocketInfo {
  Kind kind = Kind::Stream;
  ConnectionState state = ConnectionState::Closed;
  Endpoint local;
  Endpoint peer;  ///< zero until known
  /// Why a connection failed: kRefused or kTimedOut; 0 otherwise.
  int error = 0;
};
std::optional<SocketInfo> Info(int socket);

enum class Condition {
  /// Receive or Accept would give something (data, the end of a stream, an error).
  Readable,
  /// Send would take something.
  Writable,
  /// A connection attempt has ended, well or badly.
  Connected,
};
/// Waits, in a thread, until the condition holds (0) or `timeout` passes (kTimedOut); kAborted when Abort ended the
/// wait, kBadSocket when the socket is closed meanwhile.
int Wait(int socket, Condition condition, std::optional<Time> timeout = std::nullopt);
/// Ends a current Wait on the socket with kAborted; one that begins later is not affected.
int Abort(int socket);

// ---- Names

/// Waits, in a thread, for the address of a host: dotted text stands for itself, and names are looked up in
/// Settings::hostNames, with any case of letters. kNotFound for any other name; kTimedOut when a fault strikes, after
/// `timeout`.
int LookUp(std::string_view name, Ipv4& address, Time timeout);
/// The same without waiting or faults, for callers that cannot wait.
std::optional<Ipv4> FindHost(std::string_view name);

// ---- The interface

enum class InterfaceKind : int { Ethernet = 1, DialUp = 2 };
enum class InterfaceEvent : int { Attached = 1, Detached = 2, Started = 3, Stopped = 4, Failed = 5, Configured = 6 };
enum class InterfaceState : int { Detached = 0, Attached = 1, Starting = 2, Started = 3, Stopping = 4, Failed = 5 };
enum InterfaceFlag : uint32_t {
  kUp = 0x1,
  kRunning = 0x2,
  kDhcp = 0x20,
  kHasStatusText = 0x40,  ///< a dial-up interface reports its progress and failures as text
  kPpp = 0x200,
};

/// What a configuration asks of the interface.
struct Configuration {
  InterfaceKind kind = InterfaceKind::Ethernet;
  bool dhcp = true;
  bool pppoe = false;
  /// Used without DHCP; the default is the console's own.
  std::optional<Ipv4> address;
  std::vector<Ipv4> nameServers;
  /// Dial-up only; the first is dialled.
  std::vector<std::string> phoneNumbers;
};

struct InterfaceStatus {
  int id = 0;
  InterfaceKind kind = InterfaceKind::Ethernet;
  InterfaceState state = InterfaceState::Detached;
  uint32_t flags = 0;
  bool linkUp = false;
  Ipv4 address = 0;  ///< 0 until started
  Ipv4 netmask = 0;
  Ipv4 broadcast = 0;
  std::vector<Ipv4> nameServers;
  std::array<uint8_t, 6> hardwareAddress{};
  /// A dial-up interface's progress ("Dialing", "LCP", "Auth", "IPCP") or the modem's failure ("BUSY").
  std::string statusText;
  /// What the peer said when it refused the log-in; empty otherwise.
  std::string authenticationText;
};

/// Applies a configuration: 0 when it is accepted. With the adaptor plugged in, the stack then accepts it for the
/// interface, which attaches (events Configured, Attached) within a tenth of a second and starts (Started) within two
/// seconds; without it nothing happens. An interface that exists is taken down first.
int Configure(const Configuration& configuration);
/// Takes an interface down (Stopped, Detached); kNotFound when there is none of that id.
int TakeDown(int id);
void TakeAllDown();
/// The ids of the interfaces that exist, which are positive.
std::vector<int> Interfaces();
std::optional<InterfaceStatus> Interface(int id);
/// The name servers of the started interfaces.
std::vector<Ipv4> NameServers();

/// Called between threads, like an interrupt handler, for every event of every interface; it must not wait.
using EventHandler = std::function<void(int id, InterfaceEvent event)>;
/// Returns a positive handle for RemoveEventHandler.
int AddEventHandler(EventHandler handler);
void RemoveEventHandler(int handle);

/// For tests: raises an event of interface `id` to every handler, as the stack would, leaving the interface as it is.
void RaiseEvent(int id, InterfaceEvent event);
/// For tests: the next dial-up fails with the modem's `statusText` (such as "BUSY" or "NO DIALTONE") in place of
/// starting.
void FailNextDial(std::string statusText);
/// The modem's script: the outcome of the next dial-up that no earlier line of the script has decided. "connect"
/// connects. A text that begins "AUTH" or "DISCONNECT" lets the dial through and fails the log-in with it as the
/// status text; any other text fails the dial itself with it. Dial-ups beyond the script connect.
void ScriptModem(std::string outcome);

}  // namespace host::net
