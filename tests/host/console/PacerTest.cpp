#include <gtest/gtest.h>

#include "host/console/Pacer.h"
#include "host/sound/Sound.h"
#include "tests/support/TestConsole.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using Steady = Pacer::Steady;

/// A wall clock that moves only when the pacer sleeps, or the test says so.
class FakeWall : public Pacer::WallClock {
 public:
  explicit FakeWall(Steady::time_point& now) : mNow(now) {}
  Steady::time_point Now() const override { return mNow; }
  void SleepUntil(Steady::time_point when) override { mNow = std::max(mNow, when); }

 private:
  Steady::time_point& mNow;
};

/// A device that plays at real time on the fake wall clock from the first frame it gets, behind a buffer of its own.
class FakeDevice : public SoundOut {
 public:
  static constexpr int64_t kBufferFrames = 256;
  struct Counts {
    int64_t queued = 0;
    int underruns = 0;
    Time heardLag{};  ///< behind the device, as a sound server's
  };

  FakeDevice(const Steady::time_point& wall, Counts& counts) : mWall(wall), mCounts(counts) {}

  bool Queue(std::span<const StereoSample> frames) override {
    if (mCounts.queued == 0) mStart = mWall;
    mCounts.queued += std::ssize(frames);
    return true;
  }
  int64_t Played(Steady::time_point now) const override {
    if (mCounts.queued == 0) return 0;
    const int64_t sounded = TicksIn(std::chrono::duration_cast<Time>(now - mStart), kSampleRate) - kBufferFrames;
    return std::clamp<int64_t>(sounded, 0, mCounts.queued);
  }
  int Underruns() const override { return mCounts.underruns; }
  std::chrono::nanoseconds HeardLag() const override { return mCounts.heardLag; }

 private:
  const Steady::time_point& mWall;
  Counts& mCounts;
  Steady::time_point mStart{};
};

class PacerTest : public test::ConsoleTest {
 protected:
  ~PacerTest() override { SetSoundOutput({}); }

  /// A pacer on the fake wall clock, fed by the console's sound.
  void Start(std::unique_ptr<SoundOut> device) {
    Pacer::Watch watch{.grewLead = [this](Time lead) { mGrowths.push_back(lead); }};
    mPacer.emplace(std::move(device), watch, std::make_unique<FakeWall>(mWall));
    SetSoundOutput([this](auto frames) { mPacer->Play(frames); });
  }

  /// Runs the console a millisecond at a time, and answers the largest lead of console time over the sound played.
  Time RunAndMeasure(Time duration) {
    Time largest = Time::min();
    for (const Time end = Now() + duration; Now() < end;) {
      test::RunFor(1ms);
      largest = std::max(largest, Now() - mPacer->PlayedTime());
    }
    return largest;
  }

  Steady::time_point mWall = Steady::time_point(1h);
  std::optional<Pacer> mPacer;
  std::vector<Time> mGrowths;
};

TEST_F(PacerTest, WithoutADeviceTheConsoleFollowsTheSteadyClockExactly) {
  Start(nullptr);
  const Steady::time_point wallStart = mWall;
  const Time consoleStart = Now();
  for (int second = 1; second <= 10; ++second) {
    test::RunFor(1s);
    EXPECT_LE(abs((mWall - wallStart) - (Now() - consoleStart)), 1ms) << second;
  }
  // A wall moment stands for the console time of that moment.
  EXPECT_EQ(mPacer->ConsoleTimeAt(mWall + 3ms) - mPacer->ConsoleTimeAt(mWall), 3ms);
  EXPECT_EQ(mPacer->KeyTimeAt(mWall), mPacer->ConsoleTimeAt(mWall));
}

