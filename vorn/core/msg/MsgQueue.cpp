/*
 * Sends the queued clones in order and frees each after delivery; the list is swapped out first,
 * so what handlers queue meanwhile waits for the next flush.
 */
#include "vorn/core/msg/MsgQueue.h"

#include <utility>

void MsgQueue::Flush() {
  if (std::exchange(mFlushing, true)) return;
  for (std::unique_ptr<Message>& message : std::exchange(mWaiting, {})) {
    Send(*message);
    message.reset();
  }
  mFlushing = false;
}
