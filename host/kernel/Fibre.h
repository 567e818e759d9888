#pragma once

#include <ucontext.h>

#include <cstddef>

namespace host {

/// A stack and a place to go on from. Destroying a suspended fibre abandons its frames without unwinding them.
class Fibre {
 public:
  /// Stands for the code that is running now, on the process's own stack.
  Fibre() = default;
  /// Begins in `entry`, which must not return, when it is first switched to.
  explicit Fibre(void (*entry)());
  Fibre(const Fibre&) = delete;
  Fibre& operator=(const Fibre&) = delete;
  ~Fibre();

  /// Suspends this fibre, which must be the running one, until another switches back to it.
  void SwitchTo(Fibre& next);

  /// Tells that the code on this fibre has come back from everything it called, so that what its frames held is
  /// gone: destroying it abandons nothing.
  void Finish() { mFinished = true; }

 private:
  /// The C++ runtime's per-thread record of exceptions being handled, of which each fibre needs its own.
  struct ExceptionState {
    void* caught = nullptr;
    unsigned uncaught = 0;
  };

  static void Begin();
  void Arrive();

  ucontext_t mContext{};
  void (*mEntry)() = nullptr;
  std::byte* mMapping = nullptr;
  const void* mStackBottom = nullptr;
  size_t mStackSize = 0;
  const void* mDeepestFrame = nullptr;
  bool mFinished = false;
  void* mSanitizerStack = nullptr;
  ExceptionState mExceptions;
};

}  // namespace host
