#pragma once

#include <cstdint>
#include <iosfwd>

class IBStream;
class OBStream;

namespace Sch {

inline constexpr int kTicksPerBeat = 480;
inline constexpr int kBeatsPerBar = 4;
inline constexpr int kTicksPerBar = kTicksPerBeat * kBeatsPerBar;

/// A position or a length in music time. It computes as the int that it is, and prints as bar:beat:tick.
class Tick {
 public:
  static constexpr int32_t kMaxFinite = 715'827'882;

  constexpr Tick(int32_t count = 0) : mCount(count) {}
  constexpr operator int32_t() const { return mCount; }

  constexpr bool IsFinite() const { return mCount >= -kMaxFinite && mCount <= kMaxFinite; }

  constexpr Tick& operator+=(int32_t ticks) { return *this = mCount + ticks; }
  constexpr Tick& operator-=(int32_t ticks) { return *this = mCount - ticks; }

 private:
  int32_t mCount;
};

inline constexpr Tick kInfiniteTick = Tick::kMaxFinite + 1;
/// What a message's time holds until its sender sets it.
inline constexpr Tick kUnsetTick = kInfiniteTick;

std::ostream& operator<<(std::ostream& out, Tick tick);

OBStream& WriteTick(OBStream& out, Tick tick);
IBStream& ReadTick(IBStream& in, Tick& tick);
inline OBStream& operator<<(OBStream& out, Tick tick) { return WriteTick(out, tick); }
inline IBStream& operator>>(IBStream& in, Tick& tick) { return ReadTick(in, tick); }

/// Scheduler and clock time, in nanoseconds.
using Time = int64_t;
inline constexpr Time kMillisecond = 1'000'000;
inline constexpr Time kSecond = 1000 * kMillisecond;

}  // namespace Sch
