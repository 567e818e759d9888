/*
 * Turns the selected player's presses and stick swings on a scratch track into riffs, recorded
 * gems and drawn gems. A press stores the lane that later swings reuse, and both end in Scratch,
 * which checks the bar, claims it on its first scratch, records the gem and sends the sound. What
 * is kept about the last scratch and gem lets two opposite swings be drawn as one bent line. Track
 * selection decides whose swings count.
 */
#include "vorn/gameplay/Scratcher.h"

#include "vorn/core/ExprId.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/phrases/GemRecord.h"
#include "vorn/gameplay/phrases/PhraseMgr.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/script/ScriptEval.h"

namespace {

// The stick must pass 0.2 to fire and come back inside 0.15 to be armed again, so jitter around
// the threshold does not fire twice.
constexpr double kSwingThreshold = 0.2;
constexpr double kMiddleZone = 0.15;
constexpr double kSwingScale = 4.5;
constexpr Sch::Tick kBendWindow = Sch::kTicksPerBeat;
constexpr Sch::Tick kScratchLength = 60;

}  // namespace

// mPlayer starts as the null player, and a selection without a player puts it back, so the methods
// can call it without a null check.
Scratcher::Scratcher(PhraseMgr& phraseMgr, const Quantizer&, Sch::TickClock& clock, const TrackData& track,
                     const PlayContext& context)
    : Pitcher(clock),
      mPhraseMgr(phraseMgr),
      mTrackData(track),
      mContext(context),
      mTrack(track.GetNumber()),
      mBankSwapping(ScriptEvalBool(ExprId::UseBankSwapping) && !ScriptEvalBool(ExprId::IsTutorial)),
      mChannel(track.GetChannel()),
      mPlayer(&NullPlayer::Get()) {}

void Scratcher::OnMsg(Message& message) {
  Dispatch(this, message, &Scratcher::OnPitch, &Scratcher::OnAxis, &Scratcher::OnErase, &Scratcher::OnTrackSelect);
  if (const auto* invalidate = message.As<InvalidateSeekerMsg>(); invalidate && invalidate->track == mTrack) {
    SeekerOff();
  }
}

bool Scratcher::OnTick(Sch::Tick tick) {
  SeekerOff();
  const int bar = tick / Sch::kTicksPerBar;
  if (mBankSwapping && mTrackData.IsSectionStart(bar) && mContext.synth) {
    mContext.synth->SelectBank(static_cast<uint8_t>(mChannel), static_cast<uint8_t>(mTrackData.SectionIndex(bar)));
  }
  return true;
}

bool Scratcher::HasController() const { return mPlayer->GetController() != Player::kNoController; }

void Scratcher::SeekerOff() {
  if (!mPlayer->IsNull()) Send(SeekerMsg(mPlayer, false));
}

// A remote player may play just the bars it already owns. A local one needs an enabled freestyle
// bar, and outside a game that bar must also be free or its own.
bool Scratcher::CanEdit(int bar) {
  Player* owner = mPhraseMgr.GetOwner(bar);
  if (mPlayer->IsRemote()) return owner == mPlayer;
  if (!mTrackData.IsEnabled(bar) || !mPlayer->IsFreestyle(bar)) return false;
  return mContext.IsGame() || owner->IsNull() || owner == mPlayer;
}

void Scratcher::OnPitch(const PitchRiffMsg& press) {
  if (press.track != mTrack) return;
  if (press.player != mPlayer && HasController()) return PlaySound("SND_INACTIVE");
  mPlayer->SetRiffTrack(press.button);
  mLane = press.button;
  // Without a controller a press just sets the lane for later swings.
  if (HasController()) Scratch(mLane, 0, press.time);
}

