#pragma once

// The buffers between a cutscene's file and its decoders: the read ring of raw program stream, the video ring that
// the picture decoder pulls through the to-IPU DMA channel, and the audio stream that gathers the PCM packets and
// moves them into a buffer of the I/O processor, which the sound processor plays round and round.

#include <array>
#include <cstdint>
#include <vector>

#include "host/base/Bytes.h"
#include "host/gfx/Dma.h"
#include "host/kernel/Sync.h"
#include "host/memory/Memory.h"
#include "host/movie/Splitter.h"

/// Reports a cutscene's problem on the console.
void CutsceneError(const char* text);

/// Free or held bytes of a ring: `first`, then what continues at the ring's start.
struct CutscenePieces {
  host::ByteSpan first, second;

  size_t Size() const { return first.size() + second.size(); }
  /// Copies all of `source`, or nothing when it does not fit. Returns the bytes copied.
  size_t CopyIn(const host::movie::RingView& source) const;
};

/// The ring that file reads land in. Reads of 65536 bytes never cross its end, which is five of them.
class CutsceneReadRing {
 public:
  static constexpr uint32_t kSize = 0x50000;

  void Init() { mPut = mCount = 0; }
  /// The free bytes from the put position, not split at the ring's end.
  uint32_t BeginPut(uint8_t*& pointer);
  void EndPut(uint32_t count);
  /// The held bytes, as the splitter reads them.
  host::movie::RingView Held() const;
  void EndGet(uint32_t count) { mCount -= std::min(count, mCount); }
  uint32_t Count() const { return mCount; }

 private:
  std::vector<uint8_t> mData = std::vector<uint8_t>(kSize);
  uint32_t mPut = 0;
  uint32_t mCount = 0;
};

/// The video elementary stream on its way to the decoder. The to-IPU channel walks a ring of REF tags, one for each
/// 2048-byte unit, that ends in a REFE on the last unit handed over; two units always stay free ahead of it. The ring
/// also keeps the packets' time stamps by where their bytes lie. Both threads of the player use it, under its lock.
class CutsceneVideoRing {
 public:
  static constexpr uint32_t kUnitBytes = 2048;
  static constexpr uint32_t kUnits = 256;
  static constexpr uint32_t kStamps = 512;

  /// False, when memory is short.
  bool Create();
  /// Stops the channel and clears its registers.
  ~CutsceneVideoRing();

  /// Empties the ring and the stamps and points the stopped channel at the first unit.
  void Reset();
  CutscenePieces BeginPut();
  void EndPut(uint32_t count);
  /// False when the table is full. Entries whose bytes the new packet overwrites are trimmed.
  bool PutStamp(host::movie::TimeStamps stamps, uint32_t position, uint32_t length);
  /// The stamps of the packet in which the channel reads now; each is given out once.
  host::movie::TimeStamps GetStamp();
  /// Hands the whole units written to the channel and restarts it. False while the ring is not active.
  bool AddDma();
  /// Stops feeding the decoder and keeps the channels' registers, while it needs them for other work. Until
  /// `RestartDma`, `AddDma` refuses.
  void StopDma();
  /// Feeds the decoder on from where `StopDma` stopped.
  void RestartDma();
  /// Bytes written and not yet known to be consumed.
  uint32_t PendingBytes();
  /// Counts the last partial unit as whole, so that it is handed over too.
  void Flush();
  /// The offset in the ring at which the next byte is written.
  uint32_t WriteOffset();

 private:
  struct Stamp {
    host::movie::TimeStamps stamps;
    uint32_t position = 0, length = 0;
  };

  void WriteTag(uint32_t unit, int id);
  uint32_t UnitAddress(uint32_t unit) const;
  Stamp& Held(uint32_t index) { return mStamps[(mStampWrite + kStamps - mStampCount + index) % kStamps]; }

  host::EeBuffer mData;
  host::EeBuffer mTags;
  uint32_t mDmaStart = 0;
  uint32_t mDmaCount = 0;
  uint32_t mFillBytes = 0;
  bool mActive = false;
  /// The channels as `StopDma` found them: into the decoder and out of it.
  host::gfx::DmaChannel mSavedInput, mSavedOutput;
  uint64_t mTotalBytes = 0;
  std::array<Stamp, kStamps> mStamps;
  uint32_t mStampCount = 0;
  uint32_t mStampWrite = 0;
  host::Semaphore mLock{"cutscene video ring", 1, 1};
};

/// A cutscene's sound: the first 40 bytes of the PCM stream are its header, which is set aside; the rest collects in a
/// ring and moves in whole 1024-byte blocks into the I/O processor's buffer, keeping a block between where it writes
/// and where the sound processor plays. The main thread alone uses it.
class CutsceneAudioStream {
 public:
  enum class State { Header = 0, Preloading = 1, Playing = 2, Stopping = 3 };

  static constexpr uint32_t kHeaderBytes = 40;
  static constexpr uint32_t kRingSize = 49152;
  static constexpr uint32_t kIopSize = 24576;
  static constexpr uint32_t kBlock = 1024;

  /// False, with a message, when the I/O processor has no room.
  bool Create();
  /// Frees the I/O processor's buffers and leaves the master volumes at 0.
  ~CutsceneAudioStream();

  CutscenePieces BeginPut();
  void EndPut(uint32_t count);
  bool IsPreloaded() const { return mSent >= kIopSize; }
  void Service();
  /// Starts the sound processor where it last stopped.
  void Start();
  /// Stops the sound and empties the stream.
  void Stop();
  /// Stops the sound and keeps the stream and the play position; `Resume` plays on from there.
  void Pause();
  void Resume() { Start(); }
  State GetState() const { return mState; }

 private:
  /// The free bytes of the I/O processor's buffer from the write position, in whole blocks.
  uint32_t IopFree() const;

  State mState = State::Header;
  std::array<uint8_t, kHeaderBytes> mHeader{};
  uint32_t mHeaderCount = 0;
  std::vector<uint8_t> mRing = std::vector<uint8_t>(kRingSize);
  uint32_t mPut = 0;
  uint32_t mCount = 0;
  uint32_t mTotalBytes = 0;
  host::IopBuffer mIopBuffer;
  host::IopBuffer mIopSilence;
  uint32_t mIopPos = 0;
  uint32_t mResumePos = 0;
  uint32_t mSent = 0;
  bool mCreated = false;
};
