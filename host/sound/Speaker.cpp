#include "host/sound/Speaker.h"

#include <SDL.h>

namespace host {
namespace {

constexpr uint16_t kDeviceFrames = 256;
constexpr uint32_t kTargetFrames = kSampleRate / 50;
constexpr int kPatienceMilliseconds = 1000;

}  // namespace

std::unique_ptr<Speaker> Speaker::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  const SDL_AudioSpec format{.freq = kSampleRate, .format = AUDIO_S16SYS, .channels = 2, .samples = kDeviceFrames};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, SDL_FALSE, &format, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, SDL_FALSE);
  return std::unique_ptr<Speaker>(new Speaker(device));
}

Speaker::~Speaker() {
  SDL_CloseAudioDevice(mDevice);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Speaker::Play(std::span<const StereoSample> frames) {
  if (SDL_GetAudioDeviceStatus(mDevice) != SDL_AUDIO_PLAYING) return false;
  if (SDL_QueueAudio(mDevice, frames.data(), static_cast<uint32_t>(frames.size_bytes())) != 0) return false;
  for (int waited = 0; QueuedFrames() > kTargetFrames; ++waited) {
    if (waited == kPatienceMilliseconds) return false;
    SDL_Delay(1);
  }
  return true;
}

bool Speaker::Behind() const { return QueuedFrames() < 2 * kDeviceFrames; }

uint32_t Speaker::QueuedFrames() const { return SDL_GetQueuedAudioSize(mDevice) / sizeof(StereoSample); }

}  // namespace host
