#pragma once

// Blocks of 8 consecutive disc sectors, most recently used first. A block taken for a new read is out of the list,
// and matches nothing, until it is added back.

#include <cstdint>
#include <list>
#include <vector>

#include "host/memory/Memory.h"

namespace quenfile {

inline constexpr uint32_t kBlockSectors = 8;

class SectorCache {
 public:
  struct Block {
    uint32_t first = 1;
    uint32_t last = 0;
    host::ByteSpan data;
  };

  /// As many blocks as `bytes` holds, and at least 2. Empty when the memory is not there.
  explicit SectorCache(size_t bytes);
  bool Ready() const { return !mBlocks.empty(); }
  size_t BlockCount() const { return mBlocks.size(); }

  /// The sector inside its block, which becomes the most recently used; empty on a miss.
  host::ByteSpan Find(uint32_t sector);
  /// The least recently used block, out of the list, set to hold `sector` and the 7 after it. Null when every block
  /// is out.
  Block* Take(uint32_t sector);
  void AddFront(Block* block);

 private:
  host::IopBuffer mSpace;
  std::vector<Block> mBlocks;
  std::list<Block*> mList;
};

}  // namespace quenfile
