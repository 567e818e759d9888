// Commands that give scripts control over music time.

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/script/ScriptSong.h"
#include "vorn/script/ZuModule.h"

namespace {

/// A statement that runs when it is due. It is never recorded.
class ScriptCmd : public Sch::Command {
 public:
  explicit ScriptCmd(ZuStr script) : mScript(std::move(script)) {}
  void Execute() override { TheApp().GetScriptSink()->Receive(ScriptMsg(mScript)); }

 private:
  ZuStr mScript;
};

ScriptSong& Song() {
  if (!ScriptSong::Current()) RaiseRuntimeError("no game is running");
  return *ScriptSong::Current();
}

Timer& MusicTimer() {
  if (!TheApp().GetScheduler()) RaiseRuntimeError("the scheduler does not exist yet");
  return TheApp().GetScheduler()->GetTimer();
}

ZuResult Tempo(const ZuArgs& args) {
  Sch::TickClock& clock = Song().GetClock();
  if (args.Count() == 1) return static_cast<int>(clock.GetTempoMap().GetTempo());
  // The tempo is an unsigned word, so a negative number is a very slow beat. A beat of no time is refused: no tick
  // could be read under it.
  const auto tempo = static_cast<uint32_t>(args.Int(1));
  if (!clock.GetTempoMap().SetTempo(tempo, clock.GetTick())) RaiseTypeError("requires a tempo above 0");
  return {};
}

ZuResult Clock(const ZuArgs& args) {
  if (args.Count() == 0) RaiseTypeError("requires 1st arg: pause, start, step, tempo, tick");
  const ZuStr action = args.String(0);
  if (action == "tempo") return Tempo(args);
  if (action == "tick") return static_cast<int>(Song().GetClock().GetTick());
  if (action == "song_bar") return Song().NormalizeBar(Song().GetClock().GetTick() / Sch::kTicksPerBar);

  if (action == "pause") {
    MusicTimer().Stop();
  } else if (action == "start") {
    MusicTimer().Start();
  } else if (action == "step") {
    args.Require(2, "requires 2nd arg: milliseconds");
    MusicTimer().Step(args.Int(1));
  } else {
    RaiseTypeError("requires 1st arg: pause, start, step, tempo, tick, song_bar");
  }
  return {};
}

int PostScript(int tick, const ZuStr& script) {
  Sch::CmdID id;
  Song().GetClock().PostAtTickWithId(MakeRef<ScriptCmd>(script), tick, id);
  return id.value;
}

void CancelCommand(int id) { Song().GetClock().Cancel({id}); }

void KillSchedule() {
  if (Sch::Scheduler* scheduler = TheApp().GetScheduler()) scheduler->Clear();
}

const ZuCommand kClock("clock", Clock);
const ZuCommand kPostScript("post_script", "requres 2 arg: tick, script", PostScript);
const ZuCommand kCancelCmd("cancel_cmd", "requres 1 arg: cmdId", CancelCommand);
const ZuCommand kKillsch("killsch", KillSchedule);

}  // namespace
