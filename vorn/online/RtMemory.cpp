/*
 * Routes allocation and release through a replaceable pair of hooks, with the aligned calls built
 * on the plain ones.
 */
#include "vorn/online/RtMemory.h"

#include <cstdlib>
#include <cstring>

#include "host/kernel/System.h"

namespace {

RtAllocateHook gAllocate = nullptr;
RtFreeHook gFree = nullptr;

}  // namespace

// A block is released by the hook in force at that time, so change hooks only while no blocks are
// outstanding.
int32_t JexSetMemoryHooks(RtAllocateHook allocate, RtFreeHook release) {
  gAllocate = allocate;
  gFree = release;
  return 0;
}

void* rt_memory_allocate(size_t size) {
  void* block = gAllocate ? gAllocate(size) : std::malloc(size);
  if (!block) {
    host::Print("rt_memory_allocate failed \n");
    return nullptr;
  }
  std::memset(block, 0, size);
  return block;
}

int32_t rt_memory_free(void** cell) {
  if (!cell || !*cell) return 0;
  if (gFree) {
    gFree(*cell);
  } else {
    std::free(*cell);
  }
  *cell = nullptr;
  return 0;
}

int32_t rt_memory_allocate_aligned(RtAlignedBlock* block, size_t size, uint16_t alignment) {
  if (!block || size == 0) return 1;
  *block = {};
  void* raw = rt_memory_allocate(RtAlignedRequest(size, alignment));
  if (!raw) return 1;
  auto address = reinterpret_cast<uintptr_t>(raw);
  // For 20 bytes aligned to 16 the request is 48; a block at 0x1008 moves up 8 to 0x1010, leaving
  // 40.
  if (alignment >= 2 && address % alignment != 0) address += alignment - address % alignment;
  block->raw = raw;
  block->aligned = reinterpret_cast<void*>(address);
  return 0;
}

int32_t rt_memory_free_aligned(RtAlignedBlock* block) {
  if (!block) return 1;
  rt_memory_free(&block->raw);
  *block = {};
  return 0;
}
