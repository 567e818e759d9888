#pragma once

#include <vector>

#include "vorn/core/msg/MsgSink.h"

/// A sender of messages. It borrows its sinks.
class MsgSource {
 public:
  virtual ~MsgSource() = default;

  /// A sink is listed once, however often it is added.
  virtual void AddSink(MsgSink* sink);
  virtual void RemoveSink(MsgSink* sink) { std::erase(mSinks, sink); }
  void RemoveAllSinks() { mSinks.clear(); }

  /// Delivers to each sink, in the order of adding, before it returns. Handlers may change the list: a sink that is
  /// added gets the message too, and one that removes itself makes its successor miss it.
  void Send(Message& message);
  void Send(Message&& message) { Send(message); }

 private:
  std::vector<MsgSink*> mSinks;
};
