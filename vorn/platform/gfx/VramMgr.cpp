/*
 * Shares out video memory among textures and palettes, evicting the ones least recently used or
 * simply unlocked when it runs short. An owner touches its block, which locks it for the current
 * packet, and uploads again when the answer is 0. The upload takes a free region, the place of an
 * older block, or what several evictions yield. Textures and free regions draw on one table of
 * records and one map by address, through which free neighbours merge. Palettes live apart in
 * fixed slots. OnKick moves on through three lock slots and releases what the next one held.
 */
#include "vorn/platform/gfx/VramMgr.h"

#include <algorithm>

#include "host/gfx/Graphics.h"
#include "vorn/core/Console.h"
#include "vorn/render/image/ImageDesc.h"

namespace gfx = host::gfx;

namespace {

// The three kick slots use bits 1, 2 and 4, so the pin takes 8; a fourth kick slot would collide
// with it.
constexpr uint8_t kPinned = 8;
// Emptying several slots at once spares the next few palette uploads a search for victims.
constexpr int kPalettesSwappedAtOnce = 16;

// Rounds up: 130 pixels in units of 64 give (130 + 63) / 64 = 3.
int UnitsFor(int pixels, int unit) { return (pixels + unit - 1) / unit; }

void Upload(int address, host::ByteView image, int width, int height, gfx::Psm psm) {
  // These two formats get an even buffer width because their pages are 128 pixels wide, twice the
  // width of the others, as in BlockSize.
  const bool widePages = psm == gfx::Psm::T8 || psm == gfx::Psm::T4;
  const int bufferWidth = host::RoundUp(UnitsFor(width, gfx::kWidthUnit), widePages ? 2 : 1);
  gfx::UploadImage({address, bufferWidth, psm, 0, 0, width, height}, image);
}

template <class Record>
void Lock(Record& record, int bit, std::vector<Record*>& locked) {
  // However often a packet touches a record, it joins the slot's list once. It may stand in the
  // lists of several slots, under a different bit in each.
  if (record.locks & bit) return;
  record.locks |= bit;
  locked.push_back(&record);
}

template <class Record>
void UnlockAll(std::vector<Record*>& locked, int bit, const char* what) {
  for (Record* record : locked) {
    if (!(record->locks & bit))
      ConsolePrintf("%s should have lockmask %d set but instead has %d\n", what, bit, record->locks);
    record->locks &= ~bit;
  }
  locked.clear();
}

}  // namespace

VramMgr::VramMgr(int firstBlock)
    : mPaletteBase(firstBlock), mGeneralBase(firstBlock + kPaletteSlots * kBlocksPerPalette) {
  for (VramBlock& block : mBlocks) mSpare.push_back(&block);
  for (VramPal& palette : mPalettes) mSparePalettes.push_back(&palette);
  // Needs the spare list filled first, since the free region that covers the whole texture area
  // takes a record from it.
  Clear(false);
}

// Counts whole pages in each direction. A 100 by 40 image takes 2 * 2 pages in Ct32, 2 * 1 in Ct16
// and a single page in T8.
int VramMgr::BlockSize(int width, int height, Psm psm) {
  const int pageWidth = psm == Psm::T8 || psm == Psm::T4 ? 128 : 64;
  const int pageHeight = psm == Psm::T4 ? 128 : psm == Psm::T8 || psm == Psm::Ct16 ? 64 : 32;
  return UnitsFor(width, pageWidth) * UnitsFor(height, pageHeight) * gfx::kBlocksPerPage;
}

VramBlock* VramMgr::NewEntry() {
  if (mSpare.empty()) {
    ConsolePrintf("Out of VRAM Table Entries!!!\n");
    return nullptr;
  }
  VramBlock* record = mSpare.front();
  mSpare.pop_front();
  return record;
}

void VramMgr::Recycle(VramBlock& record) {
  // The reset zeroes the address and the size too, so callers take the record off its lists and
  // out of the map, and read what they still need, beforehand.
  record = {};
  mSpare.push_front(&record);
}

