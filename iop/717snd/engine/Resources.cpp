/*
 * Manages what the engine's sounds share: sound memory, I/O processor memory and the transfer
 * channels. SpuHeap keeps its free ranges by address; both ways of allocating pick a range and
 * leave the carving to Reserve, and Free joins neighbours again. IopBlock owns memory for its
 * lifetime, and Upload takes a channel, waits for its copy to finish and gives the channel back.
 */
#include "iop/717snd/engine/Resources.h"

#include <ranges>

namespace snd717 {
namespace {

constexpr uint32_t kSpuHeapStart = 0x5040;
constexpr uint32_t kSpuBoundary = 0x20000;
constexpr size_t kSpuDescriptors = 129;

// Capped before rounding, so that a huge size cannot wrap round to a small one; 100 becomes 128.
uint32_t Rounded(uint32_t size) { return host::RoundUp(std::min(size, host::kSoundMemoryBytes), 64); }

}  // namespace

void SpuHeap::Reset() { mFree = {{kSpuHeapStart, host::kSoundMemoryBytes - kSpuHeapStart}}; }

uint32_t SpuHeap::Allocate(uint32_t size) {
  size = Rounded(size);
  uint32_t best = 0;
  for (const auto& [start, length] : mFree) {
    // The tightest fit wins, and the lowest address among equals; 0 can mean none because the heap
    // starts above it.
    if (length >= size && (!best || length < mFree[best])) best = start;
  }
  if (!best) mErrors.Report(Cause::SpuFull, size);
  return best ? Reserve(best, size) : 0;
}

uint32_t SpuHeap::AllocateAligned(uint32_t size) {
  size = Rounded(size);
  uint32_t best = 0, bestLength = UINT32_MAX;
  for (const auto& [start, length] : mFree) {
    // The block goes against the last boundary in the range: with 0x5040 to 0x35040 free, a size
    // of 0x8000 gives 0x18000.
    const uint32_t end = (start + length) / kSpuBoundary * kSpuBoundary;
    if (end >= start + size && length < bestLength) std::tie(best, bestLength) = std::pair(end - size, length);
  }
  if (!best && TotalFree() >= size) mErrors.Report(Cause::SpuNoAlignedBlock, size);
  return best ? Reserve(best, size) : 0;
}

uint32_t SpuHeap::Reserve(uint32_t address, uint32_t size) {
  size = Rounded(size);
  const auto refuse = [&](Cause cause) {
    mErrors.Report(cause, address, size);
    return 0u;
  };
  // Only the last range that starts at or below the address can hold it.
  const auto above = mFree.upper_bound(address);
  if (above == mFree.begin()) return refuse(Cause::SpuRangeTaken);
  const auto [start, length] = *std::prev(above);
  const uint32_t end = start + length;
  if (address >= end) return refuse(Cause::SpuRangeTaken);
  if (address + size > end) return refuse(Cause::SpuRangeTooLong);
  if (size == 0) return address;
  // Taking from the middle turns one entry into two, so a full list refuses it.
  if (address > start && address + size < end && mFree.size() == kSpuDescriptors) return refuse(Cause::SpuRangeTaken);

  mFree.erase(start);
  if (address > start) mFree[start] = address - start;
  if (address + size < end) mFree[address + size] = end - address - size;
  return address;
}

void SpuHeap::Free(uint32_t address, uint32_t size) {
  size = Rounded(size);
  if (size == 0) return mErrors.Report(Cause::SpuFreeOfNothing, address);
  // A range outside the heap, or one that is partly free already, would corrupt the free list: it is ignored.
  if (address < kSpuHeapStart || address > host::kSoundMemoryBytes - size) return;
  uint32_t first = address, last = address + size;
  for (const auto& [start, length] : mFree) {
    if (start < address + size && address < start + length) return;
    if (start + length == address) first = start;
    if (start == address + size) last = start + length;
  }
  // A range that touches no free neighbour needs an entry of its own. With 0x6000 to 0x6040 free
  // and also 0x6080 onwards, freeing the 64 bytes between them leaves one entry at 0x6000.
  if (last - first == size && mFree.size() == kSpuDescriptors) return mErrors.Report(Cause::SpuDescriptors);
  mFree.erase(address + size);
  mFree[first] = last - first;
}

uint32_t SpuHeap::TotalFree() const {
  uint32_t total = 0;
  for (uint32_t length : std::views::values(mFree)) total += length;
  return total;
}

uint32_t SpuHeap::LargestFree() const { return mFree.empty() ? 0 : std::ranges::max(std::views::values(mFree)); }

void SpuHeap::PrintFreeBlocks() const {
  for (const auto& [start, length] : mFree) {
    host::Printf("\nFree SPU Block at -> %u (0x%x) size -> %d\n\n", start, start, static_cast<int>(length));
  }
}

IopBlock::IopBlock(const IopHeap& heap, uint32_t size, MemoryKind kind)
    : mHeap(&heap), mSize(size), mGeneration(host::IopMemory().Generation()) {
  if (heap.allocate) {
    mAddress = heap.allocate(mSize, kind);
    return;
  }
  if (kind == MemoryKind::TransferBuffer) mSize = std::min(size, host::IopMemory().LargestFreeBlock());
  const bool low = kind == MemoryKind::TransferBuffer || kind == MemoryKind::PcmBuffer;
  if (mSize > 0) mAddress = host::IopMemory().Allocate(mSize, low ? host::HeapEnd::Low : host::HeapEnd::High);
}

// The old block moves into the other object and goes when that is destroyed, so assigning an empty
// temporary frees at once.
IopBlock& IopBlock::operator=(IopBlock&& other) noexcept {
  std::swap(mHeap, other.mHeap);
  std::swap(mAddress, other.mAddress);
  std::swap(mSize, other.mSize);
  std::swap(mGeneration, other.mGeneration);
  return *this;
}

IopBlock::~IopBlock() {
  // A block taken before the memory's generation changed is not given back.
  if (!mAddress || mGeneration != host::IopMemory().Generation()) return;
  if (mHeap->release) {
    mHeap->release(mAddress);
  } else {
    host::IopMemory().Free(mAddress);
  }
}

// An unfinished upload would signal a semaphore of this object, so its transfer is cancelled
// before the object goes.
TransferChannels::~TransferChannels() {
  for (int channel = 0; channel < host::kSoundTransferChannels; ++channel) {
    if (mTaken[channel]) host::CancelSoundTransfer(channel);
  }
}

int TransferChannels::TryAcquire() {
  const auto free = std::ranges::find(mTaken, false);
  if (free == mTaken.end()) return -1;
  *free = true;
  return static_cast<int>(free - mTaken.begin());
}

// Gives up after about a second, so that a channel that is never given back fails the load instead of hanging it.
int TransferChannels::Acquire() {
  constexpr int kTries = 1000;
  int channel = TryAcquire();
  for (int tries = 0; channel < 0 && tries < kTries; ++tries) {
    host::Delay(std::chrono::milliseconds(1));
    channel = TryAcquire();
  }
  return channel;
}

void TransferChannels::Release(int channel) {
  if (channel < 0 || channel >= host::kSoundTransferChannels) return;
  // Marked free before the callback, which can then take the channel itself.
  mTaken[channel] = false;
  if (onRelease) onRelease();
}

bool TransferChannels::Upload(uint32_t spuAddress, ByteView bytes) {
  const int channel = Acquire();
  if (channel < 0) return false;
  const bool started = host::StartSoundTransfer(channel, spuAddress, bytes, [=, this] { mDone[channel].Signal(); });
  // Waiting keeps the caller's bytes valid for the whole copy; a transfer that did not start would
  // never signal.
  if (started) mDone[channel].Wait();
  Release(channel);
  return started;
}

}  // namespace snd717
