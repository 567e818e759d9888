#pragma once

#include <cstddef>
#include <cstdint>

/// A heap laid over one region of memory, with this record at its start. Blocks tile the region; each has an 8-byte
/// header, payloads are 8-byte aligned, and no two neighbours are both free.
struct PyHeap {
  static constexpr uint32_t kFirstFit = 1;
  static constexpr uint32_t kBestFit = 2;
  static constexpr uint32_t kStopWhenExhausted = 4;
  static constexpr uint32_t kOwnsMemory = 0x8000;

  // Blocks are named by their offset from this record; 0 is none.
  uint32_t firstBlock;
  uint32_t length;  ///< Of the region after this record.
  uint32_t freeHead;
  uint32_t flags;
};

/// With null `memory` the heap allocates its own. Without a choice of fit it is first fit.
PyHeap* PyHeapInit(void* memory, uint32_t size, uint32_t flags);
void PyHeapDestroy(PyHeap* heap);

/// Null when there is no room, unless the heap is one that stops the program.
void* PyHeapAlloc(PyHeap* heap, size_t size);
/// Resizes in place wherever the next block allows. A failure leaves `payload` as it was; a null one is allocated.
void* PyHeapRealloc(PyHeap* heap, void* payload, size_t size);
void PyHeapFree(PyHeap* heap, void* payload);

/// Writes the time spent and every block to a file.
void PyHeapDump(PyHeap* heap, const char* fileName);