void VramMgr::InitBlock(VramBlock& block, int width, int height, Psm psm, VramBlock::Kind kind) {
  // A page-aligned block may be placed anywhere, and UsableAddress then rounds up by at most one
  // block less than a page. The slack keeps the image inside the block after that shift.
  const int slack = kind == VramBlock::Kind::PageAligned ? gfx::kBlocksPerPage - 1 : 0;
  // Even an image without pixels gets one block, so that no two blocks can share an address. The
  // assignment also drops the old address, locks and stamp, so the record must not be in use
  // already.
  block = {.size = std::max(1, BlockSize(width, height, psm)) + slack, .kind = kind};
  mUsed.push_front(&block);
}

void VramMgr::FreeBlock(VramBlock& block) {
  // A block freed while a kick slot still lists it is reported when that slot comes round again.
  block.locks = 0;
  mUsed.remove(&block);
  if (block.address == 0) return Recycle(block);
  // Has to come before AddFree, which may merge this record into the region before it and so wipe
  // its size. The block's own record becomes the free region, so freeing needs no spare one.
  mBlocksInUse -= block.size;
  AddFree(block);
}

void VramMgr::Unlink(VramBlock& block) {
  const auto place = mByAddress.find(block.address);
  if (place == mByAddress.end() || place->second != &block) return;
  const auto next = mByAddress.erase(place);
  if (next == mByAddress.begin() || next == mByAddress.end()) return;
  VramBlock &before = *std::prev(next)->second, &after = *next->second;
  // The merged size runs to the end of the later region and so covers the gap. With free regions
  // at 100 and 196, each of 32 blocks, around a block of 64 at 132, the first grows to 196 + 32 -
  // 100 = 128.
  if (before.kind == VramBlock::Kind::Free && after.kind == VramBlock::Kind::Free) Absorb(before, after);
}

int VramMgr::TouchBlock(VramBlock& block) {
  // The slot's bit alone decides whether the block joins the slot's lock list. A stamp equal to the kick stamp is no
  // proof that it is locked: a new record's stamp 0 equals the first packet's, and a touch after the frame end shares
  // the stamp of the last kick, whose locks the frame end has cleared. Such a block would otherwise be free to evict
  // and overwrite while its packet is still being drawn.
  Lock(block, SlotBit(), mKickSlots[mKickSlot].blocks);
  block.stamp = mKickStamp;
  ++mFrame.touches;
  // A block that is not resident has been locked all the same, so the room it gets from the upload
  // that follows is protected at once.
  if (block.address == 0) ++mFrame.misses;
  return block.UsableAddress();
}

int VramMgr::UploadBlock(VramBlock& block, host::ByteView image, int width, int height, Psm psm) {
  // A resident block keeps its place and is overwritten there. An empty image just reserves room,
  // though it still counts as a load.
  if (block.address == 0) Place(block);
  if (!image.empty()) Upload(block.UsableAddress(), image, width, height, psm);
  ++mFrame.loads;
  mFrame.loadedBlocks += block.size;
  return block.UsableAddress();
}

void VramMgr::UploadSubBlock(VramBlock& block, host::ByteView image, int width, int height, Psm psm, int blockOffset) {
  if (block.address != 0) Upload(block.UsableAddress() + blockOffset, image, width, height, psm);
}

void VramMgr::SetPinned(VramBlock& block, bool pinned) {
  block.locks = pinned ? block.locks | kPinned : block.locks & ~kPinned;
}

void VramMgr::ReadBack(ImageDesc& image, int address) {
  const auto psm = static_cast<Psm>(ImageDesc::StorageFormat(image.format));
  gfx::ReadImage({address, UnitsFor(image.width, gfx::kWidthUnit), psm, 0, 0, image.width, image.height},
                 {image.pixels, static_cast<size_t>(image.size)});
}

