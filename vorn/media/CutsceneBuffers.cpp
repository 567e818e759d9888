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

using host::gfx::Channel;
using host::gfx::DmaChannel;
using host::gfx::DmaTag;
using host::gfx::DmaTagId;
using host::gfx::kQuadwordSize;

constexpr uint32_t kUnitQuadwords = CutsceneVideoRing::kUnitBytes / kQuadwordSize;
constexpr uint32_t kRingBytes = CutsceneVideoRing::kUnits * CutsceneVideoRing::kUnitBytes;
/// Two units always stay free ahead of the channel.
constexpr uint32_t kGuardUnits = 2;
/// From memory, chain mode, not started.
constexpr uint32_t kStoppedChain = DmaChannel::kFromMemory | DmaChannel::kChainMode;
constexpr uint32_t kTagIdMask = 0xFu << DmaChannel::kTagIdShift;

constexpr int kSoundCore = 1;
constexpr host::StereoVolume kMasterVolume{0x3FFF, 0x3FFF};
constexpr host::StereoVolume kInputVolume{0x7FFF, 0x7FFF};
constexpr uint32_t kSilenceBytes = 2048;
/// Where stopping leaves silence in sound memory.
constexpr uint32_t kSilenceAddress = 0x4000;

class Hold {
 public:
  explicit Hold(host::Semaphore& lock) : mLock(lock) { mLock.Wait(); }
  ~Hold() { mLock.Signal(); }

 private:
  host::Semaphore& mLock;
};

DmaChannel& ToIpu() { return host::gfx::GetChannel(Channel::ToIpu); }

/// Both pieces of `count` bytes from `offset` in a ring.
CutscenePieces PiecesOf(host::ByteSpan ring, uint32_t offset, uint32_t count) {
  const uint32_t toEnd = static_cast<uint32_t>(ring.size()) - offset;
  if (count <= toEnd) return {ring.subspan(offset, count), {}};
  return {ring.subspan(offset), ring.first(count - toEnd)};
}

void SendAndWait(host::IopAddress target, host::ByteView bytes) {
  host::DmaId id;
  while ((id = host::SendToIop(target, bytes)) == host::DmaId::None) host::Idle();
  host::WaitDma(id);
}

}  // namespace

void CutsceneError(const char* text) { ConsolePrintf("[ Error ] %s\n", text); }

size_t CutscenePieces::CopyIn(const host::movie::RingView& source) const {
  if (source.Size() > Size()) return 0;
  for (size_t i = 0; i < source.Size(); ++i) (i < first.size() ? first[i] : second[i - first.size()]) = source[i];
  return source.Size();
}

// ---- Read ring

uint32_t CutsceneReadRing::BeginPut(uint8_t*& pointer) {
  pointer = mData.data() + mPut;
  return kSize - mCount;
}

void CutsceneReadRing::EndPut(uint32_t count) {
  count = std::min(count, kSize - mCount);
  mPut = (mPut + count) % kSize;
  mCount += count;
}

host::movie::RingView CutsceneReadRing::Held() const {
  return host::movie::RingView::Of(mData, (mPut + kSize - mCount) % kSize, mCount);
}

// ---- Video ring

bool CutsceneVideoRing::Create() {
  mData = host::EeBuffer(kRingBytes);
  mTags = host::EeBuffer((kUnits + 1) * kQuadwordSize);
  if (!mData || !mTags) return false;
  Reset();
  return true;
}

CutsceneVideoRing::~CutsceneVideoRing() {
  host::InterruptLock lock;
  ToIpu() = {};
  ToIpu().control = kStoppedChain;
}

uint32_t CutsceneVideoRing::UnitAddress(uint32_t unit) const {
  return host::gfx::ToDmaAddress(mData.Start()) + unit * kUnitBytes;
}

