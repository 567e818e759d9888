/*
 * Measures how far the caller's count of unheard sound is from what the PulseAudio server reports.
 * Connect starts a main loop on its own thread, where Tick asks for the list of playing streams
 * and Heard receives each entry and records the difference. Lag may be called from another thread
 * and takes the median of what was recorded, so `lock` guards the list of lags.
 */
#include "host/sound/ServerLatency.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr pa_usec_t kAskEvery = 200'000;
/// The answers that the lag is the middle of: a couple of seconds' worth, so that one answer delayed on its way, which
/// counts the time that it took as unheard, does not move it.
constexpr size_t kAnswers = 11;

}  // namespace

struct ServerLatency::Parts {
  Counted counted;
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_time_event* timer = nullptr;
  std::string pid = std::to_string(getpid());
  mutable std::mutex lock;
  std::deque<std::chrono::nanoseconds> lags;

  // Also cleans up after a Connect that gave up halfway, hence the tests. The loop stops first,
  // since its callbacks use this object, and is freed last, since the timer and the context belong
  // to it.
  ~Parts() {
    if (!loop) return;
    pa_threaded_mainloop_stop(loop);
    if (timer) pa_threaded_mainloop_get_api(loop)->time_free(timer);
    if (context) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    pa_threaded_mainloop_free(loop);
  }

  // The rest on the connection's thread.
  static void Heard(pa_context*, const pa_sink_input_info* input, int end, void* data) {
    auto& parts = *static_cast<Parts*>(data);
    // A nonzero `end` marks the end of the list or an error, and comes without an entry. A corked
    // stream is paused, so its figures say nothing about the lag.
    if (end || !input || input->corked) return;
    const char* owner = pa_proplist_gets(input->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    // The server lists the streams of other processes too.
    if (!owner || parts.pid != owner) return;
    const std::chrono::nanoseconds unheard = std::chrono::microseconds(input->buffer_usec + input->sink_usec);
    // Negative when the caller counts more than the server holds.
    const std::chrono::nanoseconds lag = unheard - parts.counted();
    // Taken only after `counted` has returned, so the caller's function never runs under this
    // lock.
    const std::scoped_lock hold(parts.lock);
    parts.lags.push_back(lag);
    if (parts.lags.size() > kAnswers) parts.lags.pop_front();
  }

  static void Tick(pa_mainloop_api* api, pa_time_event* timer, const timeval*, void* data) {
    auto& parts = *static_cast<Parts*>(data);
    if (pa_context_get_state(parts.context) == PA_CONTEXT_READY) {
      if (pa_operation* asking = pa_context_get_sink_input_info_list(parts.context, &Parts::Heard, &parts))
        pa_operation_unref(asking);
    }
    timeval next{};
    pa_timeval_add(pa_gettimeofday(&next), kAskEvery);
    // A time event fires once, so it is set again even while the connection is not ready.
    api->time_restart(timer, &next);
  }
};

std::unique_ptr<ServerLatency> ServerLatency::Connect(Counted counted) {
  auto parts = std::make_unique<Parts>();
  parts->counted = std::move(counted);
  parts->loop = pa_threaded_mainloop_new();
  if (!parts->loop) return nullptr;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(parts->loop);
  parts->context = pa_context_new(api, "vorn latency");
  if (!parts->context || pa_context_connect(parts->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return nullptr;
  timeval first{};
  pa_timeval_add(pa_gettimeofday(&first), kAskEvery);
  // Made before the loop's thread starts, so the loop needs no locking here.
  parts->timer = api->time_new(api, &first, &Parts::Tick, parts.get());
  if (pa_threaded_mainloop_start(parts->loop) < 0) return nullptr;
  return std::unique_ptr<ServerLatency>(new ServerLatency(std::move(parts)));
}

ServerLatency::ServerLatency(std::unique_ptr<Parts> parts) : mParts(std::move(parts)) {}

ServerLatency::~ServerLatency() = default;

std::optional<std::chrono::nanoseconds> ServerLatency::Lag() const {
  const std::scoped_lock hold(mParts->lock);
  if (mParts->lags.empty()) return std::nullopt;
  std::vector<std::chrono::nanoseconds> sorted(mParts->lags.begin(), mParts->lags.end());
  // Works on a copy, since it reorders. Of eleven answers it finds the sixth smallest, and of four
  // the third.
  std::ranges::nth_element(sorted, sorted.begin() + std::ssize(sorted) / 2);
  return sorted[sorted.size() / 2];
}

}  // namespace host
