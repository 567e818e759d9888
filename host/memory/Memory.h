#pragma once

// Each processor has one region of memory, for what a device or the other processor must reach by a 32-bit address.
// Every translation is checked, and halts the console when it leaves the region.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "host/base/Bytes.h"
#include "host/kernel/Processor.h"

namespace host {

/// A place in one processor's memory; 0 is none. The top four bits only choose a mirror, and are ignored, except
/// that 0x7 is the main processor's scratchpad.
template <Processor P>
struct Address {
  uint32_t value = 0;

  explicit constexpr operator bool() const { return value != 0; }
  constexpr Address operator+(size_t offset) const { return {static_cast<uint32_t>(value + offset)}; }
  constexpr uint32_t operator-(Address other) const { return value - other.value; }
  constexpr auto operator<=>(const Address&) const = default;
};
using EeAddress = Address<Processor::Ee>;
using IopAddress = Address<Processor::Iop>;

inline constexpr uint32_t kEeMemorySize = 64 << 20;
inline constexpr uint32_t kIopMemorySize = 2 << 20;
inline constexpr EeAddress kScratchpad{0x7000'0000};
inline constexpr uint32_t kScratchpadSize = 16 << 10;
/// No block lies below, so that small numbers are never valid handles.
inline constexpr uint32_t kHeapStart = 0x1'0000;

enum class HeapEnd { Low, High };

/// One processor's region and its heap.
template <Processor P>
class Memory {
 public:
  /// Blocks begin and end on multiples of this.
  static constexpr uint32_t kUnit = P == Processor::Ee ? 64 : 256;

  static Memory& Get();

  ByteSpan At(Address<P> address, size_t size);
  /// For addresses from outside input: nothing instead of a halt.
  std::optional<ByteSpan> TryAt(Address<P> address, size_t size);
  /// From `address` to the end of its region; empty when it lies in none.
  ByteSpan From(Address<P> address);
  Address<P> AddressOf(const void* pointer) const;

  /// A zeroed block, as near to one end as possible; none when there is no room.
  Address<P> Allocate(size_t size, HeapEnd end = HeapEnd::Low);
  /// False when no block begins there.
  bool Free(Address<P> address);
  /// Makes the block at `address` `size` bytes long, where it is. False, leaving it as it was, when no block begins
  /// there or it would have to grow.
  bool Shrink(Address<P> address, size_t size);
  uint32_t LargestFreeBlock() const;
  uint32_t TotalFree() const;
  /// The size of each allocated block, by address.
  const std::map<uint32_t, uint32_t>& Blocks() const { return mBlocks; }

  /// Frees and zeroes everything, and begins a new generation.
  void Reset();
  uint32_t Generation() const { return mGeneration; }

 private:
  Memory();
  template <class Visitor>
  void ForEachGap(Visitor visit) const;

  ByteSpan mRegion;
  ByteSpan mScratchpad;
  std::map<uint32_t, uint32_t> mBlocks;
  uint32_t mGeneration = 0;
};

inline Memory<Processor::Ee>& EeMemory() { return Memory<Processor::Ee>::Get(); }
inline Memory<Processor::Iop>& IopMemory() { return Memory<Processor::Iop>::Get(); }

/// The `size` bytes at an address.
template <Processor P>
ByteSpan BytesAt(Address<P> address, size_t size) {
  return Memory<P>::Get().At(address, size);
}

/// Owns a zeroed block of a processor's memory. False when it is empty or there was no room.
template <Processor P>
class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(size_t size, HeapEnd end = HeapEnd::Low)
      : mAddress(Memory<P>::Get().Allocate(size, end)),
        mSize(mAddress ? size : 0),
        mGeneration(Memory<P>::Get().Generation()) {}
  Buffer(Buffer&& other) noexcept { Swap(other); }
  Buffer& operator=(Buffer other) noexcept {
    Swap(other);
    return *this;
  }
  ~Buffer() {
    // After a reset the address may be someone else's.
    if (mAddress && mGeneration == Memory<P>::Get().Generation()) Memory<P>::Get().Free(mAddress);
  }

  explicit operator bool() const { return static_cast<bool>(mAddress); }
  /// Gives back the end of the block, which stays where it is; false when that is impossible.
  bool Shrink(size_t size) {
    if (!mAddress || size > mSize || !Memory<P>::Get().Shrink(mAddress, size)) return false;
    mSize = size;
    return true;
  }
  Address<P> Start() const { return mAddress; }
  size_t Size() const { return mSize; }
  ByteSpan Span() const { return mAddress ? BytesAt(mAddress, mSize) : ByteSpan(); }

  /// The block as an array of plain, pointer-free elements.
  template <class T>
  requires std::is_trivially_copyable_v<T> std::span<T> As()
  const { return {reinterpret_cast<T*>(Span().data()), mSize / sizeof(T)}; }

 private:
  void Swap(Buffer& other) {
    std::swap(mAddress, other.mAddress);
    std::swap(mSize, other.mSize);
    std::swap(mGeneration, other.mGeneration);
  }

  Address<P> mAddress;
  size_t mSize = 0;
  uint32_t mGeneration = 0;
};
using EeBuffer = Buffer<Processor::Ee>;
using IopBuffer = Buffer<Processor::Iop>;

}  // namespace host
