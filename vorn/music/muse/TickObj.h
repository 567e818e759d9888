#pragma once

// Lists that are kept in order of tick, and tick arithmetic that stays finite.

#include <algorithm>
#include <vector>

#include "vorn/core/time/Tick.h"

constexpr Sch::Tick ClampTick(int64_t tick) {
  return static_cast<int32_t>(std::clamp<int64_t>(tick, -Sch::Tick::kMaxFinite, Sch::Tick::kMaxFinite));
}
constexpr Sch::Tick AddTicks(int64_t a, int64_t b) { return ClampTick(a + b); }

template <class T>
struct TickObj {
  Sch::Tick tick;
  T value;
};

/// The first entry at or after a tick, and the first after it.
auto FirstAtOrAfter(auto& list, int tick) {
  return std::partition_point(list.begin(), list.end(), [=](const auto& entry) { return entry.tick < tick; });
}
auto FirstAfter(auto& list, int tick) {
  return std::partition_point(list.begin(), list.end(), [=](const auto& entry) { return entry.tick <= tick; });
}

/// Null when there is none.
template <class T>
const TickObj<T>* LastAtOrBefore(const std::vector<TickObj<T>>& list, Sch::Tick tick) {
  const auto after = FirstAfter(list, tick);
  return after == list.begin() ? nullptr : &after[-1];
}

template <class T>
void InsertAfterEqual(std::vector<TickObj<T>>& list, Sch::Tick tick, T value) {
  list.insert(FirstAfter(list, tick), {tick, std::move(value)});
}

/// Replaces what is at that tick.
template <class T>
void SetAtTick(std::vector<TickObj<T>>& list, Sch::Tick tick, T value) {
  list.insert(list.erase(FirstAtOrAfter(list, tick), FirstAfter(list, tick)), {tick, std::move(value)});
}