void VramMgr::Place(VramBlock& block) {
  VramBlock& room = FindRoom(block.size);
  // Taken now because Recycle below wipes the room's size.
  const int remainder = room.size - block.size;
  block.address = std::exchange(room.address, 0);
  mByAddress[block.address] = &block;
  if (room.kind == VramBlock::Kind::Free) {
    // Adding the whole room here and taking off the remainder below nets the block's own size. A
    // victim's size is already counted, so for it the remainder alone comes off.
    mBlocksInUse += room.size;
    mFree.remove(&room);
    // Goes before AddFreeRegion, which is then sure to find a spare record for the remainder.
    Recycle(room);
  } else {
    ++mFrame.swaps;
  }
  mBlocksInUse -= remainder;
  // A block of 64 placed in a room of 96 leaves a free region of 32 blocks, starting 64 further
  // on.
  if (remainder > 0) AddFreeRegion(block.address + block.size, remainder);
}

VramBlock& VramMgr::FindRoom(int size) {
  // Rules out what even an empty texture area could not hold, so the single region left after
  // Clear below is large enough.
  if (size > gfx::kBlockCount - mGeneralBase) Fatal("A texture of %d blocks does not fit into VRAM\n", size);
  do {
    if (VramBlock* region = BestFreeRegion(size)) return *region;
    // One victim must be large enough by itself here. Failing that, EvictMany frees several, whose
    // regions may merge, and the search starts again; it ends because each round leaves fewer
    // unlocked resident blocks.
    if (VramBlock* victim = OldestEvictable(size)) return *victim;
  } while (EvictMany(4 * size));

  ConsolePrintf("!!! VRAM ALLOCATION FAILURE - CALLING CLEAR() !!!\n");
  Clear(false);
  return *mFree.front();
}

VramBlock* VramMgr::BestFreeRegion(int size) const {
  VramBlock* best = nullptr;
  for (VramBlock* region : mFree) {
    if (region->size >= size && (!best || region->size < best->size)) best = region;
  }
  return best;
}

VramBlock* VramMgr::OldestEvictable(int size) const {
  VramBlock* oldest = nullptr;
  for (VramBlock* block : mUsed) {
    if (block->address == 0 || block->locks || block->size < size) continue;
    // Unsigned subtraction gives the right age even after the kick count wraps: with a count of 2,
    // a stamp of 0xFFFFFFFF is 3 kicks old.
    if (!oldest || mKickStamp - block->stamp > mKickStamp - oldest->stamp) oldest = block;
  }
  return oldest;
}

bool VramMgr::EvictMany(int wanted) {
  int gained = 0;
  for (VramBlock* block : mUsed) {
    if (block->address == 0 || block->locks) continue;
    // The block keeps its record and its place in mUsed and merely loses its address. The new
    // region takes over its entry in the map.
    AddFreeRegion(std::exchange(block->address, 0), block->size);
    mBlocksInUse -= block->size;
    ++mFrame.swaps;
    gained += block->size;
    if (gained > wanted) break;
  }
  return gained > 0;
}

void VramMgr::AddFreeRegion(int address, int size) {
  if (mSpare.empty()) Fatal("Out of VRAM Table Entries!!!\n");
  VramBlock& region = *NewEntry() = {.address = address, .size = size};
  mByAddress[address] = &region;
  AddFree(region);
}

void VramMgr::AddFree(VramBlock& region) {
  region.kind = VramBlock::Kind::Free;
  mFree.push_front(&region);
  const auto place = mByAddress.find(region.address);
  const auto isFree = [](auto entry) { return entry->second->kind == VramBlock::Kind::Free; };
  // The later neighbour goes first, while this record is still valid; merging into the earlier one
  // recycles it. The region must already be in the map, and callers must not use it afterwards.
  if (const auto next = std::next(place); next != mByAddress.end() && isFree(next)) Absorb(region, *next->second);
  if (place != mByAddress.begin() && isFree(std::prev(place))) Absorb(*std::prev(place)->second, region);
}

void VramMgr::Absorb(VramBlock& region, VramBlock& next) {
  region.size = next.address + next.size - region.address;
  mByAddress.erase(next.address);
  mFree.remove(&next);
  Recycle(next);
  ++mFrame.freeMerges;
}

