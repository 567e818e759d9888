#include "host/gfx/device/PathsThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/gfx/VectorUnit.h"
#include "host/gfx/device/Gs.h"
#include "host/gfx/device/Report.h"
#include "host/gfx/device/Vif.h"
#include "host/kernel/Device.h"

namespace host::gfx {
namespace {

bool gUsed = false;
/// An id to compare with rather than a thread-local flag, whose lone byte the linker laid over the start of the
/// read-only relocations of a test program, which then would not load.
std::atomic<std::thread::id> gPathsThread{};

class PathsThread;

/// The thread, once the console has handed it something; null before and after.
PathsThread*& Current() {
  static PathsThread* current = nullptr;
  return current;
}

/// The thread, with what it has been handed and not yet done. A device of its own, made after the paths, the vector
/// unit and the GS, so that it ends before they go.
class PathsThread {
 public:
  PathsThread() : mThread([this](std::stop_token stop) { Run(stop); }) {}
  PathsThread(const PathsThread&) = delete;
  PathsThread& operator=(const PathsThread&) = delete;
  // The console is going: what the paths still say, or failed with, goes with it.
  ~PathsThread() {
    {
      std::unique_lock lock(mLock);
      mDone.wait(lock, [this] { return mOutstanding.load(std::memory_order_relaxed) == 0; });
    }
    mThread.request_stop();
    mWake.notify_all();
    mThread.join();
    gPathsThread.store({}, std::memory_order_release);
    Current() = nullptr;
  }

  void Add(PathTarget target, Bytes data) {
    {
      const std::scoped_lock hold(mLock);
      mJobs.push_back({target, std::move(data)});
      mOutstanding.fetch_add(1, std::memory_order_relaxed);
    }
    mWake.notify_all();
  }

  void Wait() {
    if (mOutstanding.load(std::memory_order_acquire) == 0 && !mNews.load(std::memory_order_acquire)) return;
    std::vector<std::string> reports;
    std::exception_ptr failure;
    {
      std::unique_lock lock(mLock);
      mDone.wait(lock, [this] { return mOutstanding.load(std::memory_order_relaxed) == 0; });
      reports.swap(mReports);
      failure = std::exchange(mFailure, nullptr);
      mNews.store(false, std::memory_order_relaxed);
    }
    for (const std::string& line : reports) ReportOnce("%s", line.c_str());
    if (failure) std::rethrow_exception(failure);
  }

  void Report(std::string line) {
    const std::scoped_lock hold(mLock);
    mReports.push_back(std::move(line));
    mNews.store(true, std::memory_order_relaxed);
  }

 private:
  struct Job {
    PathTarget target;
    Bytes data;
  };

  void Run(std::stop_token stop) {
    gPathsThread.store(std::this_thread::get_id(), std::memory_order_release);
    std::unique_lock lock(mLock);
    while (mWake.wait(lock, stop, [this] { return !mJobs.empty(); })) {
      Job job = std::move(mJobs.front());
      mJobs.pop_front();
      lock.unlock();
      try {
        Paths& paths = Device<Paths>();
        if (job.target == PathTarget::Vif) {
          paths.vif.Feed(job.data);
        } else {
          paths.gif.Feed(job.data);
        }
      } catch (...) {
        const std::scoped_lock hold(mLock);
        if (!mFailure) mFailure = std::current_exception();
        mNews.store(true, std::memory_order_relaxed);
      }
      lock.lock();
      if (mOutstanding.fetch_sub(1, std::memory_order_release) == 1) mDone.notify_all();
    }
  }

  std::mutex mLock;
  std::condition_variable_any mWake;
  std::condition_variable_any mDone;
  std::deque<Job> mJobs;
  std::atomic<int> mOutstanding{0};
  /// A report or a failure that the next wait hands on, even when nothing is outstanding.
  std::atomic<bool> mNews{false};
  std::vector<std::string> mReports;
  std::exception_ptr mFailure;
  std::jthread mThread;  ///< last, so that it ends first
};

PathsThread& Thread() {
  if (!Current()) {
    // Everything that the thread reaches is made here, on the console's thread, before it starts.
    Device<Paths>();
    Device<Gs>();
    Device<VectorUnit>();
    Current() = &Device<PathsThread>();
  }
  return *Current();
}

}  // namespace

void UsePathsThread(bool on) { gUsed = on; }

bool OnPathsThread() { return gPathsThread.load(std::memory_order_acquire) == std::this_thread::get_id(); }

void WaitForPaths() {
  if (PathsThread* thread = Current(); thread && !OnPathsThread()) thread->Wait();
}

void DeferReport(std::string line) {
  if (PathsThread* thread = Current()) thread->Report(std::move(line));
}

namespace detail {

// The flags are the console's own: set only through the GS, the vector unit and the launcher, after a wait.
bool PathsThreadMayTake() {
  if (!gUsed || OnPathsThread()) return false;
  const bool mayTake = !Device<Gs>().finishInterruptEnabled && !Device<VectorUnit>().TBitInterruptEnabled() &&
                       !Device<VectorUnit>().RoutinesReachOut();
  if (!mayTake) WaitForPaths();
  return mayTake;
}

void HandOver(PathTarget target, Bytes data) { Thread().Add(target, std::move(data)); }

}  // namespace detail

bool HandToPaths(PathTarget target, ByteView data) {
  return HandToPaths(target, [data](auto take) { take(data); });
}

}  // namespace host::gfx
