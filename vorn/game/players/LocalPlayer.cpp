/*
 * Keeps a local player's track, streak, bonus and hit counts in step with the messages it hears,
 * and answers changes with messages of its own. Start announces the opening state and posts the
 * first bar command; each bar command ends an expired bonus or broken streak and posts the next
 * one. Captured phrases raise the streak level, which GetMultiplier adds to the bonus. Lane, gem,
 * axis and track changes call NetworkUpdate, which limits how often packets go out; FrameUpdate
 * calls it again every frame, so a change held back is sent later.
 */
#include "vorn/game/players/LocalPlayer.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/gameplay/Powerups.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/net/Packets.h"

namespace {

// A bar number: IsFreestyle tests a half-open span that starts at 0, so a jam is freestyle in bars
// 0 to 9,999,999.
constexpr int kJamFreestyleEnd = 10'000'000;
// A level that reaches its limit is taken back by one, so 4 holds the streak level at 3 and the
// multiplier without a bonus at 4. The other limit, 2, holds them at 1 and 2.
constexpr int kSoloLevelLimit = 4;
constexpr int kOtherLevelLimit = 2;
constexpr int kMultiplierBonus = 2;
constexpr int kMultiplierBars = 8;

// Without a game manager the value is 0, so a player can be built before one exists.
int ManagerValue(int (GameManager::*get)() const) {
  GameManager* manager = TheApp().GetGameManager();
  return manager ? (manager->*get)() : 0;
}

/// The per-bar step of a local player.
class LocalPlayerCmd : public Sch::Command {
 public:
  // The tick is the one the command was posted for. OnBarCommand counts on from it and not from
  // the clock, so a late step does not shift the later ones.
  LocalPlayerCmd(LocalPlayer* player, Sch::Tick tick) : mPlayer(player), mTick(tick) {}
  void Execute() override { mPlayer->OnBarCommand(mTick); }
  void Print(std::ostream& out) const override { out << "{LocalPlayerCmd}"; }

 private:
  LocalPlayer* mPlayer;
  Sch::Tick mTick;
};

}  // namespace

// Game kind and play mode are read once, here. The level limit uses mPlayMode, so mPlayMode must
// stay declared before mLevelLimit in the class.
LocalPlayer::LocalPlayer(int id, int controller, const ZuStr& name, const ZuStr& userName, Sch::TickClock* clock,
                         int startTrack)
    : Player(id, name, userName),
      mClock(clock),
      mController(controller),
      mTrack(startTrack),
      mGameKind(ManagerValue(&GameManager::GetGameKind)),
      mPlayMode(ManagerValue(&GameManager::GetPlayMode)),
      mLevelLimit(mPlayMode == static_cast<int>(PlayMode::Solo) ? kSoloLevelLimit : kOtherLevelLimit),
      mLastUpdate(std::make_unique<PlayerUpdatePacket>()) {
  mLoopMode = IsJam() ? 1 : 0;
  if (IsJam()) mFreestyleTo = kJamFreestyleEnd;
  // Values that no real state has, so that the first update goes out.
  mLastUpdate->btn = -2;
  mLastUpdate->trk = -2;
  mLastUpdate->v = -1;
}

LocalPlayer::~LocalPlayer() {
  // The pending command holds a plain pointer to this player and must not run after it is gone.
  mClock->Cancel(mBarCommand);
  mPlacer.reset();
  mPowerups.reset();
}

bool LocalPlayer::IsJam() const { return mGameKind == static_cast<int>(GameKind::Jam); }

void LocalPlayer::SetPowerups(std::unique_ptr<PowerupCollectionI> collection, std::unique_ptr<PowerupPlacer> placer) {
  mPowerups = std::move(collection);
  mPlacer = std::move(placer);
}

// Reaches only a collection and placer that are already set. SetPowerups does not pass on earlier
// sinks, so it has to come first if a sink is to hear them.
void LocalPlayer::AddSink(MsgSink* sink) {
  Player::AddSink(sink);
  if (mPowerups) mPowerups->AddSink(sink);
  if (mPlacer) mPlacer->AddSink(sink);
}

void LocalPlayer::RemoveSink(MsgSink* sink) {
  Player::RemoveSink(sink);
  if (mPowerups) mPowerups->RemoveSink(sink);
  if (mPlacer) mPlacer->RemoveSink(sink);
}

