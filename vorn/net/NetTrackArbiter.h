#pragma once

#include <memory>
#include <vector>

#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/msg/MsgSource.h"

class Player;
class TrackSelector;

/// On the hosting console: the authority on every player's track. It applies the local players' changes a little
/// later and the guests' at once to a silent selector of its own, and publishes the table whenever it changes.
class NetTrackArbiter : public MsgSource, public MsgSink {
 public:
  /// Nanoseconds by which a local player's change is held back.
  static constexpr int64_t kLocalDelay = 30 * 1000000LL;

  explicit NetTrackArbiter(const std::vector<Player*>& players);
  NetTrackArbiter(const NetTrackArbiter&) = delete;
  NetTrackArbiter& operator=(const NetTrackArbiter&) = delete;
  ~NetTrackArbiter() override;

  void OnMsg(Message& message) override;
  /// Once per game update.
  void Poll();
  const TrackSelector& Selector() const { return *mSelector; }

 private:
  void Select(Player* player, int track, int tag);

  std::unique_ptr<TrackSelector> mSelector;
  /// Lets a held-back change that runs after the arbiter is gone do nothing.
  std::shared_ptr<NetTrackArbiter*> mSelf;
};
