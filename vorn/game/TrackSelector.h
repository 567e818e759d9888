#pragma once

#include <vector>

#include "vorn/core/msg/MsgSource.h"

class Player;
class TracksUpdatePacket;

/// Which of the 8 track positions each player is on, and its place in that track's queue (0 plays the track).
/// Every change is announced as a `TrackSelectMsg`; a silent selector (the network host's authority) announces
/// nothing and sends no packet.
class TrackSelector : public MsgSink, public MsgSource {
 public:
  static constexpr int kTrackCount = 8;
  static constexpr int kPollsBetweenUpdates = 30;

  struct Record {
    Player* player = nullptr;
    int track = -1;
    int order = 0;
    int tag = 0;
  };

  TrackSelector(const std::vector<Player*>& players, bool silent);

  bool SelectTrack(Player* player, int track, int tag);
  bool Bump(Player* player, int tag);
  void Rotate(Player* player, int delta);
  void SendTracksUpdate(bool bump);
  void Poll();
  /// Null for a player without a record.
  Record* FindRecord(const Player* player);
  const std::vector<Record>& Records() const { return mRecords; }

  void OnMsg(Message& message) override;

 private:
  void Announce(const Record& record, int tick);
  void AnnounceEmpty(int track, int tick);
  void Reconcile(const TracksUpdatePacket& packet);
  int Now() const;

  std::vector<Record> mRecords;
  bool mSilent;
  int mPollCount = 0;
  int mLastSend = 0;
};
