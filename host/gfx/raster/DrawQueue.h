#pragma once

#include <deque>
#include <list>
#include <optional>

#include "host/gfx/raster/Rasteriser.h"
#include "host/gfx/raster/VideoMemory.h"
#include "host/gfx/raster/Workers.h"

namespace host::gfx {

/// Holds primitives back until somebody needs the memory they draw into, and forgets those whose every trace has been
/// cleared away by then. Memory always turns out as if each had been drawn at once.
class DrawQueue {
 public:
  explicit DrawQueue(VideoMemory& memory);

  /// The state of the primitives that follow, which is what their `state` must point to.
  const DrawState& SetState(DrawState state);
  /// The pages that the current state may change.
  const PageSet& Written() const { return mWritten; }

  void Add(const Primitive& primitive);

  /// Draws what has to be drawn before these pages are read or written by other means.
  void Finish(const PageSet& pages);
  void FinishAll() { Finish(PageSet().set()); }

  class Copy;
  /// Copies into `into` these pages, and every page that the drawing which their reading waits for touches, as they
  /// are now; and answers a copy of that drawing, to be drawn there later on any thread. The queue keeps its own, but
  /// draws first what an earlier copy took and is still waiting: what a program draws on instead of clearing it away,
  /// which would otherwise pile up, to be copied again and again.
  Copy CopyFor(const PageSet& pages, VideoMemory& into);

  void SetThreads(int count);
  void SetRasteriser(Rasteriser* rasteriser) { mRasteriser = rasteriser; }
  size_t Waiting() const { return mWaiting; }

 private:
  /// A run of primitives for the same buffers.
  struct Pass {
    Layout frame, depth;
    std::deque<DrawState> states;
    std::vector<Primitive> primitives;
    std::vector<Box> bounds;  ///< one for each primitive
    int64_t area = 0;
    bool onlyClears = true;
    PageSet cleared;  ///< overwritten in full before anything else
    PageSet framePages, depthPages;
    bool copied = false;  ///< by CopyFor

    PageSet Touched() const { return framePages | depthPages; }
  };

  /// The pages that a sprite in a state that overwrites covers in full.
  PageSet ClearedBy(const Box& bounds) const;
  Pass& PassFor(bool clears);
  void StorePoint(const Box& at, uint32_t colour);
  void DropHiddenPasses();
  void Draw(const Pass& pass);
  /// With `workers` null, on the caller's thread alone.
  static void DrawPass(const Pass& pass, Rasteriser* rasteriser, uint32_t* words, Workers* workers);
  /// Returns the pass after it.
  std::list<Pass>::iterator Retire(std::list<Pass>::iterator pass);

  VideoMemory& mMemory;
  Rasteriser* mRasteriser = BestRasteriser();
  int mThreadCount;
  std::optional<Workers> mWorkers;

  DrawState mState;
  PageSet mFramePages, mDepthPages, mWritten;
  bool mStateQueued = false;  ///< the last pass ends with a copy of mState
  bool mPlainPoints = false;  ///< a point is just a word of memory
  bool mTargetIdle = false;   ///< no pass is waiting to draw into mFramePages

  std::list<Pass> mPasses;
  std::list<Pass> mSpare;  ///< kept for their memory
  size_t mWaiting = 0;

 public:
  /// Drawing taken out of the queue's order, with the states that it is drawn in.
  class Copy {
   public:
    bool Empty() const { return mPasses.empty(); }
    /// Into the memory that was copied with it, with threads of its own; one caller at a time.
    void DrawInto(VideoMemory& memory) const;

   private:
    friend DrawQueue;
    std::vector<Pass> mPasses;
    Rasteriser* mRasteriser = nullptr;
  };
};

}  // namespace host::gfx
