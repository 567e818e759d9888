#pragma once

#include <vector>

#include "vorn/net/NetGame.h"

/// The session of a guest. After the host accepts the join it measures its game clock against the host's, mirrors
/// the host's player and status tables, passes the launch, load and boot orders on to the game manager and
/// receives a shared remix. Only the host (client index 0) gives orders; what others send in its name is dropped.
class NetGameJoin : public NetGame {
 public:
  enum class Sync { None = 0, Synchronising = 1, Synchronised = 2 };

  static constexpr int kSyncLimitMs = 5000;
  static constexpr int kRequestEvery = 16;
  static constexpr int kMinSamples = 5;
  static constexpr int kHostClient = 0;

  NetGameJoin(GameLink& client, const ConnectionInfo& info);

  void OnMsg(Message& message) override;
  void OnData(int sender, const uint8_t* data, int length) override;
  void OnHostLost() override;
  void Connect() override;
  void Disconnect() override;
  using NetGame::SendPacket;
  void SendPacket(Packet& packet) override;
  void Update() override;
  int GetGameTime() const override;
  int GetRoundTrip() const override { return mRoundTrip; }

  Sync GetSync() const { return mSync; }
  int GetClockOffset() const { return mOffset; }

 private:
  struct Sample {
    int roundTrip = 0;
    int offset = 0;
  };

  void OnJoinAccept(const SPJoinAcceptPacket& packet);
  void OnPlayerJoined(const SCPlayerJoinedPacket& packet);
  void OnAllClientsStatus(const SCAllClientsStatusPacket& packet);
  void OnAllPlayersInfo(const SCAllPlayersInfoPacket& packet);
  void OnClientDroppedPacket(const ClientDroppedPacket& packet);
  void OnTime(const TimePacket& packet);
  void OnShareBegin(const SCRemixSharingBeginPacket& packet);
  void OnSharePiece(const SCRemixStreamPacket& packet);
  void ComputeOffset();
  void StepClock();
  void CheckSync();

  Sync mSync = Sync::None;
  int mSyncStart = 0;
  bool mAwaitingAnswer = true;
  int mCountdown = 0;
  int mOffset = 0;
  int mRoundTrip = 0;
  std::vector<int> mUnheard;
  std::vector<Sample> mSamples;
  bool mReceiving = false;
  int mReceived = 0;
  int mExpected = 0;
};
