/*
 * Delivers messages in sending order with one event, armed for the first in the queue; the next is
 * armed before a message runs, since that may send more.
 */
#include "host/sif/Link.h"

namespace host {

uint32_t Link::Send(std::function<void()> arrive) {
  mInFlight.push_back({Now() + kLatency, std::move(arrive)});
  if (mInFlight.size() == 1) AwaitFirst();
  return ++mSent;
}

void Link::AwaitFirst() {
  mArrival.At(mInFlight.front().due, [this] {
    const Message message = std::move(mInFlight.front());
    mInFlight.pop_front();
    if (!mInFlight.empty()) AwaitFirst();
    message.arrive();
  });
}

void Link::OnIopReboot() {
  mArrival.Cancel();
  mInFlight.clear();
}

}  // namespace host
