#include "host/kernel/Fibre.h"

#include <cxxabi.h>
#include <sys/mman.h>

#include <cstring>
#include <new>
#include <vector>

#include "host/base/Sanitizer.h"

#ifdef HOST_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace host {
namespace {

constexpr size_t kStackSize = 2 << 20;
constexpr size_t kGuardSize = 64 << 10;

// The two ends of the switch in progress.
Fibre* gLeaving = nullptr;
Fibre* gArriving = nullptr;

/// An address below all of the caller's frame.
[[gnu::noinline]] const void* StackPosition() { return __builtin_frame_address(0); }

}  // namespace

Fibre::Fibre(void (*entry)()) : mEntry(entry) {
  void* mapping = mmap(nullptr, kGuardSize + kStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  mMapping = static_cast<std::byte*>(mapping);
  mprotect(mMapping, kGuardSize, PROT_NONE);
  mStackBottom = mMapping + kGuardSize;
  mStackSize = kStackSize;

  getcontext(&mContext);
  mContext.uc_stack.ss_sp = mMapping + kGuardSize;
  mContext.uc_stack.ss_size = kStackSize;
  makecontext(&mContext, &Fibre::Begin, 0);
}

Fibre::~Fibre() {
  if (!mMapping) return;
#ifdef HOST_ADDRESS_SANITIZER
  __asan_unpoison_memory_region(mStackBottom, mStackSize);
  // What abandoned frames own is lost on purpose. A copy of them keeps it out of the leak report. A finished fibre's
  // frames own nothing, and copying them would only make the copies pile up as threads come and go.
  if (!mFinished) {
    static auto& abandoned = *new std::vector<std::vector<std::byte>>();
    const std::byte* top = mMapping + kGuardSize + kStackSize;
    if (mDeepestFrame) abandoned.emplace_back(static_cast<const std::byte*>(mDeepestFrame), top);
    abandoned.emplace_back(reinterpret_cast<std::byte*>(this), reinterpret_cast<std::byte*>(this + 1));
  }
#endif
  munmap(mMapping, kGuardSize + kStackSize);
}

// Not swapcontext, which the address sanitizer intercepts and warns about even when it is told of the switch.
void Fibre::SwitchTo(Fibre& next) {
  void* exceptions = abi::__cxa_get_globals();
  std::memcpy(static_cast<void*>(&mExceptions), exceptions, sizeof mExceptions);
  std::memcpy(exceptions, &next.mExceptions, sizeof mExceptions);
  mDeepestFrame = StackPosition();
  gLeaving = this;
  gArriving = &next;

  volatile bool resumed = false;
  getcontext(&mContext);
  if (!resumed) {
    resumed = true;
#ifdef HOST_ADDRESS_SANITIZER
    __sanitizer_start_switch_fiber(&mSanitizerStack, next.mStackBottom, next.mStackSize);
#endif
    setcontext(&next.mContext);
  }
  gArriving->Arrive();
}

void Fibre::Begin() {
  gArriving->Arrive();
  gArriving->mEntry();
}

void Fibre::Arrive() {
#ifdef HOST_ADDRESS_SANITIZER
  __sanitizer_finish_switch_fiber(mSanitizerStack, &gLeaving->mStackBottom, &gLeaving->mStackSize);
#endif
}

}  // namespace host
