/*
 * Each event sits in two maps that must change together: one ordered by time and id, whose front
 * is next, and one that leads from an id to its time and so to its key.
 */
#include "host/kernel/EventQueue.h"

namespace host {

EventQueue::Id EventQueue::Add(Time when, Time period, Action action) {
  const Id id = ++mLastId;
  mEntries.emplace(std::pair(when, id), Entry{period, std::make_shared<Action>(std::move(action))});
  mTimes.emplace(id, when);
  if (period <= Time::zero()) ++mOnceCount;
  return id;
}

void EventQueue::Remove(Id id) {
  const auto time = mTimes.extract(id);
  if (!time) return;
  // The action dies last, since what it owns may remove other events.
  const auto entry = mEntries.extract({time.mapped(), id});
  if (entry.mapped().period <= Time::zero()) --mOnceCount;
}

void EventQueue::Clear() {
  while (!mEntries.empty()) Remove(mEntries.begin()->first.second);
}

// The queue must not be empty. The shared pointer keeps an action alive even if it cancels its own
// event while it runs.
std::shared_ptr<EventQueue::Action> EventQueue::TakeNext() {
  const auto first = mEntries.begin();
  const Id id = first->first.second;
  const Entry entry = first->second;
  if (entry.period <= Time::zero()) {
    Remove(id);
  } else {
    auto node = mEntries.extract(first);
    // Both maps get the new time: 100 with a period of 50 becomes 150, under the same id.
    mTimes[id] = node.key().first += entry.period;
    mEntries.insert(std::move(node));
  }
  return entry.action;
}

}  // namespace host
