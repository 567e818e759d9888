// The playing tunnel's reactions to the larger events of a game: bar panels changing, sections advancing and being
// captured, powerups deployed or failing, players crippled, playback switched, and the winners; and the pools of
// effects and the queued triggers that they set off.

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/ForceFeedbackMgr.h"
#include "vorn/game/players/Player.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/net/Packets.h"
#include "vorn/playview/Renderer.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/playview/tunnel/TnlColours.h"
#include "vorn/playview/tunnel/TnlEffects.h"
#include "vorn/playview/tunnel/TnlPanelAnim.h"
#include "vorn/playview/tunnel/TnlPlayerView.h"
#include "vorn/playview/tunnel/track/TnlBoundary.h"
#include "vorn/playview/tunnel/track/TnlGemMeshes.h"
#include "vorn/playview/tunnel/track/TnlLattice.h"
#include "vorn/playview/tunnel/track/TnlNowRing.h"
#include "vorn/playview/tunnel/track/TnlTrigger.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/tunnel/Tunnel.h"
#include "vorn/script/ScriptEval.h"

namespace {

constexpr float kDrawnBehind = AppTunnel::kDrawnBehind;
/// A panel change in a game shows when the music has covered this share of the way to its bar.
constexpr float kPanelLead = 0.25f;
/// An erase sweeps six times as fast as the music, a neutralizer four times.
constexpr float kEraseShare = 6;
constexpr float kNeutralizeLead = 0.25f;
constexpr float kEraseReach = -1900;
constexpr Vector4 kBlue = {0, 0, 1, 1};
constexpr float kFreestyleRun = 11520;
constexpr float kFreestyleFireLead = 1200;
constexpr float kArrowMs = 2000;
constexpr float kBumpOffset = 50;
constexpr float kStackTicks = 75;
constexpr float kMultLead = 500;
constexpr float kMultRun = 15360;
constexpr float kCripLead = 120;

ZuStr NameOf(const Player* player) { return TnlColourName(player); }

/// Nothing for a missing player or outside a game world.
void Vibrate(const Player* player, ForceFeedbackMgr::Pattern pattern) {
  const GrooveWorld* world = TheApp().GetWorld();
  if (player && world && world->GetForceFeedback()) world->GetForceFeedback()->PlayerPattern(player, pattern);
}

}  // namespace

// Returns true for a message type that has a branch here, even when a range or mode test makes the
// branch do nothing; false means that the type is not handled.
bool AppTunnel::OnGameEvent(Message& message) {
  const float now = mRenderer->GetTick();
  if (message.Is<AdvanceSectionToggleMsg>()) {
    OnAdvanceSection();
  } else if (const auto* neutralized = message.As<PlayersTrackNeutralizedMsg>()) {
    const GrooveWorld* world = TheApp().GetWorld();
    if (neutralized->player && world && world->GetForceFeedback()) {
      world->GetForceFeedback()->PlayerPattern(neutralized->player, ForceFeedbackMgr::kNeutralized);
    }
  } else if (const auto* erase = message.As<ShowEraseEffectMsg>()) {
    OnShowErase(*erase);
  } else if (const auto* playback = message.As<PlaybackToggleMsg>()) {
    OnPlayback(playback->on);
  } else if (const auto* muffed = message.As<PhraseMuffedMsg>()) {
    const int bar = static_cast<int>(muffed->time / Sch::Tick{Sch::kTicksPerBar});
    // The order of the tests matters: the track is checked before it picks a bar cell. A powerup
    // of -1 means that the bar holds none, so there is no panel to clear.
    if (muffed->tries != 0 && TrackInRange(muffed->track) && mRenderer->GetBarCell(muffed->track, bar)->powerup != -1) {
      const int slot = mPlayMap ? mPlayMap->IndexOf(mPlayMap->Normalize(bar)) : 0;
      TnlPanelAnim(muffed->track, bar, &NullPlayer::Get(), -1, TnlPanelAnim::Kind::Ordinary, true, slot).Apply();
    }
  } else if (const auto* deployed = message.As<DeployedPowerupMsg>()) {
    OnDeployed(*deployed);
  } else if (const auto* captured = message.As<SectionCapturedMsg>()) {
    const bool solo = mPlayMode == static_cast<int>(PlayMode::Solo);
    if (!solo && captured->automatic) return true;
    if (!TrackInRange(captured->track)) return true;
    int id = -1;
    float from = now;
    // In local play the fire carries the controller of the capturing player and starts
    // kDrawnBehind ticks back; in other modes, or with no player, it keeps id -1 and starts at the
    // current tick.
    if (mPlayMode == static_cast<int>(PlayMode::Local) && captured->player) {
      id = captured->player->GetController();
      from = now - kDrawnBehind;
    }
    const Vector4 own = TnlPlayerColour(captured->player);
    StartFire(id, captured->track, from, static_cast<float>(captured->sectionEnd) * kBarTicks,
              captured->automatic ? kBlue : own, own);
  } else if (const auto* cripple = message.As<CripplePacket>()) {
    OnCripple(*cripple);
  } else if (const auto* freestyle = message.As<FreestyleFXMsg>()) {
    if (!TrackInRange(freestyle->track)) return true;
    // The two effects start half a turn apart and run in opposite directions. Each takes its own
    // idle slot, so with one slot free the first colour shows alone.
    StartFreestyleFx(freestyle->track, {0.3f, 0.3f, 1, 1}, now, 0, 1);
    StartFreestyleFx(freestyle->track, {0.3f, 1, 0.3f, 1}, now, kPi, -1);
    // The whole window is shifted back by the lead: at tick 20000 the fire runs from 18800 to
    // 30320, still 11520 ticks long.
    StartFire(-2, freestyle->track, now - kFreestyleFireLead, now + kFreestyleRun - kFreestyleFireLead, kBlue, kBlue);
  } else if (const auto* win = message.As<WinMsg>()) {
    OnWin(win->winners);
  } else if (const auto* failed = message.As<PowerupFailedMsg>()) {
    TnlPlayerView* view = FindPlayerView(failed->player);
    if (failed->type != PowerupType::Freestyler || !view) return true;
    for (int track = 0; track < kNumTracks; ++track) {
      const auto mode = static_cast<TrackMode>(mTrackMode[track]);
      if (mode == TrackMode::Axe || mode == TrackMode::Scratch || mode == TrackMode::Vocal) {
        // Arrows expire on the millisecond clock that UpdateEffects passes to Expire, so the
        // current tick is converted before the 2000 ms are added.
        mArrows[track]->Attach(*view, now * mMsPerTick + kArrowMs);
      }
    }
  } else {
    return false;
  }
  return true;
}

