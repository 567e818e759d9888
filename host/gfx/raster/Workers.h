#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host::gfx {

/// Operating-system threads that help the caller through a numbered list of jobs, and sleep otherwise.
class Workers {
 public:
  /// `count` includes the caller. A caller that is the console's gives its chores a turn between jobs.
  explicit Workers(int count, bool chores = true);

  /// Returns when `job` has run for every number below `jobCount`.
  void Run(int jobCount, const std::function<void(int)>& job);

 private:
  void Serve(std::stop_token stop);
  void TakeJobs();

  std::mutex mMutex;
  std::condition_variable_any mStarted;
  std::condition_variable mFinished;
  const std::function<void(int)>* mJob = nullptr;
  int mJobCount = 0;
  std::atomic<int> mNextJob = 0;
  int mBusy = 0;
  bool mChores;
  std::vector<std::jthread> mThreads;
};

}  // namespace host::gfx
