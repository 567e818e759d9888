#pragma once

#include <cstdint>

// The most recently used 64 KB archive blocks, shared by synchronous and asynchronous reads.
// A locked block is never evicted. Main thread only.

struct SectorCacheRecord {
  static constexpr uint32_t kLockStamp = 0x99999999;

  bool IsLocked() const { return timeStamp == kLockStamp; }
  void Free() { *this = {.data = data}; }

  int arkId = -1;
  int block = -1;
  uint32_t timeStamp = 0;
  uint8_t* data = nullptr;
};

/// Fills the zone "seccache" with blocks; `count` serves only when there is no such zone.
void SectorCacheInit(int count);
void SectorCacheShutdown();

/// The cached block, or null. A hit counts as a use.
SectorCacheRecord* SectorCacheFind(int arkId, int block);
/// Gives the least recently used record to a block, for the caller to fill. Null when all are locked.
SectorCacheRecord* SectorCacheGetLRU(int arkId, int block);

void SectorCacheLock(int arkId, int block);
void SectorCacheLockRecord(SectorCacheRecord& record);
/// Unlocking counts as a use.
void SectorCacheUnlock(int arkId, int block);
void SectorCacheUnlockRecord(SectorCacheRecord& record);

/// Frees every record of an archive.
void SectorCacheInvalidate(int arkId);
/// Lowers the time stamps, which keeps them clear of the lock stamp.
void SectorCacheRenormalize();

/// -1 for a record that is not the cache's.
int SectorCacheIndexOf(const SectorCacheRecord* record);
void SectorCacheDump();