TEST_F(PacerTest, TheConsoleStaysJustAheadOfWhatTheDevicePlayed) {
  FakeDevice::Counts counts;
  Start(std::make_unique<FakeDevice>(mWall, counts));
  RunAndMeasure(200ms);
  const Steady::time_point wallStart = mWall;
  const Time consoleStart = Now();
  EXPECT_LE(RunAndMeasure(5s), Pacer::kFirstLead);
  // It is not held back so far that the device would starve: its own buffer holds more than 5 ms.
  EXPECT_GE(Now() - mPacer->PlayedTime(), Pacer::kFirstLead - 3ms);
  EXPECT_LE(abs((mWall - wallStart) - (Now() - consoleStart)), 1ms);
  // The console is never past the lead, nor more than a step of a quarter of a millisecond short of it, so that no read
  // of the pads comes later than that after its moment of the wall clock. A key's moment is where the console stands:
  // never ahead of it by more than the frame that the device's clock is counted in, so that it waits for no read.
  Time earliest = Time::max(), latest = Time::min(), keyEarliest = Time::max(), keyLatest = Time::min();
  for (int step = 0; step < 2000; ++step) {
    test::RunFor(37us);
    const Time moment = mPacer->ConsoleTimeAt(mWall);
    earliest = std::min(earliest, moment - Now());
    latest = std::max(latest, moment - Now());
    const Time key = mPacer->KeyTimeAt(mWall);
    keyEarliest = std::min(keyEarliest, key - Now());
    keyLatest = std::max(keyLatest, key - Now());
  }
  EXPECT_GE(earliest, 0ms);
  EXPECT_LE(latest, 250us + TimeOf(1, kSampleRate));
  EXPECT_GE(keyEarliest, -250us);
  EXPECT_LE(keyLatest, TimeOf(1, kSampleRate));
  SetSoundOutput({});
  EXPECT_EQ(counts.queued, TicksIn(Now(), kSampleRate)) << "every frame mixed is queued";
  EXPECT_TRUE(mGrowths.empty());
}

TEST_F(PacerTest, APressAnswersToTheSoundHeardWhateverTheLead) {
  FakeDevice::Counts counts{.heardLag = 20ms};
  auto owned = std::make_unique<FakeDevice>(mWall, counts);
  const FakeDevice& device = *owned;
  Start(std::move(owned));
  const auto check = [&](const char* when) {
    for (int step = 0; step < 200; ++step) {
      test::RunFor(37us);
      // What is heard now is what the device played the lag ago; the console's first frame sounds at console time 0.
      const Time heard = mPacer->HeardTimeAt(mWall);
      EXPECT_EQ(heard, TimeOf(device.Played(mWall), kSampleRate) - 20ms) << when;
      // A key's moment stands the lead and the lag ahead of it, less the tick that the console runs unchecked.
      const Time ahead = mPacer->KeyTimeAt(mWall) - heard;
      EXPECT_GE(ahead, mPacer->Lead() + 20ms - 250us - TimeOf(1, kSampleRate)) << when;
      EXPECT_LE(ahead, mPacer->Lead() + 20ms + TimeOf(1, kSampleRate)) << when;
    }
  };
  RunAndMeasure(200ms);
  check("at the first lead");
  ++counts.underruns;
  RunAndMeasure(50ms);
  ASSERT_EQ(mPacer->Lead(), (Pacer::kFirstLead + Pacer::kLeadStep));
  check("at a longer lead");
  SetSoundOutput({});
}

TEST_F(PacerTest, WithoutADeviceNothingIsHeardLate) {
  Start(nullptr);
  test::RunFor(100ms);
  EXPECT_EQ(mPacer->HeardTimeAt(mWall), mPacer->ConsoleTimeAt(mWall));
  EXPECT_EQ(mPacer->HeardTimeAt(mWall), mPacer->KeyTimeAt(mWall));
}

