/*
 * Judges each press against the nearest gem, while clock commands notice the gems that were not
 * caught. OnPitch leads to Hit or Miss; Hit closes a clean bar through CompleteBar, which calls
 * the subclass's Capture when the phrase's last bar is done. PostGem runs after a gem's window,
 * spoils the bar if the gem was not caught and moves the bar counters on. Both paths share those
 * counters and use Retarget to pick the next phrase. Start posts the first check, and each check
 * posts the next.
 */
#include "vorn/gameplay/Catcher.h"

#include <limits>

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

constexpr int kRetargetBars = 32;
/// How far the gem search of the track data reaches, in bars.
constexpr int kGemSearchBars = 4;
constexpr int64_t kFar = std::numeric_limits<int32_t>::max();

constexpr const char* kMissSounds[] = {"SND_MISS_PLAYER1", "SND_MISS_PLAYER2", "SND_MISS_PLAYER3", "SND_MISS_PLAYER4"};

Sch::Tick TickOf(int bar) { return ClampTick(int64_t{bar} * Sch::kTicksPerBar); }

}  // namespace

class Catcher::CheckGemCmd : public Sch::Command {
 public:
  CheckGemCmd(Catcher* catcher, Sch::Tick gem) : mCatcher(catcher), mGem(gem) {}
  void Execute() override { mCatcher->PostGem(mGem); }
  void Print(std::ostream& out) const override { out << "{Catcher/PostGem}"; }

 private:
  Catcher* mCatcher;
  Sch::Tick mGem;
};

// Runs at the gem's own tick, while the check runs at least one tick later, so FakeGem can mark a
// gem as caught before PostGem looks at it.
class Catcher::FakeGemCmd : public Sch::Command {
 public:
  FakeGemCmd(Catcher* catcher, Sch::Tick gem) : mCatcher(catcher), mGem(gem) {}
  void Execute() override { mCatcher->FakeGem(mGem); }
  void Print(std::ostream& out) const override { out << "{Catcher/Gem}"; }

 private:
  Catcher* mCatcher;
  Sch::Tick mGem;
};

Catcher::Catcher(PhraseMgr& phraseMgr, const Quantizer&, const TrackData& track, Sch::TickClock& clock, int phraseBars,
                 Sch::Tick slop)
    : mPhraseMgr(phraseMgr),
      mTrackData(track),
      mPlayer(&NullPlayer::Get()),
      mTrack(track.GetNumber()),
      mClock(clock),
      mTicksPerBar(phraseMgr.GetTicksPerBar()),
      mPhraseBars(phraseBars),
      mSlop(slop) {}

// Pending commands hold a plain pointer to this object, so they must be cancelled here.
Catcher::~Catcher() { Stop(); }

void Catcher::Start() {
  // Tick -1 lets the strict search in NextGemTick find a gem at tick 0.
  ScheduleCheck(-1);
  if (mPhraseMgr.GetContext().IsNet()) ScheduleFakeGem(-1);
}

void Catcher::Stop() {
  mClock.Cancel(mCheckCmdId);
  mClock.Cancel(mFakeGemCmdId);
}

void Catcher::SetAllOwners(int, Player* player) { mPhraseMgr.SetAllOwners(player); }

void Catcher::OnMsg(Message& message) {
  Dispatch(this, message, &Catcher::OnPitch, &Catcher::OnTrackSelect, &Catcher::OnAutoCatch,
           &Catcher::OnInvalidateSeeker, &Catcher::OnDeployed);
}

int Catcher::BarOf(Sch::Tick tick) const { return tick / mTicksPerBar; }

bool Catcher::IsCatchable(int bar) const {
  return bar >= 0 && mTrackData.IsEnabled(bar) && mPhraseMgr.GetOwner(bar)->IsNull();
}

