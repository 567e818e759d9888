/*
 * Keeps a list of channels and a map of targets, and joins them by writing a target's stream into
 * the pointer that the channel was registered with. A target is created on first use and then
 * shared, so two channels sent to one file write through the same stream. Channels must be added
 * before they are connected.
 */
#include "vorn/core/SpewRouter.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/stream/TextFileStream.h"

SpewRouter& SpewRouter::Get() {
  static SpewRouter router;
  return router;
}

void SpewRouter::AddChannel(std::ostream** stream, const char* sourceFile) {
  ZuStr name = sourceFile;
  if (const int dot = name.RFind('.'); dot != ZuStr::kNotFound) name.Truncate(dot);
  name.Erase(0, name.RFind('\\') + 1);
  mChannels.push_back({name.Lower(), stream});
}

SpewRouter::Target SpewRouter::CreateTarget(const ZuStr& name) {
  if (name == "off" || name == "debug") return {};
  if (name == "console") return {&ConsoleStream()};
  auto file = std::make_unique<TextFileStream>(name);
  // Braced values are evaluated left to right, so the raw pointer is read before the move empties
  // `file`.
  return {file.get(), std::move(file)};
}

void SpewRouter::Connect(const ZuStr& channelName, const ZuStr& targetName) {
  const ZuStr target = targetName.Lower();
  // This comes before the channel is looked up, so an unknown channel name still creates the
  // target.
  if (!mTargets.contains(target)) mTargets.emplace(target, CreateTarget(target));

  const auto channel = std::ranges::find(mChannels, channelName.Lower(), &Channel::name);
  if (channel == mChannels.end()) return;
  *channel->stream = mTargets.at(target).stream;
  channel->target = target;
}

void SpewRouter::Print(std::ostream& out) const {
  for (const Channel& channel : mChannels) {
    out << channel.name;
    if (!channel.target.Empty()) out << ' ' << channel.target;
    out << '\n';
  }
}