void AppTunnel::OnAdvanceSection() {
  mBoundary->UpdateMessage();
  for (const auto& view : mPlayerViews) view->Sabre().Refresh();
  // The cast drops the fraction, and the tick is negative during the count-in, so the loop starts
  // at bar 0 at the earliest. With current at -2 and 10 rings it covers bars 0 to 7; without a
  // tunnel rows is 0 and no panel is redrawn.
  const int current = static_cast<int>(mRenderer->GetTick() / kBarTicks);
  const int rows = mTunnel ? mTunnel->NumRings() : 0;
  for (int bar = std::max(current, 0); bar < current + rows; ++bar) {
    for (int track = 0; track < kNumTracks && track < mRenderer->NumTracks(); ++track) {
      const BarCell& cell = *mRenderer->GetBarCell(track, bar);
      ShowPanel(track, bar, true, cell.owner, cell.powerup, cell.enabled);
    }
  }
}

void AppTunnel::OnShowErase(const ShowEraseEffectMsg& message) {
  const float now = mRenderer->GetTick();
  if (TrackInRange(message.track)) {
    for (int bar = message.firstBar; bar < message.endBar; ++bar) {
      // Negative for a bar that has already begun. Dividing by six puts a bar 2400 ticks ahead 400
      // ticks from now, and a bar that began 600 ticks ago 100 ticks in the past, so that one goes
      // off at the next FireTriggers.
      const float delta = static_cast<float>(bar) * kBarTicks - now;
      if (delta > kEraseReach) {
        AddTrigger(std::make_unique<TnlPanelFXDelay>(message.track, bar, true, this), now + delta / kEraseShare);
      }
    }
  }
  if (Tutorial()) ScriptExec(ExprId::OnErase);
}

