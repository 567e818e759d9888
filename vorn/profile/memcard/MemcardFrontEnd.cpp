/*
 * Turns each card request into a task object in a list and works through the list one task at a
 * time. The request methods only queue; Update, called once a frame, starts the head task and
 * polls the device, whose replies drive that task until it is done. The next Update then removes
 * it and starts its successor.
 */
#include "vorn/profile/memcard/MemcardFrontEnd.h"

#include "host/base/Sanitizer.h"
#include "vorn/profile/memcard/CardStateTasks.h"
#include "vorn/profile/memcard/ProfileTasks.h"
#include "vorn/profile/memcard/RemixTasks.h"

namespace {
std::unique_ptr<MemcardFrontEnd> gFrontEnd;
}  // namespace

// After Destroy the next call builds a new front end, with an empty queue, no user and ids from 1
// again.
MemcardFrontEnd& MemcardFrontEnd::Get() {
  if (!gFrontEnd) gFrontEnd = std::make_unique<MemcardFrontEnd>(std::make_unique<MemcardDZ2>());
  return *gFrontEnd;
}

void MemcardFrontEnd::Destroy() { gFrontEnd.reset(); }

MemcardFrontEnd::MemcardFrontEnd(std::unique_ptr<Memcard> device) : mpDevice(std::move(device)) {}

MemcardFrontEnd::~MemcardFrontEnd() {
  // The device goes first, and the tasks still queued are given up without being destroyed, as its operations are.
  mpDevice.reset();
  for (std::unique_ptr<MemcardTask>& task : mTasks) host::Abandon(task.release());
}

void MemcardFrontEnd::Update() {
  if (!mTasks.empty()) {
    // A finished task is removed here and not when it reports, so it still exists while its user
    // is being called, and the user may queue another request from that call.
    if (mTasks.front()->GetState() == MemcardTask::State::Done) {
      mTasks.pop_front();
      // The list has no front to look at once the last task is gone.
      if (mTasks.empty()) return;
    }
    // Only a queued task is started; Start moves it on to Running, so later frames leave it alone.
    // If A is done and B queued, one call removes A, starts B and polls.
    if (mTasks.front()->GetState() == MemcardTask::State::Queued) mTasks.front()->Start();
  }
  mpDevice->Poll();
}

template <class T, class... Args>
void MemcardFrontEnd::Queue(Args&&... args) {
  // Callers pass mRequestCount + 1, worked out before this line runs: with a count of 4 the task
  // gets id 5 and the count becomes 5.
  ++mRequestCount;
  // The user is fixed here, so a later SetUser does not redirect tasks already queued.
  mTasks.push_back(std::make_unique<T>(mpUser, mpDevice.get(), std::forward<Args>(args)...));
}

void MemcardFrontEnd::GetConnectState(int portCode) { Queue<GetConnectStateMCT>(portCode, mRequestCount + 1); }

void MemcardFrontEnd::GetAllConnectStates(std::vector<MemcardState>& states) {
  Queue<GetAllConnectStatesMCT>(mRequestCount + 1, states);
}

void MemcardFrontEnd::MinimumSaveSpace(int portCode) { Queue<MinimumSaveSpaceMCT>(portCode, mRequestCount + 1); }

void MemcardFrontEnd::FormatCard(int portCode) { Queue<FormatCardMCT>(portCode, mRequestCount + 1); }

void MemcardFrontEnd::UnformatCard(int portCode) { Queue<FormatCardMCT>(portCode, mRequestCount + 1, true); }

void MemcardFrontEnd::SavePersonas(int portCode, const std::vector<std::unique_ptr<MetPersonaData>>& personas) {
  Queue<SavePersonasMCT>(portCode, mRequestCount + 1, personas);
}

void MemcardFrontEnd::SaveGlobalSettings(int portCode, const GlobalSettings& settings) {
  Queue<SaveGlobalSettingsMCT>(portCode, mRequestCount + 1, settings);
}

void MemcardFrontEnd::SaveJukeboxPlayList(int portCode, const JukeboxPlayList& playlist, int number) {
  Queue<SaveJukeboxPlayListMCT>(portCode, mRequestCount + 1, playlist, number);
}

// The list is filled only when the task's turn comes, so it has to stay alive until the user hears
// the result. The other loads and ListRemixes work the same way on what the caller hands in.
void MemcardFrontEnd::LoadPersonas(int portCode, std::vector<std::unique_ptr<MetPersonaData>>& personas) {
  Queue<LoadPersonasMCT>(portCode, mRequestCount + 1, personas);
}

void MemcardFrontEnd::LoadGlobalSettings(int portCode, GlobalSettings& settings) {
  Queue<LoadGlobalSettingsMCT>(portCode, mRequestCount + 1, settings);
}

void MemcardFrontEnd::LoadJukeboxPlayList(int portCode, JukeboxPlayList& playlist, int number) {
  Queue<LoadJukeboxPlayListMCT>(portCode, mRequestCount + 1, playlist, number);
}

void MemcardFrontEnd::SaveRemix(int portCode, const ZuStr& remixName, const std::vector<VornAppearance>& creators,
                                const ZuStr& levelName, int albumNumber) {
  Queue<SaveRemixMCT>(portCode, mRequestCount + 1, remixName, creators, levelName, albumNumber);
}

void MemcardFrontEnd::LoadRemix(int portCode, const ZuStr& remixName, const ZuStr& levelName) {
  Queue<LoadRemixMCT>(portCode, mRequestCount + 1, remixName, levelName);
}

void MemcardFrontEnd::DeleteRemix(int portCode, const ZuStr& remixName) {
  Queue<DeleteRemixMCT>(portCode, mRequestCount + 1, remixName);
}

void MemcardFrontEnd::ListRemixes(int portCode, std::vector<RemixInfo>& remixes) {
  Queue<ListRemixesMCT>(portCode, mRequestCount + 1, remixes);
}
