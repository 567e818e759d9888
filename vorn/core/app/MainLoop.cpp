/*
 * Runs the game's frames and also does timed work in the middle of them. RunFrames repeats Frame
 * until the running flag drops, while the renderer's draw and load hooks come back into the same
 * object through gMainLoop, since a static callback carries no instance. The two sides share the
 * deadlines and the busy-draw flag.
 */
#include "vorn/core/app/MainLoop.h"

#include <algorithm>

#include "vorn/core/time/Scheduler.h"
#include "vorn/game/GameManager.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/Profiler.h"
#include "vorn/render/core/files/RndAsyncLoader.h"

namespace {

constexpr int64_t kJobPeriodMs = 4;
constexpr int64_t kBusyDrawPeriodMs = 18;

MainLoop* gMainLoop = nullptr;

}  // namespace

MainLoop::MainLoop(Sch::Scheduler& scheduler, GameManager& gameManager)
    : mScheduler(scheduler), mGameManager(gameManager) {
  gMainLoop = this;
  Rnd::SetDrawCallback(OnDmaKick);
  Rnd::SetLoadCallback(OnBusyWait);
  TheProfiler[Profiler::kAppPredraw].name = "    app predraw";
  TheProfiler[Profiler::kAppDraw].name = "    app draw";
  TheProfiler[Profiler::kNetPoll].name = "    net poll";
  TheProfiler[Profiler::kAppBank].name = "    app bank";
}

MainLoop::~MainLoop() {
  gMainLoop = nullptr;
  Rnd::SetDrawCallback(nullptr);
}

MainLoop* MainLoop::Get() { return gMainLoop; }

void MainLoop::RunFrames() {
  mRunning = true;
  while (mRunning) Frame();
}

bool MainLoop::Frame() {
  GetTimeMs();  // so that the cycle counter cannot wrap unseen
  RndAsyncLoader::Poll();
  SndBankMovieService();
  mGameManager.Update();
  return true;
}

void MainLoop::OnDmaKick() {
  if (!gMainLoop) return;
  const int64_t nowMs = GetTimeMs();
  if (nowMs >= gMainLoop->mNearestMs) gMainLoop->Service(nowMs);
}

void MainLoop::OnBusyWait() {
  if (gMainLoop) gMainLoop->KeepMenusMoving(GetTimeMs());
}

// Each job moves its deadline before it runs, so that a job which draws does not start itself again.
void MainLoop::Service(int64_t nowMs) {
  if (nowMs >= mNextInputMs) TickGameManager(nowMs);
  if (nowMs >= mNextPollMs) PollScheduler(nowMs);
  // Updated only after both jobs, so a draw inside the input tick still passes the hook's test and
  // can run a due scheduler poll. The outer call then finds that deadline moved and skips it.
  mNearestMs = std::min(mNextInputMs, mNextPollMs);
}

void MainLoop::TickGameManager(int64_t nowMs) {
  // Counted from now, not from the old deadline: a tick due at 104 but reached at 111 is next due
  // at 115.
  mNextInputMs = nowMs + kJobPeriodMs;
  mGameManager.TimedUpdate();
}

void MainLoop::PollScheduler(int64_t nowMs) {
  mNextPollMs = nowMs + kJobPeriodMs;
  mScheduler.Poll();
  SoundDriverUpdate();
}

void MainLoop::KeepMenusMoving(int64_t nowMs) {
  if (nowMs - mLastBusyDrawMs < kBusyDrawPeriodMs) return;
  mLastBusyDrawMs = nowMs;
  // A load hook that fires inside DrawMenus finds the flag set and leaves; the outer call clears
  // it.
  if (std::exchange(mInBusyDraw, true)) return;
  mGameManager.DrawMenus();
  mInBusyDraw = false;
}
