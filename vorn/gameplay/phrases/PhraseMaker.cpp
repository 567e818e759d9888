/*
 * Collects an axe player's MIDI into one open phrase and hands it to the phrase manager when its
 * bar is over. Messages that carry music first pass OpenBar, which finishes the last bar's phrase
 * when the tick lies in another bar, and then Record, which turns song ticks into offsets in mBar.
 * Notes wait in mHeldNotes until their length is known. OnBar closes a bar after which nothing
 * more was played.
 */
#include "vorn/gameplay/phrases/PhraseMaker.h"

#include "vorn/core/ExprId.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/PlayContext.h"
#include "vorn/gameplay/phrases/PhraseMgr.h"
#include "vorn/music/level/Quantizer.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/script/ScriptEval.h"

namespace {

// MIDI program numbers end at 127, so 255 equals none of them and the first program of a bar is
// recorded.
constexpr uint8_t kNoProgram = 255;
/// How far the stick must move before the phrase notes it.
constexpr double kAxisStep = 0.1;

Sch::Tick TickOf(int bar) { return ClampTick(int64_t{bar} * Sch::kTicksPerBar); }

}  // namespace

AxePhraseMaker::AxePhraseMaker(PhraseMgr& phraseMgr, const Quantizer&, const TrackData& track,
                               const PlayContext& context)
    : mPhraseMgr(phraseMgr),
      mTrack(track.GetNumber()),
      mChannel(track.GetChannel()),
      mPlayer(&NullPlayer::Get()),
      mTrackData(track),
      mContext(context),
      mBankSwap(ScriptEvalBool(ExprId::UseBankSwapping) && !ScriptEvalBool(ExprId::IsTutorial)) {}

AxePhraseMaker::~AxePhraseMaker() = default;

void AxePhraseMaker::OnMsg(Message& message) {
  Dispatch(
      message,
      [&](const AxisRegisterMsg& axis) {
        if (axis.track == mTrack && axis.player == mPlayer) mAxis = axis.value;
      },
      [&](const TrackSelectMsg& select) {
        if (select.track != mTrack || select.order != 0) return;
        // mPlayer is never null, and the methods below call it without a check.
        mPlayer = select.player ? select.player : &NullPlayer::Get();
        SeekerOff();
      },
      [&](const InvalidateSeekerMsg& invalidate) {
        if (invalidate.track == mTrack) SeekerOff();
      },
      [&](const SustainNoteMsg& sustain) {
        OpenBar(sustain.time);
        Record(sustain);
      },
      [&](const StdMidiMsg& midi) { OnMidi(midi); });
}

void AxePhraseMaker::OnMidi(const StdMidiMsg& midi) {
  switch (midi.Command()) {
    case MidiCommand::NoteOff: {
      // A note is recorded when it ends, since NoteMsg carries its length: on at 100 and off at
      // 580 gives 480 ticks at 100. An off with no held note, such as one that FinishPhrase has
      // already cut, is dropped.
      const auto held = std::ranges::find_if(mHeldNotes, [&](const HeldNote& note) { return note.note == midi.data1; });
      if (held == mHeldNotes.end()) return;
      Record(NoteMsg(held->tick, held->note, held->velocity, AddTicks(midi.time, -int64_t{held->tick}), mChannel));
      mHeldNotes.erase(held);
      return;
    }
    case MidiCommand::NoteOn:
      // The bar must open before the note is added, because closing the old bar ends and clears
      // the held notes.
      OpenBar(midi.time);
      mHeldNotes.push_back({midi.data1, midi.data2, midi.time});
      mChannel = static_cast<uint8_t>(midi.Channel());
      return;
    case MidiCommand::Program:
      OpenBar(midi.time);
      // OpenBar forgets the last program in a new bar, so each phrase carries the program it
      // needs, once until it changes.
      if (midi.data1 == mLastProgram) return;
      mLastProgram = midi.data1;
      Record(midi);
      return;
    default:
      OpenBar(midi.time);
      Record(midi);
  }
}

