#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "vorn/core/ZuStr.h"

/// Connects named output channels to targets: "console", nowhere ("off" and "debug"), or a file of any other name.
/// Names ignore case.
class SpewRouter {
 public:
  static SpewRouter& Get();
  static void Register(std::ostream** stream, const char* sourceFile) { Get().AddChannel(stream, sourceFile); }

  /// Names a channel after `sourceFile` without its extension and whatever precedes its last backslash, in lower case.
  /// `*stream` is set whenever the channel is connected.
  void AddChannel(std::ostream** stream, const char* sourceFile);
  void Connect(const ZuStr& channelName, const ZuStr& targetName);
  /// One line a channel: its name and its target's.
  void Print(std::ostream& out) const;

 private:
  struct Target {
    std::ostream* stream = nullptr;
    std::unique_ptr<std::ostream> file;
  };
  struct Channel {
    ZuStr name;
    std::ostream** stream;
    ZuStr target;
  };

  static Target CreateTarget(const ZuStr& name);

  std::map<ZuStr, Target> mTargets;
  std::vector<Channel> mChannels;
};
