/*
 * Runs one core's reverb as a state that Tick has to drive. A change of type silences the old
 * effect, takes a work area and a transfer channel and starts a countdown; the tick that ends it
 * writes the depth, enables the effect and releases the channel. Depths set or ramped meanwhile
 * collect in mSides. The area belongs either to the type in use or to a reservation, and
 * mReservedType decides which.
 */
#include "iop/717snd/engine/CoreReverb.h"

namespace snd717 {
namespace {

// Indexed by type. Reservations are compared by size, not number: one for type 3 (18496) also
// holds type 9 (15360).
constexpr std::array<uint32_t, host::kReverbModes> kAreaBytes{128,   9920,  8000,  18496, 28640,
                                                              44512, 63168, 98368, 98368, 15360};
constexpr int kClearingTicks = 10;

bool IsType(int type) { return type >= 0 && type < host::kReverbModes; }

}  // namespace

int CoreReverb::SetType(int type, int delay, int feedback) {
  if (!IsType(type)) return kSet;
  if (type != mType) {
    if (mReservedType && kAreaBytes[mReservedType] < kAreaBytes[type]) {
      mResources.errors.Report(Cause::ReverbReserveTooSmall, type);
      return kAreaTooSmall;
    }
    SwitchOff();
    if (type && !mReservedType) mArea = mResources.spu.AllocateAligned(kAreaBytes[type]);
    if (type && !mArea) {
      // Forgetting the type makes a repeated request try the allocation again rather than count as
      // unchanged.
      mType = kNoType;
      mResources.errors.Report(Cause::ReverbMemory, type);
      return kNoMemory;
    }
    for (Side& side : mSides) side.step = 0;
    // The hardware clears the new area over a transfer channel, which stays taken until the effect comes on.
    if (type) mClearingChannel = mResources.transfers.Acquire();
    mClearingTicks = type ? kClearingTicks : 0;
    mType = type;
  }
  // Also reached when the type is unchanged, so a new delay or feedback applies without another
  // clearing.
  host::Sound().Core(mCore).SetReverbMode(static_cast<host::ReverbMode>(type), delay, feedback);
  return kSet;
}

void CoreReverb::Reserve(int type) {
  if (!IsType(type)) return;
  // Must come before mReservedType changes, since SwitchOff frees the area itself only when
  // nothing is reserved.
  SwitchOff();
  if (mReservedType) mResources.spu.Free(mArea, kAreaBytes[mReservedType]);
  mArea = type ? mResources.spu.AllocateAligned(kAreaBytes[type]) : 0;
  mReservedType = mArea ? type : 0;
  if (type && !mArea) {
    mType = kNoType;
    mResources.errors.Report(Cause::ReverbReserveFailed, type);
  }
}

void CoreReverb::SetDepth(int left, int right) {
  mSides = {{{static_cast<int16_t>(left)}, {static_cast<int16_t>(right)}}};
  WriteDepth();
}

void CoreReverb::RampDepth(int target, int ticks, int sides) {
  target = static_cast<int16_t>(target);
  for (const int bit : {kLeft, kRight}) {
    Side& side = mSides[bit - 1];
    const int distance = target - side.depth;
    if (!(sides & bit)) continue;
    if (ticks <= 0) {
      side = {target};
    } else if (distance != 0) {
      side.target = target;
      // A distance shorter than the ticks would divide to 0, which means no ramp. From 0 to 100 in
      // 30 ticks the step is 3, and the 34th tick passes the target and settles on 100.
      side.step = std::abs(distance) < ticks ? std::clamp(distance, -1, 1) : distance / ticks;
    }
  }
  WriteDepth();
}

void CoreReverb::Tick() {
  if (mClearingTicks > 0 && --mClearingTicks == 0) {
    WriteDepth();
    host::Sound().Core(mCore).EnableReverb(true);
    mResources.transfers.Release(std::exchange(mClearingChannel, -1));
  }
  for (Side& side : mSides) {
    if (side.step == 0) continue;
    side.depth += side.step;
    if (side.step > 0 ? side.depth >= side.target : side.depth <= side.target) side = {side.target};
    WriteDepth();
  }
}

void CoreReverb::SwitchOff() {
  if (mType <= 0) return;
  host::Sound().Core(mCore).EnableReverb(false);
  // Silences the hardware only; mSides keeps its depths for the next type.
  host::Sound().Core(mCore).SetReverbDepth({});
  if (!mReservedType) mResources.spu.Free(std::exchange(mArea, 0), kAreaBytes[mType]);
  // A clearing that is cut short gives its channel back, or the next one would hold a second.
  mResources.transfers.Release(std::exchange(mClearingChannel, -1));
  mType = mClearingTicks = 0;
}

void CoreReverb::WriteDepth() const {
  if (mClearingTicks == 0) host::Sound().Core(mCore).SetReverbDepth({mSides[0].depth, mSides[1].depth});
}

}  // namespace snd717
