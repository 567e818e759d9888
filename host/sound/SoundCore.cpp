/*
 * Mixes a core's sources frame by frame. Routing bits sort the voice buses, the PCM input and the
 * preceding core's output into a dry and a wet sum; the wet one feeds the reverb, whose result
 * joins the dry one before the master gain. `chain` is read and then overwritten in place, so the
 * cores have to run in order.
 */
#include "host/sound/SoundCore.h"

#include <cmath>

namespace host {

void SoundCore::EnableReverb(bool enabled) {
  if (mReverbEnabled && !enabled) mReverb.Clear();
  mReverbEnabled = enabled;
}

void SoundCore::StartInput(std::span<const uint8_t> buffer, uint32_t offset) {
  mInput = buffer.first(buffer.size() / kInputBlockBytes * kInputBlockBytes);
  // Offset 1500 lies in block 1, so play begins at frame 256; an offset past the whole blocks
  // begins at 0.
  mInputFrame = offset < mInput.size() ? offset / kInputBlockBytes * kInputBlockFrames : 0;
}

void SoundCore::Mix(std::span<const MixFrame> voicesDry, std::span<const MixFrame> voicesWet,
                    std::span<MixFrame> chain) {
  for (size_t i = 0; i < chain.size(); ++i) {
    // Taken even when routing drops the input, so that its position keeps moving.
    const MixFrame input = NextInputFrame() * mInputGain.Step();
    const MixFrame chained = chain[i] * mChain.Step();
    const MixFrame depth = mReverbDepth.Step();
    MixFrame dry, wet;
    if (mRouting & kVoicesDry) dry += voicesDry[i];
    if (mRouting & kInputDry) dry += input;
    if (mRouting & kChainDry) dry += chained;
    if (mRouting & kVoicesWet) wet += voicesWet[i];
    if (mRouting & kInputWet) wet += input;
    if (mRouting & kChainWet) wet += chained;
    if (mReverbEnabled) dry += mReverb.Process(wet) * depth;
    chain[i] = dry * mMaster.Step();
  }
}

MixFrame SoundCore::NextInputFrame() {
  if (mInput.empty()) {
    constexpr float kFade = 63.0f / 64;
    const bool audible = std::abs(mHeldInput.left) + std::abs(mHeldInput.right) >= 1;
    return mHeldInput = audible ? mHeldInput * kFade : MixFrame{};
  }
  const auto sampleAt = [this](size_t at) -> float { return static_cast<int16_t>(mInput[at] | mInput[at + 1] << 8); };
  // Frame 300 is sample 44 of block 1: left at byte 1024 + 88 = 1112, right at 1624.
  const size_t left = InputOffset() + mInputFrame % kInputBlockFrames * sizeof(int16_t);
  mHeldInput = {sampleAt(left), sampleAt(left + kInputBlockBytes / 2)};
  if (++mInputFrame * sizeof(StereoSample) == mInput.size()) mInputFrame = 0;
  return mHeldInput;
}

}  // namespace host
