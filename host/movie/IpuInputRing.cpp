/*
 * Keeps a ring of data units and the DMA tags that feed them to the picture decoder. The units
 * handed over begin at mDmaStart and number mDmaUnits, and mWritten bytes not yet handed over
 * follow them. BeginPut and EndPut grow that tail, and AddDma turns its whole units into tags
 * after working out from the channel's address what has been consumed. PutStamp and GetStamp match
 * time stamps to the same ring positions. StopDma must come before RestartDma, which rebuilds the
 * channel from what was saved.
 */
#include "host/movie/IpuInputRing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/gfx/Packet.h"
#include "host/gfx/Quadword.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"

namespace host::movie {
namespace {

using host::gfx::Channel;
using host::gfx::DmaChannel;
using host::gfx::DmaTag;
using host::gfx::DmaTagId;
using host::gfx::kQuadwordSize;

constexpr uint32_t kUnitQuadwords = IpuInputRing::kUnitBytes / kQuadwordSize;
/// A channel's control value with its transfer stopped: from memory, chain mode.
constexpr uint32_t kStoppedChain = DmaChannel::kFromMemory | DmaChannel::kChainMode;
// The channel's control register keeps the id of the last tag read, which decides whether the
// chain goes on after the current data.
constexpr uint32_t kTagIdMask = 0xFu << DmaChannel::kTagIdShift;

// Holds the semaphore for a scope. It counts only to 1, so a method that holds it must not call
// another that takes it.
class Hold {
 public:
  explicit Hold(host::Semaphore& lock) : mLock(lock) { mLock.Wait(); }
  ~Hold() { mLock.Signal(); }