// Picks the closer gem, the later one on a tie, and accepts it only within mSlop. With gems at 480
// and 600 and a slop of 50, a press at 520 becomes 480, while one at 540 stays 540.
Sch::Tick Catcher::SnapToGem(Sch::Tick tick) const {
  const auto prev = mTrackData.PrevGemTick(tick);
  const auto next = mTrackData.NextGem(tick);
  const int64_t toPrev = prev ? int64_t{tick} - prev->tick : kFar;
  const int64_t toNext = next ? int64_t{next->tick} - tick : kFar;
  if (toNext > toPrev) return toPrev <= mSlop ? prev->tick : tick;
  return next && toNext <= mSlop ? next->tick : tick;
}

// Looks strictly after `tick`. When no gem is found it returns a tick three bars ahead, so the
// chain of checks keeps running through gaps.
Sch::Tick Catcher::NextGemTick(Sch::Tick tick) const {
  const auto gem = mTrackData.NextGem(AddTicks(tick, 1));
  return gem ? gem->tick : AddTicks(tick, int64_t{kGemSearchBars - 1} * Sch::kTicksPerBar);
}

void Catcher::OnPitch(const PitchRiffMsg& press) {
  if (press.track != mTrack) return;
  if (press.player != mPlayer) return PlaySound("SND_INACTIVE");
  const Sch::Tick snapped = SnapToGem(press.time);
  // In a bar that is disabled or already owned the press is reported as failed, but no miss is
  // counted.
  if (!IsCatchable(BarOf(snapped))) {
    PlaySound("SND_INACTIVE");
    Send(CatchMsg(press.time, mTrack, press.button, false, mPlayer));
    return;
  }
  const int gem = mTrackData.GemAt(snapped);
  // A second press on a gem already caught is a miss.
  if (gem != TrackData::kNoGem && gem == press.button && mLastCaughtTick != snapped) {
    Hit(snapped, press.button);
  } else {
    Miss(press.time, press.button);
  }
}

void Catcher::Miss(Sch::Tick tick, int lane) {
  const auto controller = static_cast<unsigned>(mPlayer->GetController());
  if (controller < std::size(kMissSounds)) PlaySound(kMissSounds[controller]);
  Send(CatchMsg(tick, mTrack, lane, false, mPlayer));
  const int bar = BarOf(tick);
  // Outside the current bar a miss counts only if it breaks a run of caught bars; otherwise it is
  // just sounded and reported.
  if (bar != mCurrentBar && mBarsCaught == 0) return;
  mLastMissTick = tick;
  mBarsCaught = 0;
  ++mBarMisses;
  MuffPhrase(bar, tick);
  Retarget(bar);
}

void Catcher::Hit(Sch::Tick tick, int lane) {
  mLastCaughtTick = tick;
  ++mBarHits;
  const int bar = BarOf(tick);
  // EnterBar can clear the counters before the old bar is over, so a press after that may leave a
  // miss behind. It is dropped here if it came before this bar's first tick.
  if (mLastMissTick < TickOf(bar)) mBarMisses = 0;
  // A gem without a riff sends an empty one, which sounds nothing.
  Send(MultiMuseMsg(mTrackData.RiffAt(tick, lane)));

  int index = 0, count = 0, points = 0;
  // In a clean bar `index` is the gem's place in the phrase, from 1, and `count` the phrase's
  // gems. After one caught bar of 4 gems, the second gem of the next 4-gem bar has index 6 of 8
  // and is sent as 5. A flawed bar sends -1 and 0.
  if (mBarMisses == 0 && mBarSpoiled == 0) {
    index = mBarHits;
    if (mTrackData.NextSectionStart(bar) >= mPhraseEnd) {
      for (int b = bar - mBarsCaught; b < mPhraseEnd; ++b) {
        const int gems = static_cast<int>(mTrackData.GemsAt(b).size());
        count += gems;
        points += mTrackData.Points(b);
        if (b < bar) index += gems;
      }
      if (index == 1) Send(BeginPhraseCatchMsg(mPlayer, points, mPlayer->GetMultiplier(bar)));
    }
  }
  Send(CatchMsg(tick, mTrack, lane, true, mPlayer, index - 1, count));
  Send(GemMsg(tick, mTrack, lane, mPlayer, false));
  mPlayer->SetLastGemCaught();
  const int nextBar = BarOf(NextGemTick(tick));
  if (nextBar != bar) CompleteBar(bar, nextBar);
}