void CutsceneVideoRing::WriteTag(uint32_t unit, int id) {
  host::gfx::QuadwordsAt(mTags.Start(), kUnits + 1)[unit] =
      DmaTag{.id = static_cast<DmaTagId>(id), .qwc = kUnitQuadwords, .address = UnitAddress(unit)}.Encode();
}

void CutsceneVideoRing::Reset() {
  Hold hold(mLock);
  mActive = true;
  mDmaStart = mDmaCount = mFillBytes = mStampCount = mStampWrite = 0;
  mStamps.fill({});
  for (uint32_t unit = 0; unit < kUnits; ++unit) WriteTag(unit, static_cast<int>(DmaTagId::Ref));
  host::gfx::QuadwordsAt(mTags.Start(), kUnits + 1)[kUnits] =
      DmaTag{.id = DmaTagId::Next, .address = host::gfx::ToDmaAddress(mTags.Start())}.Encode();

  host::InterruptLock lock;
  DmaChannel& channel = ToIpu();
  channel = {};
  channel.control = kStoppedChain;
  channel.address = UnitAddress(0);
  channel.tagAddress = host::gfx::ToDmaAddress(mTags.Start());
}

uint32_t CutsceneVideoRing::WriteOffset() {
  Hold hold(mLock);
  return ((mDmaStart + mDmaCount) * kUnitBytes + mFillBytes) % kRingBytes;
}

CutscenePieces CutsceneVideoRing::BeginPut() {
  Hold hold(mLock);
  const int64_t room = int64_t{kUnits - (mDmaCount + kGuardUnits)} * kUnitBytes - mFillBytes;
  const auto free = static_cast<uint32_t>(std::max<int64_t>(room, 0));
  return PiecesOf(mData.Span(), ((mDmaStart + mDmaCount) * kUnitBytes + mFillBytes) % kRingBytes, free);
}

void CutsceneVideoRing::EndPut(uint32_t count) {
  Hold hold(mLock);
  mFillBytes += count;
  mTotalBytes += count;
}

bool CutsceneVideoRing::PutStamp(host::movie::TimeStamps stamps, uint32_t position, uint32_t length) {
  Hold hold(mLock);
  if (mStampCount == kStamps) return false;
  // Walking from the oldest, entries whose bytes begin inside the new packet have lost those bytes.
  for (uint32_t index = 0; index < mStampCount;) {
    Stamp& old = Held(index);
    const uint32_t into = (old.position + kRingBytes - position) % kRingBytes;
    if (into >= length) {
      ++index;
      continue;
    }
    const uint32_t lost = std::min(length - into, old.length);
    old.position = (old.position + lost) % kRingBytes;
    old.length -= lost;
    if (old.length > 0) {
      ++index;
      continue;
    }
    // The emptied entry leaves the window, whose older entries move up by one.
    for (uint32_t k = index; k > 0; --k) Held(k) = Held(k - 1);
    Held(0) = {};
    --mStampCount;
  }
  if (stamps.pts < 0 && stamps.dts < 0) return true;
  mStamps[mStampWrite] = {stamps, position, length};
  mStampWrite = (mStampWrite + 1) % kStamps;
  ++mStampCount;
  return true;
}

host::movie::TimeStamps CutsceneVideoRing::GetStamp() {
  Hold hold(mLock);
  const uint32_t reading = (ToIpu().address - UnitAddress(0) + kRingBytes) % kRingBytes;
  for (uint32_t index = 0; index < mStampCount; ++index) {
    Stamp& entry = Held(index);
    if ((reading + kRingBytes - entry.position) % kRingBytes >= entry.length) continue;
    const host::movie::TimeStamps found = entry.stamps;
    entry.stamps = {};
    return found;
  }
  return {};
}

