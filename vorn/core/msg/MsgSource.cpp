/*
 * Delivers by index and rereads the size at each step, because a handler may change the list and
 * so invalidate iterators.
 */
#include "vorn/core/msg/MsgSource.h"

#include <algorithm>

void MsgSource::AddSink(MsgSink* sink) {
  if (std::ranges::find(mSinks, sink) == mSinks.end()) mSinks.push_back(sink);
}

void MsgSource::Send(Message& message) {
  for (size_t i = 0; i < mSinks.size(); ++i) mSinks[i]->Receive(message);
}