void AppTunnel::OnDeployed(const DeployedPowerupMsg& message) {
  const float now = mRenderer->GetTick();
  switch (message.type) {
    case PowerupType::Neutralizer: {
      if (!TrackInRange(message.track)) return;
      // The bars may come from a packet: none past the end of the song, which a neutralizer never reaches.
      const int64_t songEnd =
          mPlayMap ? mPlayMap->PlayLength() : int64_t{message.bar} + (mTunnel ? mTunnel->NumRings() : 0);
      // The sum is made in 64 bits, since a large count could overflow an int, and is cut to the
      // song's end before the cast. With bar 90, 1000 bars and a play length of 100, the triggers
      // cover bars 90 to 99.
      const auto end = static_cast<int>(std::min(int64_t{message.bar} + message.bars, songEnd));
      for (int bar = message.bar; bar < end; ++bar) {
        AddTrigger(std::make_unique<TnlPanelFXDelay>(message.track, bar, true, this),
                   now + (static_cast<float>(bar) * kBarTicks - now) * kNeutralizeLead);
      }
      break;
    }
    case PowerupType::Autocatcher: {
      if (mPlayMode == static_cast<int>(PlayMode::Solo) || !TrackInRange(message.track)) return;
      StartFire(-1, message.track, now, static_cast<float>(message.bar + message.bars) * kBarTicks, kBlue,
                TnlPlayerColour(message.player));
      Vibrate(message.player, ForceFeedbackMgr::kAutocatch);
      break;
    }
    case PowerupType::Bumper: {
      if (!TrackInRange(message.track)) return;
      // Finds the highest stack place among the players on this track. The victim's offset grows
      // more negative with it: a place of 2 gives -50 - 150 = -200.
      int stack = 0;
      for (const auto& view : mPlayerViews) {
        if (view->Activator().Track() == message.track) stack = std::max(stack, view->Activator().StackPlace());
      }
      StartBumpFx(message.track, NameOf(message.player), true, kBumpOffset);
      StartBumpFx(message.track, NameOf(message.victim), false, -kBumpOffset - kStackTicks * static_cast<float>(stack));
      Vibrate(message.victim, ForceFeedbackMgr::kBump);
      break;
    }
    case PowerupType::Multiplier:
      mMultFx->Start(now - kMultLead, now + kMultRun);
      break;
    default:
      break;
  }
}

void AppTunnel::OnCripple(const CripplePacket& packet) {
  std::vector<TnlPlayerView*> victims;
  for (int i = 0; i < packet.VictimCount(); ++i) {
    // Ids come from the network; one that names no player of this tunnel is skipped.
    Player* player = packet.GetVictim(i);
    if (TnlPlayerView* view = player ? FindPlayerView(player) : nullptr) victims.push_back(view);
  }
  if (!victims.empty()) StartCripFx(victims, mRenderer->GetTick() + kCripLead);
}

void AppTunnel::OnWin(const std::vector<Player*>& winners) {
  if (winners.empty()) return;
  for (Player* winner : winners) {
    const TnlPlayerView* view = FindPlayerView(winner);
    if (view && view->LocalView()) mArms->AttachTo(*view->LocalView());
  }
  const float now = mRenderer->GetTick();
  mArms->Start(now);
  if (mPlayMode == static_cast<int>(PlayMode::Solo)) {
    if (TnlPlayerView* view = FindPlayerView(winners.front())) view->Activator().SetLowJuice(false);
    mLattice->SetStart(now);
  }
}

// Offers the fire to each slot in turn until one accepts it. Here Start itself decides whether the
// slot can take it, while the other pools are tested for idleness first; if all refuse, the fire
// is dropped and the caller is not told.
void AppTunnel::StartFire(int id, int track, float from, float to, const Vector4& colour, const Vector4& colour2) {
  for (const auto& fire : mFires) {
    if (fire->Start(id, track, from, to, colour, colour2)) return;
  }
}

bool AppTunnel::StartCripFx(const std::vector<TnlPlayerView*>& victims, float start) {
  for (const auto& fx : mCripFxs) {
    if (!fx->IsIdle()) continue;
    fx->Start(victims, start);
    return true;
  }
  return false;
}

bool AppTunnel::StartBumpFx(int track, const ZuStr& colourName, bool forward, float pathOffset) {
  for (const auto& fx : mBumpFxs) {
    if (fx->GetState() != TnlBumpFx::State::Idle) continue;
    fx->Start(track, colourName, forward, pathOffset);
    return true;
  }
  return false;
}

bool AppTunnel::StartFreestyleFx(int track, const Vector4& colour, float now, float phase, float direction) {
  for (const auto& fx : mFreestyleFxs) {
    if (!fx->IsIdle()) continue;
    fx->Start(track, colour, now, phase, direction);
    return true;
  }
  return false;
}

// Advances the pools on two clocks: ticks for the effects, milliseconds for the arrows, and both
// for the fires. The arrow deadline set in OnGameEvent is in milliseconds, so the two arguments
// must not be swapped.
void AppTunnel::UpdateEffects(float now, float ms) {
  for (const auto& fire : mFires) fire->Update(now, ms);
  for (const auto& fx : mCripFxs) fx->Update(now);
  for (const auto& fx : mBumpFxs) fx->Update(now);
  for (const auto& fx : mFreestyleFxs) fx->Update(now);
  for (const auto& arrow : mArrows) arrow->Expire(ms);
}

