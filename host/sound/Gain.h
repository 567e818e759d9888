#pragma once

#include <algorithm>

#include "host/sound/SoundTypes.h"

namespace host {

/// A stereo gain that glides to each new volume within two milliseconds, since a jump would click.
class Gain {
 public:
  /// `unity` is the volume that leaves a signal as it is.
  explicit Gain(int unity, int volume = 0) : mUnity(unity) {
    Set({volume, volume});
    Settle();
  }

  void Set(StereoVolume volume) {
    mVolume = {std::clamp(volume.left, -mUnity - 1, mUnity), std::clamp(volume.right, -mUnity - 1, mUnity)};
    mTarget = {static_cast<float>(mVolume.left) / mUnity, static_cast<float>(mVolume.right) / mUnity};
  }
  StereoVolume Volume() const { return mVolume; }

  /// Ends the glide.
  void Settle() { mCurrent = mTarget; }

  /// The gain for the next frame.
  MixFrame Step() {
    mCurrent = {Toward(mCurrent.left, mTarget.left), Toward(mCurrent.right, mTarget.right)};
    return mCurrent;
  }

 private:
  static constexpr float kGlide = 1.0f / 96;
  static float Toward(float from, float to) { return std::clamp(to, from - kGlide, from + kGlide); }

  int mUnity;
  StereoVolume mVolume;
  MixFrame mTarget, mCurrent;
};

}  // namespace host
