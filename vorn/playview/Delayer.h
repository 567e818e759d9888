#pragma once

#include "vorn/core/msg/MsgSource.h"

/// The path of messages from the running game to the play view: it passes on what it receives to its sinks.
class Delayer : public MsgSink, public MsgSource {
 public:
  void OnMsg(Message& message) override { Send(message); }
};
