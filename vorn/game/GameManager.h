#pragma once

#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/time/Tick.h"

class GameParams;
class GameStats;
class GrooveWorld;
class IBStream;
class InputPoller;
class MetaGameWorld;
class MetPersonaData;
class NetManager;
class OBStream;

/// The one controller of games. Everything that starts, pauses, ends, records or replays a game, or reaches the
/// network manager, goes through it. Messages posted to it are handled at the start of the next frame, so that no
/// game is created or destroyed in the middle of another object's work.
class GameManager : public MsgSink {
 public:
  enum class NetState {
    None = 0,
    ManagerCreated = 2,
    Lobby = 3,
    Entering = 4,
    JoinRequested = 5,
    GameRoom = 6,
    Launching = 7,
    WaitingForStart = 8,
    Playing = 9,
  };

  ~GameManager() override = default;

  /// A whole frame: messages, worlds and renderers are updated, and the picture is drawn.
  virtual void Update() = 0;
  /// The input tick, every 4 ms and often from inside drawing. `next` is the scheduler time of the one after.
  virtual void PollInput(Sch::Time next) = 0;
  /// Keeps the menus moving while a load blocks the frame loop.
  virtual void DrawMenus() = 0;

  /// Run by the scheduled start of play.
  virtual void StartGame() = 0;
  /// Arms a recording of the next local games into "rec.bin".
  virtual void StartRecording() = 0;
  /// Rebuilds a recorded game from a file of the data folder.
  virtual void StartPlayback(const ZuStr& file, bool flag) = 0;
  virtual int GetLastResult() const = 0;

  virtual void AddPersona(const MetPersonaData& persona) = 0;
  virtual const std::vector<std::unique_ptr<MetPersonaData>>& GetPersonas() const = 0;
  virtual void ClearPersonas() = 0;

  virtual void CreateMetaGameWorld() = 0;
  virtual GrooveWorld* GetWorld() const = 0;
  virtual MetaGameWorld* GetMetaGameWorld() const = 0;
  virtual InputPoller* GetInputPoller() const = 0;
  virtual NetManager* GetNetManager() const = 0;
  virtual GameStats* GetGameStats() = 0;
  virtual void SetNetOption(int option) = 0;

  /// The manager's part of a recording's header.
  virtual void Save(OBStream& out) const = 0;
  /// Rebuilds the recorded game from a header. False when the header is damaged or the level is refused.
  virtual bool Load(IBStream& in) = 0;

  virtual void LoadNetConfig() = 0;
  virtual void ConnectInternet(int combination) = 0;
  virtual void CreateNetManager(const ZuStr& endpoint) = 0;
  virtual void LeaveNetwork() = 0;
  virtual void ReportJoined() = 0;
  virtual void EnterNetGame(bool host) = 0;
  virtual void DestroyWorld() = 0;
  virtual void SendLoadLevel() = 0;
  /// Does nothing.
  virtual void NoOp() {}
  virtual void StartRemixSharing() = 0;
  virtual void StartNetLaunch() = 0;
  virtual void LaunchNetGame() = 0;
  virtual bool IsPlayingBack() const = 0;

  virtual void SetPlayMode(int mode) = 0;
  virtual int GetPlayMode() const = 0;
  virtual GameParams* GetGameParams() = 0;
  virtual int GetChangeCount() const = 0;
  virtual void SetGameParams(const GameParams& params) = 0;
  virtual void ForwardHostUpdate() = 0;
  virtual void SetDifficulty(int difficulty) = 0;
  virtual void SetGameKind(int kind) = 0;
  virtual int GetDifficulty() const = 0;
  virtual int GetGameKind() const = 0;
  virtual bool IsNetHost() const = 0;
  virtual void RequestNetExit() = 0;
  /// Queues a copy, which is handled at the next frame.
  virtual void PostMsg(const Message& message) = 0;
  virtual void SetMenusActive(bool active) = 0;
  virtual void QuitApplication() = 0;
};
