#pragma once

#include <memory>
#include <vector>

#include "vorn/core/msg/Message.h"
#include "vorn/core/msg/MsgSink.h"

namespace test {

/// Copies of the messages something was given, in order, to look up by class.
struct MessageLog {
  void Keep(const Message& message) { all.push_back(message.Clone()); }

  template <class T>
  std::vector<const T*> Of() const {
    std::vector<const T*> found;
    for (const auto& message : all) {
      if (const T* typed = message->As<T>()) found.push_back(typed);
    }
    return found;
  }
  /// The latest, or null.
  template <class T>
  const T* Last() const {
    const auto found = Of<T>();
    return found.empty() ? nullptr : found.back();
  }

  std::vector<std::unique_ptr<Message>> all;
};

/// A sink that keeps what it hears.
struct Recorder : MsgSink, MessageLog {
  void OnMsg(Message& message) override { Keep(message); }
};

}  // namespace test
