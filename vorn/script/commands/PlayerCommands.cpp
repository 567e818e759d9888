// The scripts' way to steer a running game: juice, sections, freestyle, the first player's loop and ghost modes,
// and the tracks. Without a game every command does nothing.

#include "vorn/core/app/Globals.h"
#include "vorn/core/time/Clock.h"
#include "vorn/game/EnableMgr.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/Gamer.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/LocalPlayer.h"
#include "vorn/script/ZuModule.h"

namespace {

Gamer* RunningGamer() {
  GrooveWorld* world = TheApp().GetWorld();
  return world ? world->GetGamer() : nullptr;
}

LocalPlayer* FirstLocalPlayer() {
  GrooveWorld* world = TheApp().GetWorld();
  return world && !world->GetLocalPlayers().empty() ? world->GetLocalPlayers().front() : nullptr;
}

void AddJuice(int amount) {
  if (Gamer* gamer = RunningGamer()) gamer->AddJuice(amount);
}

void AdvanceSection(int tick) {
  if (Gamer* gamer = RunningGamer()) gamer->AdvanceSection(tick);
}

void EnableFreestyle(int from, int to) {
  if (Gamer* gamer = RunningGamer()) gamer->EnablePlayerFreestyle(from, to);
}

void FreezeJuice(int flag) {
  if (Gamer* gamer = RunningGamer()) gamer->SetJuiceFrozen(flag != 0);
}

void SetLoopMode(int on) {
  LocalPlayer* player = FirstLocalPlayer();
  if (!player) return;
  const Sch::TickClock* clock = TheApp().GetGameClock();
  player->SetLoopMode(on != 0, clock ? clock->GetTick() : Sch::Tick{});
}

void SetGhostMode(int on) {
  if (LocalPlayer* player = FirstLocalPlayer()) player->SetGhostMode(on != 0);
}

/// "enable" opens the track to every player at once; "disable" closes it again. Jams keep their tracks open.
void TrackCtrl(const ZuStr& action, int track) {
  Gamer* gamer = RunningGamer();
  if (!gamer || TheApp().GetGameKind() == static_cast<int>(GameKind::Jam)) return;
  EnableMgr* enable = gamer->GetTrackEnableMgr();
  if (!enable) return;
  if (action == "enable") {
    enable->EnableUntil(track, 0, -1);
  } else if (action == "disable") {
    enable->ResetTrack(track);
  }
}

const ZuCommand kAddJuice("add_juice", "wrong # args for add_juice", AddJuice);
const ZuCommand kAdvanceSection("advance_section", "wrong # args for advance_section", AdvanceSection);
const ZuCommand kEnableFreestyle("enable_freestyle", "wrong # args for enable_freestyle", EnableFreestyle);
const ZuCommand kFreezeJuice("freeze_juice", "wrong # args for freeze_juice", FreezeJuice);
const ZuCommand kSetLoopMode("set_loop_mode", "wrong # args for set_loop_mode", SetLoopMode);
const ZuCommand kSetGhostMode("set_ghost_mode", "wrong # args for set_ghost_mode", SetGhostMode);
const ZuCommand kTrackCtrl("track_ctrl", "wrong # args for track_ctrl", TrackCtrl);

}  // namespace
