#include "host/sound/Speaker.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace host {
namespace {

/// A fill of the device's buffer. The console keeps only 10 ms of sound ahead, and hands it over 2 ms at a time; a
/// buffer of 256 frames left it about 2 ms to spare at each fill, which a short stall used up. It is the sound server's
/// whole buffer for the stream too.
constexpr uint16_t kDeviceFrames = 128;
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
};

std::unique_ptr<Speaker> Speaker::Open() {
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
  return std::unique_ptr<Speaker>(new Speaker(device, std::move(shared)));
}

Speaker::Speaker(uint32_t device, std::unique_ptr<Shared> shared) : mDevice(device), mShared(std::move(shared)) {}

Speaker::~Speaker() {
  SDL_CloseAudioDevice(mDevice);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// On the device's thread.
void Speaker::Fill(void* data, uint8_t* bytes, int length) {
  Shared& shared = *static_cast<Shared*>(data);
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
  if (mShared->taken == 0) return 0;
  const auto sounding = std::chrono::duration_cast<std::chrono::nanoseconds>(now - mShared->filledAt);
  const int64_t sounded = std::max<int64_t>(0, sounding.count()) * kSampleRate / 1'000'000'000;
  return mShared->takenBefore + std::min(mShared->lastTaken, sounded);
}

int Speaker::Underruns() const {
  const std::scoped_lock hold(mShared->lock);
  return mShared->underruns;
}

}  // namespace host
