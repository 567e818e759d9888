#pragma once

#include "vorn/core/Attachment.h"
#include "vorn/core/ZuStr.h"

/// Work that is done a step at a time. Active tasks take turns in `RunNext`, whose list holds a reference to each.
/// The operations that change the state answer false, and change nothing, when the change is refused.
class Task : public virtual Attachment {
 public:
  enum class State { Stopped = 0, Active = 1, Suspended = 2, Dead = 3 };

  Task() = default;
  Task(const Task&) = delete;
  ~Task() override;
  /// Stops this task; nothing is copied.
  Task& operator=(const Task& other);

  /// With `runNow` the task runs to its end at once instead of joining the list; one that is in the list already stays
  /// there. A dead task stays dead.
  bool Activate(bool runNow = false);
  bool Suspend();
  bool Stop() { return Leave(State::Stopped); }
  bool Kill() { return Leave(State::Dead); }

  State GetState() const { return mState; }
  bool IsAlive() const { return mState == State::Active || mState == State::Suspended; }
  virtual ZuStr Name() const = 0;

  /// Runs one step of the task whose turn it is. False when no task is left.
  static bool RunNext();

 protected:
  /// One step; false when the task has finished.
  virtual bool Run() = 0;
  /// Follows each step that did not finish the task, unless `SkipAfterStep` says otherwise.
  virtual float AfterStep() = 0;
  virtual bool SkipAfterStep() { return false; }
  /// False refuses the change, except when the task has finished.
  virtual bool OnStateChange(State /*from*/, State /*to*/) { return true; }

 private:
  bool Leave(State state);
  void Finish();
  /// Gives up the list's reference, which may be the last.
  void Unlist();

  State mState = State::Stopped;
};
