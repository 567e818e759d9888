#pragma once

// Video memory behind the frame and depth buffers, as a cache of textures and palettes. Addresses and sizes count
// 256-byte blocks. What a packet uses stays locked until the third kick, or the end of the frame.

#include <array>
#include <bitset>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "host/base/Bytes.h"
#include "host/gfx/Registers.h"

struct ImageDesc;

/// One texture's share of video memory, or a free region.
struct VramBlock {
  enum class Kind : uint8_t { Texture = 2, PageAligned = 3, Free = 4 };

  int address = 0;  ///< 0 while it is not resident
  int size = 0;
  Kind kind = Kind::Texture;
  uint8_t locks = 0;   ///< a bit for each kick slot, and one for being pinned
  uint32_t stamp = 0;  ///< the kick count when it was last touched

  int UsableAddress() const {
    return kind == Kind::PageAligned ? host::RoundUp(address, host::gfx::kBlocksPerPage) : address;
  }
};

struct VramPal {
  int address = 0;  ///< 0 while it is not resident
  uint8_t locks = 0;
  uint32_t stamp = 0;
};

/// Owns the records that it hands out. An owner whose touch finds address 0 uploads again.
class VramMgr {
 public:
  using Psm = host::gfx::Psm;

  static constexpr int kRecordCount = 1024;
  static constexpr int kPaletteSlots = 192;
  static constexpr int kBlocksPerPalette = 4;

  /// Manages the memory from `firstBlock` on: first the palette slots, then the textures.
  explicit VramMgr(int firstBlock);
  VramMgr(const VramMgr&) = delete;
  VramMgr& operator=(const VramMgr&) = delete;

  /// Whole pages.
  static int BlockSize(int width, int height, Psm psm);

  /// Null, after a message, when the table is full.
  VramBlock* NewEntry();
  void InitBlock(VramBlock& block, int width, int height, Psm psm, VramBlock::Kind kind);
  /// Takes the record back too.
  void FreeBlock(VramBlock& block);
  /// Takes a resident block out of the address order; free regions on both sides of it become one, its room with
  /// them. The block keeps its address and its count in the blocks in use: what becomes of it is the caller's.
  void Unlink(VramBlock& block);
  /// Locks it for the packet being built. Returns its usable address, or 0.
  int TouchBlock(VramBlock& block);
  /// Makes it resident and returns its usable address. `image` may be empty.
  int UploadBlock(VramBlock& block, host::ByteView image, int width, int height, Psm psm);
  void UploadSubBlock(VramBlock& block, host::ByteView image, int width, int height, Psm psm, int blockOffset);
  /// A pinned block is never evicted.
  void SetPinned(VramBlock& block, bool pinned);
  static void ReadBack(ImageDesc& image, int address);

  VramPal& NewPalEntry();
  int UploadPalette(VramPal& palette, host::ByteView colours, int width, int height, Psm psm);
  int TouchPalette(VramPal& palette);
  void UnlockPalette(VramPal& palette) { palette.locks = 0; }
  /// Gives up the slot; FreePalette takes the record back too.
  void ReleasePalette(VramPal& palette);
  void FreePalette(VramPal& palette);
  int PalSlot(const VramPal& palette) const { return (palette.address - mPaletteBase) / kBlocksPerPalette; }

  /// Afterwards no texture is resident.
  void Clear(bool releasePalettes);
  void OnKick();
  void EndFrame();

  void GetLastFrameLoads(int& loads, int& blocks) const;
  void PrintStats(const char* prefix) const;
  /// Zeroes all of video memory.
  static void ClearVram();

 private:
  struct Stats {
    int swaps = 0, loads = 0, loadedBlocks = 0, misses = 0, freeMerges = 0, touches = 0;
  };
  struct KickSlot {
    std::vector<VramBlock*> blocks;
    std::vector<VramPal*> palettes;
  };

  void Place(VramBlock& block);
  VramBlock& FindRoom(int size);
  VramBlock* BestFreeRegion(int size) const;
  VramBlock* OldestEvictable(int size) const;
  /// Evicts unlocked blocks until more than `wanted` is gained; false when there is none.
  bool EvictMany(int wanted);
  void AddFreeRegion(int address, int size);
  void AddFree(VramBlock& region);
  void Absorb(VramBlock& region, VramBlock& next);
  void Recycle(VramBlock& record);

  /// Takes a palette slot and returns its address.
  int AllocBlock();
  /// Returns one of the slots that it has emptied.
  int SwapOutPalettes();
  /// Off the resident list and out of its slot; its locks stay.
  void MakeNonResident(VramPal& palette);

  int SlotBit() const { return 1 << mKickSlot; }

  int mPaletteBase;
  int mGeneralBase;

  std::array<VramBlock, kRecordCount> mBlocks;
  std::list<VramBlock*> mSpare, mFree, mUsed;
  std::map<int, VramBlock*> mByAddress;  ///< every resident block and free region
  int mBlocksInUse = 0;

  std::array<VramPal, kRecordCount> mPalettes;
  std::list<VramPal*> mSparePalettes;
  std::list<VramPal*> mResidentPalettes;  ///< most recently used first
  std::bitset<kPaletteSlots> mSlotTaken;

  uint32_t mKickStamp = 0;
  int mKickSlot = 0;
  std::array<KickSlot, 3> mKickSlots;

  Stats mFrame, mLastFrame, mTotal;
};
