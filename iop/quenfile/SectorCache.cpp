/*
 * Keeps disc blocks in one IOP buffer and orders them by use through a list of pointers. Find
 * moves a hit to the front, Take removes the block at the back, and the caller returns it with
 * AddFront. There is no locking here, so callers must serialise their calls.
 */
#include "iop/quenfile/SectorCache.h"

#include "iop/quenfile/protocol.h"

namespace quenfile {
namespace {

constexpr size_t kBlockBytes = kBlockSectors * kSectorSize;
/// Blocks begin 64 bytes apart beyond their size, so that each lies on a 64-byte boundary for DMA.
constexpr size_t kBlockStride = kBlockBytes + 64;

}  // namespace

SectorCache::SectorCache(size_t bytes) {
  const size_t count = std::max<size_t>(bytes / kBlockBytes, 2);
  mSpace = host::IopBuffer(count * kBlockStride);
  // Without memory the list stays empty, so Find misses and Take gives null.
  if (!mSpace) return;
  mBlocks.resize(count);
  for (size_t i = 0; i < count; ++i) {
    mBlocks[i].data = mSpace.Span().subspan(i * kBlockStride, kBlockBytes);
    mList.push_back(&mBlocks[i]);
  }
}

host::ByteSpan SectorCache::Find(uint32_t sector) {
  for (auto it = mList.begin(); it != mList.end(); ++it) {
    Block* block = *it;
    if (block->first <= sector && sector <= block->last) {
      mList.splice(mList.begin(), mList, it);
      return block->data.subspan((sector - block->first) * kSectorSize, kSectorSize);
    }
  }
  return {};
}

SectorCache::Block* SectorCache::Take(uint32_t sector) {
  if (mList.empty()) return nullptr;
  Block* block = mList.back();
  mList.pop_back();
  block->first = sector;
  // Near the top of the range sector + 7 would wrap to a small number, so last is held at the
  // maximum.
  block->last = sector >= 0xFFFF'FFF8 ? 0xFFFF'FFFF : sector + kBlockSectors - 1;
  return block;
}

void SectorCache::AddFront(Block* block) {
  if (block) mList.push_front(block);
}

}  // namespace quenfile
