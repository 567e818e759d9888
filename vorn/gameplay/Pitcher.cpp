/*
 * Lets the player in charge of a riff track compose its bars press by press. A press is quantized,
 * checked against the rules for its bar, sounded as a riff unless a gem is already there, and
 * written as a gem, which loop mode repeats in matching bars of the section. The last track
 * selection decides whose presses count, with a null object standing in for nobody. Bar ticks,
 * erases and invalidations make the code search again for an editable bar to put the seeker on.
 */
#include "vorn/gameplay/Pitcher.h"

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/phrases/PhraseMgr.h"
#include "vorn/music/level/Quantizer.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/synth/SoundEffects.h"

namespace {

constexpr int kSeekerSearchBars = 8;

}  // namespace

Pitcher::ErasedBars Pitcher::EraseBars(PhraseMgr& phrases, const TrackData& track, const EraseMsg& erase,
                                       const Player* eraser) {
  const int bar = erase.time / Sch::kTicksPerBar;
  ErasedBars erased;
  erased.first = erase.repeat ? track.SectionStart(bar) : bar;
  erased.end = erase.repeat ? track.NextSectionStart(erased.first) : bar + 1;
  for (int b = erased.first; b < erased.end; ++b) {
    Player* owner = phrases.GetOwner(b);
    // A phrase stays when its owner is somebody else who still has a track.
    if (owner != eraser && !owner->HasNoTrack()) continue;
    phrases.DeletePhrase(b, false, true);
    erased.any = true;
  }
  if (erased.any) PlaySound(erase.repeat ? "SND_ERASE_SECTION" : "SND_ERASE");
  return erased;
}

NotePitcher::NotePitcher(PhraseMgr& phraseMgr, const Quantizer& quantizer, Sch::TickClock& clock,
                         const TrackData& track, bool gameRules, bool editOwnBars)
    : Pitcher(clock),
      mPhraseMgr(phraseMgr),
      mQuantizer(quantizer),
      mTrack(track.GetNumber()),
      mPlayer(&NullPlayer::Get()),
      mGameRules(gameRules),
      mEditOwnBars(editOwnBars),
      mTrackData(track) {}

void NotePitcher::OnMsg(Message& message) {
  Dispatch(this, message, &NotePitcher::OnPitch, &NotePitcher::OnErase, &NotePitcher::OnTrackSelect);
  if (const auto* invalidate = message.As<InvalidateSeekerMsg>(); invalidate && invalidate->track == mTrack) {
    UpdateSeeker(invalidate->bar, false);
  }
}

bool NotePitcher::OnTick(Sch::Tick tick) {
  UpdateSeeker(tick / Sch::kTicksPerBar, false);
  return true;
}

bool NotePitcher::CanEdit(int bar, int current) {
  if (!mTrackData.IsEnabled(bar)) return false;
  if (mGameRules) return mPlayer->IsFreestyle(bar);
  Player* owner = mPhraseMgr.GetOwner(bar);
  // With `mEditOwnBars` off, an owned bar can only be continued: bar 5 passes while the edit bar
  // is 5 and is refused while it is 4.
  if (!mEditOwnBars && !owner->IsNull() && bar != current) return false;
  return owner->IsNull() || owner == mPlayer;
}

void NotePitcher::OnPitch(const PitchRiffMsg& press) {
  if (press.track != mTrack) return;
  if (press.player != mPlayer) return PlaySound("SND_INACTIVE");
  const Sch::Tick tick = mQuantizer.Quantize(press.time);
  // Taken from the quantized tick, not the press time, as quantizing may carry a press over a bar
  // line.
  const int bar = tick / Sch::kTicksPerBar;
  if (!CanEdit(bar, mEditBar)) return PlaySound("SND_INACTIVE");
  // One note per tick, whatever the button. A press that finds no riff does not use the tick up.
  if (tick == mLastNoteTick) return;
  const Sch::Tick offset = tick - bar * Sch::kTicksPerBar;
  if (!mPhraseMgr.HasGemAt(bar, offset, press.button)) {
    Riff* riff = mTrackData.RiffAt(tick, press.button);
    if (!riff) return;
    Send(MultiMuseMsg(riff));
    Send(PitchMsg(tick, mTrack, press.button, mPlayer));
  }
  AddNote(press.button, tick);
  mLastNoteTick = tick;
}

