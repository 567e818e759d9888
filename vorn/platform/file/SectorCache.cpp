/*
 * Keeps a fixed set of block buffers and reuses the one whose last use is oldest. A shared clock
 * stamps a record at each use, and a lock is simply a reserved stamp value, so locking replaces a
 * record's age and unlocking gives it a new one. Pointers to records hold until the next
 * SectorCacheInit or SectorCacheShutdown, since the set does not change in between.
 */
#include "vorn/platform/file/SectorCache.h"

#include <memory>
#include <vector>

#include "host/kernel/Device.h"
#include "vorn/core/Console.h"
#include "vorn/core/Zone.h"
#include "vorn/platform/file/ArkFormat.h"

namespace {

constexpr uint32_t kStampReduction = 0x40000000;
// Only records stamped below this take part in eviction.
constexpr uint32_t kHighestEvictableStamp = 0x7FFFFFFF;
// What the zone query answers when zones are off: the size of zone "seccache".
constexpr int kCacheBytesWithoutZones = 524288;

struct Cache {
  std::vector<SectorCacheRecord> records;
  // Owns only the blocks taken without a zone; those inside the zone are reclaimed by resetting
  // it.
  std::vector<std::unique_ptr<void, ZoneDeleter>> heapBlocks;
  uint32_t clock = 1;
};

Cache& TheCache() { return host::Device<Cache>(); }

void Stamp(SectorCacheRecord& record) { record.timeStamp = TheCache().clock++; }

// A lookup that leaves the time stamps alone.
SectorCacheRecord* Lookup(int arkId, int block) {
  for (SectorCacheRecord& record : TheCache().records)
    if (record.arkId == arkId && record.block == block) return &record;
  return nullptr;
}

}  // namespace

void SectorCacheInit(int count) {
  SectorCacheShutdown();
  const int zone = ZoneFind("seccache");
  const ZoneScope scope(zone);
  // Room is measured only after the reset, so that blocks of an earlier start do not count against
  // it. With zones off, 524288 / 65536 gives 8 blocks.
  ZoneResetCurrent();
  // With zones off the zone's size holds; only with zones on and no such zone does `count` serve.
  if (const int room = ZoneAvail(kCacheBytesWithoutZones); zone != kNoZone || room > 0) count = room / kArkBlockSize;
  for (int i = 0; i < count; ++i) {
    void* data = ZoneAlloc(kArkBlockSize);
    TheCache().records.push_back({.data = static_cast<uint8_t*>(data)});
    if (zone == kNoZone) TheCache().heapBlocks.emplace_back(data);
  }
}

void SectorCacheShutdown() { TheCache() = {}; }

SectorCacheRecord* SectorCacheFind(int arkId, int block) {
  SectorCacheRecord* record = Lookup(arkId, block);
  // Stamping a locked record would unlock it. A locked hit is still returned, and its data may not
  // have arrived yet, so the caller must look at the lock.
  if (record && !record->IsLocked()) Stamp(*record);
  return record;
}

SectorCacheRecord* SectorCacheGetLRU(int arkId, int block) {
  SectorCacheRecord* oldest = nullptr;
  for (SectorCacheRecord& record : TheCache().records) {
    if (record.IsLocked() || record.timeStamp >= kHighestEvictableStamp) continue;
    if (!oldest || record.timeStamp < oldest->timeStamp) oldest = &record;
  }
  if (!oldest) return nullptr;

  // If even the oldest stamp has reached the reduction, all unlocked ones have, and lowering them
  // together keeps their order.
  if (oldest->timeStamp >= kStampReduction) SectorCacheRenormalize();
  oldest->arkId = arkId;
  oldest->block = block;
  if (oldest->IsLocked()) ConsolePrintf("ARRGHGHGHGH - SECTORCACHEGETLRU GOT LOCKED SECTOR\n");
  Stamp(*oldest);
  return oldest;
}

void SectorCacheLock(int arkId, int block) {
  if (SectorCacheRecord* record = Lookup(arkId, block))
    SectorCacheLockRecord(*record);
  else
    ConsolePrintf("UNABLE TO LOCK SECTOR %d\n", block);
}

// Locks are not counted: one unlock undoes any number of them.
void SectorCacheLockRecord(SectorCacheRecord& record) { record.timeStamp = SectorCacheRecord::kLockStamp; }

void SectorCacheUnlock(int arkId, int block) {
  if (SectorCacheRecord* record = Lookup(arkId, block))
    SectorCacheUnlockRecord(*record);
  else
    ConsolePrintf("CAN'T FIND SECTOR IN CACHE TO UNLOCK!!!!\n");
}

void SectorCacheUnlockRecord(SectorCacheRecord& record) { Stamp(record); }

void SectorCacheInvalidate(int arkId) {
  for (SectorCacheRecord& record : TheCache().records)
    if (record.arkId == arkId) record.Free();
}

void SectorCacheRenormalize() {
  Cache& cache = TheCache();
  for (SectorCacheRecord& record : cache.records)
    if (!record.IsLocked() && record.timeStamp >= kStampReduction) record.timeStamp -= kStampReduction;
  if (cache.clock >= kStampReduction) cache.clock -= kStampReduction;
}

int SectorCacheIndexOf(const SectorCacheRecord* record) {
  const std::vector<SectorCacheRecord>& records = TheCache().records;
  for (int i = 0; i < std::ssize(records); ++i)
    if (&records[i] == record) return i;
  return -1;
}

void SectorCacheDump() {
  ConsolePrintf("SECTOR CACHE:\n");
  for (const SectorCacheRecord& record : TheCache().records) {
    ConsolePrintf("%d:  id:%d, sector:%d, timestamp:$%x, p:%p\n", SectorCacheIndexOf(&record), record.arkId,
                  record.block, record.timeStamp, static_cast<void*>(record.data));
  }
}
