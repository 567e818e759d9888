#pragma once

// The network device's state, shared by its sockets and its interface. Not for use outside host/net.

#include <chrono>
#include <deque>
#include <map>
#include <memory>

#include "host/kernel/Sync.h"
#include "host/net/Network.h"

namespace host::net {

struct Datagram {
  Bytes bytes;
  Endpoint from;
};

struct SocketRecord {
  explicit SocketRecord(Kind kind) : kind(kind) {}
  SocketRecord(const SocketRecord&) = delete;
  SocketRecord& operator=(const SocketRecord&) = delete;
  ~SocketRecord();

  Kind kind;
  int fd = -1;  ///< none for an echo socket
  Endpoint local;
  Endpoint peer;
  bool hasPeer = false;
  bool listening = false;
  bool connecting = false;
  int connectError = 0;
  bool peerEnded = false;
  bool ownEnded = false;
  std::deque<Datagram> echoReplies;

  WaitQueue waiters{"a network socket"};
  int readers = 0;  ///< threads waiting for it to be readable
  int writers = 0;  ///< or writable, or connected
  uint64_t aborts = 0;
};

struct InterfaceRecord {
  InterfaceStatus status;
  Event step;
};

class Stack {
 public:
  Stack() = default;
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  /// The sockets and the interface belong to the I/O processor's stack, and go with it.
  void OnIopReboot();

  SocketRecord* Find(int socket);
  int Add(std::unique_ptr<SocketRecord> record);
  void Remove(int socket);

  /// Keeps the clock at real time and wakes waiters while sockets are open. To be called when a socket is opened or
  /// closed, or a thread begins to wait.
  void Rearm();

  void Fire(int id, InterfaceEvent event);

  std::map<int, std::unique_ptr<SocketRecord>> sockets;
  int waiting = 0;

  std::unique_ptr<InterfaceRecord> interface;
  std::map<int, EventHandler> handlers;
  int lastHandler = 0;
  std::deque<std::string> modemScript;
  bool automaticMode = false;
  /// The poor link's draws.
  uint64_t linkDraws = 0;

 private:
  using Steady = std::chrono::steady_clock;

  void Tick();
  /// Waits for the machine's sockets, at most until real time catches up with console time.
  void PollSockets();

  int mLastSocket = 0;
  Event mTick;
  bool mPaced = false;
  Steady::time_point mOrigin;
};

Stack& GetStack();

}  // namespace host::net
