/*
 * Loops the riff of a held button until the last button is released, the bar is closed to the
 * player, or an erase, a player change or the end of the game stops it. A press picks the riff and
 * calls StartRiff, which plays it and posts a command that calls StartRiff again at the next
 * repeat. mRiff marks a riff in progress, and mRepeatId names the pending repeat, which is
 * cancelled before another riff takes over.
 */
#include "vorn/gameplay/phrases/AutoRiffer.h"

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/phrases/PhraseMaker.h"
#include "vorn/music/level/Quantizer.h"
#include "vorn/music/level/Riff.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/synth/SoundEffects.h"

class AutoRiffer::RepeatCmd : public Sch::Command {
 public:
  // Passes on the tick it was due at, so the loop keeps its grid even if the command runs late.
  RepeatCmd(AutoRiffer* riffer, Sch::Tick due) : mRiffer(riffer), mDue(due) {}
  void Execute() override {
    if (mRiffer->mRiff) mRiffer->StartRiff(mDue);
  }
  void Print(std::ostream& out) const override { out << "{AutoRiffer}"; }

 private:
  AutoRiffer* mRiffer;
  Sch::Tick mDue;
};

namespace {

bool IsButton(int button) { return button >= 0 && button < AutoRiffer::kButtons; }

}  // namespace

AutoRiffer::AutoRiffer(Sch::TickClock& clock, const Quantizer& quantizer, const TrackData& track)
    : mTrack(track.GetNumber()), mQuantizer(quantizer), mTrackData(track), mClock(clock), mPlayer(&NullPlayer::Get()) {}

// The pending command holds a plain pointer to this object.
AutoRiffer::~AutoRiffer() { mClock.Cancel(mRepeatId); }

// Without a phrase maker no bar is editable, so presses are refused and the erase handler can use
// mPhraseMaker unchecked.
bool AutoRiffer::IsBarEditable(Sch::Tick tick) const {
  return mPhraseMaker && mPhraseMaker->IsBarEditable(tick / Sch::kTicksPerBar);
}

void AutoRiffer::Announce(bool pressed) { Send(AxeButtonMsg(pressed, false, mPlayer)); }

void AutoRiffer::OnMsg(Message& message) {
  Dispatch(
      message,
      [&](const PitchRiffMsg& press) {
        if (press.track != mTrack) return;
        if (press.player != mPlayer) return PlaySound("SND_INACTIVE");
        // The quantized tick picks the bar and riff, while the riff starts at the time of the
        // press itself.
        const Sch::Tick tick = mQuantizer.Quantize(press.time);
        if (!IsBarEditable(tick)) return PlaySound("SND_INACTIVE");
        if (!IsButton(press.button)) return;
        Riff* riff = mTrackData.RiffAt(tick, press.button);
        if (!riff) return;
        if (mRiff) mClock.Cancel(mRepeatId);
        mRiff = riff;
        mHeld[press.button] = true;
        StartRiff(press.time);
        mPlayer->SetRiffTrack(press.button);
        Announce(true);
      },
      [&](const StopRiffMsg& release) {
        if (release.track != mTrack || release.player != mPlayer || !mRiff) return;
        const Sch::Tick tick = mQuantizer.Quantize(release.time);
        if (IsButton(release.button)) mHeld[release.button] = false;
        // The lowest held button takes over, not the latest pressed: with 0, 1 and 2 held,
        // releasing 2 starts the riff of 0.
        for (int button = 0; button < kButtons; ++button) {
          if (!mHeld[button]) continue;
          mClock.Cancel(mRepeatId);
          // The button that takes over may have nothing to play here.
          mRiff = mTrackData.RiffAt(tick, button);
          if (!mRiff) return StopRiffing(release.time);
          return StartRiff(release.time);
        }
        Send(AllNotesOffMsg(release.time));
        mClock.Cancel(mRepeatId);
        mRiff = nullptr;
        mPlayer->SetRiffTrack(-1);
        Announce(false);
      },
      [&](const EraseMsg& erase) {
        if (erase.track != mTrack || erase.player != mPlayer || !IsBarEditable(erase.time)) return;
        StopRiffing(erase.time);
        mPhraseMaker->Erase(erase.player, erase.time, erase.repeat);
      },
      [&](const TrackSelectMsg& select) {
        if (select.track != mTrack || select.order != 0) return;
        Player* player = select.player ? select.player : &NullPlayer::Get();
        // Selecting the same player again leaves its loop running. Otherwise the loop stops before
        // mPlayer changes, so the release is announced for the old player.
        if (!(player == mPlayer && !player->IsNull())) StopRiffing(select.time);
        mPlayer = player;
      },
      [&](const GameOverMsg&) { StopRiffing(0); });
}

void AutoRiffer::StartRiff(Sch::Tick tick) {
  // No repeat is posted here, so the loop ends, but mRiff stays set and a later release is still
  // handled.
  if (!IsBarEditable(tick)) {
    mPlayer->SetRiffTrack(-1);
    Announce(false);
    return;
  }
  if (mMusicSink) mMusicSink->Receive(AllNotesOffMsg(tick));
  Send(MultiMuseMsg(mRiff));
  const Sch::Tick length = mRiff->GetLength();
  // A riff without a length cannot loop; a short one must still move on.
  if (length <= 0) return;
  // Repeats fall on multiples of the riff's length, so the first pass may be cut short. With
  // length 480 and a start at 500, a grid value of 480 is not later than the start and moves to
  // 960. The upper bound ends the search if the ticks run out.
  Sch::Tick next = QuantizeToGrid(tick, length);
  while (next <= tick && next < Sch::Tick::kMaxFinite) next = AddTicks(next, length);
  mClock.PostAtTickWithId(MakeRef<RepeatCmd>(this, next), next, mRepeatId);
}

void AutoRiffer::StopRiffing(Sch::Tick tick) {
  if (!mRiff) return;
  // Buttons still held are forgotten, so they must be pressed again to play.
  mHeld.fill(false);
  Send(AllNotesOffMsg(tick));
  mClock.Cancel(mRepeatId);
  mRiff = nullptr;
  mPlayer->SetRiffTrack(-1);
  Announce(false);
}
