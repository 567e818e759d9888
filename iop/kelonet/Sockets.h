#pragma once

// A small socket interface over the host's network stack. Each socket has a receive thread that waits in the stack
// and holds one received unit until it is taken, so that no caller waits. Results are 0 or a count for success:
// -1 no endpoint (or one already), -2 an unsupported type or the end of a stream, -3 the stack refused the endpoint.

#include <bit>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "host/base/Bytes.h"
#include "host/kernel/Thread.h"
#include "host/net/Network.h"
#include "iop/kelonet/Library.h"

namespace kelonet {

inline constexpr uint16_t kFamilyInet = 2;
inline constexpr size_t kSockaddrSize = 16;

/// A 16-byte IPv4 socket address. As bytes: the family (little-endian), the port and the address in network order,
/// then 8 more bytes, which only a received unit's source uses: bytes 8 to 11 hold its arrival tick, big-endian.
struct Sockaddr {
  uint16_t family = 0;
  uint16_t port = 0;  ///< host order here
  host::net::Ipv4 address = 0;
  uint32_t arrival = 0;

  static Sockaddr Inet(host::net::Ipv4 address, uint16_t port) { return {kFamilyInet, port, address, 0}; }
  static Sockaddr FromBytes(host::ByteView bytes);
  void ToBytes(host::ByteSpan bytes) const;
  host::net::Endpoint Endpoint() const { return {address, port}; }
};

/// 0 when equal: the family difference, or the first difference of port and address.
int SockaddrCompare(const Sockaddr& a, const Sockaddr& b);
/// Parses a.b.c.d, each part taken modulo 256; anything else clears the address and gives -1.
int SockaddrInSetAddrText(Sockaddr& address, std::string_view text);
/// The address as dotted text, or nothing when `capacity` is below 16 (the text would be empty).
std::optional<std::string> SockaddrInGetAddrText(const Sockaddr& address, int capacity);

/// Network order is big-endian: on this little-endian machine each of these swaps the bytes.
constexpr uint16_t SocketHtons(uint16_t value) {
  return std::endian::native == std::endian::big ? value : static_cast<uint16_t>(value >> 8 | value << 8);
}
constexpr uint16_t SocketNtohs(uint16_t value) { return SocketHtons(value); }
constexpr uint32_t SocketHtonl(uint32_t value) {
  return std::endian::native == std::endian::big ? value : __builtin_bswap32(value);
}
constexpr uint32_t SocketNtohl(uint32_t value) { return SocketHtonl(value); }

enum class SocketType : int { Stream = 1, Datagram = 2, Raw = 3 };

/// Bits of a callback's event mask.
inline constexpr uint32_t kCallOnReceive = 0x2;
/// SocketShutdown: end of sending.
inline constexpr uint32_t kShutdownSend = 0x2;

inline constexpr size_t kReceiveBufferSize = 576;

/// The 'conn', 'bind', 'peer' and 'stat' selectors of SocketInfo.
inline constexpr uint32_t kInfoConnect = 0x636F6E6E;
inline constexpr uint32_t kInfoBind = 0x62696E64;
inline constexpr uint32_t kInfoPeer = 0x70656572;
inline constexpr uint32_t kInfoState = 0x73746174;

class SocketLayer;

struct Socket {
  using Callback = std::function<void(Socket&)>;
  /// What a socket takes of the I/O processor's memory.
  static constexpr size_t kRecordSize = 704;

  host::IopBuffer record;

  SocketType type = SocketType::Stream;
  uint32_t shutdown = 0;
  int endpoint = -1;
  Sockaddr local, peer;

  uint32_t callbackMask = 0;
  int64_t lastCall = 0;  ///< -1 while a call runs
  uint32_t period = 0;
  Callback callback;

  host::Bytes held = host::Bytes(kReceiveBufferSize);
  static constexpr int32_t kNotAsked = 0x7FFF'FFFF;
  int32_t received = kNotAsked;
  Sockaddr source;

  host::Thread thread;
  bool closing = false;
  bool ended = false;
};

/// A host name being looked up. Poll Done; destroying it frees it.
struct Lookup {
  enum State : int { Pending = 0, Found = 1, Failed = -1, Malformed = -2 };
  int state = Pending;
  host::net::Ipv4 address = 0;
  std::string name;
  host::Thread thread;

  int Done() const { return state; }
};

class SocketLayer {
 public:
  explicit SocketLayer(IdleList& idle);
  ~SocketLayer();

  /// Null when the I/O processor's memory has no room for its record.
  Socket* Open(SocketType type);
  int Close(Socket* socket);
  int Shutdown(Socket& socket, uint32_t mode);
  int Bind(Socket& socket, const Sockaddr& address);
  int Connect(Socket& socket, const Sockaddr& address);
  int Listen(Socket& socket, int backlog);
  /// No socket is ever accepted.
  Socket* Accept(Socket& socket, Sockaddr* address);
  int Sendto(Socket& socket, host::ByteView data, const Sockaddr* to);
  int Recvfrom(Socket& socket, host::ByteSpan buffer, Sockaddr* source);
  /// Fills `buffer` (16 bytes, or 4 for 'stat' and its result) and returns 0, or -1.
  int Info(Socket& socket, uint32_t selector, Sockaddr* address);
  int SetCallback(Socket& socket, uint32_t mask, uint32_t period, Socket::Callback callback);
  int Control() { return -1; }
  /// `address` with its IP replaced by the console's own. -3 for another family.
  int Host(Sockaddr& result, const Sockaddr& address);
  /// Null for a negative limit. A dotted address is parsed at once; "*" is the interface address, yet a failure.
  std::unique_ptr<Lookup> StartLookup(std::string_view text, int limitMs);

 private:
  void ReceiveLoop(Socket& socket);
  void Call(Socket& socket);
  void Idle();
  void Bury();

  IdleList& mIdle;
  std::list<std::unique_ptr<Socket>> mSockets;
  /// Sockets closed by their own receive thread, freed later.
  std::list<std::unique_ptr<Socket>> mClosed;
};

/// The address of the last interface that has one, or 0.
host::net::Ipv4 InterfaceAddress();

}  // namespace kelonet
