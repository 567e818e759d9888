#pragma once

#include <memory>

#include "vorn/core/app/ServerFile.h"
#include "vorn/core/time/Tick.h"

class GameManager;
class GrooveWorld;
class IOBPreallocMemStream;
class LevelData;
class NetManager;
class PlayMap;
class MainLoop;
class MetaGameWorld;
class MsgSink;
class Synth;
namespace Sch {
class Clock;
class Scheduler;
class TickClock;
}  // namespace Sch

/// The program's singletons. They exist from `Create` to `Destroy`; outside that span the accessors answer null.
class Globals {
 public:
  Globals();
  virtual ~Globals();

  virtual int Run() = 0;
  virtual int ExitInstance() = 0;

  /// Without a game manager there is no main loop either. It is made by a function, because its constructor may use
  /// the scheduler, the timer and the script sink.
  using GameManagerFactory = std::unique_ptr<GameManager> (*)();
  void Create(GameManagerFactory createGameManager = nullptr);
  void Destroy();

  /// Returns when `StopMainLoop` has been called and the frame has ended.
  void RunMainLoop();
  void StopMainLoop();

  GameManager* GetGameManager() const { return mGameManager.get(); }
  /// What the game manager and its running world hold. Without a world these answer null, and the game's tempo
  /// is the default one.
  GrooveWorld* GetWorld() const;
  MetaGameWorld* GetMetaGameWorld() const;
  Sch::TickClock* GetGameClock() const;
  /// The game clock's tick; 0 without a game.
  Sch::Tick GetGameTick() const;
  LevelData* GetLevelData() const;
  PlayMap* GetPlayMap() const;
  NetManager* GetNetManager() const;
  int GetPlayMode() const;
  int GetGameKind() const;
  int GetJukeboxMode() const;
  /// Microseconds per beat of the game clock at tick 0.
  int GetTempo() const;
  Synth* GetSynth() const { return mSynth.get(); }
  Sch::Scheduler* GetScheduler() const { return mScheduler.get(); }
  /// A clock that runs with the scheduler's time.
  Sch::Clock* GetTimer() const { return mTimer.get(); }
  /// Runs the statement of each `ScriptMsg` it receives.
  MsgSink* GetScriptSink() const { return mScriptSink.get(); }

  /// The scratch stream for saves and shared remixes.
  IOBPreallocMemStream* GetMemStream() const { return mMemStream.get(); }
  /// The same, emptied.
  IOBPreallocMemStream* ResetMemStream();

  const ZuStr& GetServerAddress() const { return mServer.address; }
  int GetServerPort() const { return mServer.port; }

 private:
  void ReadServerFile();
  void CreateSynth();

  std::unique_ptr<IOBPreallocMemStream> mMemStream;
  std::unique_ptr<Sch::Scheduler> mScheduler;
  std::unique_ptr<Sch::Clock> mTimer;
  std::unique_ptr<MsgSink> mScriptSink;
  std::unique_ptr<Synth> mSynth;
  std::unique_ptr<GameManager> mGameManager;
  std::unique_ptr<MainLoop> mMainLoop;
  ServerEndpoint mServer;
};

/// The one application object.
Globals& TheApp();
