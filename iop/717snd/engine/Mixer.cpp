/*
 * Turns volumes and angles into signed left and right gains. LinearVolume multiplies the volume
 * factors, Pan spreads a volume over the two sides through a table, and ThroughMaster applies a
 * group's master and squares the result. A negative gain means an inverted side, so later steps
 * must preserve signs.
 */
#include "iop/717snd/engine/Mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace snd717 {

using host::kFullVolume;

int ScaleVolume(int volume, int own) {
  const int64_t share = volume == kDefaultVolume ? kFullScale : volume;
  return static_cast<int>(std::clamp<int64_t>(share * own / kFullScale, 0, kMaxVolume));
}

int LinearVolume(int sound, int toneGroup, int tone, int outer) {
  // Full volume is 127 * 256 = 0x7F00. Each division truncates; with one factor at 64 and the rest
  // at 127 the result is 16384.
  int volume = std::clamp(sound, 0, kMaxVolume) * 256;
  for (int factor : {tone, toneGroup, outer}) volume = volume * std::clamp(factor, 0, kMaxVolume) / kMaxVolume;
  return volume;
}

// The remainder of a negative angle is negative, hence the added turn: -90 gives 270.
int WrapAngle(int64_t degrees) { return static_cast<int>((degrees % 360 + 360) % 360); }

// The halves have 64 and 63 steps, so that 0 gives 270, 64 gives 0 and 127 gives 90.
int MidiPanAngle(int value) { return value < 64 ? value * 90 / 64 + 270 : (value - 64) * 90 / 63; }

Mixer::PanTable Mixer::EqualPowerTable() {
  PanTable table;
  for (size_t i = 0; i < table.size(); ++i) {
    const double angle = static_cast<double>(i) * std::numbers::pi / 360;
    table[i] = {static_cast<int>(kFullVolume * std::cos(angle)), static_cast<int>(kFullVolume * std::sin(angle))};
  }
  return table;
}

Mixer::PanTable Mixer::ConstantMaximumTable() {
  constexpr int kStep = 182;
  PanTable table;
  for (int i = 0; i < 180; ++i)
    table[i] = {i <= 90 ? kFullVolume : kStep * (180 - i), i >= 90 ? kFullVolume : kStep * i};
  return table;
}

StereoVolume Mixer::Pan(int volume, int64_t angle, StereoVolume previous) const {
  if (mode == OutputMode::Mono || volume == 0) return {volume, volume};
  // Counts from hard left: angle 270 becomes 0, straight ahead 90, and 180 or more reads the table
  // again with its sides swapped.
  const int fromLeft = WrapAngle(angle + 90);
  const StereoVolume entry = panTable[fromLeft % 180];
  int left = volume * entry.left / kFullVolume, right = volume * entry.right / kFullVolume;

  if (fromLeft < 180) {
    // In front both sides share one sign, that of the previously louder side.
    const bool inverted = (std::abs(previous.left) > std::abs(previous.right) ? previous.left : previous.right) < 0;
    return inverted ? StereoVolume{-left, -right} : StereoVolume{left, right};
  }
  std::swap(left, right);
  if (mode == OutputMode::Stereo) return {left, right};
  bool invertLeft = previous.left < 0;
  // Coming from equal signs, the louder side keeps its sign: after {100, 100}, gains of 30 and 90
  // become {-30, 90}.
  if (invertLeft == (previous.right < 0)) invertLeft = invertLeft ? left >= right : left <= right;
  return invertLeft ? StereoVolume{-left, right} : StereoVolume{left, -right};
}

StereoVolume Mixer::ThroughMaster(StereoVolume gains, int group) const {
  constexpr int kFullLinear = 0x7F00;
  // The last group and any number outside the range skip both the master and the squaring.
  if (group < 0 || group >= kGroups - 1) return gains;
  const auto scale = [&](int gain) {
    const int scaled = gain * master[group] / kFullScale;
    // Squares but keeps the sign: at full master -16256 becomes -8128.
    return scaled * std::abs(scaled) / kFullLinear;
  };
  return {scale(gains.left), scale(gains.right)};
}

}  // namespace snd717
