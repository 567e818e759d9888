#pragma once

#include <array>

#include "iop/717snd/engine/Resources.h"

namespace snd717 {

/// One core's reverb: its type, its work area in sound memory and its depth. Unknown types are ignored.
class CoreReverb {
 public:
  static constexpr int kLeft = 1, kRight = 2;

  CoreReverb(Resources& resources, int core) : mResources(resources), mCore(core) {}

  static constexpr int kSet = 0, kAreaTooSmall = -13, kNoMemory = -11;

  /// A new type is heard after ten ticks, in which its work area is cleared. kSet, kAreaTooSmall when the reserved
  /// area cannot hold it, or kNoMemory.
  int SetType(int type, int delay = 0, int feedback = 0);
  /// Keeps a work area for types up to this one's size; type 0 gives it back.
  void Reserve(int type);
  void SetDepth(int left, int right);
  void RampDepth(int target, int ticks, int sides);
  void Tick();

 private:
  struct Side {
    int depth = 0, target = 0, step = 0;
  };

  void SwitchOff();
  void WriteDepth() const;

  Resources& mResources;
  int mCore;
  /// At start and after a failed allocation the core has no type at all, so that even type 0 is set afresh.
  static constexpr int kNoType = -1;
  int mType = kNoType;
  int mReservedType = 0;
  uint32_t mArea = 0;
  int mClearingTicks = 0;
  int mClearingChannel = -1;
  std::array<Side, 2> mSides;
};

}  // namespace snd717
