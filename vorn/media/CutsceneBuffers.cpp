#include "vorn/media/CutsceneBuffers.h"

#include <cstring>

#include "host/gfx/Dma.h"
#include "host/gfx/Packet.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "host/sif/Dma.h"
#include "host/sound/RemoteSound.h"
#include "vorn/core/Console.h"

namespace {

constexpr int kSoundCore = 1;
constexpr host::StereoVolume kMasterVolume{0x3FFF, 0x3FFF};
constexpr host::StereoVolume kInputVolume{0x7FFF, 0x7FFF};
constexpr uint32_t kSilenceBytes = 2048;
/// Where stopping leaves silence in sound memory.
constexpr uint32_t kSilenceAddress = 0x4000;

}  // namespace

void CutsceneError(const char* text) { ConsolePrintf("[ Error ] %s\n", text); }

bool CutsceneAudioStream::Create() {
  mIopBuffer = host::IopBuffer(kIopSize);
  mIopSilence = host::IopBuffer(kSilenceBytes);
  if (!mIopBuffer || !mIopSilence) {
    ConsolePrintf("Cannot allocate IOP memory\n");
    mIopBuffer = {};
    mIopSilence = {};
    return false;
  }
  static const std::array<uint8_t, kSilenceBytes> kSilence{};
  host::SendToIopAndWait(mIopSilence.Start(), kSilence);
  host::remote_sound::SetMasterVolume(0, kMasterVolume);
  host::remote_sound::SetMasterVolume(1, kMasterVolume);
  return mCreated = true;
}

CutsceneAudioStream::~CutsceneAudioStream() {
  if (!mCreated) return;
  mIopBuffer = {};
  mIopSilence = {};
  host::remote_sound::SetMasterVolume(0, {0, 0});
  host::remote_sound::SetMasterVolume(1, {0, 0});
}

host::movie::RingPieces CutsceneAudioStream::BeginPut() {
  if (mHeaderCount < kHeaderBytes) {
    return {host::ByteSpan(mHeader).subspan(mHeaderCount), mRing};
  }
  return host::movie::RingPieces::Of(mRing, mPut, kRingSize - mCount);
}

void CutsceneAudioStream::EndPut(uint32_t count) {
  if (mHeaderCount < kHeaderBytes) {
    const uint32_t header = std::min(count, kHeaderBytes - mHeaderCount);
    mHeaderCount += header;
    count -= header;
    if (mHeaderCount == kHeaderBytes) mState = State::Preloading;
  }
  count = std::min(count, kRingSize - mCount);
  mPut = (mPut + count) % kRingSize;
  mCount += count;
  mTotalBytes += count;
}

uint32_t CutsceneAudioStream::IopFree() const {
  if (mState == State::Preloading) return mSent >= kIopSize ? 0 : kIopSize - mIopPos;
  const uint32_t playing = host::remote_sound::BlockTransferPosition(kSoundCore) - mIopBuffer.Start();
  // Just behind the block that plays, everything is still to be played.
  if ((playing + kIopSize - mIopPos) % kIopSize < kBlock) return 0;
  return (playing + kIopSize - mIopPos - kBlock) % kIopSize / kBlock * kBlock;
}

void CutsceneAudioStream::Service() {
  if (!mCreated || (mState != State::Preloading && mState != State::Playing)) return;
  const uint32_t free = IopFree();
  const uint32_t held = mCount / kBlock * kBlock;
  if (free < kBlock || held < kBlock) return;

  const uint32_t total = std::min(free, held);
  uint32_t read = (mPut + kRingSize - mCount) % kRingSize;
  for (uint32_t left = total; left > 0;) {
    const uint32_t piece = std::min({left, kRingSize - read, kIopSize - mIopPos});
    host::SendToIopAndWait(mIopBuffer.Start() + mIopPos, {mRing.data() + read, piece});
    read = (read + piece) % kRingSize;
    mIopPos = (mIopPos + piece) % kIopSize;
    left -= piece;
  }
  mCount -= total;
  mSent += total;
}

void CutsceneAudioStream::Start() {
  if (!mCreated) return;
  host::remote_sound::SetInputVolume(kSoundCore, kInputVolume);
  host::remote_sound::StartBlockTransfer(kSoundCore, mIopBuffer.Start(), kIopSize / kBlock * kBlock,
                                         mIopBuffer.Start() + mResumePos);
  mState = State::Playing;
}

void CutsceneAudioStream::Pause() {
  mState = State::Stopping;
  if (!mCreated) return;
  host::remote_sound::SetInputVolume(kSoundCore, {0, 0});
  mResumePos = host::remote_sound::StopBlockTransfer(kSoundCore) - mIopBuffer.Start();
  host::remote_sound::VoiceTransfer(mIopSilence.Start(), kSilenceAddress, kSilenceBytes);
}

void CutsceneAudioStream::Stop() {
  Pause();
  mState = State::Header;
  mResumePos = mHeaderCount = mPut = mCount = mTotalBytes = mSent = mIopPos = 0;
}
