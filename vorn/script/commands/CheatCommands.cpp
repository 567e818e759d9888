// The game's hidden features, which the scripts' "do_cheat" reaches from the controller codes. Each answers None and
// is harmless wherever it is called: without a game, without menus or away from the title screen it does nothing
// more than its confirmation sound, where it has one.

#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Gamer.h"
#include "vorn/game/stats/EnableMgr.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/script/ScriptEval.h"
#include "vorn/script/ZuModule.h"
#include "vorn/script/commands/RunningGame.h"

namespace {

/// The points that win a game on the spot.
constexpr int kWinningPoints = 500;
/// The most tracks a level has.
constexpr int kTrackCount = 8;

bool InJam() { return TheApp().GetGameKind() == static_cast<int>(GameKind::Jam); }

/// The menus' renderer; the set-up without menus has none.
MetRenderer* Menus() {
  MetaGameWorld* menus = TheApp().GetMetaGameWorld();
  return menus ? dynamic_cast<MetRenderer*>(menus->GetRenderer()) : nullptr;
}

MetRenderer* MenusAtTitle() {
  MetRenderer* menus = Menus();
  return menus && menus->IsAtLogoScreen() ? menus : nullptr;
}

void UnlockStages() {
  if (MetRenderer* menus = Menus()) menus->SendUnlockStages();
}

void Win() {
  if (Gamer* gamer = CurrentGamer()) gamer->ForcePoints(kWinningPoints);
}

/// The sound plays before the count is checked.
void WinWithPoints(const ZuArgs& args) {
  PlayCheatSound();
  args.Require(1, "wrong # args for do_win_with_points_cheat");
  const int points = args.Int(0);
  if (Gamer* gamer = CurrentGamer()) gamer->ForcePoints(points);
}

/// The song plays by itself to its end.
void ListenMode() {
  PlayCheatSound();
  Gamer* gamer = CurrentGamer();
  if (!gamer || InJam()) return;
  gamer->ForcePoints(0);
  gamer->SetAssisted();
}

void PracticeMode() {
  PlayCheatSound();
  Gamer* gamer = CurrentGamer();
  if (!gamer) return;
  gamer->SetJuiceFrozen(true);
  gamer->SetAssisted();
}

void EnableAllTracks() {
  PlayCheatSound();
  Gamer* gamer = CurrentGamer();
  if (!gamer || InJam() || !gamer->GetTrackEnableMgr()) return;
  for (int track = 0; track < kTrackCount; ++track) gamer->GetTrackEnableMgr()->EnableUntil(track, 0, -1);
  gamer->SetAssisted();
}

void EnableTeamVorns() {
  if (!MenusAtTitle()) return;
  PlayCheatSound();
  if (GlobalSettings* settings = GlobalSettings::Get()) settings->teamVornsEnabled = true;
}

void EnablePowerupCheats() {
  if (!MenusAtTitle()) return;
  PlayCheatSound();
  ScriptExec(ExprId::TogglePowerupCheatsEnabled);
}

/// At the title screen it switches the expansion pack; elsewhere it unlocks the stages.
void ToggleExpansionPack() {
  MetRenderer* menus = Menus();
  if (!menus) return;
  if (!menus->IsAtLogoScreen()) {
    menus->SendUnlockStages();
    return;
  }
  PlayCheatSound();
  if (GlobalSettings* settings = GlobalSettings::Get()) settings->options.expansionPack ^= 1;
}

void TestWorld() {
  if (GrooveWorld* world = TheApp().GetWorld()) world->PostPlayerLeftGame();
}

const ZuCommand kCheatUnlockStages("cheat_unlockstages", UnlockStages);
const ZuCommand kCheatWin("cheat_win", Win);
const ZuCommand kListenMode("activate_listen_mode", ListenMode);
const ZuCommand kPracticeMode("activate_practice_mode", PracticeMode);
const ZuCommand kAllAccessMode("activate_all_access_mode", UnlockStages);
const ZuCommand kTeamVorns("enable_team_vorns", EnableTeamVorns);
const ZuCommand kPowerupCheats("enable_powerup_cheats", EnablePowerupCheats);
const ZuCommand kPowerupCheat("do_powerup_cheat", PlayCheatSound);
const ZuCommand kBigGemMode("do_big_gem_mode_cheat", PlayCheatSound);
const ZuCommand kNoLatticeMode("do_no_lattice_mode_cheat", PlayCheatSound);
const ZuCommand kWinWithPoints("do_win_with_points_cheat", WinWithPoints);
const ZuCommand kEnableAllTracks("do_enable_all_tracks_cheat", EnableAllTracks);
const ZuCommand kArenaStateCycle("do_arena_state_cycle_cheat", PlayCheatSound);
const ZuCommand kExpansionPackToggle("do_expansion_pack_toggle_cheat", ToggleExpansionPack);
const ZuCommand kWinSequence("do_win_sequence_cheat", [] { SetPlayWinSequence(1); });
const ZuCommand kTestWorld("test_gw", TestWorld);

}  // namespace