VramPal& VramMgr::NewPalEntry() {
  if (mSparePalettes.empty()) Fatal("Exceeded %d available VRAM palette entries!", kRecordCount);
  VramPal& palette = *mSparePalettes.front();
  mSparePalettes.pop_front();
  return palette;
}

int VramMgr::UploadPalette(VramPal& palette, host::ByteView colours, int width, int height, Psm psm) {
  if (palette.address == 0) {
    palette.address = AllocBlock();
    // Joins the list on becoming resident, and in front, because SwapOutPalettes looks for victims
    // from the back.
    mResidentPalettes.push_front(&palette);
  }
  gfx::UploadImage({palette.address, 1, psm, 0, 0, width, height}, colours);
  return palette.address;
}

int VramMgr::TouchPalette(VramPal& palette) {
  // Locked on the slot's bit alone, for the same reason as the blocks.
  Lock(palette, SlotBit(), mKickSlots[mKickSlot].palettes);
  // The stamp saves searching the list again for a palette already touched since the last kick.
  // One without an address is not in the list, so there would be nothing to move.
  if (std::exchange(palette.stamp, mKickStamp) != mKickStamp && palette.address != 0) {
    mResidentPalettes.splice(mResidentPalettes.begin(), mResidentPalettes,
                             std::ranges::find(mResidentPalettes, &palette));
  }
  return palette.address;
}

void VramMgr::ReleasePalette(VramPal& palette) {
  MakeNonResident(palette);
  palette.locks = 0;
}

void VramMgr::MakeNonResident(VramPal& palette) {
  if (palette.address == 0) return;
  mResidentPalettes.remove(&palette);
  // PalSlot works from the address, so the slot is given back before the address is zeroed.
  mSlotTaken[PalSlot(palette)] = false;
  palette.address = 0;
}

void VramMgr::FreePalette(VramPal& palette) {
  ReleasePalette(palette);
  mSparePalettes.push_front(&palette);
}

int VramMgr::AllocBlock() {
  int slot = 0;
  while (slot < kPaletteSlots && mSlotTaken[slot]) ++slot;
  if (slot == kPaletteSlots) slot = SwapOutPalettes();
  if (mSlotTaken[slot]) Fatal("AllocBlock: trying to set vpalIndex: %d, already set\n", slot);
  mSlotTaken[slot] = true;
  return mPaletteBase + kBlocksPerPalette * slot;
}

int VramMgr::SwapOutPalettes() {
  // Victims are collected first and evicted afterwards, since removing them during the walk would
  // invalidate the iterator. The walk starts at the least recently used and passes over locked
  // palettes.
  std::vector<VramPal*> victims;
  for (auto palette = mResidentPalettes.rbegin();
       palette != mResidentPalettes.rend() && victims.size() < kPalettesSwappedAtOnce; ++palette) {
    if ((*palette)->address == 0) {
      const auto newer = std::next(palette);
      Fatal("Pal entry in chain has mMemAddr of 0 (mpPrev: %p, mpNext: %p)\n",
            static_cast<void*>(newer == mResidentPalettes.rend() ? nullptr : *newer),
            static_cast<void*>(palette == mResidentPalettes.rbegin() ? nullptr : *std::prev(palette)));
    }
    if (!(*palette)->locks) victims.push_back(*palette);
  }
  if (victims.empty()) Fatal("No unlocked VRAM pal entries to swap out!\n");
  // Worked out before the evictions zero the address it depends on.
  const int slot = PalSlot(*victims.back());
  for (VramPal* victim : victims) MakeNonResident(*victim);
  return slot;
}

