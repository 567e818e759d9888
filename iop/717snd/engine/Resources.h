#pragma once

#include <array>
#include <map>

#include "host/kernel/Sync.h"
#include "host/memory/Memory.h"
#include "host/sound/Sound.h"
#include "iop/717snd/engine/Errors.h"

namespace snd717 {

using host::ByteSpan;
using host::ByteView;
using host::IopAddress;

/// The allocator of sound memory. Sizes are rounded up to 64 bytes; a failure is reported and gives 0.
class SpuHeap {
 public:
  explicit SpuHeap(const ErrorReporter& errors) : mErrors(errors) { Reset(); }
  void Reset();

  uint32_t Allocate(uint32_t size);
  /// A block that ends on a 128 KB boundary, as a reverb's must.
  uint32_t AllocateAligned(uint32_t size);
  uint32_t Reserve(uint32_t address, uint32_t size);
  /// A range that is not wholly in use is ignored.
  void Free(uint32_t address, uint32_t size);

  uint32_t TotalFree() const;
  uint32_t LargestFree() const;
  void PrintFreeBlocks() const;

 private:
  const ErrorReporter& mErrors;
  std::map<uint32_t, uint32_t> mFree;  ///< sizes by address
};

enum class MemoryKind { Bank = 1, Midi = 3, StreamRecords, StreamBuffers, PcmBuffer, EeRequest, TransferBuffer };

/// The module's source of I/O processor memory. Another module may replace either function; empty means the default.
struct IopHeap {
  /// May grant a transfer buffer less than `size`, and then says so there.
  std::function<IopAddress(uint32_t& size, MemoryKind kind)> allocate;
  std::function<void(IopAddress)> release;
};

/// Owns a block of an IopHeap. False when there was no room.
class IopBlock {
 public:
  IopBlock() = default;
  IopBlock(const IopHeap& heap, uint32_t size, MemoryKind kind);
  IopBlock(IopBlock&& other) noexcept { *this = std::move(other); }
  IopBlock& operator=(IopBlock&& other) noexcept;
  ~IopBlock();

  explicit operator bool() const { return static_cast<bool>(mAddress); }
  IopAddress Start() const { return mAddress; }
  ByteSpan Span() const { return mAddress ? host::BytesAt(mAddress, mSize) : ByteSpan(); }

 private:
  const IopHeap* mHeap = nullptr;
  IopAddress mAddress;
  uint32_t mSize = 0;
  uint32_t mGeneration = 0;
};

/// The two transfer channels, which banks, streams, reverb and the PCM input share.
class TransferChannels {
 public:
  ~TransferChannels();

  /// A channel, or -1.
  int TryAcquire();
  /// Waits for a channel; -1 when other holders keep both for a whole second.
  int Acquire();
  void Release(int channel);
  /// Copies into sound memory, and waits until that is done.
  bool Upload(uint32_t spuAddress, ByteView bytes);

  /// Told whenever a channel comes free.
  std::function<void()> onRelease;

 private:
  std::array<bool, host::kSoundTransferChannels> mTaken{};
  std::array<host::Semaphore, host::kSoundTransferChannels> mDone{host::Semaphore("a sound transfer"),
                                                                  host::Semaphore("a sound transfer")};
};

/// What the whole engine draws on.
struct Resources {
  ErrorReporter errors;
  SpuHeap spu{errors};
  IopHeap iop;
  TransferChannels transfers;
};

}  // namespace snd717