// Switches camera, gems, activators and now ring together. mPlayback is stored as well because
// ShowPanel reads it: panels built during playback are passed as not enabled.
void AppTunnel::OnPlayback(bool on) {
  if (on) {
    mCamIntro->GoFull();
  } else {
    mCamIntro->GoSplit();
  }
  mPlayback = on;
  // The kind alone tells what to change back: playback turns all but the ghost gems into their
  // track's gem, and leaving it converts just the gems of that kind, scratch tracks excepted. The
  // colour is read from mColour, which stays as it was.
  mGemMeshes->ChangeKinds([&](TnlGem& gem) {
    const int track = gem.mTrack;
    if (!TrackInRange(track)) return;
    if (on) {
      if (gem.mKind != mGhostGem[track]) gem.mKind = static_cast<uint8_t>(mTrackGem[track]);
    } else if (gem.mKind == mTrackGem[track] && mTrackMode[track] != static_cast<int>(TrackMode::Scratch)) {
      const int colour = gem.mColour < kNumColours ? gem.mColour : 0;
      gem.mKind = static_cast<uint8_t>(mCrateMode ? mCrateGem : mColourGem[colour]);
    }
  });
  for (const auto& view : mPlayerViews) view->Activator().SetPlayback(on);
  mNowRing->SetShowing(!on);
}

void AppTunnel::ShowPanel(int track, int bar, bool immediate, Player* owner, int powerup, int enabled) {
  const float now = mRenderer->GetTick();
  // Measures from the end of the bar, bar + 1, so a bar still partly within the drawn stretch
  // behind is kept. The track is tested first because it indexes mTrackMode below.
  if (!TrackInRange(track) || now - static_cast<float>(bar + 1) * kBarTicks > kDrawnBehind) return;
  TnlPanelAnim::Kind kind = TnlPanelAnim::Kind::Ordinary;
  switch (static_cast<TrackMode>(mTrackMode[track])) {
    case TrackMode::Axe:
      kind = TnlPanelAnim::Kind::Axe;
      break;
    case TrackMode::Scratch:
      kind = TnlPanelAnim::Kind::Scratch;
      break;
    case TrackMode::Vocal:
      kind = TnlPanelAnim::Kind::Vocal;
      break;
    default:
      break;
  }
  const int slot = mPlayMap ? mPlayMap->IndexOf(mPlayMap->Normalize(bar)) : 0;
  auto anim = std::make_unique<TnlPanelAnim>(track, bar, owner, powerup, kind, !mPlayback && enabled, slot);
  // Changes are applied at once during the count-in, outside a game or on request. Otherwise they
  // wait for a quarter of the way: for a bar that starts 800 ticks ahead the animation starts in
  // 200.
  if (now < 0 || !mIsGame || immediate) {
    anim->Apply();
  } else {
    AddPanelAnim(std::move(anim), now + (static_cast<float>(bar) * kBarTicks - now) * kPanelLead);
  }
}

void AppTunnel::AddPanelAnim(std::unique_ptr<TnlPanelAnim> anim, float start) {
  anim->SetStart(start);
  mPanelAnims.push_back(std::move(anim));
}

void AppTunnel::AddTrigger(std::unique_ptr<TnlTrigger> trigger, float due) {
  mTriggers.emplace_back(std::move(trigger), due);
}

void AppTunnel::StepPanelAnims(float now) {
  for (auto it = mPanelAnims.begin(); it != mPanelAnims.end();) {
    it = (*it)->Step(now, *this) ? std::next(it) : mPanelAnims.erase(it);
  }
}

void AppTunnel::FireTriggers(float now) {
  for (size_t i = 0; i < mTriggers.size();) {
    // The list is in order of arrival, not of due time, so the scan can't stop at the first
    // trigger that is still waiting.
    if (mTriggers[i].second > now) {
      ++i;
      continue;
    }
    // The trigger is moved out and its entry erased before it runs, so that it may queue another
    // through AddTrigger without upsetting this loop. The index stays put because the next entry
    // has slid into its place, and the size is read again each time round, so a new trigger
    // already due fires in the same pass.
    std::unique_ptr<TnlTrigger> trigger = std::move(mTriggers[i].first);
    mTriggers.erase(mTriggers.begin() + static_cast<std::ptrdiff_t>(i));
    trigger->Trigger(now);
  }
}

void AppTunnel::SetLeader(Player* from, Player* to) {
  if (mPlayMode == static_cast<int>(PlayMode::Solo)) return;
  // The old leader is switched off before the new one is switched on. The activators look up their
  // marker by the same name, leader.ps, and SetLeader(false) hides it, so the other order would
  // leave it hidden.
  if (TnlPlayerView* view = FindPlayerView(from)) view->Activator().SetLeader(false);
  if (TnlPlayerView* view = FindPlayerView(to)) view->Activator().SetLeader(true);
}
