#include "host/gfx/raster/DrawQueue.h"

#include <algorithm>
#include <mutex>

namespace host::gfx {
namespace {

/// One thread draws a band of rows at a time. Taller bands cost less to hand out, and fewer primitives are set up in
/// two of them.
constexpr int kBandHeight = 32;
constexpr int kMaxThreads = 16;
/// Waking the workers for fewer pixels than this costs more than it saves.
constexpr int64_t kParallelArea = 32'768;
/// Bounds on the memory that a program which never clears can tie up.
constexpr size_t kMaxPrimitives = 150'000;
constexpr size_t kMaxPasses = 64;

PageSet PagesTouched(const Layout& layout, const Box& box) {
  return layout.PagesTouched(box.left, box.top, box.right, box.bottom);
}
PageSet PagesCovered(const Layout& layout, const Box& box) {
  return layout.PagesCovered(box.left, box.top, box.right, box.bottom);
}

/// Both bits of each page of which the set has either.
PageSet WholePages(const PageSet& pages) {
  PageSet whole;
  for (size_t bit = 0; bit < pages.size(); ++bit) whole[bit] = pages[bit] || pages[bit ^ 1];
  return whole;
}

/// Asks for the memory of an element a few kilobytes on to be made ready for writing. The threads that drew the last
/// pass from the same memory still hold it, and a write would wait for them to give it up; asked for early, that
/// happens while the queue goes on with the elements before.
template <class T>
void PrepareToWrite(const std::vector<T>& elements) {
  constexpr size_t kAhead = 4096 / sizeof(T) + 1;
  if (elements.size() + kAhead >= elements.capacity()) return;
  [[maybe_unused]] const T* later = elements.data() + elements.size() + kAhead;
#ifdef __x86_64__
  asm volatile("prefetchw %0" : : "m"(*reinterpret_cast<const char*>(later)));
#else
  __builtin_prefetch(later, 1);
#endif
}

}  // namespace

DrawQueue::DrawQueue(VideoMemory& memory)
    : mMemory(memory), mThreadCount(std::clamp<int>(std::thread::hardware_concurrency(), 1, kMaxThreads)) {}

void DrawQueue::SetThreads(int count) {
  mThreadCount = count;
  mWorkers.reset();
}

const DrawState& DrawQueue::SetState(DrawState state) {
  if (state.frame != mState.frame || state.depth != mState.depth || state.scissor != mState.scissor ||
      state.UsesDepth() != mState.UsesDepth()) {
    mFramePages = PagesTouched(state.frame, state.scissor);
    mDepthPages = state.UsesDepth() ? PagesTouched(state.depth, state.scissor) : PageSet();
  }
  mState = std::move(state);
  mWritten = mState.writesDepth ? mFramePages | mDepthPages : mFramePages;
  mPlainPoints = mState.Overwrites() && !mState.writesDepth && mState.frame.Bits() == 32;
  mStateQueued = mTargetIdle = false;
  return mState;
}

void DrawQueue::Add(const Primitive& primitive) {
  const Box bounds = Bounds(primitive);
  if (bounds.Empty()) return;
  if (primitive.shape == Shape::Point && mPlainPoints) return StorePoint(bounds, primitive.vertices[0].colour);
  if (mWaiting >= kMaxPrimitives || mPasses.size() > kMaxPasses) FinishAll();

  // Only a sprite in a state that overwrites can clear pages, and finding them costs more than the rest of queueing.
  const bool mayClear = primitive.shape == Shape::Sprite && mState.Overwrites();
  const PageSet cleared = mayClear ? ClearedBy(bounds) : PageSet();
  const bool clears = mayClear && cleared.any();
  Pass& pass = PassFor(clears);
  PrepareToWrite(pass.primitives);
  PrepareToWrite(pass.bounds);
  pass.primitives.emplace_back(primitive).state = &pass.states.back();
  pass.bounds.push_back(bounds);
  pass.area += bounds.Area();
  pass.onlyClears &= clears;
  ++mWaiting;
  mTargetIdle = false;
  if (clears) {
    pass.cleared |= cleared;
    DropHiddenPasses();
  }
}

// A movie arrives as a point for each pixel, which is quicker to store than to queue.
void DrawQueue::StorePoint(const Box& at, uint32_t colour) {
  if (!mTargetIdle) Finish(mFramePages);
  mTargetIdle = true;
  mMemory.Words()[mState.frame.Word(at.left, at.top)] = colour | mState.forcedAlpha;
}

PageSet DrawQueue::ClearedBy(const Box& bounds) const {
  const PageSet colour = PagesCovered(mState.frame, bounds);
  return mState.writesDepth ? colour | PagesCovered(mState.depth, bounds) : colour;
}

DrawQueue::Pass& DrawQueue::PassFor(bool clears) {
  const auto fits = [&](const Pass& pass) {
    return (pass.onlyClears || !clears) && (mStateQueued || (pass.frame == mState.frame && pass.depth == mState.depth));
  };
  if (mPasses.empty() || !fits(mPasses.back())) {
    if (mSpare.empty()) mSpare.emplace_back();
    mPasses.splice(mPasses.end(), mSpare, mSpare.begin());
    mPasses.back().frame = mState.frame;
    mPasses.back().depth = mState.depth;
    mStateQueued = false;
  }
  Pass& pass = mPasses.back();
  if (!mStateQueued) {
    pass.states.push_back(mState);
    pass.framePages |= mFramePages;
    pass.depthPages |= mDepthPages;
    mStateQueued = true;
  }
  return pass;
}

void DrawQueue::DropHiddenPasses() {
  PageSet hidden;
  for (auto pass = mPasses.end(); pass != mPasses.begin();) {
    const PageSet touched = (--pass)->Touched();
    if ((touched & ~hidden).none()) {
      pass = Retire(pass);
    } else {
      hidden = (hidden & ~touched) | pass->cleared;
    }
  }
}

DrawQueue::Copy DrawQueue::CopyFor(const PageSet& pages, VideoMemory& into) {
  PageSet built;
  for (const Pass& pass : mPasses) {
    if (pass.copied) built |= pass.Touched();
  }
  if (built.any()) Finish(built);

  PageSet needed = pages;
  std::vector<Pass*> due;
  for (auto pass = mPasses.rbegin(); pass != mPasses.rend(); ++pass) {
    const PageSet touched = pass->Touched();
    if ((touched & needed).none()) continue;
    needed |= touched;
    due.push_back(&*pass);
  }
  for (uint32_t page = 0; page < kPageCount; ++page) {
    if (!needed[2 * page] && !needed[2 * page + 1]) continue;
    std::copy_n(mMemory.Words() + page * kWordsPerPage, kWordsPerPage, into.Words() + page * kWordsPerPage);
  }

  // Each primitive points to its state, in its own pass; those of a pass come in the order of their states.
  Copy copy;
  copy.mRasteriser = mRasteriser;
  copy.mPasses.reserve(due.size());
  for (auto pass = due.rbegin(); pass != due.rend(); ++pass) {
    Pass& original = **pass;
    original.copied = true;
    Pass& taken = copy.mPasses.emplace_back(original);
    size_t state = 0;
    for (Primitive& primitive : taken.primitives) {
      while (&original.states[state] != primitive.state) ++state;
      primitive.state = &taken.states[state];
    }
  }
  return copy;
}

void DrawQueue::Copy::DrawInto(VideoMemory& memory) const {
  static std::mutex lock;
  static Workers workers(std::clamp<int>(std::thread::hardware_concurrency(), 1, kMaxThreads), false);
  const std::scoped_lock hold(lock);
  for (const Pass& pass : mPasses)
    DrawPass(pass, mRasteriser, memory.Words(), pass.area < kParallelArea ? nullptr : &workers);
}

void DrawQueue::Finish(const PageSet& pages) {
  // Passes that share a page keep their order, so each one that is needed brings in the earlier ones that it meets.
  PageSet needed = pages;
  std::vector<std::list<Pass>::iterator> due;
  for (auto pass = mPasses.end(); pass != mPasses.begin();) {
    const PageSet touched = (--pass)->Touched();
    if ((touched & needed).none()) continue;
    needed |= touched;
    due.push_back(pass);
  }
  for (auto pass = due.rbegin(); pass != due.rend(); ++pass) {
    Draw(**pass);
    Retire(*pass);
  }
}

void DrawQueue::Draw(const Pass& pass) {
  if (pass.area >= kParallelArea && !mWorkers) mWorkers.emplace(mThreadCount);
  DrawPass(pass, mRasteriser, mMemory.Words(), pass.area < kParallelArea ? nullptr : &*mWorkers);
}

void DrawQueue::DrawPass(const Pass& pass, Rasteriser* rasteriser, uint32_t* words, Workers* workers) {
  // Where colour and depth share memory, one band's words may be another's, and a primitive may read what a later one
  // wrote in another band. So each primitive is drawn whole, in turn, as if it had been drawn at once.
  if ((WholePages(pass.framePages) & pass.depthPages).any()) {
    for (size_t i = 0; i < pass.primitives.size(); ++i) rasteriser(pass.primitives[i], pass.bounds[i], words);
    return;
  }

  int bottom = 0;
  for (const DrawState& state : pass.states) bottom = std::max(bottom, state.scissor.bottom);
  const int bandCount = (bottom + kBandHeight - 1) / kBandHeight;

  const auto drawBand = [&](int band) {
    const Box rows{0, band * kBandHeight, INT32_MAX, (band + 1) * kBandHeight};
    for (const Box& bounds : pass.bounds) {
      if (bounds.top >= rows.bottom || bounds.bottom <= rows.top) continue;
      rasteriser(pass.primitives[&bounds - pass.bounds.data()], bounds.Within(rows), words);
    }
  };

  if (!workers) {
    for (int band = 0; band < bandCount; ++band) drawBand(band);
  } else {
    workers->Run(bandCount, drawBand);
  }
}

std::list<DrawQueue::Pass>::iterator DrawQueue::Retire(std::list<Pass>::iterator pass) {
  const auto next = std::next(pass);
  if (next == mPasses.end()) mStateQueued = false;
  mWaiting -= pass->primitives.size();
  pass->primitives.clear();
  pass->bounds.clear();
  *pass = Pass{.primitives = std::move(pass->primitives), .bounds = std::move(pass->bounds)};
  mSpare.splice(mSpare.begin(), mPasses, pass);
  return next;
}

}  // namespace host::gfx
