/*
 * Answers the network manager's interface as if no network game existed: actions are ignored, the
 * message ends are null, and the numbers are zero. A test derives from it and overrides the calls
 * it cares about.
 */
#pragma once

#include <vector>

#include "vorn/net/NetManager.h"

namespace test {

/// A network manager that does nothing and holds no game: fakes override what their test looks at.
class StubNetManager : public NetManager {
 public:
  void OnMsg(Message&) override {}
  void Shutdown() override {}
  void Update() override {}
  void StartRemixSharing() override {}
  void EndOfGame() override {}
  MsgSink* GameOutput() override { return nullptr; }
  MsgSource* GameInput() override { return nullptr; }
  bool HasNetGame() const override { return false; }
  void ReportLevelLoaded(int) override {}
  void SetOption(int) override {}
  void SetGameParams(const GameParams&) override {}
  void ForwardHostUpdate() override {}
  // The interface returns a reference, so the empty list has to be a member that lives as long as
  // the manager.
  const std::vector<NetPlayerEntry>& GetPlayers() const override { return mNoPlayers; }
  int GetMyPlayerId() const override { return 0; }
  int GetLocalLobbyValue() const override { return 0; }
  void Host() override {}
  void Join() override {}
  void WorldDestroyed() override {}
  void SetClientStatus(ClientStatus) override {}
  int GetGameClockMs() const override { return 0; }
  bool IsHost() const override { return false; }

 private:
  std::vector<NetPlayerEntry> mNoPlayers;
};

}  // namespace test
