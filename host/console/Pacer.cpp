#include "host/console/Pacer.h"

#include <algorithm>
#include <thread>

namespace host {
namespace {

/// How often the console's clock is held to the device's. Console time runs in steps of this between two looks, so a
/// moment of console time may come up to this late on the wall clock: a read of the pads too.
constexpr Time kTickTime = std::chrono::microseconds(250);
/// The longest wait between two looks at the window, and at the device.
constexpr Time kWaitStep = std::chrono::milliseconds(1);
/// A longer stall, such as a load or a stopped process, is not made up for by racing.
constexpr Time kMaxLag = std::chrono::milliseconds(200);
/// A device that plays nothing of what it has for so long has stopped, and the steady clock takes over. Starting up on
/// a busy machine may take a while.
constexpr Time kPatience = std::chrono::seconds(3);

Time Frames(int64_t count) { return TimeOf(count, kSampleRate); }

}  // namespace

void Pacer::WallClock::SleepUntil(Steady::time_point when) { std::this_thread::sleep_until(when); }

Pacer::Pacer(std::unique_ptr<SoundOut> device, Watch watch, std::unique_ptr<WallClock> wall)
    : mDevice(std::move(device)),
      mWatch(std::move(watch)),
      mWall(wall ? std::move(wall) : std::make_unique<WallClock>()),
      mOrigin(mWall->Now() - host::Now()),
      mQueuedUntil(host::Now()),
      mLastCheck(mWall->Now()),
      mOnTime(mLastCheck),
      mCalmSince(mLastCheck),
      mPlayedMoved(mLastCheck) {
  mTick.Every(kTickTime, [this] { Follow(); });
}

void Pacer::Play(std::span<const StereoSample> frames) {
  if (!mDevice) return;
  if (!mDevice->Queue(frames)) {
    LoseDevice(mWall->Now());
    return;
  }
  mQueued += std::ssize(frames);
  mQueuedUntil = host::Now();
}

Time Pacer::PlayedTime() const {
  if (!mDevice) return host::Now();
  return mQueuedUntil - Frames(mQueued - std::min(mQueued, mDevice->Played(mWall->Now())));
}

Time Pacer::HeardTimeAt(Steady::time_point when) const {
  if (!mDevice) return ConsoleTimeAt(when);
  return mQueuedUntil - Frames(mQueued - std::min(mQueued, mDevice->Played(when))) - mDevice->HeardLag();
}

Time Pacer::ConsoleTimeAt(Steady::time_point when) const {
  if (!mDevice) return std::chrono::duration_cast<Time>(when - mOrigin);
  return mQueuedUntil - Frames(mQueued - std::min(mQueued, mDevice->Played(when))) + mLead;
}

Time Pacer::KeyTimeAt(Steady::time_point when) const {
  return ConsoleTimeAt(when) - (mDevice ? kTickTime : Time::zero());
}

Time Pacer::Ahead(Steady::time_point now) const { return host::Now() - ConsoleTimeAt(now); }

bool Pacer::Behind() const {
  // With a device the console is behind once it has used up half its lead: a picture now could starve the device.
  return mDevice ? -Ahead(mWall->Now()) > mLead / 2 : -Ahead(mWall->Now()) > kFieldTime;
}

void Pacer::Follow() {
  Steady::time_point now = mWall->Now();
  if (mDevice) CheckDevice(now);
  if (!mDevice && -Ahead(now) > kMaxLag) mOrigin = now - host::Now();
  // Until the next tick the console runs unchecked, so it waits for room for that too.
  bool onTime = false;
  for (Time ahead; (ahead = Ahead(now) + (mDevice ? kTickTime : Time::zero())) > Time::zero(); now = mWall->Now()) {
    if (mDevice && !Playing(now)) {
      LoseDevice(now);
      continue;
    }
    onTime = true;
    mWall->SleepUntil(now + std::min(ahead, kWaitStep));
    if (mWatch.waiting) mWatch.waiting();
  }
  mLastCheck = mWall->Now();
  // A console that had to wait was on time; unless the device ran dry meanwhile, which holds what it has played back.
  if (onTime && mDevice && mDevice->Underruns() == mUnderruns) mOnTime = mLastCheck;
}

bool Pacer::Playing(Steady::time_point now) {
  const int64_t played = mDevice->Played(now);
  if (played != mPlayed) {
    mPlayed = played;
    mPlayedMoved = now;
  }
  return now - mPlayedMoved <= kPatience;
}

void Pacer::LoseDevice(Steady::time_point now) {
  mDevice.reset();
  mOrigin = now - host::Now();
  if (mWatch.lostDevice) mWatch.lostDevice();
}

void Pacer::CheckDevice(Steady::time_point now) {
  const int underruns = mDevice->Underruns();
  if (underruns == mUnderruns) {
    if (now - mCalmSince < (mStallsGrewLead ? kCalmTime / 8 : kCalmTime)) return;
    mCalmSince = now;
    mLead = std::max(mLead - std::chrono::milliseconds(1), kFirstLead);
    return;
  }
  mUnderruns = underruns;
  mCalmSince = now;
  const auto away = now - mOnTime;
  if (mWatch.underrun) mWatch.underrun(underruns, std::chrono::duration_cast<Time>(away), mLead);
  // A device that ran dry while the console was on time no more than half its lead ago needs more sound queued: what
  // the console had queued did not last. After a stall that took most of the lead or more, such as a short load,
  // whether the console stopped or only fell behind, it does not: the device ran dry with the console, whose lead
  // counts the device's own buffer and the sound not yet handed over. Stalls that come again before a calm stretch has
  // passed are a machine that cannot keep to its lead, which then grows. A stall that no lead would have covered never
  // grows it.
  if (away > kMaxLead || mLead >= kMaxLead) return;
  const bool stall = away > mLead / 2;
  if (stall) {
    const bool again = mLastStall && now - *mLastStall < kCalmTime;
    mLastStall = now;
    if (!again) return;
  }
  mStallsGrewLead = stall;
  mLead = std::min(mLead + kLeadStep, kMaxLead);
  if (mWatch.grewLead) mWatch.grewLead(mLead);
}

}  // namespace host
