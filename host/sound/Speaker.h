#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "host/sound/SoundTypes.h"

namespace host {

/// The machine's sound device. Feeding it the console's output makes the console's clock follow the device's.
class Speaker {
 public:
  /// Null when there is no sound device.
  static std::unique_ptr<Speaker> Open();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker();

  /// Queues the frames, and holds the whole process until no more than about 20 ms are waiting to be heard.
  /// False once the device has gone or stopped taking sound; the caller then needs another clock.
  bool Play(std::span<const StereoSample> frames);

  /// True when the device is about to run dry, which is the time to drop a picture.
  bool Behind() const;

 private:
  explicit Speaker(uint32_t device) : mDevice(device) {}
  uint32_t QueuedFrames() const;

  uint32_t mDevice;
};

}  // namespace host
