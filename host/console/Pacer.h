#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "host/kernel/Clock.h"
#include "host/sound/Speaker.h"

namespace host {

/// Holds console time back to real time: to the sound device's clock while there is one, else to the steady clock.
///
/// With a device the console runs a lead ahead of what the device has played, counting its own buffer as unplayed:
/// 20 ms, or a step more each time the device runs dry while the console keeps coming back to it within half its lead,
/// or after stalls longer than that which come again within a calm stretch; and a millisecond less again after each
/// calm stretch, or each eighth of one where stalls grew it last: they are over once the console keeps up again. A lone
/// stall, such as a load, does not grow the lead, and a longer one is not made up for by racing.
class Pacer {
 public:
  using Steady = std::chrono::steady_clock;

  /// The wall clock, which tests replace.
  class WallClock {
   public:
    virtual ~WallClock() = default;
    virtual Steady::time_point Now() const { return Steady::now(); }
    virtual void SleepUntil(Steady::time_point when);
  };

  /// Hears what the pacer finds. `grewLead` is the lead after a device ran dry, said once by the launcher.
  struct Watch {
    std::function<void()> waiting;  ///< about every millisecond of wall time while the pacer waits
    std::function<void(Time lead)> grewLead;
    /// `away` is how long ago the console was last on time, when the pacer saw that the device had run dry.
    std::function<void(int total, Time away, Time lead)> underrun;
    std::function<void()> lostDevice;  ///< the device has gone or stopped playing; the steady clock takes over
  };

  /// More than the device's fills that a sound server may ask for at once, or they find the queue empty.
  static constexpr Time kFirstLead = std::chrono::milliseconds(20);
  static constexpr Time kLeadStep = std::chrono::milliseconds(5);
  static constexpr Time kMaxLead = std::chrono::milliseconds(100);
  /// So long without the device running dry, and the lead shrinks by a millisecond.
  static constexpr Time kCalmTime = std::chrono::seconds(2);

  /// `device` may be null; `wall` null means the real one.
  explicit Pacer(std::unique_ptr<SoundOut> device, Watch watch = {}, std::unique_ptr<WallClock> wall = nullptr);

  void Play(std::span<const StereoSample> frames);
  /// Whether the machine is not keeping up, and should leave out what it can.
  bool Behind() const;
  /// The console time that a moment of the wall clock stands for: what the device plays then, plus the lead.
  Time ConsoleTimeAt(Steady::time_point when) const;
  /// The console time of a key pressed at a moment of the wall clock: where a console that keeps up stood then. With a
  /// device it runs a tick at a time, from a tick behind the lead up to the lead, so that is a tick behind the lead: a
  /// key that comes in the tick that the console is running counts for that tick, and waits for no later one.
  Time KeyTimeAt(Steady::time_point when) const;
  /// The console time of the sound heard at a moment of the wall clock: what the device has played then, less the lag
  /// behind it, such as a sound server's. Without a device nothing is heard, and it is the console time of the moment.
  /// A press made then answers to this moment of the console, which lies the heard lag behind the key's own.
  Time HeardTimeAt(Steady::time_point when) const;
  /// The console time of the sound that the device has played by now; console time itself without a device.
  Time PlayedTime() const;
  Time Lead() const { return mLead; }

 private:
  /// Console time that runs ahead of real time, at a moment of the wall clock.
  Time Ahead(Steady::time_point now) const;
  void Follow();
  void CheckDevice(Steady::time_point now);
  /// False once the device has played nothing for a long time.
  bool Playing(Steady::time_point now);
  void LoseDevice(Steady::time_point now);

  std::unique_ptr<SoundOut> mDevice;
  Watch mWatch;
  std::unique_ptr<WallClock> mWall;
  Steady::time_point mOrigin;  ///< when console time 0 was due, without a device
  int64_t mQueued = 0;         ///< frames given to the device
  Time mQueuedUntil{};         ///< the console time at which they end
  Time mLead = kFirstLead;
  int mUnderruns = 0;
  Steady::time_point mLastCheck;
  Steady::time_point mOnTime;  ///< when the console last had to wait for the device
  Steady::time_point mCalmSince;
  std::optional<Steady::time_point> mLastStall;  ///< when the device last ran dry after the console outstayed its lead
  bool mStallsGrewLead = false;                  ///< rather than a device that ran dry while the console kept up
  int64_t mPlayed = 0;
  Steady::time_point mPlayedMoved;
  Event mTick;
};

}  // namespace host