 private:
  host::Semaphore& mLock;
};

uint32_t WithTagId(uint32_t control, DmaTagId id) {
  return (control & ~kTagIdMask) | static_cast<uint32_t>(id) << DmaChannel::kTagIdShift;
}

/// Stops the to-IPU channel, with interrupts held, and returns it.
DmaChannel& StopToIpu() {
  host::InterruptLock lock;
  DmaChannel& channel = host::gfx::GetChannel(Channel::ToIpu);
  // Only the low half is replaced; the last tag's id in the upper half is needed to resume.
  channel.control = (channel.control & ~0xFFFFu) | kStoppedChain;
  return channel;
}

}  // namespace

IpuInputRing::IpuInputRing(uint32_t units, uint32_t stamps, Report report, PastClosingTag pastClosingTag)
    : mReport(std::move(report)),
      mPastClosingTag(pastClosingTag),
      mData(units * kUnitBytes),
      mTags((units + 1) * kQuadwordSize),
      mUnits(units),
      mSize(units * kUnitBytes),
      mStamps(stamps) {
  // Without its memory the ring stays inactive, and AddDma refuses.
  if (Ok()) Reset();
}

IpuInputRing::~IpuInputRing() {
  host::InterruptLock lock;
  host::gfx::GetChannel(Channel::ToIpu) = {};
  host::gfx::GetChannel(Channel::ToIpu).control = kStoppedChain;
}

// mTotal is left alone, so it counts across resets.
void IpuInputRing::Reset() {
  mActive = true;
  mDmaStart = mDmaUnits = mWritten = 0;
  std::ranges::fill(mStamps, TimeStamp{});
  mStampsHeld = mStampWrite = 0;
  for (uint32_t unit = 0; unit < mUnits; ++unit) WriteTag(unit, DmaTagId::Ref);
  host::gfx::QuadwordsAt(mTags.Start(), mUnits + 1)[mUnits] =
      DmaTag{.id = DmaTagId::Next, .address = host::gfx::ToDmaAddress(mTags.Start())}.Encode();

  host::InterruptLock lock;
  DmaChannel& channel = host::gfx::GetChannel(Channel::ToIpu);
  channel = {};
  channel.control = kStoppedChain;
  // Must name unit 0 even before any transfer, because TakeConsumedUnits and GetStamp work from
  // this address.
  channel.address = DataDmaAddress();
  channel.tagAddress = host::gfx::ToDmaAddress(mTags.Start());
}

void IpuInputRing::SetToIpuControl(uint32_t control) {
  host::InterruptLock lock;
  host::gfx::GetChannel(Channel::ToIpu).control = control;
}

void IpuInputRing::SetFromIpuControl(uint32_t control) {
  host::InterruptLock lock;
  host::gfx::GetChannel(Channel::FromIpu).control = control;
}

uint32_t IpuInputRing::UnitDmaAddress(uint32_t unit) const { return DataDmaAddress() + unit * kUnitBytes; }

void IpuInputRing::WriteTag(uint32_t index, DmaTagId id) {
  host::gfx::QuadwordsAt(mTags.Start(), mUnits + 1)[index] =
      DmaTag{.id = id, .qwc = kUnitQuadwords, .address = UnitDmaAddress(index)}.Encode();
}

RingPieces IpuInputRing::BeginPut() {
  Hold hold(mLock);
  // With 8 units, 3 handed over and 100 bytes written, this gives 10240 - 4096 - 100 = 6044. It is
  // signed because it can fall below zero. Consumed units become room only at the next AddDma.
  const int64_t room = int64_t{mUnits - mDmaUnits} * kUnitBytes - kGuardBytes - mWritten;
  return RingPieces::Of(mData.Span(), WritePosition(), static_cast<uint32_t>(std::max<int64_t>(room, 0)));
}

uint32_t IpuInputRing::WriteOffset() {
  Hold hold(mLock);
  return WritePosition();
}

// The length is not checked: it must not exceed what BeginPut offered.
void IpuInputRing::EndPut(uint32_t length) {
  Hold hold(mLock);
  mWritten += length;
  mTotal += length;
}

// Leaves the channel stopped for AddDma to start again. The caller holds the semaphore.
void IpuInputRing::TakeConsumedUnits() {
  DmaChannel& channel = StopToIpu();
  // Just behind the closing tag, the channel is about to read the first unit's tag.
  const uint32_t pastRing = host::gfx::ToDmaAddress(mTags.Start()) + (mUnits + 1) * kQuadwordSize;
  if (channel.address == pastRing && mPastClosingTag == PastClosingTag::Nothing) return;
  const uint32_t unit = channel.address == pastRing ? 0 : (channel.address - DataDmaAddress()) / kUnitBytes;
  // With 8 units, a start of 6 and the channel in unit 1, 3 units are consumed. A full ring wholly
  // consumed would also give 0; the guard units keep that from arising.
  const uint32_t consumed = (unit + mUnits - mDmaStart) % mUnits;
  mDmaStart = (mDmaStart + consumed) % mUnits;
  mDmaUnits -= std::min(consumed, mDmaUnits);
}

bool IpuInputRing::AddDma() {
  Hold hold(mLock);
  if (!mActive) {
    mReport("DMA ADD not active\n");
    return false;
  }
  // This also stops the channel, which must not run while its tags change.
  TakeConsumedUnits();

  // Of 5000 bytes, 2 units are handed over and 904 bytes stay.
  const uint32_t added = mWritten / kUnitBytes;
  mWritten %= kUnitBytes;
  const uint32_t next = (mDmaStart + mDmaUnits) % mUnits;
  if (added > 0) {
    WriteTag((next + mUnits - 1) % mUnits, DmaTagId::Ref);
    for (uint32_t k = 0; k < added; ++k) WriteTag((next + k) % mUnits, k + 1 == added ? DmaTagId::Refe : DmaTagId::Ref);
    mDmaUnits += added;
  }
  if (mDmaUnits == 0) return true;

  host::InterruptLock lock;
  DmaChannel& channel = host::gfx::GetChannel(Channel::ToIpu);
  // A channel that ended on a REFE still holds that id and would stop again before reading the new
  // tags.
  if (added > 0) channel.control = WithTagId(channel.control, DmaTagId::Ref);
  channel.control |= DmaChannel::kRunning;
  return true;
}

// Only pads, so AddDma must follow. A tail of 3000 bytes becomes 4096; an empty one stays empty.
void IpuInputRing::Flush() {
  Hold hold(mLock);
  const uint32_t padded = host::RoundUp(mWritten, kUnitBytes);
  // The padding lies in the guard ahead of the channel, and within one unit, so it never wraps.
  std::memset(mData.Span().data() + WritePosition(), 0, padded - mWritten);
  mTotal += padded - mWritten;
  mWritten = padded;
}

uint32_t IpuInputRing::PendingBytes() {
  Hold hold(mLock);
  return mDmaUnits * kUnitBytes + mWritten;
}

bool IpuInputRing::PutStamp(const TimeStamp& stamp) {
  Hold hold(mLock);
  const auto size = static_cast<uint32_t>(mStamps.size());
  if (mStampsHeld == size) return false;

  // Older packets whose bytes this one overwrites lose them from the front; those covered wholly are dropped.
  for (uint32_t k = 0; k < mStampsHeld && stamp.length > 0;) {
    TimeStamp& old = mStamps[(mStampWrite + size - mStampsHeld + k) % size];
    if (old.length == 0) break;
    // In a ring of 16384, a new packet of 1000 bytes at 16000 meets an old one of 500 at 500 with
    // offset 884. It covers 116 bytes, leaving 384 at 616.
    const uint32_t offset = (old.position + mSize - stamp.position) % mSize;
    if (offset >= stamp.length) break;
    const uint32_t covered = stamp.length - offset;
    if (covered >= old.length) {
      old = TimeStamp{};
      --mStampsHeld;  // the window moves on, so k already names the next entry
    } else {
      old.position = (old.position + covered) % mSize;
      old.length -= covered;
      ++k;
    }
  }

  // A packet without stamps still overwrites bytes, so it is left out only after the trimming.
  if (stamp.pts < 0 && stamp.dts < 0) return true;
  mStamps[mStampWrite] = stamp;
  mStampWrite = (mStampWrite + 1) % size;
  ++mStampsHeld;
  return true;
}

host::movie::TimeStamps IpuInputRing::GetStamp(const IpuInputState& input) {
  Hold hold(mLock);
  const DmaChannel& channel = host::gfx::GetChannel(Channel::ToIpu);
  // At 4096 bytes into the data, with 3 quadwords queued and a bit pointer of 40, the decoder is
  // at 4096 - 48 + 5 = 4053.
  const int64_t fromData = int64_t{channel.address} - DataDmaAddress() -
                           int64_t{input.queuedQuadwords} * kQuadwordSize + (input.bitPointer & 0x7F) / 8;
  // Just after a wrap the queue reaches back before the ring's start; the second modulo brings a
  // negative position to its end.
  const auto readPosition = static_cast<uint32_t>(((fromData % mSize) + mSize) % mSize);
  host::movie::TimeStamps result;
  const auto size = static_cast<uint32_t>(mStamps.size());
  for (uint32_t k = 0; k < mStampsHeld; ++k) {
    TimeStamp& entry = mStamps[(mStampWrite + size - mStampsHeld + k) % size];
    if ((readPosition + mSize - entry.position) % mSize < entry.length) {
      result = {entry.pts, entry.dts};
      entry.pts = entry.dts = -1;
      --mStampsHeld;
      break;
    }
  }
  return result;
}

void IpuInputRing::StopDma(const IpuInputState& input) {
  Hold hold(mLock);
  mActive = false;
  // The channel has to stand still before its registers are saved.
  const DmaChannel& toIpu = StopToIpu();
  mSavedToIpu = {toIpu.address, toIpu.tagAddress, toIpu.count, toIpu.control};

  host::InterruptLock lock;
  DmaChannel& fromIpu = host::gfx::GetChannel(Channel::FromIpu);
  mSavedFromIpu = {fromIpu.address, fromIpu.tagAddress, fromIpu.count, fromIpu.control & ~DmaChannel::kRunning};
  fromIpu.control = 0;
  mSavedInput = input;
}

uint32_t IpuInputRing::RestartDma() {
  Hold hold(mLock);
  const uint32_t queued = mSavedInput.queuedQuadwords;
  const uint32_t bitPointer = mSavedInput.bitPointer & 0x7F;
  const uint32_t data = DataDmaAddress(), end = data + mSize;
  const uint32_t saved = mSavedToIpu.address;
  const uint32_t handedEnd = UnitDmaAddress((mDmaStart + mDmaUnits) % mUnits);

  uint32_t address = saved - queued * kQuadwordSize;
  // Holds while the rewind stays inside one unit; the branches below replace it when a unit
  // boundary is crossed.
  uint32_t count = mSavedToIpu.count + queued;
  uint32_t tagAddress = mSavedToIpu.tagAddress;
  uint32_t control = mSavedToIpu.control | DmaChannel::kRunning;
  const auto handedOver = [&](uint32_t unit) { return (unit + mUnits - mDmaStart) % mUnits < mDmaUnits; };

  if (address < data) {
    tagAddress = host::gfx::ToDmaAddress(mTags.Start());
    // Must be worked out before the address wraps. Two quadwords into the first unit with 5
    // queued, 3 are resent from the ring's end, and the first tag then sends its unit from the
    // start.
    count = (data - address) / kQuadwordSize;
    address += mSize;
    control = WithTagId(control, saved == data || saved == end ? DmaTagId::Refe : DmaTagId::Ref);
    if (!handedOver(mUnits - 1)) {
      mDmaStart = mUnits - 1;
      ++mDmaUnits;
    }
  } else if ((address - data) / kUnitBytes < (saved - data) / kUnitBytes) {
    // At the ring's end the saved unit is the closing tag's place, which leads back to the first unit.
    const uint32_t savedUnit = (saved - data) / kUnitBytes;
    const uint32_t rewoundUnit = (address - data) / kUnitBytes;
    tagAddress = host::gfx::ToDmaAddress(mTags.Start()) + savedUnit * kQuadwordSize;
    count = (data + savedUnit * kUnitBytes - address) / kQuadwordSize;
    control = WithTagId(control, saved % mSize == handedEnd % mSize ? DmaTagId::Refe : DmaTagId::Ref);
    // A unit already counted as consumed is taken back, so that the writer keeps off it until it
    // is read again.
    if (!handedOver(rewoundUnit)) {
      mDmaStart = rewoundUnit;
      ++mDmaUnits;
    }
  }

  host::InterruptLock lock;
  if (mSavedFromIpu.address != 0 && mSavedFromIpu.count != 0) {
    DmaChannel& fromIpu = host::gfx::GetChannel(Channel::FromIpu);
    fromIpu.address = mSavedFromIpu.address;
    fromIpu.count = mSavedFromIpu.count;
    fromIpu.control = mSavedFromIpu.control | DmaChannel::kRunning;
  }
  DmaChannel& toIpu = host::gfx::GetChannel(Channel::ToIpu);
  toIpu.address = address;
  toIpu.tagAddress = tagAddress;
  toIpu.count = count;
  // With nothing handed over the channel stays stopped, its registers ready for the next AddDma.
  if (mDmaUnits != 0) toIpu.control = control;
  mSavedInput = {};
  mActive = true;
  return bitPointer;
}

}  // namespace host::movie