void Catcher::CompleteBar(int bar, int nextGemBar) {
  if (mBarMisses + mBarSpoiled != 0) return;
  ++mBarsCaught;
  mPlayer->Receive(CaughtBarMsg(mPlayer, bar));
  OnBarCaught(bar);
  int last = bar;
  // Empty bars before the next gem count as caught, within the section and the phrase length. With
  // two-bar phrases, bar 4 caught first and the next gem in bar 7 of the same section, `last` is 6
  // with 3 bars caught, cut back to 5 and 2.
  if (bar + 1 < nextGemBar) {
    const int end = mTrackData.NextSectionStart(bar) - 1;
    last = std::min(end, nextGemBar - 1);
    mBarsCaught += last - bar;
    if (mBarsCaught >= mPhraseBars) {
      last -= mBarsCaught - mPhraseBars;
      mBarsCaught = mPhraseBars;
    }
  }
  if (mPhraseActive && last + 1 == mPhraseEnd) {
    Capture(last, mBarsCaught, false);
    mBarsCaught = 0;
    Retarget(last);
  }
}

// The end of a gem's window: the gem plus the slop, or halfway to the next gem if that is earlier.
// Gems at 480 and 600 with a slop of 100 give 540, and the check runs at 541.
Sch::Tick Catcher::CheckTick(Sch::Tick gemTick) const {
  const Sch::Tick mid = AddTicks(gemTick, NextGemTick(gemTick)) / 2;
  const Sch::Tick late = AddTicks(gemTick, mSlop);
  return mid <= late ? mid : late;
}

void Catcher::ScheduleCheck(Sch::Tick tick) {
  const Sch::Tick gem = NextGemTick(tick);
  mClock.PostAtTickWithId(MakeRef<CheckGemCmd>(this, gem), AddTicks(CheckTick(gem), 1), mCheckCmdId);
}

// Runs for caught and uncaught gems alike, and must post the next check in both cases to keep the
// chain going.
void Catcher::PostGem(Sch::Tick gemTick) {
  if (mLastCaughtTick != gemTick) {
    mBarsCaught = 0;
    ++mBarSpoiled;
    MuffPhrase(BarOf(gemTick), gemTick);
    Retarget(mLastMuffedBar);
    mPlayer->ClearLastGemCaught();
  }
  const int nextBar = BarOf(NextGemTick(gemTick));
  if (nextBar > BarOf(gemTick)) EnterBar(nextBar);
  ScheduleCheck(gemTick);
}

// A run of caught bars survives only if the bar left behind had hits and no flaw, and it does not
// cross a section start.
void Catcher::EnterBar(int bar) {
  if (mTrackData.IsSectionStart(bar)) mBarsCaught = 0;
  if (mBarMisses + mBarSpoiled >= 1 || mBarHits == 0) {
    mBarsCaught = 0;
    if (mBarHits > 0) MuffPhrase(bar - 1, TickOf(bar - 1));
  }
  mCurrentBar = bar;
  mBarSpoiled = mBarHits = mBarMisses = 0;
}

// Drops a repeat for the bar muffed last. The bar is recorded even without a player, because
// Retarget starts its search after it.
void Catcher::MuffPhrase(int bar, Sch::Tick tick) {
  if (bar == mLastMuffedBar) return;
  mLastMuffedBar = bar;
  if (mPlayer->IsNull()) return;
  const bool stillCatchable = IsCatchable(bar) && mBarMisses + mBarHits > 0;
  PhraseMuffedMsg muffed(mPlayer, mTrack, tick, stillCatchable);
  mPlayer->Receive(muffed);
  Send(muffed);
}