void AxePhraseMaker::OpenBar(Sch::Tick tick) {
  const int bar = tick / Sch::kTicksPerBar;
  if (bar == mBar && mPhrase) return;
  // The old phrase is finished while mBar still names its bar, which Record needs for the offsets.
  FinishPhrase();
  mBar = bar;
  mPhrase = MakeRef<Phrase>();
  mPhrase->SetOwner(mPlayer);
  // A point at offset 0 gives Record a value to compare the stick with.
  mPhrase->AddAxisPoint(0, mAxis);
  mLastProgram = kNoProgram;
  Send(ClearGemsMsg(bar, mTrack));
  Send(BarStatusMsg(bar, mTrack, mPlayer));
  const int points = mPlayer->ClaimBar(bar) ? mTrackData.Points(bar) : 0;
  const int multiplier = mPlayer->GetMultiplier(bar);
  // A player without a controller still gets a phrase, but it is neither announced as caught here
  // nor stored by FinishPhrase.
  if (mPlayer->GetController() != Player::kNoController) {
    Send(BeginPhraseCatchMsg(mPlayer, points, multiplier));
    Send(PhraseCapturedMsg(bar, bar + 1, bar, bar + 1, mTrack, mPlayer, points, 0, false));
  }
}

void AxePhraseMaker::Record(const MuseMsg& message) {
  // After an erase a held note may still end with no phrase open; it is dropped.
  if (!mPhrase) return;
  const Sch::Tick offset = AddTicks(message.time, -int64_t{TickOf(mBar)});
  mPhrase->AddMusic(offset, message);
  // The stick is compared with the last noted value, so slow movement adds up: from 0.5, 0.55
  // notes nothing and 0.62 does.
  if (std::abs(mPhrase->AxisValueAt(offset) - mAxis) > kAxisStep) mPhrase->AddAxisPoint(offset, mAxis);
}

void AxePhraseMaker::FinishPhrase() {
  if (!mPhrase) return;
  // Held notes end one tick past the bar: one begun at tick 1800 of bar 0 ends at 1921 and is 121
  // long.
  const Sch::Tick end = AddTicks(TickOf(mBar + 1), 1);
  for (const HeldNote& held : mHeldNotes) {
    Record(NoteMsg(held.tick, held.note, held.velocity, AddTicks(end, -int64_t{held.tick}), mChannel));
  }
  mHeldNotes.clear();
  // The manager's database takes its own reference, so the phrase must be handed over before the
  // reset.
  if (mPlayer->GetController() != Player::kNoController) mPhraseMgr.SetPhrase(mPhrase.get(), mBar, false, true);
  mPhrase.reset();
}

void AxePhraseMaker::OnBar(int bar) {
  // The report comes a few ticks into the bar. If playing has already opened the new bar, mBar
  // equals bar and the phrase stays open.
  if (bar - 1 == mBar && mPhrase) FinishPhrase();
  SeekerOff();
  if (mBankSwap && mTrackData.IsSectionStart(bar) && mContext.synth) {
    mContext.synth->SelectBank(mChannel, static_cast<uint8_t>(mTrackData.SectionIndex(bar)));
  }
}

void AxePhraseMaker::SeekerOff() {
  if (!mPlayer->IsNull()) Send(SeekerMsg(mPlayer, false));
}

bool AxePhraseMaker::IsBarEditable(int bar) {
  if (mPlayer->IsRemote()) return true;
  Player* owner = mPhraseMgr.GetOwner(bar);
  // In a game anyone may play over an owned bar; outside one, the bar must be free or the player's
  // own.
  const bool allowed = mContext.IsGame() || owner->IsNull() || owner == mPlayer;
  if (!mTrackData.IsEnabled(bar)) return false;
  return mPlayer->IsFreestyle(bar) && allowed;
}

void AxePhraseMaker::Erase(Player* player, Sch::Tick tick, bool wholeSection) {
  const int bar = tick / Sch::kTicksPerBar;
  const int first = wholeSection ? mTrackData.SectionStart(bar) : bar;
  const int end = wholeSection ? mTrackData.NextSectionStart(bar) : bar + 1;
  // A phrase still being recorded counts as erased even when no stored bar belongs to the player.
  bool erased = mPhrase != nullptr;
  for (int b = first; b < end; ++b) {
    if (mPhraseMgr.GetOwner(b) != player) continue;
    mPhraseMgr.DeletePhrase(b, false, true);
    erased = true;
  }
  if (erased) {
    PlaySound(wholeSection ? "SND_ERASE_SECTION" : "SND_ERASE");
    Send(ShowEraseEffectMsg(mPlayer, mTrack, first, end, true));
  }
  // Without this, FinishPhrase would store the open phrase after the erase.
  mPhrase.reset();
}
