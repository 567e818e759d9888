/*
 * Gives tests a whole game manager with no game behind it: most calls do nothing or return a fixed
 * answer, and the worlds, input poller and network manager are null. A little state is real. The
 * parameter and play mode setters write public members that the getters read back, and posted
 * messages are copied into a list, so a test can prepare or inspect the manager through its
 * members as well as its methods.
 */
#pragma once

#include <memory>
#include <vector>

#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/stats/GameStats.h"
#include "vorn/profile/avatar/MetPersonaData.h"

namespace test {

/// A game manager that does nothing; tests override what they watch.
struct QuietGameManager : GameManager {
  void OnMsg(Message&) override {}
  void Update() override {}
  void PollInput(Sch::Time) override {}
  void DrawMenus() override {}
  void StartGame() override {}
  void StartRecording() override {}
  void StartPlayback(const ZuStr&, bool) override {}
  int GetLastResult() const override { return 1; }
  void AddPersona(const MetPersonaData&) override {}
  // Adding and clearing personas leave this list alone, so it holds just what a test puts into
  // `personas` itself.
  const std::vector<std::unique_ptr<MetPersonaData>>& GetPersonas() const override { return personas; }
  void ClearPersonas() override {}
  void CreateMetaGameWorld() override {}
  GrooveWorld* GetWorld() const override { return nullptr; }
  MetaGameWorld* GetMetaGameWorld() const override { return nullptr; }
  InputPoller* GetInputPoller() const override { return nullptr; }
  NetManager* GetNetManager() const override { return nullptr; }
  GameStats* GetGameStats() override { return &stats; }
  void SetNetOption(int) override {}
  void Save(OBStream&) const override {}
  bool Load(IBStream&) override { return false; }
  void LoadNetConfig() override {}
  void ConnectInternet(int) override {}
  void CreateNetManager(const ZuStr&) override {}
  void LeaveNetwork() override {}
  void ReportJoined() override {}
  void EnterNetGame(bool) override {}
  void DestroyWorld() override {}
  void SendLoadLevel() override {}
  void StartRemixSharing() override {}
  void StartNetLaunch() override {}
  void LaunchNetGame() override {}
  bool IsPlayingBack() const override { return false; }
  void SetPlayMode(int mode) override { playMode = mode; }
  int GetPlayMode() const override { return playMode; }
  // Points at the manager's own parameters, which the difficulty and kind accessors share, so a
  // write through it shows in `GetDifficulty` at once.
  GameParams* GetGameParams() override { return &params; }
  int GetChangeCount() const override { return 0; }
  // Replaces the whole set: an earlier `SetDifficulty(2)` is lost unless `p` carries it.
  void SetGameParams(const GameParams& p) override { params = p; }
  void ForwardHostUpdate() override {}
  void SetDifficulty(int d) override { params.difficulty = d; }
  void SetGameKind(int k) override { params.kind = k; }
  int GetDifficulty() const override { return params.difficulty; }
  int GetGameKind() const override { return params.kind; }
  bool IsNetHost() const override { return false; }
  void RequestNetExit() override {}
  // Keeps a clone, as the caller's message may be gone when the test looks; nothing is delivered.
  void PostMsg(const Message& message) override { posted.push_back(message.Clone()); }
  void SetMenusActive(bool) override {}
  void QuitApplication() override {}

  std::vector<std::unique_ptr<MetPersonaData>> personas;
  std::vector<std::unique_ptr<Message>> posted;
  GameStats stats;
  GameParams params;
  int playMode = 0;
};

}  // namespace test
