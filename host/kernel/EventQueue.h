#pragma once

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "host/kernel/Clock.h"

namespace host {

/// Actions ordered by time, and among equal times by when they were added.
class EventQueue {
 public:
  /// Never 0, and never used twice.
  using Id = uint64_t;
  using Action = std::function<void()>;

  /// A positive `period` makes it repeat.
  Id Add(Time when, Time period, Action action);
  void Remove(Id id);
  bool Contains(Id id) const { return mTimes.contains(id); }
  void Clear();

  /// Time::max() when there is nothing.
  Time NextTime() const { return mEntries.empty() ? Time::max() : mEntries.begin()->first.first; }
  /// Takes the first action off the queue, or moves it on by its period.
  std::shared_ptr<Action> TakeNext();
  bool OnlyRepeating() const { return mOnceCount == 0; }

 private:
  struct Entry {
    Time period;
    std::shared_ptr<Action> action;
  };

  std::map<std::pair<Time, Id>, Entry> mEntries;
  std::unordered_map<Id, Time> mTimes;
  size_t mOnceCount = 0;
  Id mLastId = 0;
};

}  // namespace host
