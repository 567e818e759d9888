#include "host/sound/Speaker.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/kernel/Clock.h"
#include "host/kernel/Priority.h"
#include "host/sound/ServerLatency.h"

namespace host {
namespace {

/// A fill of the device's buffer: 5.3 ms. The console keeps 10 ms of sound ahead of what the device has taken, and
/// hands it over 2 ms at a time.
constexpr uint16_t kDeviceFrames = 256;
/// What a sound server holds for the stream behind the device's buffer, its own latency included. Left to the window
/// library, the server holds no more than one fill, and any stall of the device's thread or of the server's longer than
/// that is heard as a click; a busy machine stalls them for several milliseconds at a time. The players do not hear
/// the lag, since their presses are taken back by it.
constexpr int kServerMs = 20;
/// The sound server's client library reads its target from here, where the user has not set it already.
constexpr char kServerLatencyVariable[] = "PULSE_LATENCY_MSEC";
/// Drivers that take the sound at whatever pace they are fed, and play nothing.
constexpr std::string_view kPretendingDrivers[] = {"dummy", "disk"};

}  // namespace

/// What the device's own thread and the console share, under the lock.
struct Speaker::Shared {
  std::mutex lock;
  std::vector<StereoSample> queue;
  size_t next = 0;  ///< the first frame of `queue` that the device has not taken
  int64_t taken = 0;
  /// The device's last fill: the frames taken before it, how many it took and when. They sound one after another.
  int64_t takenBefore = 0;
  int64_t lastTaken = 0;
  SoundOut::Steady::time_point filledAt{};
  int underruns = 0;
  bool ahead = false;  ///< whether the device's thread has been put ahead of the console's
};

namespace {

/// The lag that the sound server adds, as the stream asks for it; none for a driver that plays straight to the device.
std::chrono::nanoseconds ServerLag(std::string_view driver) {
  if (driver != "pulseaudio") return {};
  const char* setting = std::getenv(kServerLatencyVariable);
  const std::string_view text = setting ? setting : "";
  int ms = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), ms).ec != std::errc() || ms <= 0) return {};
  return std::chrono::milliseconds(ms);
}

}  // namespace

std::unique_ptr<Speaker> Speaker::Open() {
  setenv(kServerLatencyVariable, std::to_string(kServerMs).c_str(), 0);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  const std::string_view driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  auto shared = std::make_unique<Shared>();
  const SDL_AudioSpec format{.freq = kSampleRate,
                             .format = AUDIO_S16SYS,
                             .channels = 2,
                             .samples = kDeviceFrames,
                             .callback = &Speaker::Fill,
                             .userdata = shared.get()};
  const SDL_AudioDeviceID device = std::ranges::find(kPretendingDrivers, driver) == std::end(kPretendingDrivers)
                                       ? SDL_OpenAudioDevice(nullptr, SDL_FALSE, &format, nullptr, 0)
                                       : 0;
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, SDL_FALSE);
  auto speaker = std::unique_ptr<Speaker>(new Speaker(device, std::move(shared), ServerLag(driver)));
  if (driver == "pulseaudio") {
    speaker->mServer = ServerLatency::Connect([&shared = *speaker->mShared] {
      const std::scoped_lock hold(shared.lock);
      return TimeOf(shared.taken - PlayedBy(shared, Steady::now()), kSampleRate);
    });
  }
  return speaker;
}

Speaker::Speaker(uint32_t device, std::unique_ptr<Shared> shared, std::chrono::nanoseconds serverLag)
    : mDevice(device), mShared(std::move(shared)), mServerLag(serverLag) {}

// Under the lock.
int64_t Speaker::PlayedBy(const Shared& shared, Steady::time_point now) {
  if (shared.taken == 0) return 0;
  const auto sounding = std::chrono::duration_cast<std::chrono::nanoseconds>(now - shared.filledAt);
  const int64_t sounded = std::max<int64_t>(0, sounding.count()) * kSampleRate / 1'000'000'000;
  return shared.takenBefore + std::min(shared.lastTaken, sounded);
}

std::chrono::nanoseconds Speaker::HeardLag() const {
  const std::optional<std::chrono::nanoseconds> measured = mServer ? mServer->Lag() : std::nullopt;
  return measured ? std::max(*measured, std::chrono::nanoseconds::zero()) : mServerLag;
}

Speaker::~Speaker() {
  mServer.reset();
  SDL_CloseAudioDevice(mDevice);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// On the device's thread.
void Speaker::Fill(void* data, uint8_t* bytes, int length) {
  Shared& shared = *static_cast<Shared*>(data);
  if (!std::exchange(shared.ahead, true)) RunAheadOfConsole();
  const auto wanted = static_cast<size_t>(length) / sizeof(StereoSample);
  const std::scoped_lock hold(shared.lock);
  const size_t given = std::min(wanted, shared.queue.size() - shared.next);
  std::memcpy(bytes, shared.queue.data() + shared.next, given * sizeof(StereoSample));
  std::memset(bytes + given * sizeof(StereoSample), 0, (wanted - given) * sizeof(StereoSample));
  if (given < wanted && shared.taken > 0) ++shared.underruns;
  shared.next += given;
  if (shared.next == shared.queue.size()) {
    shared.queue.clear();
    shared.next = 0;
  }
  shared.takenBefore = shared.taken;
  shared.lastTaken = static_cast<int64_t>(given);
  shared.taken += shared.lastTaken;
  shared.filledAt = Steady::now();
}

bool Speaker::Queue(std::span<const StereoSample> frames) {
  if (SDL_GetAudioDeviceStatus(mDevice) != SDL_AUDIO_PLAYING) return false;
  const std::scoped_lock hold(mShared->lock);
  // What the device has taken goes once it is half the queue, so that the queue is not copied at every fill.
  if (mShared->next > mShared->queue.size() / 2) {
    mShared->queue.erase(mShared->queue.begin(), mShared->queue.begin() + static_cast<ptrdiff_t>(mShared->next));
    mShared->next = 0;
  }
  mShared->queue.insert(mShared->queue.end(), frames.begin(), frames.end());
  return true;
}

int64_t Speaker::Played(Steady::time_point now) const {
  const std::scoped_lock hold(mShared->lock);
  return PlayedBy(*mShared, now);
}

int Speaker::Underruns() const {
  const std::scoped_lock hold(mShared->lock);
  return mShared->underruns;
}

}  // namespace host
