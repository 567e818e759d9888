#pragma once

#include <deque>
#include <functional>

#include "host/kernel/Clock.h"

namespace host {

/// The wire between the two processors, which DMA, commands and remote calls share. Everything arrives in order.
class Link {
 public:
  static constexpr Time kLatency = std::chrono::microseconds(50);

  /// Has `arrive` run as an event, and returns the message's number, which counts from 1.
  uint32_t Send(std::function<void()> arrive);
  bool Arrived(uint32_t number) const { return number <= mSent - mInFlight.size(); }
  size_t InFlight() const { return mInFlight.size(); }

  /// What is on its way is lost.
  void OnIopReboot();

 private:
  struct Message {
    Time due;
    std::function<void()> arrive;
  };

  void AwaitFirst();

  std::deque<Message> mInFlight;
  Event mArrival;
  uint32_t mSent = 0;
};

}  // namespace host
