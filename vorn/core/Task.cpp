#include "vorn/core/Task.h"

#include <list>

#include "vorn/core/Console.h"

namespace {

/// In the order of their turns. Never destroyed, because a static task may outlive it otherwise.
std::list<Task*>& ActiveTasks() {
  static auto* const tasks = new std::list<Task*>;
  return *tasks;
}

}  // namespace

Task::~Task() {
  if (ActiveTasks().remove(this)) Trace("zu: destroying active task");
}

Task& Task::operator=(const Task& other) {
  if (this != &other) Stop();
  return *this;
}

bool Task::Activate(bool runNow) {
  if (mState == State::Dead) return false;
  if (mState == State::Active && !runNow) return true;
  if (mState != State::Active && !OnStateChange(mState, State::Active)) return false;

  mState = State::Active;
  if (runNow) {
    // A task that was in the list stays there, dead, until its next turn ends it.
    while (Run()) continue;
    OnStateChange(State::Active, State::Dead);
    mState = State::Dead;
  } else {
    ActiveTasks().push_back(this);
    AddRef();
  }
  return true;
}

bool Task::Suspend() { return IsAlive() && Leave(State::Suspended); }

bool Task::Leave(State state) {
  if (mState == state) return true;
  if (!OnStateChange(mState, state)) return false;
  mState = state;
  Unlist();
  return true;
}

void Task::Finish() {
  OnStateChange(State::Active, State::Dead);
  mState = State::Dead;
  Unlist();
}

void Task::Unlist() {
  if (ActiveTasks().remove(this)) Release();
}

bool Task::RunNext() {
  std::list<Task*>& tasks = ActiveTasks();
  if (tasks.empty()) return false;

  const RefPtr<Task> task = tasks.front();
  tasks.splice(tasks.end(), tasks, tasks.begin());
  if (!task->Run()) {
    task->Finish();
    return !tasks.empty();
  }
  if (!task->SkipAfterStep()) task->AfterStep();
  return true;
}
