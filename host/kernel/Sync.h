#pragma once

// What threads wait on. Waking is allowed everywhere, also in events and interrupt handlers; waiting only in threads.
// The names appear in the message about a deadlock.

#include <climits>
#include <optional>
#include <string>

#include "host/kernel/Thread.h"

namespace host {

/// Threads waiting for something, first come first served. A device's blocking calls are built on it.
class WaitQueue {
 public:
  explicit WaitQueue(std::string name) : mName(std::move(name)) {}
  WaitQueue(const WaitQueue&) = delete;
  WaitQueue& operator=(const WaitQueue&) = delete;
  /// The waiters get WaitResult::Deleted.
  ~WaitQueue();

  WaitResult Wait(std::optional<Time> timeout = std::nullopt);

  /// Waits, if need be, until `done()` holds after a wake.
  template <class Predicate>
  WaitResult WaitUntil(Predicate done) {
    WaitResult result = WaitResult::Ok;
    while (result == WaitResult::Ok && !done()) result = Wait();
    return result;
  }

  /// False when nobody waits.
  bool WakeOne();
  void WakeAll();

  const std::string& Name() const { return mName; }

 private:
  std::string mName;
};

class Semaphore {
 public:
  explicit Semaphore(std::string name, int count = 0, int maximum = INT_MAX)
      : mWaiters(std::move(name)), mCount(count), mMaximum(maximum) {}

  WaitResult Wait();
  /// Takes one if there is one. A polling call when there is none.
  bool TryWait();
  /// False when the count is at its maximum already.
  bool Signal();
  int Count() const { return mCount; }

 private:
  WaitQueue mWaiters;
  int mCount;
  int mMaximum;
};

/// 32 bits that threads can wait for.
class EventFlag {
 public:
  enum class Match { All, Any };
  enum class Then { Keep, Clear };
  struct Outcome {
    WaitResult result;
    uint32_t bits;  ///< the whole pattern, before any clearing
  };

  explicit EventFlag(std::string name, uint32_t bits = 0) : mWaiters(std::move(name)), mBits(bits) {}

  void Set(uint32_t bits);
  void Clear(uint32_t bits) { mBits &= ~bits; }
  uint32_t Bits() const { return mBits; }
  /// Then::Clear clears all 32 bits.
  Outcome Wait(uint32_t bits, Match match, Then then);

 private:
  WaitQueue mWaiters;
  uint32_t mBits;
};

}  // namespace host
