#pragma once

#include <utility>

namespace Rnd {

/// Notices a call that comes round again, as when a file hangs an object below a view that the object itself drives.
class Reentry {
 public:
  explicit Reentry(bool& inside) : mInside(inside), mNested(std::exchange(inside, true)) {}
  ~Reentry() { mInside = mNested; }
  Reentry(const Reentry&) = delete;
  Reentry& operator=(const Reentry&) = delete;

  bool Nested() const { return mNested; }

 private:
  bool& mInside;
  bool mNested;
};

}  // namespace Rnd