void Scratcher::OnAxis(const AxisRegisterMsg& axis) {
  if (axis.track != mTrack || axis.player != mPlayer) return;
  Send(NowBarMsg(mTrack, mPlayer, 1.0f - axis.value));
  // Maps 0..1 to 1..-1, so a reading of 0.25 becomes 0.5.
  const auto position = static_cast<float>((axis.value - 0.5) * -2);
  const float previous = mHistory[mNewest];
  const int swing = static_cast<int>(kSwingScale * (position - previous));
  if (position > kSwingThreshold && mDirection != 1) {
    mDirection = 1;
    // A longer jump since the last reading gives a larger offset: from 0 to 0.5, 4.5 * 0.5 = 2.25
    // is cut to 2.
    Scratch(mLane, std::clamp(swing, 1, 3), axis.time);
  } else if (position < -kSwingThreshold && mDirection != -1) {
    mDirection = -1;
    // Here the shortest jump gives the lowest offset: from 0 to -0.3 the swing is -1 and the
    // offset -3; from 0 to -1 the swing is -4 and the result 0 is clamped to -1.
    Scratch(mLane, std::clamp(-swing - 4, -3, -1), axis.time);
  } else if (position > -kMiddleZone && position < kMiddleZone) {
    mDirection = 0;
  }
  mNewest = (mNewest + 1) % static_cast<int>(mHistory.size());
  mHistory[mNewest] = position;
}

void Scratcher::Scratch(int lane, int offset, Sch::Tick tick) {
  const int bar = tick / Sch::kTicksPerBar;
  if (!CanEdit(bar)) {
    if (HasController()) PlaySound("SND_INACTIVE");
    return;
  }
  // The tick is stored before the riff lookup, so a second scratch on it is dropped even if the
  // first found no riff.
  if (tick == mLastScratchTick) return;
  mLastScratchTick = tick;
  Riff* riff = mTrackData.RiffAt(tick, lane);
  if (!riff) return;
  if (HasController()) {
    // The bar's first scratch deletes a phrase that has an owner and claims the bar; later ones
    // add gems. A failed claim is announced with 0 points.
    if (bar != mLastScratchBar) {
      mLastScratchBar = bar;
      if (!mPhraseMgr.GetOwner(bar)->IsNull()) mPhraseMgr.DeletePhrase(bar, false, true);
      const int points = mPlayer->ClaimBar(bar) ? mTrackData.Points(bar) : 0;
      Send(BeginPhraseCatchMsg(mPlayer, points, mPlayer->GetMultiplier(bar)));
      Send(PhraseCapturedMsg(bar, bar + 1, bar, bar + 1, mTrack, mPlayer, points, 0, false));
    }
    mPhraseMgr.AddGem(lane, offset, bar, tick % Sch::kTicksPerBar, mPlayer, true);
  }
  Send(MultiMuseMsg(ShiftMultiMuse(*riff, offset)));

  // An opposite swing less than a beat after the last gem's end starts at that end and height, so
  // the two join. After offset 2 at tick 1000 the gem ends at 1060; offset -1 within the window
  // draws from 1060. A press has offset 0, so it cannot bend.
  const bool bent = tick < AddTicks(mGemEnd, kBendWindow) && mLastOffset * offset < 0;
  const Sch::Tick start = bent ? mGemEnd : tick;
  const float startHeight = bent ? mGemHeight : 0.5f;
  mLastOffset = offset;
  mGemEnd = AddTicks(tick, kScratchLength);
  mGemHeight = ScratchHeight(offset);
  if (offset != 0) {
    NextSustainId();
    Send(DurGemMsg(mTrack, start, startHeight, mGemEnd, mGemHeight, true, mPlayer));
  }
  if (!bent) {
    Send(GemMsg(tick, mTrack, 1, mPlayer, false));
    Send(PitchMsg(tick, mTrack, 1, mPlayer));
  }
  Send(AxeButtonMsg(true, true, mPlayer));
}

void Scratcher::OnErase(const EraseMsg& erase) {
  if (erase.track != mTrack) return;
  const ErasedBars erased = EraseBars(mPhraseMgr, mTrackData, erase, erase.player);
  if (!erased.any) return;
  Send(ShowEraseEffectMsg(mPlayer, mTrack, erased.first, erased.end, true));
  SeekerOff();
}

void Scratcher::OnTrackSelect(const TrackSelectMsg& select) {
  if (select.track != mTrack) return;
  if (select.player && !select.player->IsNull()) Send(NowBarMsg(mTrack, select.player, 0.5f));
  if (select.order != 0) return;
  // The old player's riff track is cleared before the switch; the seeker message after it concerns
  // the new player.
  mPlayer->SetRiffTrack(-1);
  mPlayer = select.player ? select.player : &NullPlayer::Get();
  SeekerOff();
}