// Searches up to 32 bars ahead. Bars already caught count as the start of the phrase, so a run in
// progress is kept; if nothing fits, the seeker goes off.
void Catcher::Retarget(int bar) {
  if (mPlayer->IsNull()) return;
  if (mPlayer->GetTrackOrder() != 0) SeekerOff();
  const int start = mLastMuffedBar < bar ? bar : mLastMuffedBar + 1;
  int sectionEnd = mTrackData.SectionEnd(start);
  for (int b = start; b < start + kRetargetBars; ++b) {
    if (!IsCatchable(b)) continue;
    const int first = b - mBarsCaught;
    const int stop = b + mPhraseBars;
    while (first >= sectionEnd) {
      const int next = mTrackData.NextSectionStart(sectionEnd);
      if (next <= sectionEnd) break;
      sectionEnd = next;
    }
    const int gemBar = NextGemTick(AddTicks(TickOf(first), -1)) / Sch::kTicksPerBar;
    // A phrase must fit in its section. One that opens with an empty bar is taken only if it ends
    // the section and its first gem is in its last bar: bars 6 and 7 of a section ending at 8,
    // with the gem in 7.
    const bool take = first < gemBar ? stop == sectionEnd && gemBar == stop - 1 : sectionEnd >= stop;
    if (take) return SetPhrase(first, mPhraseBars);
  }
  SeekerOff();
}

void Catcher::SetPhrase(int first, int bars) {
  Send(SeekerMsg(mPlayer, first, bars, mTrack, 0));
  mPhraseStart = first;
  mPhraseEnd = first + bars;
  mPhraseActive = true;
}

void Catcher::SeekerOff() {
  Send(SeekerMsg(mPlayer, false));
  mPhraseActive = false;
}

void Catcher::OnTrackSelect(const TrackSelectMsg& select) {
  if (select.track != mTrack || select.order != 0) return;
  const int bar = BarOf(select.time);
  Player* newPlayer = select.player ? select.player : &NullPlayer::Get();
  if (!mPlayer->IsNull() && mPlayer != newPlayer) SeekerOff();
  mPlayer = newPlayer;
  mLastCaughtTick = -1;
  mBarsCaught = 0;
  // Hits made before the switch spoil the bar, so a bar begun earlier cannot be completed after
  // it.
  mBarSpoiled += mBarHits;
  if (!mPlayer->IsNull()) {
    mBarHits = 0;
    Retarget(bar);
  } else if (mBarHits > 0 || bar < mCurrentBar) {
    // The track was left after the bar was begun or its gems were over, so the next search starts
    // behind it.
    mLastMuffedBar = bar;
  }
}

void Catcher::OnAutoCatch(AutoCatchMsg& autoCatch) {
  if (autoCatch.track != mTrack || autoCatch.bar < 0 || !IsCatchable(autoCatch.bar)) return;
  // Capture credits mPlayer, so the catching player takes that place for one call. The judged
  // player must be back before Retarget, which aims the seeker.
  Player* const judged = mPlayer;
  mPlayer = autoCatch.player ? autoCatch.player : &NullPlayer::Get();
  Capture(autoCatch.bar, 1, true);
  mPlayer = judged;
  autoCatch.handled = true;
  Retarget(autoCatch.bar);
  const Sch::Tick now = mClock.GetTick();
  if (now / Sch::kTicksPerBar == autoCatch.bar) mPhraseMgr.PlayPhraseFrom(autoCatch.bar, now % Sch::kTicksPerBar);
}

void Catcher::OnInvalidateSeeker(const InvalidateSeekerMsg& invalidate) {
  if (invalidate.track == mTrack) Retarget(invalidate.bar);
}

void Catcher::OnDeployed(const DeployedPowerupMsg& deployed) {
  if (deployed.type == PowerupType::Neutralizer && deployed.track == mTrack) Retarget(mCurrentBar);
}