void VramMgr::Clear(bool releasePalettes) {
  for (VramBlock* region : std::exchange(mFree, {})) Recycle(*region);
  for (VramBlock* block : mUsed) {
    if (block->locks & ~kPinned)
      ConsolePrintf("Clear() - resetting lock on entry %d\n", static_cast<int>(block - mBlocks.data()));
    block->address = 0;
    block->locks &= kPinned;
  }
  // The old entries must go before the new region is added, or it could merge with a stale
  // neighbour. Textures keep their records and pins but lose their addresses, so their owners
  // upload again at the next touch.
  mByAddress.clear();
  AddFreeRegion(mGeneralBase, gfx::kBlockCount - mGeneralBase);
  for (KickSlot& slot : mKickSlots) slot.blocks.clear();
  mBlocksInUse = 0;
  mKickSlot = 0;
  // The palettes keep their locks until their kick slots come round.
  while (releasePalettes && !mResidentPalettes.empty()) MakeNonResident(*mResidentPalettes.front());
}

void VramMgr::OnKick() {
  ++mKickStamp;
  // What was locked in slot 0 is released when the third kick comes back to slot 0. The index
  // moves first, so that SlotBit names the slot being emptied, which then serves the next packet.
  mKickSlot = (mKickSlot + 1) % std::ssize(mKickSlots);
  UnlockAll(mKickSlots[mKickSlot].blocks, SlotBit(), "VRAM");
  UnlockAll(mKickSlots[mKickSlot].palettes, SlotBit(), "VRAM pal entry");
}

void VramMgr::EndFrame() {
  for (KickSlot& slot : mKickSlots) {
    for (VramBlock* block : slot.blocks) block->locks &= kPinned;
    for (VramPal* palette : slot.palettes) palette->locks = 0;
    slot.blocks.clear();
    slot.palettes.clear();
  }
  for (int Stats::*counter : {&Stats::swaps, &Stats::loads, &Stats::loadedBlocks, &Stats::misses, &Stats::freeMerges}) {
    // Adds in 64 bits and stops at INT32_MAX instead of overflowing. Touches are not summed, as
    // the accumulated line prints no percentages.
    mTotal.*counter = std::min<int64_t>(int64_t{mTotal.*counter} + mFrame.*counter, INT32_MAX);
  }
  mLastFrame = std::exchange(mFrame, {});
}

void VramMgr::GetLastFrameLoads(int& loads, int& blocks) const {
  loads = mLastFrame.loads;
  blocks = mLastFrame.loadedBlocks;
}

void VramMgr::PrintStats(const char* prefix) const {
  // The lower limit of 1 avoids dividing by zero before the first touch of a frame. The result is
  // cut to a whole number: 3 of 40 gives 7.
  const auto percent = [this](int count) { return 100 * count / std::max(1, mFrame.touches); };
  ConsolePrintf("%sVRAM in use: %d blocks (%d bytes)\n", prefix, mBlocksInUse, mBlocksInUse * gfx::kBlockSize);
  ConsolePrintf("%sVRAM stats (frame):  loads: %d (%d blocks), misses: %d (%d%%), swaps: %d (%d%%), freemerge: %d\n",
                prefix, mFrame.loads, mFrame.loadedBlocks, mFrame.misses, percent(mFrame.misses), mFrame.swaps,
                percent(mFrame.swaps), mFrame.freeMerges);
  ConsolePrintf("%sVRAM stats (accum):  loads: %d (%d blocks), misses: %d, swaps: %d, freemerge: %d\n", prefix,
                mTotal.loads, mTotal.loadedBlocks, mTotal.misses, mTotal.swaps, mTotal.freeMerges);
}

void VramMgr::ClearVram() {
  constexpr int kSide = 64;
  const host::Bytes zeros(kSide * kSide * sizeof(uint32_t));
  // Each step covers two pages, 64 by 64 pixels of 4 bytes. The records are not consulted, so
  // resident textures and palettes keep their addresses while their contents turn to zero.
  for (int address = 0; address < gfx::kBlockCount; address += BlockSize(kSide, kSide, Psm::Ct32)) {
    ConsolePrintf("Clearing vram at addr: %d ($%x)\n", address, address);
    Upload(address, zeros, kSide, kSide, Psm::Ct32);
  }
}
