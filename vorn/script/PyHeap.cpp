/*
 * Serves allocations from a chain of blocks that covers the region in address order, while a
 * second list, in no order of address, links the free ones. `Blocks` keeps both in step:
 * allocating and shrinking split blocks, and freeing merges a block with its free neighbours. The
 * public functions translate between payload addresses and block offsets and add up the time
 * spent.
 */
#include "vorn/script/PyHeap.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <string>

#include "host/base/Format.h"
#include "host/kernel/Clock.h"
#include "host/kernel/System.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/SysFile.h"

namespace {

using Offset = uint32_t;

constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kSmallestBlock = 16;
constexpr uint32_t kFreeBit = 1;
/// A block that grows into its neighbour takes this much more than it needs.
constexpr uint32_t kGrowthBonus = 8;

struct Block {
  // Offsets are multiples of 8, so the lowest bit is spare and marks a free block: one that
  // follows block 16 holds 17 here.
  uint32_t previousAndFreeBit;
  Offset next;
  // The start of the payload, which links the free list while the block is free.
  Offset previousFree;
  Offset nextFree;
};

/// The operations on a heap's blocks.
class Blocks {
 public:
  explicit Blocks(PyHeap* heap) : mHeap(heap), mBase(reinterpret_cast<uint8_t*>(heap)) {}

  /// The size of the block that holds a payload of `size` bytes.
  static uint64_t SizeFor(size_t size) { return (std::clamp<uint64_t>(size, 1, UINT32_MAX) + 7) / 8 * 8 + kHeaderSize; }

  void* Address(Offset block) const { return mBase + block; }
  void* Payload(Offset block) const { return mBase + block + kHeaderSize; }
  Offset OfPayload(void* payload) const { return static_cast<uint8_t*>(payload) - mBase - kHeaderSize; }
  Offset Next(Offset block) const { return At(block).next; }
  uint32_t Size(Offset block) const { return Next(block) - block; }
  bool IsFree(Offset block) const { return At(block).previousAndFreeBit & kFreeBit; }

  void MakeOneFreeBlock() {
    // The last 8 bytes become a header that is never free and whose `next` is 0, so merging stops
    // there and a walk can end. With a size of 1024 the first block starts at 16, the marker at
    // 1016, and 1000 bytes are free.
    const Offset endMarker = mHeap->firstBlock + mHeap->length - kHeaderSize;
    std::memset(Address(mHeap->firstBlock), 0, kHeaderSize);
    std::memset(Address(endMarker), 0, kHeaderSize);
    Join(mHeap->firstBlock, endMarker);
    LinkFree(mHeap->firstBlock, 0, 0);
  }

  Offset Allocate(uint64_t needed) {
    const Offset block = FindFree(needed);
    if (block == 0) return 0;
    // A remainder under 16 bytes could not hold the free list's links, so it stays with the block:
    // a need of 32 takes all of 40 free bytes, but leaves 16 of 48.
    if (Size(block) < needed + kSmallestBlock)
      UnlinkFree(block);
    else
      MoveFreeBlock(block, block + needed, block);
    At(block).previousAndFreeBit &= ~kFreeBit;
    return block;
  }

  bool GrowInPlace(Offset block, uint64_t needed) {
    const Offset next = Next(block);
    const uint32_t room = IsFree(next) ? Size(block) + Size(next) : 0;
    // A block of 32 before a free one of 64 has room for 96. A need of 48 makes it 56 and leaves
    // 40 free; a need of 72 takes all 96; a need of 88 leaves less than 16 to spare and is
    // refused.
    if (room >= needed + 2 * kSmallestBlock) {
      MoveFreeBlock(next, block + needed + kGrowthBonus, block);
    } else if (room >= needed + kSmallestBlock) {
      UnlinkFree(next);
      Join(block, Next(next));
    } else {
      return false;
    }
    return true;
  }

  void Shrink(Offset block, uint64_t needed) {
    if (Size(block) - needed < kSmallestBlock) return;
    const Offset next = Next(block);
    const Offset cut = block + needed;
    // Widening the free neighbour backwards keeps two free blocks from lying side by side.
    if (IsFree(next)) {
      MoveFreeBlock(next, cut, block);
    } else {
      Join(block, cut);
      Join(cut, next);
      LinkFree(cut, 0, mHeap->freeHead);
    }
  }

  void Free(Offset block) {
    // The block is in use, so its free bit is clear and this is the plain offset, 0 for the first
    // block.
    const Offset previous = At(block).previousAndFreeBit;
    if (const Offset next = Next(block); IsFree(next)) {
      LinkFree(block, At(next).previousFree, At(next).nextFree);
      Join(block, Next(next));
    }
    if (previous != 0 && IsFree(previous)) {
      // The previous block is already in the free list and takes over the whole stretch, so this
      // one must give up the place it may just have taken from the next.
      if (IsFree(block)) UnlinkFree(block);
      Join(previous, Next(block));
    } else if (!IsFree(block)) {
      LinkFree(block, 0, mHeap->freeHead);
    }
  }

 private:
  Block& At(Offset block) const { return *static_cast<Block*>(Address(block)); }

  Offset FindFree(uint64_t needed) const {
    Offset best = 0;
    for (Offset block = mHeap->freeHead; block != 0; block = At(block).nextFree) {
      const uint32_t size = At(block).next - block;
      // The comparison is in 64 bits: a huge request, clamped by `SizeFor`, comes to 4294967304
      // and fits nowhere, instead of wrapping to a small size.
      if (size < needed) continue;
      if (mHeap->flags & PyHeap::kFirstFit || size == needed) return block;
      if (best == 0 || size < Size(best)) best = block;
    }
    return best;
  }

