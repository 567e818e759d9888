#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "host/sound/SoundTypes.h"

namespace host {

class ServerLatency;

/// A device that plays the console's sound at its own pace, and so sets the pace of the console's clock.
/// Its clock is the steady clock's, read by whoever asks.
class SoundOut {
 public:
  using Steady = std::chrono::steady_clock;

  virtual ~SoundOut() = default;
  /// Queues the frames behind those queued before; it never waits. False once the device has gone.
  virtual bool Queue(std::span<const StereoSample> frames) = 0;
  /// How many of the frames queued so far the device has played by `now`. What lies in its own buffer and has not
  /// yet sounded counts as unplayed.
  virtual int64_t Played(Steady::time_point now) const = 0;
  /// How many times the device has found nothing queued when it wanted sound, since it first had some.
  virtual int Underruns() const = 0;
  /// How long a frame that `Played` counts as sounding takes yet to be heard: what lies in the buffers behind the
  /// device's own, such as a sound server's.
  virtual std::chrono::nanoseconds HeardLag() const { return {}; }
};

/// The machine's sound device.
class Speaker : public SoundOut {
 public:
  /// Null when there is no sound device, or only a driver that pretends to play (dummy, disk): its clock is no truer
  /// than the steady clock.
  static std::unique_ptr<Speaker> Open();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker() override;

  bool Queue(std::span<const StereoSample> frames) override;
  int64_t Played(Steady::time_point now) const override;
  int Underruns() const override;
  /// What the sound server says it holds beyond what `Played` counts, where it can be asked; else what the stream asked
  /// it for.
  std::chrono::nanoseconds HeardLag() const override;

 private:
  struct Shared;

  Speaker(uint32_t device, std::unique_ptr<Shared> shared, std::chrono::nanoseconds serverLag);
  static void Fill(void* shared, uint8_t* bytes, int length);
  static int64_t PlayedBy(const Shared& shared, Steady::time_point now);

  uint32_t mDevice;
  std::unique_ptr<Shared> mShared;
  std::chrono::nanoseconds mServerLag;
  std::unique_ptr<ServerLatency> mServer;
};

}  // namespace host
