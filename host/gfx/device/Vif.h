#pragma once

#include <array>

#include "host/gfx/device/GifPath.h"

namespace host::gfx {

/// The vector unit's interface: obeys a stream of VIF codes, which may arrive in any number of pieces.
class Vif {
 public:
  /// Takes whole words.
  void Feed(ByteView data);

 private:
  /// The size of the data behind a code, in bytes.
  static size_t DataSize(uint32_t code);
  void Execute(uint32_t code, ByteView data);
  void UnpackData(uint32_t code, ByteView data);
  Quadword Masked(Quadword element, const Quadword& old, int cycle) const;
  /// Returns the half that was being filled.
  int SwitchHalves();
  int CurrentHalf() const { return mBase + (mSecondHalf ? mOffset : 0); }

  uint32_t mCode = 0;
  size_t mAwaited = 0;  ///< the size of mCode's data, while it is incomplete
  Bytes mCollected;

  int mCycleLength = 1;
  int mWriteLength = 1;
  uint32_t mMask = 0;
  Quadword mRow, mColumn;
  int mBase = 0;
  int mOffset = 0;
  bool mSecondHalf = false;
  GifPath mDirect;
};

/// The two paths that DMA feeds.
struct Paths {
  Vif vif;
  GifPath gif;
};

Paths& GetPaths();

}  // namespace host::gfx
