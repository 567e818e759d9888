#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace host {

/// Asks the sound server, five times a second, how much of this process's sound it holds that has not yet been heard:
/// its buffer for the stream and its own latency behind it. A connection of its own, beside the window library's, on
/// a thread of its own.
class ServerLatency {
 public:
  /// How much of the sound handed to the server the caller counts as not yet sounded, asked on the connection's thread
  /// as each answer comes.
  using Counted = std::function<std::chrono::nanoseconds()>;

  /// Null where there is no such server to ask.
  static std::unique_ptr<ServerLatency> Connect(Counted counted);
  ServerLatency(const ServerLatency&) = delete;
  ServerLatency& operator=(const ServerLatency&) = delete;
  ~ServerLatency();

  /// How much longer the sound takes to be heard than the caller counts: the middle of the last few answers. None until
  /// the server has answered for a stream of this process.
  std::optional<std::chrono::nanoseconds> Lag() const;

 private:
  struct Parts;
  explicit ServerLatency(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> mParts;
};

}  // namespace host
