/*
 * Opens and mutes a vocal track's voice as lanes are held and released, and records those switches
 * into one phrase a bar. Presses and releases change the set of held lanes, and UpdateVoice acts
 * when that set becomes empty or stops being so. OnTick closes the previous bar's phrase and
 * carries a held voice into the next one. Held lanes, the singing flag and the open phrase are
 * shared by all these steps.
 */
#include "vorn/gameplay/Voxer.h"

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/phrases/PhraseMgr.h"
#include "vorn/music/level/Quantizer.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/synth/SoundEffects.h"

namespace {

// A lane outside 0 to 63 gives no bit, since a shift by 64 or more is undefined; such a press
// holds nothing.
uint64_t LaneBit(int lane) { return lane >= 0 && lane < 64 ? uint64_t{1} << lane : 0; }
// Multiplies in 64 bits, so that a large bar number is clamped instead of overflowing an int.
Sch::Tick TickOf(int bar) { return ClampTick(int64_t{bar} * Sch::kTicksPerBar); }

}  // namespace

Voxer::Voxer(PhraseMgr& phraseMgr, const Quantizer& quantizer, Sch::TickClock& clock, const TrackData& track)
    : Pitcher(clock),
      mPhraseMgr(phraseMgr),
      mQuantizer(quantizer),
      mTrackData(track),
      mTrack(track.GetNumber()),
      mChannel(track.GetChannel()),
      mPlayer(&NullPlayer::Get()) {}

Voxer::~Voxer() = default;

void Voxer::OnMsg(Message& message) {
  Dispatch(this, message, &Voxer::OnPitch, &Voxer::OnStop, &Voxer::OnTrackSelect);
  if (const auto* erase = message.As<EraseMsg>(); erase && erase->track == mTrack && erase->player == mPlayer) {
    Erase(erase->time / Sch::kTicksPerBar, erase->repeat, true);
  } else if (const auto* invalidate = message.As<InvalidateSeekerMsg>(); invalidate && invalidate->track == mTrack) {
    SeekerOff();
  }
}

void Voxer::SeekerOff() {
  if (!mPlayer->IsNull()) Send(SeekerMsg(mPlayer, false));
}

bool Voxer::CanEdit(int bar) {
  if (mPlayer->IsRemote()) return true;
  if (!mTrackData.IsEnabled(bar)) return false;
  Player* owner = mPhraseMgr.GetOwner(bar);
  return owner->IsNull() || owner == mPlayer;
}

void Voxer::OnPitch(const PitchRiffMsg& press) {
  if (press.track != mTrack) return;
  if (press.player != mPlayer) return PlaySound("SND_INACTIVE");
  mHeld |= LaneBit(press.button);
  UpdateVoice(press.time);
  Send(AxeButtonMsg(true, false, mPlayer));
}

void Voxer::OnStop(const StopRiffMsg& release) {
  if (release.track != mTrack || release.player != mPlayer) return;
  mHeld &= ~LaneBit(release.button);
  UpdateVoice(release.time);
  if (mHeld == 0) Send(AxeButtonMsg(false, false, mPlayer));
}

// The offset counts from the start of the bar, as the phrase stores it, while tick is the song
// time of the message sent now.
void Voxer::Switch(Sch::Tick tick, Sch::Tick offset, uint8_t value) {
  StdMidiMsg gate(tick, MidiStatus(MidiCommand::Control, mChannel), kMuteController, value);
  if (mPhrase) mPhrase->AddMusic(offset, gate);
  Send(gate);
}

void Voxer::UpdateVoice(Sch::Tick tick) {
  const bool singing = mHeld != 0;
  // A second lane pressed, or one of two released, changes nothing: the voice follows whether any
  // lane is held.
  if (mSinging == singing) return;
  // A refusal returns before mSinging changes, so a later press tries again.
  if (!CanEdit(mQuantizer.Quantize(tick) / Sch::kTicksPerBar)) return PlaySound("SND_INACTIVE");
  mSinging = singing;
  mPlayer->SetRiffTrack(singing ? 0 : -1);
  StartPhrase(tick);
  Switch(tick, tick % Sch::kTicksPerBar, singing ? kOpen : kMuted);
}

