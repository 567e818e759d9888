#pragma once

#include "host/disc/Drive.h"
#include "host/kernel/Clock.h"

struct SectorCacheRecord;

/// The drive's work on one archive block: a seek, then a read into a locked record of the sector cache.
/// An opened tray repeats the current step, twice at most; any other error of the drive is fatal.
class BlockFetch {
 public:
  /// Makes the drive report to this object, which must not move afterwards.
  void InstallCallback();

  void Start(int arkId, int block);
  /// Takes note of what the drive has finished and issues what comes next; with `wait`, until the block is in.
  void Advance(bool wait);
  /// Unlocks the block that is in, and becomes idle.
  SectorCacheRecord& Finish();

  bool IsIdle() const { return mStep == Step::Idle; }
  bool IsDone() const { return mStep == Step::Done; }
  /// The record being filled; null when idle.
  const SectorCacheRecord* Record() const { return mRecord; }

  void Dump() const;

 private:
  enum class Step { Idle, Seeking, Reading, Done };

  /// From the drive, on its own thread: notes the end of a seek or a read, and the drive's error.
  void AsyncDiscCallback(host::disc::Command reason);
  void Issue();
  void Retry();
  void CheckDeadline();
  void OnCommandEnded();

  Step mStep = Step::Idle;
  SectorCacheRecord* mRecord = nullptr;
  int mBaseSector = 0;
  uint32_t mSector = 0;
  bool mRetryRequested = false;
  int mRetryCount = 0;
  host::Time mIssueTime{};

  // Written by the drive's callback.
  bool mCommandEnded = false;
  host::disc::Error mError = host::disc::Error::None;
};