bool CutsceneVideoRing::AddDma() {
  Hold hold(mLock);
  if (!mActive) {
    CutsceneError("DMA ADD not active\n");
    return false;
  }
  host::InterruptLock lock;
  DmaChannel& channel = ToIpu();
  channel.control = (channel.control & ~0xFFFFu) | kStoppedChain;

  // The unit the channel is in; just behind the closing tag means the start.
  const uint32_t pastTags = host::gfx::ToDmaAddress(mTags.Start()) + (kUnits + 1) * kQuadwordSize;
  const uint32_t unit = channel.address == pastTags ? 0 : (channel.address - UnitAddress(0)) / kUnitBytes % kUnits;
  const uint32_t consumed = std::min((unit + kUnits - mDmaStart) % kUnits, mDmaCount);
  mDmaCount -= consumed;
  mDmaStart = (mDmaStart + consumed) % kUnits;

  const uint32_t added = mFillBytes / kUnitBytes;
  mFillBytes %= kUnitBytes;
  const uint32_t next = (mDmaStart + mDmaCount) % kUnits;
  if (added > 0) {
    WriteTag((next + kUnits - 1) % kUnits, static_cast<int>(DmaTagId::Ref));
    for (uint32_t k = 0; k < added; ++k) {
      WriteTag((next + k) % kUnits, static_cast<int>(k + 1 == added ? DmaTagId::Refe : DmaTagId::Ref));
    }
    mDmaCount += added;
  }
  if (mDmaCount == 0) return true;
  if (added > 0) {
    channel.control = (channel.control & ~kTagIdMask) | static_cast<uint32_t>(DmaTagId::Ref) << DmaChannel::kTagIdShift;
  }
  channel.control |= DmaChannel::kRunning;
  return true;
}

void CutsceneVideoRing::StopDma() {
  Hold hold(mLock);
  mActive = false;
  host::InterruptLock lock;
  DmaChannel& input = ToIpu();
  input.control &= ~DmaChannel::kRunning;
  mSavedInput = input;
  // The decoder holds no input of its own, so nothing that the channel gave it needs to be fed again.
  DmaChannel& output = host::gfx::GetChannel(Channel::FromIpu);
  mSavedOutput = output;
  output.control = 0;
}

void CutsceneVideoRing::RestartDma() {
  Hold hold(mLock);
  host::InterruptLock lock;
  if (mSavedOutput.address != 0 && mSavedOutput.count != 0) {
    DmaChannel& output = host::gfx::GetChannel(Channel::FromIpu);
    output.address = mSavedOutput.address;
    output.count = mSavedOutput.count;
    output.control = mSavedOutput.control | DmaChannel::kRunning;
  }
  DmaChannel& input = ToIpu();
  input.address = mSavedInput.address;
  input.tagAddress = mSavedInput.tagAddress;
  input.count = mSavedInput.count;
  if (mDmaCount != 0) input.control = mSavedInput.control | DmaChannel::kRunning;
  mActive = true;
}

uint32_t CutsceneVideoRing::PendingBytes() {
  Hold hold(mLock);
  return mDmaCount * kUnitBytes + mFillBytes;
}

void CutsceneVideoRing::Flush() {
  Hold hold(mLock);
  const uint32_t padded = host::RoundUp(mFillBytes, kUnitBytes);
  // The padding lies inside one unit of the guard, so it never wraps.
  const uint32_t offset = ((mDmaStart + mDmaCount) * kUnitBytes + mFillBytes) % kRingBytes;
  std::memset(mData.Span().data() + offset, 0, padded - mFillBytes);
  mTotalBytes += padded - mFillBytes;
  mFillBytes = padded;
}

// ---- Audio stream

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
  SendAndWait(mIopSilence.Start(), kSilence);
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

CutscenePieces CutsceneAudioStream::BeginPut() {
  if (mHeaderCount < kHeaderBytes) {
    return {host::ByteSpan(mHeader).subspan(mHeaderCount), mRing};
  }
  return PiecesOf(mRing, mPut, kRingSize - mCount);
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
    SendAndWait(mIopBuffer.Start() + mIopPos, {mRing.data() + read, piece});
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