TEST_F(PacerTest, ADeviceThatRunsDryGetsMoreSoundAheadStepByStep) {
  FakeDevice::Counts counts;
  Start(std::make_unique<FakeDevice>(mWall, counts));
  RunAndMeasure(200ms);
  ++counts.underruns;
  RunAndMeasure(5ms);
  EXPECT_EQ(mGrowths, std::vector<Time>{(Pacer::kFirstLead + Pacer::kLeadStep)});
  EXPECT_LE(RunAndMeasure(1s), (Pacer::kFirstLead + Pacer::kLeadStep));
  EXPECT_GE(Now() - mPacer->PlayedTime(), (Pacer::kFirstLead + Pacer::kLeadStep) - 3ms);

  // A stall that no lead would cover, such as a load, leaves the lead as it is; the console runs on from where it was
  // and loses no sound.
  mWall += 500ms;
  ++counts.underruns;
  const Time before = Now();
  RunAndMeasure(100ms);
  EXPECT_EQ(mGrowths.size(), 1u);
  EXPECT_LE(RunAndMeasure(1s), (Pacer::kFirstLead + Pacer::kLeadStep));
  EXPECT_GT(Now() - before, 1s);

  // A stall longer than the lead that a longer lead would cover grows it only when another comes before a calm
  // stretch has passed: a lone one, such as a short load, is the console stopping, not the margin falling short.
  const auto stall = [&] {
    mWall += 30ms;
    ++counts.underruns;
    RunAndMeasure(100ms);
  };
  stall();
  EXPECT_EQ(mGrowths.size(), 1u);
  RunAndMeasure(Pacer::kCalmTime);
  stall();
  EXPECT_EQ(mGrowths.size(), 1u);
  RunAndMeasure(500ms);
  const Time lead = mPacer->Lead();
  stall();
  EXPECT_EQ(mGrowths, (std::vector<Time>{(Pacer::kFirstLead + Pacer::kLeadStep), lead + Pacer::kLeadStep}));
  // So is a console that falls behind bit by bit, as under a heavy load, though it keeps coming back to the pacer.
  RunAndMeasure(Pacer::kCalmTime + 100ms);
  for (int i = 0; i < 40; ++i) {
    mWall += 2ms;
    test::RunFor(1ms);
  }
  ++counts.underruns;
  RunAndMeasure(100ms);
  EXPECT_EQ(mGrowths.size(), 2u);

  // Growing stops at the most.
  for (int i = 0; i < 40; ++i) {
    ++counts.underruns;
    RunAndMeasure(2ms);
  }
  EXPECT_EQ(mPacer->Lead(), Pacer::kMaxLead);
  // Calm brings it back, a millisecond at a time.
  RunAndMeasure(Pacer::kCalmTime * 10 + 100ms);
  EXPECT_EQ(mPacer->Lead(), Pacer::kMaxLead - 10ms);
  RunAndMeasure(Pacer::kCalmTime * 90);
  EXPECT_EQ(mPacer->Lead(), Pacer::kFirstLead);
  EXPECT_LE(RunAndMeasure(1s), Pacer::kFirstLead);
  SetSoundOutput({});
  EXPECT_EQ(counts.queued, TicksIn(Now(), kSampleRate));
}

TEST_F(PacerTest, ALoneStallThatTakesMostOfTheLeadLeavesItAsItIs) {
  FakeDevice::Counts counts;
  Start(std::make_unique<FakeDevice>(mWall, counts));
  RunAndMeasure(200ms);
  // Such as a load of a few milliseconds: the device runs dry with the console, and a longer lead would only stand
  // further ahead of the sound for a while after.
  const auto stall = [&] {
    mWall += Pacer::kFirstLead * 4 / 5;
    ++counts.underruns;
    RunAndMeasure(100ms);
  };
  stall();
  EXPECT_TRUE(mGrowths.empty());
  EXPECT_LE(RunAndMeasure(1s), Pacer::kFirstLead);
  // Another before a calm stretch has passed is a machine that cannot keep to the lead.
  stall();
  EXPECT_EQ(mGrowths, std::vector<Time>{(Pacer::kFirstLead + Pacer::kLeadStep)});
  // Once the console keeps up again the stalls are over, and the lead comes back a millisecond every quarter second.
  RunAndMeasure(1s);
  EXPECT_EQ(mPacer->Lead(), Pacer::kFirstLead + 1ms);
  RunAndMeasure(300ms);
  EXPECT_EQ(mPacer->Lead(), Pacer::kFirstLead);
  SetSoundOutput({});
  EXPECT_EQ(counts.queued, TicksIn(Now(), kSampleRate)) << "no sound lost";
}

TEST_F(PacerTest, ADeviceThatStopsPlayingGivesWayToTheSteadyClock) {
  // It takes all that it is given and plays none of it.
  class Stopped : public SoundOut {
   public:
    bool Queue(std::span<const StereoSample>) override { return true; }
    int64_t Played(Steady::time_point) const override { return 0; }
    int Underruns() const override { return 0; }
  };
  int lost = 0;
  mPacer.emplace(std::make_unique<Stopped>(), Pacer::Watch{.lostDevice = [&] { ++lost; }},
                 std::make_unique<FakeWall>(mWall));
  SetSoundOutput([this](auto frames) { mPacer->Play(frames); });
  const Steady::time_point wallStart = mWall;
  test::RunFor(3s);
  // It waits a while for the device, then runs at the steady clock's pace.
  EXPECT_LT(mWall - wallStart, 7s);
  const Steady::time_point wallThen = mWall;
  test::RunFor(1s);
  EXPECT_LE(abs((mWall - wallThen) - 1s), 1ms);
  EXPECT_EQ(lost, 1);
}

}  // namespace
}  // namespace host