  /// Makes two blocks neighbours in memory.
  void Join(Offset block, Offset next) {
    At(block).next = next;
    At(next).previousAndFreeBit = block | (At(next).previousAndFreeBit & kFreeBit);
  }

  void JoinFree(Offset block, Offset next) {
    (block != 0 ? At(block).nextFree : mHeap->freeHead) = next;
    if (next != 0) At(next).previousFree = block;
  }

  void LinkFree(Offset block, Offset before, Offset after) {
    At(block).previousAndFreeBit |= kFreeBit;
    JoinFree(before, block);
    JoinFree(block, after);
  }

  // The free bit stays set. `Allocate` clears it; elsewhere the header is absorbed into a larger
  // block.
  void UnlinkFree(Offset block) { JoinFree(At(block).previousFree, At(block).nextFree); }

  /// Lets a free block begin at `start`, right after `previous`. It keeps its end and its place in the free list.
  void MoveFreeBlock(Offset block, Offset start, Offset previous) {
    // Copied first, because `Allocate` passes this same block as `previous`, and joining that to
    // `start` overwrites its `next`.
    const Block old = At(block);
    Join(previous, start);
    Join(start, old.next);
    LinkFree(start, old.previousFree, old.nextFree);
  }

  PyHeap* mHeap;
  uint8_t* mBase;
};

/// Adds the console time of its scope to a total, in whole microseconds: each call's share is cut to them.
class Stopwatch {
 public:
  explicit Stopwatch(int& total) : mTotal(total) {}
  ~Stopwatch() {
    if (mCounting) mTotal += static_cast<int>((host::Now() - mStart) / std::chrono::microseconds(1));
  }

  /// The scope's time is not added.
  void Forget() { mCounting = false; }

 private:
  int& mTotal;
  host::Time mStart = host::Now();
  bool mCounting = true;
};

// Shared by all heaps, so a dump of one reports the time spent in every one.
int gAllocTime, gReallocTime, gFreeTime;

void* Allocate(PyHeap* heap, size_t size) {
  Blocks blocks(heap);
  if (const Offset block = blocks.Allocate(Blocks::SizeFor(size))) return blocks.Payload(block);
  if (heap->flags & PyHeap::kStopWhenExhausted) Fatal("Python heap is out of memory!");
  return nullptr;
}

}  // namespace

PyHeap* PyHeapInit(void* memory, uint32_t size, uint32_t flags) {
  if (!memory) {
    memory = ::operator new(size);
    flags |= PyHeap::kOwnsMemory;
  }
  if (!(flags & (PyHeap::kFirstFit | PyHeap::kBestFit))) flags |= PyHeap::kFirstFit;
  constexpr uint32_t kRecordSize = sizeof(PyHeap);
  // The size must be at least 40, for the record, one smallest block and the end marker. Payloads
  // owe their alignment to that of `memory`.
  auto* heap = new (memory) PyHeap{.firstBlock = kRecordSize, .length = size / 8 * 8 - kRecordSize, .flags = flags};
  Blocks(heap).MakeOneFreeBlock();
  return heap;
}

void PyHeapDestroy(PyHeap* heap) {
  // The record lies at the start of the region, so its address is the one that `operator new`
  // returned.
  if (heap->flags & PyHeap::kOwnsMemory) ::operator delete(heap);
}

void* PyHeapAlloc(PyHeap* heap, size_t size) {
  const Stopwatch stopwatch(gAllocTime);
  return Allocate(heap, size);
}

void* PyHeapRealloc(PyHeap* heap, void* payload, size_t size) {
  Stopwatch stopwatch(gReallocTime);
  if (!payload) return Allocate(heap, size);

  Blocks blocks(heap);
  const Offset block = blocks.OfPayload(payload);
  // A size of 0 counts as 1, so the payload keeps a block of 16 bytes and is not freed.
  const uint64_t needed = Blocks::SizeFor(size);
  if (blocks.Size(block) >= needed) {
    blocks.Shrink(block, needed);
    return payload;
  }
  if (blocks.GrowInPlace(block, needed)) return payload;

  // A block that moves counts only the time of a failure.
  void* moved = Allocate(heap, size);
  if (moved) {
    // The copy must precede `Free`, which may write list links over the payload's first 8 bytes.
    // The old payload is the shorter one, so all of it fits.
    std::memcpy(moved, payload, blocks.Size(block) - kHeaderSize);
    blocks.Free(block);
    stopwatch.Forget();
  }
  return moved;
}

void PyHeapFree(PyHeap* heap, void* payload) {
  const Stopwatch stopwatch(gFreeTime);
  Blocks blocks(heap);
  if (payload) blocks.Free(blocks.OfPayload(payload));
}

void PyHeapDump(PyHeap* heap, const char* fileName) {
  const std::string timing = host::Format("Timing:(M:%d R:%d F:%d)\n", gAllocTime, gReallocTime, gFreeTime);
  std::string text = host::Format("Heap Info: length: %u flags: %u\n", heap->length, heap->flags);
  text += timing + "ptr  len  isfree\n";
  const Blocks blocks(heap);
  // Free and used blocks are listed alike, by address; the end marker is left out.
  for (Offset block = heap->firstBlock; blocks.Next(block) != 0; block = blocks.Next(block))
    text += host::Format("%p %u %d\n", blocks.Address(block), blocks.Size(block), blocks.IsFree(block));
  if (SysSaveFile(fileName, text.data(), text.size())) host::Print(timing);
}
