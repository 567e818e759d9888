#pragma once

#include <vector>

#include "vorn/net/NetGame.h"
#include "vorn/profile/avatar/VornAppearance.h"

/// The session of the console that hosts: it admits or refuses joiners, keeps the authoritative player and status
/// tables, assigns tracks at launch, orders every console to load the level, decides when play starts, boots
/// players, answers clock requests with its own clock and streams a remix to the guests. Its client index is 0.
class NetGameHost : public NetGame {
 public:
  static constexpr int kStartWaitMs = 5000;
  static constexpr int kStartDelayMs = 500;
  static constexpr int kShareTimeoutMs = 5000;
  /// Join refusals.
  static constexpr int kDenyFull = 0;
  static constexpr int kDenyClosed = 1;

  NetGameHost(GameLink& client, const VornAppearance& appearance, const ConnectionInfo& info);

  void OnMsg(Message& message) override;
  void OnData(int sender, const uint8_t* data, int length) override;
  void OnHostLost() override {}
  void OnClientDropped(int client) override { DropClient(client); }
  void Connect() override;
  void OnGameConnected() override;
  using NetGame::SendPacket;
  void SendPacket(Packet& packet) override;
  void Launch() override;
  void Boot(int accountId) override;
  void ShareRemix(const ZuStr& title, bool shareOnly, const uint8_t* data, int length) override;
  void Update() override;
  int GetGameTime() const override;
  int GetRoundTrip() const override { return 0; }
  void ClearRemixMarks() override;
  void Reopen() override { mClosed = false; }

  void DropClient(int client);
  bool IsClosed() const { return mClosed; }
  bool IsSharing() const { return mSharing; }

 private:
  void OnJoinRequest(const PSJoinRequestPacket& request);
  void OnLoadLevel(const BSLoadLevelPacket& packet);
  void OnClientStatus(const CSClientStatusPacket& packet);
  void OnPlayerJoined(const SCPlayerJoinedPacket& packet);
  void OnReceivedRemix(const CSReceivedRemixPacket& packet);
  void Deny(int client, int reason);
  void SendStatusTable();
  void StepStartWait();
  void StepShare();

  VornAppearance mAppearance;
  std::vector<int> mWaiting;
  const uint8_t* mSharePos = nullptr;
  int mShareSize = 0;
  int mShareRemaining = 0;
  bool mSharing = false;
  int mLastPieceTime = 0;
  bool mClosed = false;
  int mStartWaitSince = 0;
};