void LocalPlayer::Start() {
  Player::Start();
  if (mPlacer) mPlacer->Start();
  Send(TrackSelectMsg(mClock->GetTick(), this, mTrack, 0, mTag));
  if (mPowerups) mPowerups->Refresh();
  Send(PointAmountMsg(this, std::min(GetPointsMax(), kMaxScale)));
  Send(ToggleGhostMsg(this, mGhostMode != 0));
  Send(LoopToggleMsg(mLoopMode != 0, this));
  // The first step falls on bar 1, whatever the clock shows now.
  ScheduleBar(Sch::kTicksPerBar);
}

void LocalPlayer::Stop() {
  if (mPlacer) mPlacer->Stop();
}

void LocalPlayer::ScheduleBar(Sch::Tick tick) {
  mClock->PostAtTickWithId(MakeRef<LocalPlayerCmd>(this, tick), tick, mBarCommand);
}

void LocalPlayer::OnBarCommand(Sch::Tick tick) {
  const int bar = tick / Sch::kTicksPerBar;
  bool changed = false;
  if (mBonus > 0 && bar >= mBonusEnd) {
    mBonus = 0;
    changed = true;
  }
  // A phrase over bars 4 to 7 leaves 7 here: bar 8 is still free for the next catch, and the step
  // at bar 9 drops the level. The test for equality makes this happen once per gap. mStreak stays
  // until the next capture.
  if (mLastCaughtBar + 2 == bar) {
    mStreakLevel = 0;
    changed = true;
  }
  if (changed) SendMultiplierState();
  ScheduleBar(AddTicks(tick, Sch::kTicksPerBar));
}

void LocalPlayer::SendMultiplierState() { Send(MultiplierStateMsg(this, mStreakLevel + 1, mBonus)); }

void LocalPlayer::FrameUpdate() {
  ++mFrameCount;
  NetworkUpdate();
}

void LocalPlayer::SetRiffTrack(int lane) {
  if (lane == mRiffLane) return;
  mRiffLane = lane;
  NetworkUpdate();
}

void LocalPlayer::SetLastGemCaught() {
  // The exchange sets the flag and returns its old value, so only a real change asks for an
  // update.
  if (std::exchange(mLastGemCaught, true)) return;
  NetworkUpdate();
}

void LocalPlayer::ClearLastGemCaught() {
  if (!std::exchange(mLastGemCaught, false)) return;
  NetworkUpdate();
}

// With level 3 and bonus 2, a bar up to the end of the last phrase gives 1 + 2 + 3 = 6, a later
// one 3. The end is the bar after the phrase, so a phrase that follows directly still gets the
// streak.
int LocalPlayer::GetMultiplier(int bar) const { return 1 + mBonus + (bar <= mLastPhraseEnd ? mStreakLevel : 0); }

// 9 hits and 3 misses give 0.75. The early return also avoids 0 / 0.
float LocalPlayer::GetAccuracy() const {
  if (mHits == 0) return 0;
  return static_cast<float>(mHits) / static_cast<float>(mHits + mMisses);
}

// Bars can only be claimed in rising order: after bar 5, bar 3 is refused as well as 5.
bool LocalPlayer::ClaimBar(int bar) {
  if (bar <= mLastClaimedBar) return false;
  mLastClaimedBar = bar;
  return true;
}

void LocalPlayer::SetLoopMode(int mode, Sch::Tick tick) {
  if (!IsJam()) return;
  mLoopMode = mode;
  Send(InvalidateSeekerMsg(tick / Sch::kTicksPerBar, mTrack));
  Send(LoopToggleMsg(mLoopMode != 0, this));
}

void LocalPlayer::ToggleLoop(Sch::Tick tick) { SetLoopMode(!mLoopMode, tick); }

void LocalPlayer::SetGhostMode(int mode) {
  if (!IsJam()) return;
  mGhostMode = mode;
  Send(ToggleGhostMsg(this, mGhostMode != 0));
}

void LocalPlayer::OnPhraseCaptured(int start, int end, bool countsForStreak) {
  // After a phrase that ends at 8, one that starts at 8 continues the streak and one that starts
  // at 9 begins again at 1. The initial -1 makes the first phrase begin a streak.
  if (mLastPhraseEnd < start) {
    mStreak = 1;
    mStreakLevel = 1;
  } else if (countsForStreak) {
    ++mStreak;
    ++mStreakLevel;
  }
  mLongestStreak = std::max(mLongestStreak, mStreak);
  if (mStreakLevel == mLevelLimit) --mStreakLevel;
  ++mHits;
  mLastPhraseEnd = end;
  mLastCaughtBar = end - 1;
}

