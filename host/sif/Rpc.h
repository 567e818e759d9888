#pragma once

// Remote procedure calls from the main processor to numbered services on the I/O processor.

#include <functional>
#include <memory>
#include <string>

#include "host/base/Bytes.h"
#include "host/kernel/Thread.h"

namespace host {

struct RpcChannel;
struct RpcCall;

/// Serves one call. `buffer` is the server's whole receive buffer, with the request in its first `size` bytes and
/// what earlier calls left behind it. Returns the reply, which must outlive the handler (often it is `buffer`);
/// the client gets as much of it as it asked for. A handler runs on a thread, and may wait.
using RpcHandler = std::function<ByteView(uint32_t function, ByteSpan buffer, size_t size)>;

/// A service and the thread that serves its calls in order. It can be bound from construction to destruction.
class RpcServer {
 public:
  /// A request longer than `bufferSize` is cut.
  RpcServer(uint32_t service, std::string name, int priority, size_t bufferSize, RpcHandler handler);
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;
  ~RpcServer();

  /// Withdraws the service; waiting calls fail. A handler may call this, and its own call is still answered.
  void Remove();
  ThreadId ServingThread() const { return mThread.Id(); }

 private:
  std::shared_ptr<RpcChannel> mChannel;
  Thread mThread;
};

/// Requests are copied when the call is made. Calls are served in order, whichever threads make them.
class RpcClient {
 public:
  RpcClient() = default;
  RpcClient(const RpcClient&) = delete;
  RpcClient& operator=(const RpcClient&) = delete;

  /// Whether the service exists now. A polling call.
  bool Bind(uint32_t service);
  bool Bound() const;

  /// Waits for the reply; bytes of `reply` beyond the server's answer keep their values. `request` and `reply` may be
  /// the same bytes. False when the client is not bound, or the service goes away first.
  bool Call(uint32_t function, ByteView request, ByteSpan reply = {});

  /// Returns at once; false when not bound. `reply` must last until the call is over or the client is destroyed.
  /// `done` runs as an interrupt handler when the call is over.
  bool Start(uint32_t function, ByteView request, ByteSpan reply = {}, std::function<void()> done = {});

  /// Whether any call is still in progress. A polling call.
  bool Busy();

 private:
  std::shared_ptr<RpcCall> Send(uint32_t function, ByteView request);

  std::weak_ptr<RpcChannel> mChannel;
  std::vector<std::shared_ptr<RpcCall>> mCalls;
};

/// The main processor leaves the remote calls, as a program does before it hands over: what it has sent arrives
/// first, and from then on its clients neither bind nor call, with one line to say so, until the next program.
void LeaveSifCommandLayer();

}  // namespace host
