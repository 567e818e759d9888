#include "kioska/movie/AudioOut.h"

#include <cstring>

#include "host/base/ByteReader.h"
#include "host/kernel/System.h"
#include "host/sif/Dma.h"
#include "host/sound/RemoteSound.h"

namespace kioska {
namespace {

constexpr int kMovieCore = 0;
constexpr uint32_t kZeroBlockSize = 2048;
/// Where a pause leaves silence in sound memory.
constexpr uint32_t kSilenceAddress = 0x4000;
constexpr host::StereoVolume kMasterVolume{0x3FFF, 0x3FFF};
constexpr host::StereoVolume kInputVolume{0x7FFF, 0x7FFF};

host::IopBuffer AllocateIop(uint32_t size) {
  host::IopBuffer buffer(size);
  if (buffer) host::Printf("IOP memory 0x%08x(size:%d) is allocated\n", buffer.Start().value, static_cast<int>(size));
  return buffer;
}

}  // namespace

AudioOut::AudioOut() {
  mSoundSide = AllocateIop(kSoundSideSize);
  if (mSoundSide) mZeroBlock = AllocateIop(kZeroBlockSize);
  if (!Ok()) {
    host::Printf("Cannot allocate IOP memory\n");
    mSoundSide = {};
    return;
  }
  const std::vector<uint8_t> zeros(kZeroBlockSize);
  host::SendToIopAndWait(mZeroBlock.Start(), zeros);
  host::remote_sound::SetMasterVolume(0, kMasterVolume);
  host::remote_sound::SetMasterVolume(1, kMasterVolume);
}

AudioOut::~AudioOut() {
  mSoundSide = {};
  mZeroBlock = {};
  host::remote_sound::SetMasterVolume(0, kMasterVolume);
  host::remote_sound::SetMasterVolume(1, {0, 0});
}

host::movie::RingPieces AudioOut::BeginPut() {
  if (mHeaderBytes < kHeaderSize) return {host::ByteSpan(mHeader).subspan(mHeaderBytes), mRing};
  return host::movie::RingPieces::Of(mRing, mWrite, kRingSize - mCount);
}

void AudioOut::EndPut(uint32_t size) {
  uint32_t rest = size;
  if (mHeaderBytes < kHeaderSize) {
    const uint32_t header = std::min(rest, kHeaderSize - mHeaderBytes);
    mHeaderBytes += header;
    rest -= header;
    if (mHeaderBytes == kHeaderSize) {
      mState = State::Priming;
      PrintHeader();
    }
  }
  rest = std::min(rest, kRingSize - mCount);
  mCount += rest;
  mWrite = (mWrite + rest) % kRingSize;
  mReceived += size;
}

void AudioOut::PrintHeader() const {
  host::ByteReader header(mHeader);
  const std::string_view id = header.FixedText(4);
  uint32_t fields[7];
  for (uint32_t& field : fields) field = header.U32();
  const std::string_view dataId = header.FixedText(4);
  const uint32_t dataSize = header.U32();
  const auto letter = [](std::string_view text, size_t i) { return i < text.size() ? text[i] : ' '; };
  host::Printf("-------- audio information --------------------\n");
  host::Printf(
      "[%c%c%c%c]\nheader size:                            %d\ntype(0:PCM big, 1:PCM little, 2:ADPCM): %d\n"
      "sampling rate:                          %dHz\nchannels:                               %d\n"
      "interleave size:                        %d\ninterleave start block address:         %d\n"
      "interleave end block address:           %d\n",
      letter(id, 0), letter(id, 1), letter(id, 2), letter(id, 3), fields[0], fields[1], fields[2], fields[3], fields[4],
      fields[5], fields[6]);
  host::Printf("[%c%c%c%c]\ndata size:                              %d\n", letter(dataId, 0), letter(dataId, 1),
               letter(dataId, 2), letter(dataId, 3), dataSize);
}

uint32_t AudioOut::SoundSideFree() {
  if (mState == State::Priming) return mSent >= kSoundSideSize ? 0 : kSoundSideSize - static_cast<uint32_t>(mSent);
  const uint32_t playing = host::remote_sound::BlockTransferPosition(kMovieCore) - mSoundSide.Start();
  if (playing - mSoundWrite < kBlock) return 0;
  return (playing + kSoundSideSize - mSoundWrite - kBlock) % kSoundSideSize / kBlock * kBlock;
}

void AudioOut::Pump() {
  if (!Ok() || (mState != State::Priming && mState != State::Playing)) return;
  const uint32_t free = SoundSideFree();
  const uint32_t available = mCount / kBlock * kBlock;
  if (free < kBlock || available < kBlock) return;

  const uint32_t total = std::min(free, available);
  uint32_t read = (mWrite + kRingSize - mCount) % kRingSize;
  for (uint32_t left = total; left > 0;) {
    const uint32_t piece = std::min({left, kRingSize - read, kSoundSideSize - mSoundWrite});
    host::SendToIopAndWait(mSoundSide.Start() + mSoundWrite, {mRing.data() + read, piece});
    read = (read + piece) % kRingSize;
    mSoundWrite = (mSoundWrite + piece) % kSoundSideSize;
    left -= piece;
  }
  mCount -= total;
  mSent += total;
}

void AudioOut::Start() {
  if (!Ok()) return;
  host::remote_sound::SetInputVolume(kMovieCore, kInputVolume);
  host::remote_sound::StartBlockTransfer(kMovieCore, mSoundSide.Start(), kSoundSideSize / kBlock * kBlock,
                                         mSoundSide.Start() + mResumeOffset);
  mState = State::Playing;
}

void AudioOut::Pause() {
  mState = State::Stopped;
  if (!Ok()) return;
  host::remote_sound::SetInputVolume(kMovieCore, {0, 0});
  mResumeOffset = host::remote_sound::StopBlockTransfer(kMovieCore) - mSoundSide.Start();
  host::remote_sound::VoiceTransfer(mZeroBlock.Start(), kSilenceAddress, kZeroBlockSize);
}

void AudioOut::Stop() {
  Pause();
  mState = State::Header;
  mResumeOffset = mHeaderBytes = mWrite = mCount = mSoundWrite = 0;
  mReceived = mSent = 0;
}

}  // namespace kioska
