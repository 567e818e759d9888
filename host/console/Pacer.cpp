#include "host/console/Pacer.h"

#include <thread>

namespace host {
namespace {

constexpr Time kTickTime = std::chrono::milliseconds(1);
/// A longer stall, such as a load or a stopped process, is not made up for by racing.
constexpr Time kMaxLag = std::chrono::milliseconds(200);

}  // namespace

Pacer::Pacer(std::unique_ptr<Speaker> speaker) : mSpeaker(std::move(speaker)) {
  mTick.Every(kTickTime, [this] { FollowSteadyClock(); });
}

void Pacer::Play(std::span<const StereoSample> frames) {
  if (mSpeaker && !mSpeaker->Play(frames)) mSpeaker.reset();
}

bool Pacer::Behind() const { return mSpeaker ? mSpeaker->Behind() : Lag() > kFieldTime; }

void Pacer::FollowSteadyClock() {
  if (mSpeaker || Lag() > kMaxLag) {
    mOrigin = Steady::now() - Now();
  } else {
    std::this_thread::sleep_until(mOrigin + Now());
  }
}

}  // namespace host