void Voxer::StartPhrase(Sch::Tick tick) {
  const int bar = tick / Sch::kTicksPerBar;
  if (bar == mPhraseBar) return;
  // The old bar must be stored before mPhrase and mPhraseBar are overwritten.
  FinishPhrase(mPhraseBar);
  Send(BarStatusMsg(bar, mTrack, mPlayer));
  mPhrase = MakeRef<Phrase>();
  mPhrase->SetOwner(mPlayer);
  mPhraseBar = bar;
  Erase(bar, false, false);
}

void Voxer::FinishPhrase(int bar) {
  if (bar != mPhraseBar || !mPhrase) return;
  // A phrase must not end open, so a held voice is muted on the bar's last tick. Held from offset
  // 100 of bar 4 to offset 50 of bar 5, it records open at 100 and muted at the last tick, then
  // open at 0 and muted at 50.
  if (mSinging) Switch(AddTicks(TickOf(bar), Sch::kTicksPerBar - 1), Sch::kTicksPerBar - 1, kMuted);
  mPhraseMgr.SetPhrase(mPhrase.get(), mPhraseBar, false, true);
  // Must be empty before StartPhrase below, which calls back into this method for the same bar;
  // the empty phrase makes that call return at once.
  mPhrase.reset();
  // A voice held over the bar line goes on in the next bar, if the player may sing there; if not, the bar tick mutes
  // it without a phrase, which would take the bar from its owner.
  if (mSinging && CanEdit(bar + 1)) {
    const Sch::Tick next = TickOf(bar + 1);
    StartPhrase(next);
    Switch(next, 0, kOpen);
  }
}

bool Voxer::OnTick(Sch::Tick tick) {
  const int bar = tick / Sch::kTicksPerBar;
  if (bar == 0) Send(StdMidiMsg(MidiStatus(MidiCommand::Control, mChannel), kMuteController, kMuted));
  // Runs before the check below, because it stores what was sung up to the bar line.
  FinishPhrase(bar - 1);
  SeekerOff();
  if (CanEdit(bar) || !mSinging) return true;
  // The player may not sing in this bar.
  mHeld = 0;
  // With the held lanes forgotten too, the player must press again to sing in a later bar.
  mSinging = false;
  Send(StdMidiMsg(tick, MidiStatus(MidiCommand::Control, mChannel), kMuteController, kMuted));
  if (!mPlayer->IsNull()) {
    Send(AxeButtonMsg(false, false, mPlayer));
    mPlayer->SetRiffTrack(-1);
  }
  return true;
}

void Voxer::Erase(int bar, bool wholeSection, bool withEffect) {
  const int first = wholeSection ? mTrackData.SectionStart(bar) : bar;
  const int end = wholeSection ? mTrackData.NextSectionStart(first) : bar + 1;
  bool erased = false;
  for (int b = first; b < end; ++b) {
    // Bars of other owners inside the section are skipped, and if none was the player's there is
    // no sound or effect.
    if (mPhraseMgr.GetOwner(b) != mPlayer) continue;
    mPhraseMgr.DeletePhrase(b, false, true);
    erased = true;
  }
  if (!erased) return;
  if (withEffect) {
    PlaySound(wholeSection ? "SND_ERASE_SECTION" : "SND_ERASE");
    Send(ShowEraseEffectMsg(mPlayer, mTrack, first, end, true));
  }
  SeekerOff();
}

void Voxer::OnTrackSelect(const TrackSelectMsg& select) {
  if (select.track != mTrack || select.order != 0) return;
  // The old player is silenced while mPlayer still names it. UpdateVoice may refuse in a bar that
  // is closed to the player, so the flag and the mute are then set regardless.
  if (mHeld != 0 && !mPlayer->IsNull()) {
    mHeld = 0;
    UpdateVoice(select.time);
    mSinging = false;
    Send(StdMidiMsg(select.time, MidiStatus(MidiCommand::Control, mChannel), kMuteController, kMuted));
    Send(AxeButtonMsg(false, false, mPlayer));
    mPlayer->SetRiffTrack(-1);
  }
  mPlayer = select.player ? select.player : &NullPlayer::Get();
  if (!mPlayer->IsNull()) {
    Send(NowBarMsg(mTrack, mPlayer, 0.5f));
    SeekerOff();
  }
}
