#include "host/gfx/raster/Workers.h"

#include "host/kernel/Clock.h"
#include "host/kernel/Priority.h"

namespace host::gfx {
namespace {

/// How often the console's chores get a turn while the workers draw, such as looking at the window.
constexpr auto kChoresTime = std::chrono::microseconds(200);

}  // namespace

Workers::Workers(int count, bool chores) : mChores(chores) {
  // Behind the sound: a helper that does not come in time leaves its share to the caller.
  for (int i = 1; i < count; ++i) {
    mThreads.emplace_back([this](std::stop_token stop) {
      RunBehindConsole();
      Serve(stop);
    });
  }
}

void Workers::Run(int jobCount, const std::function<void(int)>& job) {
  std::unique_lock lock(mMutex);
  mJob = &job;
  mJobCount = jobCount;
  mNextJob = 0;
  lock.unlock();
  mStarted.notify_all();
  // The caller's share of the work leaves room for the console's chores, such as reading the window.
  for (int index = mNextJob++; index < mJobCount; index = mNextJob++) {
    job(index);
    if (mChores) DoChores();
  }

  // Only those that joined in are waited for: on a busy machine the others may not wake for a long time.
  lock.lock();
  while (!mFinished.wait_for(lock, kChoresTime, [this] { return mBusy == 0; })) {
    lock.unlock();
    if (mChores) DoChores();
    lock.lock();
  }
}

void Workers::Serve(std::stop_token stop) {
  std::unique_lock lock(mMutex);
  while (mStarted.wait(lock, stop, [this] { return mNextJob < mJobCount; })) {
    ++mBusy;
    lock.unlock();
    TakeJobs();
    lock.lock();
    if (--mBusy == 0) mFinished.notify_one();
  }
}

void Workers::TakeJobs() {
  for (int index = mNextJob++; index < mJobCount; index = mNextJob++) (*mJob)(index);
}

}  // namespace host::gfx
