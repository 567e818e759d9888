/*
 * Carries a call to a service's thread and its answer back. Send wraps the request in a shared
 * Request and puts it on the Link; on arrival it joins the channel's queue, where Serve takes it,
 * runs the handler and calls Answer, which marks the client's RpcCall as over in an interrupt. The
 * client holds the channel weakly, and the request holds the call weakly, so neither side keeps
 * the other alive. Failure needs no path of its own: a Request that is destroyed unanswered
 * reports it.
 */
#include "host/sif/Rpc.h"

#include <deque>
#include <map>
#include <utility>

#include "host/kernel/Device.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/Sync.h"
#include "host/kernel/System.h"
#include "host/sif/Link.h"

namespace host {

/// The client's side of a call. The server only knows it weakly, so a client may go away at any time.
struct RpcCall {
  explicit RpcCall(const std::string& service) : waiters("a reply from " + service) {}

  WaitQueue waiters;
  bool over = false;
  std::optional<Bytes> answer;  ///< nothing when the call failed
  std::function<void()> onOver;
};

namespace {

/// The server's side of a call. However it is lost (a withdrawn service, a reboot), the client hears of it.
class Request {
 public:
  Request(uint32_t function, ByteView data, std::weak_ptr<RpcCall> call)
      : mFunction(function), mData(data.begin(), data.end()), mCall(std::move(call)) {}
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  // Answer empties `mCall`, so a request that was answered finds it expired here and does not
  // answer twice.
  ~Request() {
    if (!mCall.expired()) Answer(std::nullopt);
  }

  uint32_t Function() const { return mFunction; }
  ByteView Data() const { return mData; }

  /// Takes as long as a transfer, but is not lost in a reboot.
  void Answer(std::optional<Bytes> answer) {
    // The events capture the call and the answer but not the request, which may be destroyed
    // before they run.
    Schedule(Link::kLatency, [call = std::exchange(mCall, {}), answer = std::move(answer)] {
      // Behind any transfers that arrive at this same moment.
      Schedule(Time::zero(), [=] { RunAsInterrupt(Processor::Ee, [=] { Finish(call.lock(), answer); }); });
    });
  }

 private:
  static void Finish(const std::shared_ptr<RpcCall>& call, const std::optional<Bytes>& answer) {
    if (!call) return;
    // The answer is stored before `onOver` and the waiters run, since both read it.
    call->answer = answer;
    call->over = true;
    if (call->onOver) call->onOver();
    call->waiters.WakeAll();
  }

  uint32_t mFunction;
  Bytes mData;
  std::weak_ptr<RpcCall> mCall;
};

void CopyAnswer(const RpcCall& call, ByteSpan reply) {
  if (call.answer) std::copy_n(call.answer->begin(), std::min(call.answer->size(), reply.size()), reply.begin());
}

}  // namespace

struct RpcChannel {
  RpcChannel(std::string serviceName, size_t bufferSize, RpcHandler requestHandler)
      : name(std::move(serviceName)), buffer(bufferSize), handler(std::move(requestHandler)) {}

  void Serve() {
    while (open) {
      // Any other result goes back to the test of `open` without touching the queue.
      if (arrivals.WaitUntil([this] { return !queue.empty(); }) != WaitResult::Ok) continue;
      // Held in the channel and not in a local variable, so that a reboot can drop it and thereby
      // fail the call.
      serving = std::move(queue.front());
      queue.pop_front();
      const size_t size = std::min(serving->Data().size(), buffer.size());
      std::copy_n(serving->Data().begin(), size, buffer.begin());
      const ByteView reply = handler(serving->Function(), buffer, size);
      // The reply is copied now, because it may lie in `buffer`, which the next request
      // overwrites.
      std::exchange(serving, nullptr)->Answer(Bytes(reply.begin(), reply.end()));
    }
  }

  // Dropping the queued requests fails their calls. `serving` is left alone, so a handler that
  // withdraws its own service still gets its answer out.
  void Close() {
    open = false;
    queue.clear();
  }

