/*
 * Exercises the Python heap's layout, growth, exhaustion and merging, on memory passed in and on
 * memory the heap obtains itself. A seeded random run keeps 64 blocks filled with their own number
 * to expose overlaps and lost bytes.
 */
#include <algorithm>
#include <random>

#include "tests/support/TestConsole.h"
#include "vorn/script/PyHeap.h"

namespace {

using PyHeapTest = test::ConsoleTest;

TEST_F(PyHeapTest, SplitsGrowsInPlaceAndStopsWhenExhausted) {
  alignas(8) uint8_t memory[1024];
  PyHeap* heap = PyHeapInit(memory, sizeof memory, PyHeap::kStopWhenExhausted);
  EXPECT_EQ(PyHeapAlloc(heap, 100), memory + 24);
  void* second = PyHeapAlloc(heap, 1);
  // The 100 bytes occupy 112 with overhead and rounding, which puts the second block at offset
  // 136.
  EXPECT_EQ(second, memory + 24 + 112);
  EXPECT_EQ(PyHeapRealloc(heap, second, 200), second);
  EXPECT_EQ(test::HaltMessage([&] { PyHeapAlloc(heap, 1024); }), "Python heap is out of memory!");
}

TEST_F(PyHeapTest, KeepsContentsAndMergesEverythingBack) {
  constexpr uint32_t kSize = 8192;
  for (const uint32_t fit : {PyHeap::kFirstFit, PyHeap::kBestFit}) {
    PyHeap* heap = PyHeapInit(nullptr, kSize, fit);
    std::array<std::span<uint8_t>, 64> blocks;
    std::mt19937 random(1);
    for (int step = 0; step < 20000; ++step) {
      const uint8_t owner = random() % blocks.size();
      std::span<uint8_t>& block = blocks[owner];
      // Any byte overwritten through another block, or lost in a move, shows up here.
      ASSERT_EQ(std::ranges::count(block, owner), std::ssize(block));
      const size_t size = random() % 400;
      if (size < 100) {
        PyHeapFree(heap, std::exchange(block, {}).data());
      } else if (auto* moved = static_cast<uint8_t*>(PyHeapRealloc(heap, block.data(), size - 100))) {
        const size_t kept = std::min(block.size(), size - 100);
        block = {moved, size - 100};
        // Fills just the added bytes: growing from 50 to 200 writes 50 to 199, leaving the first
        // 50 to prove the copy.
        std::ranges::fill(block.subspan(kept), owner);
      }
    }
    for (const std::span<uint8_t> block : blocks) PyHeapFree(heap, block.data());
    // 32 bytes go to overhead, so 8160 fits only if all free pieces merged into one.
    EXPECT_EQ(PyHeapAlloc(heap, kSize - 31), nullptr);
    EXPECT_NE(PyHeapAlloc(heap, kSize - 32), nullptr);
    PyHeapDestroy(heap);
  }
}

}  // namespace
