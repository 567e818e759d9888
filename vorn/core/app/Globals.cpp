/*
 * Builds the program's long-lived objects, takes them down again and answers questions about the
 * running game. `Create` makes the scheduler and its clock first, then the game manager, then the
 * main loop that needs both scheduler and manager, and it has to run before `RunMainLoop` can run
 * a frame. The game lookups go through the game manager at each call and keep no copy, so they
 * follow a change of world by themselves.
 */
#include "vorn/core/app/Globals.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/MainLoop.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Clock.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/music/synth/Dz2HardSynth.h"
#include "vorn/script/ScriptEval.h"

namespace {

constexpr int kMemStreamSize = 100 * 1024;

class ScriptSink : public MsgSink {
 public:
  void OnMsg(Message& message) override {
    // Messages of other kinds are ignored.
    if (const auto* script = message.As<ScriptMsg>()) ScriptExecString(script->script);
  }
};

}  // namespace

Globals::Globals() = default;

// Defined here because destroying the `unique_ptr` members needs complete types, which the header
// only declares.
Globals::~Globals() = default;

void Globals::Create(GameManagerFactory createGameManager) {
  // Static storage keeps the 100 KB off the stack and outlasts the stream that is handed it.
  static uint8_t memStreamBuffer[kMemStreamSize];

  mScheduler = std::make_unique<Sch::Scheduler>();
  mTimer = std::make_unique<Sch::Clock>(*mScheduler);
  mTimer->StartAt(0);
  mScriptSink = std::make_unique<ScriptSink>();
  if (createGameManager) {
    // During the first `Create`, the accessors for the synth and the memory stream still answer
    // null while this runs.
    mGameManager = createGameManager();
    mMainLoop = std::make_unique<MainLoop>(*mScheduler, *mGameManager);
  }
  mMemStream = std::make_unique<IOBPreallocMemStream>(memStreamBuffer, kMemStreamSize);
  ReadServerFile();
  CreateSynth();
}

void Globals::CreateSynth() { mSynth = Dz2HardSynth::Create(); }

void Globals::Destroy() {
  if (mScheduler) mScheduler->Clear();
  // The main loop was made from the scheduler and the game manager, and the timer from the
  // scheduler, so each goes before what it was made from.
  mMainLoop.reset();
  mGameManager.reset();
  mSynth.reset();
  mScriptSink.reset();
  mTimer.reset();
  mScheduler.reset();
  mMemStream.reset();
}

void Globals::RunMainLoop() {
  if (mMainLoop) {
    mMainLoop->RunFrames();
  } else {
    Alert("There is no game manager, so no frame is run.");
  }
}

void Globals::StopMainLoop() {
  if (mMainLoop) mMainLoop->Quit();
}

IOBPreallocMemStream* Globals::ResetMemStream() {
  if (mMemStream) mMemStream->Reset();
  return mMemStream.get();
}

void Globals::ReadServerFile() {
  // A file that can't be loaded is parsed as empty text, so `mServer` is assigned either way.
  mServer = ParseServerFile(host::AsText(SysLoadFile("vorn/server.txt").value_or(host::Bytes())));
}

GrooveWorld* Globals::GetWorld() const { return mGameManager ? mGameManager->GetWorld() : nullptr; }

MetaGameWorld* Globals::GetMetaGameWorld() const { return mGameManager ? mGameManager->GetMetaGameWorld() : nullptr; }

Sch::TickClock* Globals::GetGameClock() const { return GetWorld() ? &GetWorld()->GetClock() : nullptr; }

Sch::Tick Globals::GetGameTick() const { return GetWorld() ? GetWorld()->GetClock().GetTick() : Sch::Tick{}; }

LevelData* Globals::GetLevelData() const { return GetWorld() ? GetWorld()->GetLevelData() : nullptr; }

PlayMap* Globals::GetPlayMap() const { return GetWorld() ? GetWorld()->GetPlayMap() : nullptr; }

NetManager* Globals::GetNetManager() const { return mGameManager ? mGameManager->GetNetManager() : nullptr; }

int Globals::GetPlayMode() const { return mGameManager ? mGameManager->GetPlayMode() : 0; }

int Globals::GetGameKind() const { return mGameManager ? mGameManager->GetGameKind() : 0; }

int Globals::GetJukeboxMode() const { return mGameManager ? mGameManager->GetGameParams()->jukeboxmode : 0; }

int Globals::GetTempo() const {
  const Sch::TickClock* clock = GetGameClock();
  return static_cast<int>(clock ? clock->GetTempoMap().GetTempo() : Sch::TempoMap::kDefaultTempo);
}