void Catcher::ScheduleFakeGem(Sch::Tick tick) {
  const Sch::Tick gem = NextGemTick(tick);
  mClock.PostAtTickWithId(MakeRef<FakeGemCmd>(this, gem), gem, mFakeGemCmdId);
}

// Mirrors a remote player's gems. The first gem of a bar is taken as caught, so PostGem does not
// spoil the bar on it; later gems, and the sound and messages, depend on the player's last-gem
// flag, which PostGem clears on an uncaught gem.
void Catcher::FakeGem(Sch::Tick gemTick) {
  const Sch::Tick previous = std::exchange(mLastFakeGemTick, gemTick);
  const bool remote = mPlayer->IsRemote();
  if (remote && BarOf(previous) != BarOf(gemTick)) mLastCaughtTick = gemTick;
  if (remote && mPlayer->IsLastGemCaught()) {
    mLastCaughtTick = gemTick;
    const auto gem = mTrackData.NextGem(gemTick);
    if (gem) {
      if (Riff* riff = mTrackData.RiffAt(gemTick, gem->value)) {
        Send(MultiMuseMsg(riff));
        Send(CatchMsg(gemTick, mTrack, gem->value, true, mPlayer));
        Send(GemMsg(gemTick, mTrack, gem->value, mPlayer, false));
      }
    }
  }
  const int nextBar = BarOf(NextGemTick(gemTick));
  if (mLastCaughtTick == gemTick && nextBar != BarOf(gemTick)) Retarget(nextBar);
  ScheduleFakeGem(gemTick);
}

void Catcher::Award(Message& message) {
  Send(message);
  mPlayer->Receive(message);
}

void SingleCatcher::OnBarCaught(int bar) {
  const int award = mPhraseMgr.GetPowerupAt(bar);
  if (award == -1) return;
  CaughtPowerbarMsg caught(static_cast<PowerupType>(award), mPlayer);
  Award(caught);
}

// The whole section changes owner, but only the phrase's bars earn points, at the multiplier of
// the first one. With lastBar 9 and 2 bars, these are 8 and 9.
void SingleCatcher::Capture(int lastBar, int bars, bool automatic) {
  const int sectionStart = mTrackData.SectionStart(lastBar);
  const int sectionEnd = mTrackData.NextSectionStart(lastBar);
  const int first = lastBar + 1 - bars;
  for (int bar = sectionStart; bar < sectionEnd; ++bar) mPhraseMgr.SetOwner(mPlayer, bar, 0, true);
  int points = 0;
  for (int bar = first; bar <= lastBar; ++bar) points += mTrackData.Points(bar);
  points *= mPlayer->GetMultiplier(first);
  Send(PhraseCapturedMsg(sectionStart, sectionEnd, first, lastBar + 1, mTrack, mPlayer, points,
                         mTrackData.CatchPoints(sectionStart), !automatic));
  Send(SectionCapturedMsg(sectionStart, sectionEnd, mTrack, mPlayer, automatic));
}

// An automatic capture earns unmultiplied points and no powerup. Otherwise the powerup comes with
// the capture, since OnBarCaught does nothing in this mode.
void MultiCatcher::Capture(int bar, int bars, bool automatic) {
  const int multiplier = automatic ? 1 : mPlayer->GetMultiplier(bar);
  const int award = mPhraseMgr.GetPowerupAt(bar);
  const int points = mTrackData.Points(bar) * multiplier;
  mPhraseMgr.SetOwner(mPlayer, bar, points, true);
  Send(PhraseCapturedMsg(bar, bar + 1, bar - (bars - 1), bar + 1, mTrack, mPlayer, points, mTrackData.CatchPoints(bar),
                         !automatic));
  Send(SectionCapturedMsg(bar, bar + 1, mTrack, mPlayer, automatic));
  if (award != -1 && !automatic) {
    CaughtPowerbarMsg caught(static_cast<PowerupType>(award), mPlayer);
    Award(caught);
  }
}