void NotePitcher::AddNote(int lane, Sch::Tick tick) {
  const int bar = tick / Sch::kTicksPerBar;
  if (bar != mEditBar) {
    mEditBar = bar;
    // A scored game clears the bar before its first gem, so that the new phrase does not mix with
    // the old one.
    if (mGameRules && !mPhraseMgr.GetOwner(bar)->IsNull()) mPhraseMgr.DeletePhrase(bar, false, true);
    Send(PhraseCapturedMsg(bar, bar + 1, bar, bar + 1, mTrack, mPlayer, mTrackData.Points(bar), 0, false));
  }
  const Sch::Tick offset = tick % Sch::kTicksPerBar;
  if (mPlayer->GetLoopMode() == 0) {
    mPhraseMgr.AddGem(lane, 0, mEditBar, offset, mPlayer, true);
  } else {
    const int sectionStart = mTrackData.SectionStart(mEditBar);
    const int sectionEnd = mTrackData.NextSectionStart(mEditBar);
    // Visits the bars at the same place in each loop. With a section from 8 to 16, loops of 2 and
    // edit bar 11, it starts at 8 + 3 % 2 = 9 and takes 9, 11, 13 and 15.
    for (int b = sectionStart + (mEditBar - sectionStart) % mLoopBars; b < sectionEnd; b += mLoopBars) {
      if (b != mEditBar && CanEdit(b, b) && mPhraseMgr.PhrasesEqual(b, mEditBar)) {
        mPhraseMgr.AddGem(lane, 0, b, offset, mPlayer, true);
      }
    }
    // The edited bar comes last: a gem added to it earlier would make the comparisons above fail.
    if (CanEdit(mEditBar, mEditBar)) mPhraseMgr.AddGem(lane, 0, mEditBar, offset, mPlayer, true);
  }
  mPhraseMgr.PlayPhraseFrom(mEditBar, offset + 1);
}

void NotePitcher::OnErase(const EraseMsg& erase) {
  if (erase.track != mTrack || erase.player != mPlayer || mGameRules) return;
  const ErasedBars erased = EraseBars(mPhraseMgr, mTrackData, erase, mPlayer);
  if (!erased.any) return;
  Send(ShowEraseEffectMsg(mPlayer, mTrack, erased.first, erased.end, erase.repeat));
  UpdateSeeker(erase.time / Sch::kTicksPerBar, false);
}

void NotePitcher::OnTrackSelect(const TrackSelectMsg& select) {
  if (select.track != mTrack || select.order != 0) return;
  // Has to precede the change of `mPlayer`, since the message names the player whose seeker goes
  // off.
  if (!mPlayer->IsNull()) SeekerOff();
  mPlayer = select.player ? select.player : &NullPlayer::Get();
  if (!mPlayer->IsNull()) UpdateSeeker(select.time / Sch::kTicksPerBar, true);
}

void NotePitcher::UpdateSeeker(int bar, bool force) {
  if (mPlayer->IsNull()) return;
  if (!force && mPlayer->GetTrackOrder() != 0) return SeekerOff();
  if (mGameRules) return;
  if (mPlayer->GetLoopMode() == 0) return SeekerOff();
  for (int b = std::max(bar, 0), last = b + kSeekerSearchBars; b < last; ++b) {
    if (CanEdit(b, mEditBar)) {
      // Rounds down to the start of the loop, so editable bar 13 puts the seeker on 12.
      Send(SeekerMsg(mPlayer, b / mLoopBars * mLoopBars, mLoopBars, mTrack, 0));
      return;
    }
  }
  SeekerOff();
}

void NotePitcher::SeekerOff() { Send(SeekerMsg(mPlayer, false)); }
