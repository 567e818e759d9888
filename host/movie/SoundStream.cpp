/*
 * Carries a movie's PCM bytes through a ring into a looping buffer of the I/O processor and
 * controls its playing. The caller writes into the pieces from BeginPut and reports the count to
 * EndPut; Service, called repeatedly, moves whole blocks on. A complete header opens the
 * preloading, Start switches to playing, and Pause or Stop ends the transfers until the state
 * changes again.
 */
#include "host/movie/SoundStream.h"

#include <algorithm>

#include "host/sif/Dma.h"
#include "host/sound/RemoteSound.h"

namespace host::movie {
namespace {

constexpr StereoVolume kMasterVolume{0x3FFF, 0x3FFF};
constexpr StereoVolume kInputVolume{0x7FFF, 0x7FFF};
constexpr uint32_t kSilenceBytes = 2048;
/// Where a pause leaves silence in sound memory.
constexpr uint32_t kSilenceAddress = 0x4000;

}  // namespace

SoundStream::SoundStream(Setup setup) : mSetup(std::move(setup)) {
  const auto allocate = [this](uint32_t size) {
    IopBuffer buffer(size);
    mSetup.allocated(buffer.Start(), size);
    return buffer;
  };
  mIopBuffer = allocate(kIopSize);
  mIopSilence = allocate(kSilenceBytes);
  if (!Ok()) {
    mSetup.report("Cannot allocate IOP memory\n");
    // Either buffer may have been granted alone, so both are given back.
    mIopBuffer = {};
    mIopSilence = {};
    return;
  }
  static const std::array<uint8_t, kSilenceBytes> kSilence{};
  SendToIopAndWait(mIopSilence.Start(), kSilence);
  remote_sound::SetMasterVolume(0, kMasterVolume);
  remote_sound::SetMasterVolume(1, kMasterVolume);
}

SoundStream::~SoundStream() {
  mIopBuffer = {};
  mIopSilence = {};
  remote_sound::SetMasterVolume(0, mSetup.volumesAfter[0]);
  remote_sound::SetMasterVolume(1, mSetup.volumesAfter[1]);
}

RingPieces SoundStream::BeginPut() {
  // The ring is still empty here, so all of it follows the header. With 30 header bytes held, a
  // write of 100 puts 10 into the header and 90 into the ring.
  if (mHeaderCount < kHeaderBytes) return {ByteSpan(mHeader).subspan(mHeaderCount), mRing};
  return RingPieces::Of(mRing, mPut, kRingSize - mCount);
}

void SoundStream::EndPut(uint32_t count) {
  mReceived += count;
  if (mHeaderCount < kHeaderBytes) {
    const uint32_t header = std::min(count, kHeaderBytes - mHeaderCount);
    mHeaderCount += header;
    count -= header;
    if (mHeaderCount == kHeaderBytes) {
      mState = State::Preloading;
      mSetup.header(mHeader);
    }
  }
  count = std::min(count, kRingSize - mCount);
  mPut = (mPut + count) % kRingSize;
  mCount += count;
}

uint32_t SoundStream::IopFree() const {
  // Nothing plays yet during the first fill, so the bytes sent are also the write position.
  if (mState == State::Preloading) return mSent >= kIopSize ? 0 : kIopSize - static_cast<uint32_t>(mSent);
  // If the play position is behind the write position, the unsigned difference below wraps to a
  // large number and passes the test.
  const uint32_t playing = remote_sound::BlockTransferPosition(mSetup.core) - mIopBuffer.Start();
  // Free is what lies from the write position up to a block short of the play position, round the buffer's end. The
  // write position moves in whole blocks, so a play position behind it is always a block or more away round the end.
  if (playing - mIopPos < kBlock) return 0;
  // Writing at 20480 and playing at 2048 gives 2048 + 24576 - 20480 - 1024 = 5120, five blocks
  // that end one block short of the play position.
  return (playing + kIopSize - mIopPos - kBlock) % kIopSize / kBlock * kBlock;
}

void SoundStream::Service() {
  if (!Ok() || (mState != State::Preloading && mState != State::Playing)) return;
  const uint32_t free = IopFree();
  // A tail shorter than a block stays in the ring until more bytes complete it.
  const uint32_t held = mCount / kBlock * kBlock;
  if (free < kBlock || held < kBlock) return;

  const uint32_t total = std::min(free, held);
  // The oldest held byte: with mPut 1024 and mCount 4096 it is at 46080, and the first piece ends
  // after 3072 bytes at the ring's end.
  uint32_t read = (mPut + kRingSize - mCount) % kRingSize;
  for (uint32_t left = total; left > 0;) {
    const uint32_t piece = std::min({left, kRingSize - read, kIopSize - mIopPos});
    SendToIopAndWait(mIopBuffer.Start() + mIopPos, {mRing.data() + read, piece});
    read = (read + piece) % kRingSize;
    mIopPos = (mIopPos + piece) % kIopSize;
    left -= piece;
  }
  mCount -= total;
  mSent += total;
}

void SoundStream::Start() {
  if (!Ok()) return;
  remote_sound::SetInputVolume(mSetup.core, kInputVolume);
  remote_sound::StartBlockTransfer(mSetup.core, mIopBuffer.Start(), kIopSize / kBlock * kBlock,
                                   mIopBuffer.Start() + mResumePos);
  mState = State::Playing;
}

void SoundStream::Pause() {
  mState = State::Stopping;
  if (!Ok()) return;
  remote_sound::SetInputVolume(mSetup.core, {0, 0});
  // Kept as an offset into the buffer, which Start adds to the buffer's address again.
  mResumePos = remote_sound::StopBlockTransfer(mSetup.core) - mIopBuffer.Start();
  remote_sound::VoiceTransfer(mIopSilence.Start(), kSilenceAddress, kSilenceBytes);
}

void SoundStream::Stop() {
  Pause();
  // Pause sets the state and the resume position itself, so both are overwritten after it.
  mState = State::Header;
  mResumePos = mHeaderCount = mPut = mCount = mIopPos = 0;
  mReceived = mSent = 0;
}

}  // namespace host::movie
