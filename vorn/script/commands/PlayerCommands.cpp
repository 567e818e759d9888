// The scripts' way to steer a running game: juice, sections, freestyle, the first player's loop and ghost modes,
// and the tracks. Without a game "freeze_juice" and "track_ctrl" do nothing, and the others raise an error.

#include "vorn/core/app/Globals.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Gamer.h"
#include "vorn/game/players/LocalPlayer.h"
#include "vorn/game/stats/EnableMgr.h"
#include "vorn/script/ZuModule.h"
#include "vorn/script/commands/RunningGame.h"

namespace {

void AddJuice(int amount) { RequireGamer().AddJuice(amount); }

void AdvanceSection(int tick) { RequireGamer().AdvanceSection(tick); }

void EnableFreestyle(int from, int to) { RequireGamer().EnablePlayerFreestyle(from, to); }

void FreezeJuice(int flag) {
  if (Gamer* gamer = CurrentGamer()) gamer->SetJuiceFrozen(flag != 0);
}

void SetLoopMode(int on) { RequireLocalPlayer().SetLoopMode(on != 0, TheApp().GetGameTick()); }

void SetGhostMode(int on) { RequireLocalPlayer().SetGhostMode(on != 0); }

/// "enable" opens the track to every player at once; "disable" closes it again. Jams keep their tracks open.
void TrackCtrl(const ZuStr& action, int track) {
  Gamer* gamer = CurrentGamer();
  if (!gamer || TheApp().GetGameKind() == static_cast<int>(GameKind::Jam)) return;
  EnableMgr* enable = gamer->GetTrackEnableMgr();
  if (!enable) return;
  const bool enabling = action == "enable";
  if (!enabling && action != "disable") return;
  RequireIndex(track, TheApp().GetWorld()->GetNumGraphs(), "track");
  if (enabling) {
    enable->EnableUntil(track, 0, -1);
  } else {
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
