/*
 * Renders a voice by stepping through decoded ADPCM at its pitch. For an output frame, `NextFrame`
 * shifts whole samples into a four-sample window, interpolates between the middle two, filters,
 * and applies envelope and volume. A block is decoded when its first sample is needed, and its end
 * flag is acted on after its last. A cut moves the last frame into a decaying tail, which `Mix`
 * adds even once the voice has ended.
 */
#include "host/sound/Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace host {
namespace {

constexpr float kTailDecay = 63.0f / 64;

uint32_t BlockAddress(uint32_t address) {
  return address % kSoundMemoryBytes / adpcm::kBlockBytes * adpcm::kBlockBytes;
}

bool IsAudible(MixFrame frame) { return std::abs(frame.left) + std::abs(frame.right) >= 0.25f; }

}  // namespace

// An octave up gives 4096 * 2 = 8192; two octaves would give 16384 and are held to 16383.
int NoteToPitch(int centreNote, int centreFine, int note, int fine) {
  const double semitones = (static_cast<double>(note) - centreNote) + (static_cast<double>(fine) + centreFine) / 128;
  return static_cast<int>(std::min<double>(std::round(kUnitPitch * std::exp2(semitones / 12)), kMaxPitch));
}

void Voice::SetPitch(int pitch) { mPitch = std::clamp(pitch, 0, kMaxPitch); }

void Voice::SetLowPass(float cutoff) {
  // At this cutoff, 8000 Hz, the sine is 0.5 and the filter step reaches 1, its largest value.
  constexpr float kHighestStable = kSampleRate / 6.0f;
  mFilterStep = 2 * std::sin(std::numbers::pi_v<float> * std::clamp(cutoff, 0.0f, kHighestStable) / kSampleRate);
}

void Voice::SetStartAddress(uint32_t address) { mStartAddress = BlockAddress(address); }

void Voice::SetLoopAddress(uint32_t address) {
  mLoopAddress = BlockAddress(address);
  mLoopAddressPinned = true;
}

void Voice::SetPlayAddress(uint32_t address) {
  if (BlockAddress(address) == mPlayAddress) return;
  mPlayAddress = BlockAddress(address);
  mNextSample = 0;
}

void Voice::KeyOn() {
  // Comes first, while the last frame of the old note is still there to become the tail.
  Stop();
  mPlayAddress = mStartAddress;
  mLoopAddressPinned = false;
  mHistory = {};
  mNextSample = 0;
  mWindow = {};
  mFraction = 0;
  mFilterLow = mFilterBand = 0;
  mGain.Settle();
  mEnvelope.KeyOn();
}

void Voice::Stop() {
  mEnvelope.Silence();
  // The exchange leaves zero behind, so a second stop adds nothing more to the tail.
  mTail += std::exchange(mLastFrame, {});
}

void Voice::Mix(std::span<const uint8_t> memory, std::span<MixFrame> dry, std::span<MixFrame> wet) {
  for (size_t i = 0; i < dry.size(); ++i) {
    MixFrame frame = IsSounding() ? NextFrame(memory) : MixFrame{};
    if (IsAudible(mTail)) {
      mTail = mTail * kTailDecay;
      frame += mTail;
    } else if (!IsSounding()) {
      return;
    }
    if (mDry) dry[i] += frame;
    if (mReverb) wet[i] += frame;
  }
}

MixFrame Voice::NextFrame(std::span<const uint8_t> memory) {
  // At pitch 6144, frames shift in one and two samples by turns. The voice may end inside the
  // loop, hence the second test.
  for (mFraction += mPitch; mFraction >= kUnitPitch && IsSounding(); mFraction -= kUnitPitch) ShiftInSample(memory);
  mLastFrame = mGain.Step() * (LowPass(Interpolate()) * mEnvelope.Step());
  return mLastFrame;
}

void Voice::ShiftInSample(std::span<const uint8_t> memory) {
  if (mNextSample == 0) LoadBlock(memory);
  mWindow = {mWindow[1], mWindow[2], mWindow[3], static_cast<float>(mBlock[mNextSample])};
  if (++mNextSample == adpcm::kBlockSamples) LeaveBlock();
}

void Voice::LoadBlock(std::span<const uint8_t> memory) {
  const auto block = memory.subspan(mPlayAddress).first<adpcm::kBlockBytes>();
  adpcm::DecodeBlock(block, mHistory, mBlock);
  mBlockFlags = block[adpcm::kFlagsByte];
  if ((mBlockFlags & adpcm::kLoopStart) && !mLoopAddressPinned) mLoopAddress = mPlayAddress;
}

void Voice::LeaveBlock() {
  const bool isEnd = mBlockFlags & adpcm::kEnd;
  mNextSample = 0;
  mPlayAddress = isEnd ? mLoopAddress : BlockAddress(mPlayAddress + adpcm::kBlockBytes);
  if (isEnd && !(mBlockFlags & adpcm::kRepeat)) Stop();
}

float Voice::LowPass(float sample) {
  constexpr float kDamping = 0.45f;
  // While the filter is out, its low state follows the sample, so switching it in starts from the
  // current level.
  if (mFilterStep == 0) return mFilterLow = sample;
  mFilterLow += mFilterStep * mFilterBand;
  mFilterBand += mFilterStep * (sample - mFilterLow - kDamping * mFilterBand);
  return mFilterLow;
}

// A Catmull-Rom spline through the window.
float Voice::Interpolate() const {
  // The curve gives b at t = 0 and c at t = 1, so it stays continuous when the window shifts.
  const auto [a, b, c, d] = mWindow;
  const float t = static_cast<float>(mFraction) / kUnitPitch;
  return b + 0.5f * t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a)));
}

}  // namespace host
