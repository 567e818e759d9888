#pragma once

// The buffer between the demultiplexer, which writes the video elementary stream into it, and the picture decoder,
// which pulls it through the to-IPU DMA channel. The channel walks a ring of REF tags, one a 2048-byte unit, that
// ends with a REFE tag on the last unit handed over; handing over more units turns that tag into a REF and starts
// the channel again. Two units always stay free ahead of the channel, so the writer never touches what it may read.
//
// The ring also keeps the time stamps of the stream packets by their place in the buffer, so that the decoder can ask
// which one belongs to the picture it has reached. Every operation but the constructor, Reset and the destructor holds
// the ring's semaphore, since the main thread writes while the decode thread reads.
//
// Every movie player of the disc feeds its picture decoder through one of these.

#include <cstdint>
#include <functional>
#include <vector>

#include "host/gfx/Dma.h"
#include "host/kernel/Sync.h"
#include "host/memory/Memory.h"
#include "host/movie/PictureDecoder.h"
#include "host/movie/ProgramStream.h"
#include "host/movie/StreamRings.h"

namespace host::movie {

/// One packet's time stamps and where its bytes lie in the ring.
struct TimeStamp {
  int64_t pts = -1;
  int64_t dts = -1;
  uint32_t position = 0;
  uint32_t length = 0;
};

class IpuInputRing {
 public:
  static constexpr uint32_t kUnitBytes = 2048;
  /// Kept free ahead of the channel.
  static constexpr uint32_t kGuardBytes = 2 * kUnitBytes;

  /// How the ring tells its player's console of a refused request.
  using Report = std::function<void(const char* text)>;

  /// What a channel found just behind the closing tag, about to read the first unit's tag, has consumed: the units
  /// up to the ring's end, or, for a player that waits until the channel is inside a unit again, nothing yet.
  enum class PastClosingTag { UpToTheEnd, Nothing };

  /// `units` of 2048 bytes in the main processor's memory, and a table of `stamps` time stamps. Without the memory,
  /// which Ok tells, the ring must not be used.
  IpuInputRing(uint32_t units, uint32_t stamps, Report report,
               PastClosingTag pastClosingTag = PastClosingTag::UpToTheEnd);
  /// Stops the channel and clears its registers.
  ~IpuInputRing();
  IpuInputRing(const IpuInputRing&) = delete;
  IpuInputRing& operator=(const IpuInputRing&) = delete;

  bool Ok() const { return mData && mTags; }

  /// Empties the ring and the time-stamp table, rebuilds the tags and points the stopped channel at the first unit.
  void Reset();

  /// Where the next bytes may go, two units short of the channel.
  RingPieces BeginPut();
  /// The offset in the ring at which the next byte is written.
  uint32_t WriteOffset();
  void EndPut(uint32_t length);
  /// Hands the whole written units to the channel. False, with a report, while the ring is stopped.
  bool AddDma();
  /// Pads the last partial unit to a whole one, so that it is handed over at the end of the stream.
  void Flush();
  /// Bytes written and not yet consumed.
  uint32_t PendingBytes();

  /// False when the table is full.
  bool PutStamp(const TimeStamp& stamp);
  /// The stamps of the packet that holds the decoder's read position: the channel's address, less what the decoder's
  /// input queue holds, plus what it has taken of it. Each is given out once.
  host::movie::TimeStamps GetStamp(const IpuInputState& input = {});

  /// The decoder's stop-DMA callback: saves the channels and the input state and deactivates the ring.
  void StopDma(const IpuInputState& input = {});
  /// The decoder's restart-DMA callback: rewinds the channel over what the input queue held, and resumes.
  /// Returns the bit pointer that the decoder's input is to be reset to.
  uint32_t RestartDma();

  /// The unit that a DMA address of the ring lies in.
  uint32_t UnitOf(uint32_t dmaAddress) const { return (dmaAddress - DataDmaAddress()) / kUnitBytes; }
  /// Write a control value to the to-IPU or the from-IPU channel, with interrupts held.
  static void SetToIpuControl(uint32_t control);
  static void SetFromIpuControl(uint32_t control);

  // For the player and for tests.
  bool Active() const { return mActive; }
  uint32_t DmaStart() const { return mDmaStart; }
  uint32_t DmaUnits() const { return mDmaUnits; }
  uint32_t Written() const { return mWritten; }
  uint64_t Total() const { return mTotal; }
  uint32_t StampsHeld() const { return mStampsHeld; }
  uint32_t Size() const { return mSize; }
  host::EeAddress Data() const { return mData.Start(); }
  host::EeAddress Tags() const { return mTags.Start(); }

 private:
  void WriteTag(uint32_t index, host::gfx::DmaTagId id);
  uint32_t UnitDmaAddress(uint32_t unit) const;
  /// Stops channel 4 and takes from its registers the units it has consumed.
  void TakeConsumedUnits();
  uint32_t DataDmaAddress() const { return host::gfx::ToDmaAddress(mData.Start()); }
  uint32_t WritePosition() const { return ((mDmaStart + mDmaUnits) * kUnitBytes + mWritten) % mSize; }

  Report mReport;
  PastClosingTag mPastClosingTag;
  host::EeBuffer mData;
  host::EeBuffer mTags;
  uint32_t mUnits;
  uint32_t mDmaStart = 0;
  uint32_t mDmaUnits = 0;
  uint32_t mWritten = 0;
  uint32_t mSize;

  struct SavedChannel {
    uint32_t address = 0, tagAddress = 0, count = 0, control = 0;
  };
  SavedChannel mSavedToIpu;
  SavedChannel mSavedFromIpu;
  IpuInputState mSavedInput;

  host::Semaphore mLock{"the movie's IPU input ring", 1, 1};
  bool mActive = false;
  uint64_t mTotal = 0;

  std::vector<TimeStamp> mStamps;
  uint32_t mStampsHeld = 0;
  uint32_t mStampWrite = 0;
};

}  // namespace host::movie
