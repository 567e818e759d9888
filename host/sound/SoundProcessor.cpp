/*
 * Turns voices and cores into 16-bit output, batch by batch. Within a batch the cores run in
 * order: a core's voices add to fresh dry and wet buses, and the core folds these into the chain
 * bus that the next core takes over. What the last core leaves there is rounded and limited.
 */
#include "host/sound/SoundProcessor.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// Rounds halves away from zero, then limits: 100.5 gives 101, -0.6 gives -1, 40000 gives 32767.
int16_t Saturate(float sample) {
  return static_cast<int16_t>(std::clamp<float>(sample + std::copysign(0.5f, sample), INT16_MIN, INT16_MAX));
}

}  // namespace

void SoundProcessor::KeyOn(VoiceMask voices) {
  for (int voice = 0; voice < kVoices; ++voice) {
    if (voices & VoiceBit(voice)) mVoices[voice].KeyOn();
  }
}

void SoundProcessor::KeyOff(VoiceMask voices) {
  for (int voice = 0; voice < kVoices; ++voice) {
    if (voices & VoiceBit(voice)) mVoices[voice].KeyOff();
  }
}

bool SoundProcessor::Write(uint32_t address, std::span<const uint8_t> bytes) {
  // The first test keeps the subtraction from wrapping below zero.
  if (address > mMemory.size() || bytes.size() > mMemory.size() - address) return false;
  std::ranges::copy(bytes, mMemory.begin() + address);
  return true;
}

void SoundProcessor::Reset() {
  mVoices.fill(Voice());
  mCores.fill(SoundCore());
}

void SoundProcessor::Mix(std::span<StereoSample> out) {
  for (size_t done = 0; done < out.size(); done += kBatchFrames) {
    MixBatch(out.subspan(done, std::min(kBatchFrames, out.size() - done)));
  }
}

void SoundProcessor::MixBatch(std::span<StereoSample> out) {
  using Bus = std::array<MixFrame, kBatchFrames>;
  const auto used = [&out](Bus& bus) { return std::span(bus).first(out.size()); };

  // Starts as silence, so core 0 has nothing chained into it.
  Bus chain;
  for (int core = 0; core < kSoundCores; ++core) {
    Bus dry, wet;
    for (Voice& voice : std::span(mVoices).subspan(core * kVoicesPerCore, kVoicesPerCore)) {
      voice.Mix(mMemory, used(dry), used(wet));
    }
    mCores[core].Mix(used(dry), used(wet), used(chain));
  }
  for (size_t i = 0; i < out.size(); ++i) out[i] = {Saturate(chain[i].left), Saturate(chain[i].right)};
}

}  // namespace host