  std::string name;
  Bytes buffer;
  RpcHandler handler;
  bool open = true;
  WaitQueue arrivals{"a request"};
  std::deque<std::shared_ptr<Request>> queue;
  std::shared_ptr<Request> serving;
};

namespace {

struct ServiceTable {
  void OnIopReboot() {
    for (const auto& [service, weak] : std::exchange(channels, {})) {
      if (const auto channel = weak.lock()) {
        channel->Close();
        channel->serving.reset();
      }
    }
  }

  std::map<uint32_t, std::weak_ptr<RpcChannel>> channels;
};

}  // namespace

// The thread uses a bare pointer to the channel. `mChannel` is declared first, so it is built
// before the thread and destroyed after it.
RpcServer::RpcServer(uint32_t service, std::string name, int priority, size_t bufferSize, RpcHandler handler)
    : mChannel(std::make_shared<RpcChannel>(name, bufferSize, std::move(handler))),
      mThread(Processor::Iop, std::move(name), priority, [channel = mChannel.get()] { channel->Serve(); }) {
  Device<ServiceTable>().channels[service] = mChannel;
}

RpcServer::~RpcServer() = default;

void RpcServer::Remove() { mChannel->Close(); }

namespace {

struct CommandLayer {
  bool left = false;
  bool told = false;
};

/// True, with a line the first time, once the command layer was left.
bool Left() {
  CommandLayer& layer = Device<CommandLayer>();
  if (layer.left && !std::exchange(layer.told, true)) Print("remote call after the SIF command layer was left\n");
  return layer.left;
}

}  // namespace

void LeaveSifCommandLayer() {
  while (Device<Link>().InFlight() > 0) Idle();
  Device<CommandLayer>().left = true;
}

bool RpcClient::Bind(uint32_t service) {
  Poll();
  if (Left()) {
    mChannel.reset();
    return false;
  }
  // An unknown number gets an empty entry, which then counts as not bound.
  mChannel = Device<ServiceTable>().channels[service];
  return Bound();
}

bool RpcClient::Bound() const {
  const auto channel = mChannel.lock();
  return channel && channel->open;
}

std::shared_ptr<RpcCall> RpcClient::Send(uint32_t function, ByteView data) {
  if (Left()) return nullptr;
  if (!Bound()) {
    Poll();  // the caller may try again at once
    return nullptr;
  }
  // This list is what keeps a call made by Start alive, so only finished ones may go. Destroying
  // the client drops the rest, and their `onOver` no longer runs.
  std::erase_if(mCalls, [](const auto& call) { return call->over; });
  const auto call = mCalls.emplace_back(std::make_shared<RpcCall>(mChannel.lock()->name));
  // If the link loses the message, or the channel is closed on arrival, the last hold on the
  // request goes and the call fails.
  Device<Link>().Send([weak = mChannel, request = std::make_shared<Request>(function, data, call)] {
    const auto channel = weak.lock();
    if (!channel || !channel->open) return;
    channel->queue.push_back(request);
    channel->arrivals.WakeOne();
  });
  return call;
}

bool RpcClient::Call(uint32_t function, ByteView request, ByteSpan reply) {
  const auto call = Send(function, request);
  if (!call) return false;
  call->waiters.WaitUntil([&] { return call->over; });
  CopyAnswer(*call, reply);
  return call->answer.has_value();
}

bool RpcClient::Start(uint32_t function, ByteView request, ByteSpan reply, std::function<void()> done) {
  const auto call = Send(function, request);
  if (!call) return false;
  // The call is captured by reference, since a shared pointer to it inside its own function would
  // keep it alive forever.
  call->onOver = [&self = *call, reply, done = std::move(done)] {
    CopyAnswer(self, reply);
    if (done) done();
  };
  return true;
}

bool RpcClient::Busy() {
  Poll();
  return std::ranges::any_of(mCalls, [](const auto& call) { return !call->over; });
}

}  // namespace host
