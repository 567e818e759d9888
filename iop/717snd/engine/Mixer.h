#pragma once

#include <array>

#include "host/sound/SoundTypes.h"
#include "iop/717snd/protocol.h"

namespace snd717 {

using host::StereoVolume;

inline constexpr int kMaxVolume = 127;
inline constexpr int kGroups = 8;
inline constexpr int kFinesPerNote = 128;

/// A volume in 1024ths of `own`, as 0 to 127.
int ScaleVolume(int volume, int own);
/// Four volumes of 0 to 127 as one of 0 to 0x7F00.
int LinearVolume(int sound, int toneGroup, int tone, int outer = kMaxVolume);
/// An angle as 0 to 359.
int WrapAngle(int64_t degrees);
/// The angle of a MIDI pan controller's value.
int MidiPanAngle(int value);

enum class OutputMode { Surround, Mono, Stereo };

/// Turns volumes and angles into the gains of a voice.
struct Mixer {
  /// Left and right gains from hard left to nearly hard right, a degree apart.
  using PanTable = std::array<StereoVolume, 180>;
  static PanTable EqualPowerTable();
  static PanTable ConstantMaximumTable();

  /// A source behind the listener has one side inverted; `previous` keeps a moving one from flipping its phase.
  StereoVolume Pan(int volume, int64_t angle, StereoVolume previous) const;
  /// Applies a group's master volume to linear gains.
  StereoVolume ThroughMaster(StereoVolume gains, int group) const;

  OutputMode mode = OutputMode::Surround;
  PanTable panTable = EqualPowerTable();
  std::array<int, 16> master = [] {
    std::array<int, 16> volumes;
    volumes.fill(kFullScale);
    return volumes;
  }();
};

}  // namespace snd717
