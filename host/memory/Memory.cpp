/*
 * Maps each processor's memory, translates between its 32-bit addresses and host pointers, and
 * runs its heap. The heap's records lie outside the region, in a map from block offset to length,
 * so a program that overruns a block cannot damage them. Free space is not recorded: ForEachGap
 * works it out from the blocks, and allocation and both free-space figures rely on it.
 */
#include "host/memory/Memory.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#include "host/base/Format.h"
#include "host/kernel/Faults.h"
#include "host/kernel/System.h"

namespace host {
namespace {

constexpr uint32_t kOffsetMask = 0x0FFF'FFFF;

constexpr const char* NameOf(Processor processor) { return processor == Processor::Ee ? "EE" : "IOP"; }

/// Zeroed pages that cost nothing until they are touched.
ByteSpan MapPages(size_t size) {
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return {static_cast<uint8_t*>(pages), size};
}

std::optional<uint32_t> OffsetIn(ByteSpan region, const void* pointer) {
  // The subtraction is unsigned, so a pointer below the region wraps to a huge offset and one
  // comparison covers both sides. An empty region contains nothing.
  const uintptr_t offset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(region.data());
  if (offset >= region.size()) return std::nullopt;
  return static_cast<uint32_t>(offset);
}

}  // namespace

template <Processor P>
Memory<P>& Memory<P>::Get() {
  // It is never deleted, so a Buffer in a static object can still free its block at exit.
  static Memory& memory = *new Memory();
  return memory;
}

template <Processor P>
Memory<P>::Memory()
    : mRegion(MapPages(P == Processor::Ee ? kEeMemorySize : kIopMemorySize)),
      mScratchpad(P == Processor::Ee ? MapPages(kScratchpadSize) : ByteSpan()) {}

template <Processor P>
ByteSpan Memory<P>::From(Address<P> address) {
  // On the main processor 0x7000'0010 is byte 0x10 of the scratchpad, and 0x7000'4000 is just past
  // its end and gives an empty span. The other processor's scratchpad is empty, so no such address
  // translates there.
  const ByteSpan region = (address.value & ~kOffsetMask) == kScratchpad.value ? mScratchpad : mRegion;
  const uint32_t offset = address.value & kOffsetMask;
  return address && offset < region.size() ? region.subspan(offset) : ByteSpan();
}

template <Processor P>
std::optional<ByteSpan> Memory<P>::TryAt(Address<P> address, size_t size) {
  const ByteSpan rest = From(address);
  // Comparing with what is left, instead of adding size to address, cannot overflow. A size of 0
  // fits anywhere.
  if (size > rest.size()) return std::nullopt;
  return rest.first(size);
}

template <Processor P>
ByteSpan Memory<P>::At(Address<P> address, size_t size) {
  if (const auto bytes = TryAt(address, size)) return *bytes;
  Halt(Format("%zu bytes at address 0x%08x lie outside %s memory.", size, address.value, NameOf(P)));
}

template <Processor P>
Address<P> Memory<P>::AddressOf(const void* pointer) const {
  // The result has no mirror bits: bytes reached through 0x2010'0000 come back as 0x0010'0000.
  if (const auto offset = OffsetIn(mRegion, pointer)) return {*offset};
  if (const auto offset = OffsetIn(mScratchpad, pointer)) return {kScratchpad.value + *offset};
  Halt(Format("A pointer outside %s memory has no address.", NameOf(P)));
}

// Visits gaps from low to high, including those of length 0 between adjoining blocks. It needs the
// map's order and blocks that never overlap.
template <Processor P>
template <class Visitor>
void Memory<P>::ForEachGap(Visitor visit) const {
  uint32_t start = kHeapStart;
  for (const auto& [address, size] : mBlocks) {
    visit(start, address - start);
    start = address + size;
  }
  visit(start, static_cast<uint32_t>(mRegion.size()) - start);
}

template <Processor P>
Address<P> Memory<P>::Allocate(size_t size, HeapEnd end) {
  // The size check also keeps the narrowing to 32 bits below from losing anything.
  if (size > mRegion.size() || (P == Processor::Iop && ShouldFail(FaultSite::IopMemory))) return {};
  const uint32_t needed = RoundUp(std::max<uint32_t>(size, 1), kUnit);
  Address<P> found;
  ForEachGap([&](uint32_t start, uint32_t room) {
    if (room < needed) return;
    if (end == HeapEnd::High) {
      // Each later gap that fits replaces the earlier one, so the highest wins and the block takes
      // its upper end. That stays a multiple of kUnit because every gap ends on one.
      found = {start + room - needed};
    } else if (!found) {
      found = {start};
    }
  });
  if (found) {
    mBlocks.emplace(found.value, needed);
    // The room may still hold a freed block's bytes, as Free does not clear them.
    std::memset(At(found, needed).data(), 0, needed);
  }
  return found;
}

template <Processor P>
bool Memory<P>::Free(Address<P> address) {
  // Only a block's first address matches; one inside a block frees nothing.
  return mBlocks.erase(address.value & kOffsetMask) != 0;
}

template <Processor P>
bool Memory<P>::Shrink(Address<P> address, size_t size) {
  const auto block = mBlocks.find(address.value & kOffsetMask);
  // The limit is the rounded length: a main processor block made for 100 bytes has 128, so 120 is
  // accepted and changes nothing. The tail given up becomes a gap by itself.
  if (block == mBlocks.end() || size > block->second) return false;
  block->second = RoundUp(std::max<uint32_t>(size, 1), kUnit);
  return true;
}

template <Processor P>
uint32_t Memory<P>::LargestFreeBlock() const {
  uint32_t largest = 0;
  ForEachGap([&](uint32_t, uint32_t room) { largest = std::max(largest, room); });
  return largest;
}

// Allocate can fail for less than this total: gaps of 0x100 and 0x300 add up to 0x400, but no
// block over 0x300 fits.
template <Processor P>
uint32_t Memory<P>::TotalFree() const {
  uint32_t total = 0;
  ForEachGap([&](uint32_t, uint32_t room) { total += room; });
  return total;
}

template <Processor P>
void Memory<P>::Reset() {
  mBlocks.clear();
  // Buffers from before the reset compare this number and then leave the new heap's blocks alone.
  ++mGeneration;
  // The private pages are dropped and read as zero when next touched, while the mapping stays at
  // the same host address.
  madvise(mRegion.data(), mRegion.size(), MADV_DONTNEED);
  std::ranges::fill(mScratchpad, uint8_t{0});
}

// The member templates are defined in this file, so both processors' versions are instantiated
// here for other files to link to.
template class Memory<Processor::Ee>;
template class Memory<Processor::Iop>;

}  // namespace host
