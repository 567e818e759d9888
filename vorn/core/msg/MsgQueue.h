#pragma once

#include "vorn/core/msg/MsgSource.h"

/// Keeps copies of what it receives and sends them on when it is flushed. No answer comes back through it.
class MsgQueue : public MsgSource, public MsgSink {
 public:
  void OnMsg(Message& message) override { mWaiting.push_back(message.Clone()); }

  /// Sends what was queued before the call, oldest first. From inside its own flush it does nothing.
  void Flush();

 private:
  std::vector<std::unique_ptr<Message>> mWaiting;
  bool mFlushing = false;
};
