#pragma once

#include <memory>

#include "vorn/render/image/ACanvas.h"
#include "vorn/render/objects/material/Tex.h"

namespace test {

/// A texture whose levels can be locked, as the console's can: a lock first waits for the levels to arrive.
class CanvasTex : public Rnd::Tex {
 public:
  using Tex::Tex;

  ACanvas* LockImage(int level, Lock) override {
    WaitMips();
    mLocked = Mip(level) ? ACanvas::Create(*Mip(level), false) : nullptr;
    return mLocked.get();
  }
  void UnlockImage() override { mLocked.reset(); }

 private:
  std::unique_ptr<ACanvas> mLocked;
};

}  // namespace test
