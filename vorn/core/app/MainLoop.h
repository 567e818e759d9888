#pragma once

#include <cstdint>

#include "vorn/core/Task.h"

class GameManager;
namespace Sch {
class Scheduler;
}

/// Runs one frame after another until it is told to quit.
///
/// Input and music need a finer beat than frames give. The render engine therefore calls two hooks while it draws
/// and loads, and through them the input tick and the scheduler run every 4 ms, in the middle of a frame.
/// The deadlines follow the free-running clock, since the scheduler's own timer can be stopped and set back.
class MainLoop : private Task {
 public:
  MainLoop(Sch::Scheduler& scheduler, GameManager& gameManager);
  ~MainLoop() override;

  /// The one loop, or null.
  static MainLoop* Get();

  /// Returns when `Quit` has been called and the frame has ended.
  void RunFrames();
  void Quit() { mRunning = false; }

  /// The draw hook: runs the jobs that are due. A job that has fallen behind runs once.
  static void OnDmaKick();
  /// The load hook: draws the menus, at most every 18 ms.
  static void OnBusyWait();

 private:
  ZuStr Name() const override { return {}; }
  bool Run() override { return Frame(); }
  float AfterStep() override { return 0; }

  bool Frame();
  void Service(int64_t nowMs);
  void TickGameManager(int64_t nowMs);
  void PollScheduler(int64_t nowMs);
  void KeepMenusMoving(int64_t nowMs);

  Sch::Scheduler& mScheduler;
  GameManager& mGameManager;
  bool mRunning = false;
  int64_t mNextInputMs = 0;
  int64_t mNextPollMs = 0;
  /// The earlier of the two, so that the draw hook costs one comparison when nothing is due.
  int64_t mNearestMs = 0;
  int64_t mLastBusyDrawMs = 0;
  bool mInBusyDraw = false;
};