void LocalPlayer::NetworkUpdate() {
  if (mPlayMode != static_cast<int>(PlayMode::Net)) return;
  GrooveWorld* world = GrooveWorld::Get();
  // After a send at frame 100, a change goes out at frame 106 at the earliest, and an unchanged
  // state is repeated at 161. The packet is built from the current state, so a lane pressed and
  // released in between is not reported.
  if (!world || !world->IsPlaying() || mFrameCount - mLastSendFrame < kMinFramesBetweenSends) return;
  PlayerUpdatePacket update(true, this, mRiffLane, mTrack, mTag, mLastGemCaught, mAxisValue);
  if (!update.SameState(*mLastUpdate)) {
    Send(update);
    *mLastUpdate = update;
    mLastSendFrame = mFrameCount;
  } else if (mFrameCount - mLastSendFrame >= kMaxFramesBetweenSends) {
    Send(update);
    mLastSendFrame = mFrameCount;
  }
}

void LocalPlayer::OnMsg(Message& message) {
  const bool handled = Dispatch(
      message,
      [&](const TrackSelectMsg& select) {
        if (select.player != this) return;
        const bool moved = select.track != mTrack;
        mTrack = select.track;
        mTrackOrder = select.order;
        mTag = select.tag;
        if (mPlacer) mPlacer->Show(mTrack);
        if (moved) NetworkUpdate();
      },
      [&](PhraseCapturedMsg& captured) {
        if (captured.player != this) return;
        // The base class adds points and juice without asking whose phrase it was, so the player
        // check must come first. It is called by hand because a handled message does not reach the
        // call at the end.
        OnPhraseCaptured(captured.phraseStart, captured.phraseEnd, captured.countsForStreak);
        Player::OnMsg(captured);
      },
      [&](const PhraseMuffedMsg& muffed) {
        if (muffed.player != this || muffed.tries == 0) return;
        const int bar = muffed.time / Sch::kTicksPerBar;
        // Several misses in one bar count once.
        if (bar == mLastMissedBar) return;
        mLastMissedBar = bar;
        ++mMisses;
      },
      [&](const CaughtBarMsg& caught) {
        if (caught.player == this) mLastCaughtBar = caught.bar;
      },
      [&](const MultiplierMsg& multiplier) {
        mBonus = kMultiplierBonus;
        // A second message during the bonus moves its end but does not stack: from bar 10 it ends
        // at 18, and another at bar 12 moves that to 20.
        mBonusEnd = multiplier.bar + kMultiplierBars;
        Send(DeployedPowerupMsg(PowerupType::Multiplier, this));
        SendMultiplierState();
      },
      [&](const LoopToolMsg& loop) {
        if (loop.player == this) ToggleLoop(loop.time);
      },
      [&](const ToggleGhostMsg& ghost) {
        if (ghost.player != this) return;
        mGhostMode = !mGhostMode;
        Send(ToggleGhostMsg(this, mGhostMode != 0));
      },
      [&](const ButtonPowMsg& button) {
        if (button.player == this && mPlacer) mPlacer->Place();
      },
      [&](CaughtPowerbarMsg& caught) {
        if (caught.player != this) return;
        if (mPowerups) mPowerups->Add(static_cast<int>(caught.type));
        PlaySound("SND_CAUGHT_POWERUP");
        PlaySoundByIndex(static_cast<int>(caught.type));
        Send(caught);
      },
      [&](const AxisYPowMsg& axis) {
        if (axis.player == this && mPowerups) mPowerups->SelectNext(axis.value);
      },
      [&](const AxisRegisterMsg& axis) {
        // The change is measured from the last accepted value, so slow moves add up: two steps of
        // 0.03 pass on the second.
        if (axis.player != this || !(double{std::abs(mAxisValue - axis.value)} > kAxisThreshold)) return;
        mAxisValue = axis.value;
        NetworkUpdate();
      },
      [&](const AxisXPowMsg&) {});
  if (!handled) Player::OnMsg(message);
}
