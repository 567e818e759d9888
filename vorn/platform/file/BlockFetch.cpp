/*
 * Brings one archive block at a time from the drive into a record of the sector cache. Start locks
 * a record and issues the seek, Advance turns the end of the seek into a read and the end of the
 * read into Done, and Finish unlocks the record and hands it over. The drive's callback only
 * leaves notes in mError and mCommandEnded; Advance acts on them.
 */
#include "vorn/platform/file/BlockFetch.h"

#include <utility>

#include "vorn/core/Console.h"
#include "vorn/platform/file/Ark.h"
#include "vorn/platform/file/ArkFormat.h"
#include "vorn/platform/file/SectorCache.h"

namespace {

namespace disc = host::disc;

constexpr int kSectorsPerBlock = kArkBlockSize / disc::kSectorSize;
constexpr int kFatalRetry = 3;
constexpr std::chrono::seconds kDeadline{3};
constexpr std::chrono::seconds kSuspiciouslyLong{10};
constexpr int kSlowDriveLevel = 300;

}  // namespace

void BlockFetch::InstallCallback() {
  disc::SetCallback([this](disc::Command command) { AsyncDiscCallback(command); });
}

void BlockFetch::AsyncDiscCallback(disc::Command reason) {
  mError = disc::LastError();
  if (reason == disc::Command::Read || reason == disc::Command::Seek) mCommandEnded = true;
}

// Call this only when idle: a second start would overwrite mRecord and leave the first record
// locked. The lock keeps the block from being evicted while the drive writes into it.
void BlockFetch::Start(int arkId, int block) {
  mBaseSector = ArkfileGetBaseSector(arkId);
  mRecord = SectorCacheGetLRU(arkId, block);
  if (!mRecord) Fatal("AsyncQueueCachedSector: internal error!!\n");
  SectorCacheLockRecord(*mRecord);
  mStep = Step::Seeking;
  Issue();
}

void BlockFetch::Advance(bool wait) {
  while (mStep == Step::Seeking || mStep == Step::Reading) {
    if (mRetryRequested) {
      Retry();
    } else {
      if (wait) disc::WaitIdle();
      host::Poll();
      if (std::exchange(mCommandEnded, false))
        OnCommandEnded();
      else
        CheckDeadline();
    }
    if (!wait) return;
  }
}

SectorCacheRecord& BlockFetch::Finish() {
  mStep = Step::Idle;
  mRetryCount = 0;
  SectorCacheUnlockRecord(*mRecord);
  return *std::exchange(mRecord, nullptr);
}

void BlockFetch::Issue() {
  // Each seek, a repeated one too, asks the archive where the block lies.
  if (mStep == Step::Seeking)
    mSector = mBaseSector + kSectorsPerBlock * ArkfileLogicalToPhysicalSector(mRecord->arkId, mRecord->block);
  // The flag is cleared before each attempt, so that the end of an earlier command is not taken
  // for the end of this one. A refused start waits for the drive and tries again.
  const auto start = [&] {
    mCommandEnded = false;
    return mStep == Step::Seeking ? disc::StartSeek(mSector) : disc::StartRead(mSector, {mRecord->data, kArkBlockSize});
  };
  while (!start()) disc::WaitIdle();
  mIssueTime = host::Now();
}

void BlockFetch::Retry() {
  // Seek and read share this count, since only Finish clears it: two retries are issued for a
  // block, and the third request is fatal.
  if (++mRetryCount == kFatalRetry)
    Fatal("FAILED TRYING TO READ SECTOR: %d (id: %d, baseSector: %d)\n", mRecord->block, mRecord->arkId, mBaseSector);
  mRetryRequested = false;
  Issue();
}

void BlockFetch::CheckDeadline() {
  const host::Time elapsed = host::Now() - mIssueTime;
  if (elapsed <= kDeadline) return;
  // A slow drive that is still ready is left to carry on; only one that has stopped being ready
  // gets its command issued again.
  if (!disc::Ready()) {
    disc::WaitReady();
    mRetryRequested = true;
  } else if (elapsed > kSuspiciouslyLong) {
    DebugBreakHook("HEY - 10 SECONDS SINCE ASYNC OP\n", kSlowDriveLevel);
  }
}

void BlockFetch::OnCommandEnded() {
  if (mError == disc::Error::TrayOpen) {
    disc::WaitReady();
    mRetryRequested = true;
  } else if (mError != disc::Error::None) {
    Fatal("CD ERROR: %d on sector %d, NOT retrying...\n", static_cast<int>(mError), mRecord->block);
  } else if (mStep == Step::Seeking) {
    mStep = Step::Reading;
    Issue();
  } else {
    mStep = Step::Done;
  }
}

void BlockFetch::Dump() const {
  const SectorCacheRecord record = mRecord ? *mRecord : SectorCacheRecord{};
  ConsolePrintf("current op:  id: %d, sector: %d, buffer: %p, status: %d, retry: %d (%d)\n", record.arkId, record.block,
                static_cast<void*>(record.data), static_cast<int>(mStep), mRetryRequested, mRetryCount);
}
