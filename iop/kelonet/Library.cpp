/*
 * Supplies a millisecond tick, a recursive lock, I/O processor memory blocks, byte helpers and a
 * thread for periodic work. NetCrit puts an owner and a nesting count over a semaphore of count 1.
 * IdleList holds such a lock during a pass, so passes from two threads never overlap, while
 * removal only blanks an entry and leaves the dropping to a pass.
 */
#include "iop/kelonet/Library.h"

#include <atomic>

#include "host/base/Format.h"
#include "host/kernel/Clock.h"
#include "host/kernel/System.h"
#include "host/memory/Memory.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;

constexpr int kIdlePriority = 9;
constexpr host::Time kIdlePeriod = 50ms;

/// A held tick, or -1.
std::atomic<int64_t> gHeldTick{-1};

}  // namespace

uint32_t NetTick() {
  if (const int64_t held = gHeldTick.load(); held >= 0) return static_cast<uint32_t>(held);
  // The count is cut to 32 bits before the division, so the largest tick is 4294967295 / 9 =
  // 477218588, and the next is 0.
  return static_cast<uint32_t>(host::IopClock() >> 12) / 9;
}

void HoldNetTick(std::optional<uint32_t> tick) { gHeldTick = tick ? int64_t{*tick} : -1; }

NetCrit& NetLibGlobalCrit() {
  static NetCrit lock;
  return lock;
}

host::IopAddress NetAlloc(size_t size) { return host::IopMemory().Allocate(size, host::HeapEnd::High); }

bool NetFree(host::IopAddress block) { return block && host::IopMemory().Free(block); }

bool NetCrit::Try() {
  const host::ThreadId self = host::CurrentThread();
  if (mOwner == self) {
    ++mNesting;
    return true;
  }
  if (mOwner != host::ThreadId::None || !mSemaphore.TryWait()) return false;
  mOwner = self;
  mNesting = 1;
  return true;
}

void NetCrit::Enter() {
  // Try also takes the nested case, where waiting on the semaphore would block the owner on
  // itself.
  if (Try()) return;
  mSemaphore.Wait();
  mOwner = host::CurrentThread();
  mNesting = 1;
}

void NetCrit::Leave() {
  if (mOwner != host::CurrentThread() || --mNesting > 0) return;
  // The owner is cleared before the signal; the other way round, this could wipe out the id a
  // woken thread has just written.
  mOwner = host::ThreadId::None;
  mSemaphore.Signal();
}

// The thread starts here and uses mEntries and mLock, so mThread must stay the last member.
IdleList::IdleList()
    : mThread(host::Processor::Iop, "NetLibThread", kIdlePriority, [this] {
        for (;;) {
          host::Delay(kIdlePeriod);
          Call();
        }
      }) {}

IdleList::~IdleList() { mThread.Terminate(); }

bool IdleList::Add(std::function<void()> function, const void* key) {
  // Blanked entries still count towards kCapacity until a pass drops them.
  if (!function || !key || mEntries.size() >= kCapacity) return false;
  mEntries.push_back({std::move(function), key});
  return true;
}

void IdleList::Remove(const void* key) {
  for (Entry& entry : mEntries) {
    if (entry.key == key) {
      // Erasing here would shift the entries under a pass that is calling this function.
      entry = {};
      return;
    }
  }
}

void IdleList::Done() {
  mLock.Enter();
  mLock.Leave();
}

void IdleList::Call() {
  if (!mLock.Try()) return;
  for (size_t i = 0; i < mEntries.size();) {
    if (!mEntries[i].function || !mEntries[i].key) {
      // The last entry fills the hole and is checked next, as i stays: A, blank, C, D is called as
      // A, D, C.
      mEntries[i] = std::move(mEntries.back());
      mEntries.pop_back();
      continue;
    }
    const auto function = mEntries[i].function;  // it may remove itself
    function();
    ++i;
  }
  mLock.Leave();
}

int NetCompare(std::string_view first, std::string_view second, int length) {
  const auto at = [](std::string_view text, size_t i) -> int {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  for (size_t i = 0; length < 0 || i < static_cast<size_t>(length); ++i) {
    const int a = at(first, i), b = at(second, i);
    // With length -1, "ab" against "abc" gives 0, but "abc" against "ab" gives 99; with length 3
    // the first pair gives -99.
    if (length < 0 && a == 0) return 0;
    if (a != b) return a - b;
    if (a == 0) return 0;
  }
  return 0;
}

uint16_t NetCheck16(uint16_t initial, host::ByteView data) {
  uint32_t sum = initial;
  for (size_t i = 0; i < data.size(); i += 2) {
    sum += static_cast<uint32_t>(data[i]) << 8 | (i + 1 < data.size() ? data[i + 1] : 0);
  }
  // One fold may carry again: 0x1FFFF becomes 0x10000, and the second fold makes it 1. The 32-bit
  // sum cannot overflow for up to 131072 bytes.
  sum = (sum & 0xFFFF) + (sum >> 16);
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(sum);
}

void NetDump(uint32_t mask, host::ByteView data) {
  if ((mask & netlib_debug_mask) == 0) return;
  for (size_t offset = 0; offset < data.size(); offset += 32) {
    std::string bytes;
    for (size_t i = offset; i < std::min(data.size(), offset + 32); ++i) {
      bytes += host::Format("%02x", data[i]);
      if (i - offset == 15) bytes += ' ';
    }
    host::Printf("%s: %s\n", host::Format("%04zx", offset).c_str(), bytes.c_str());
  }
}

void MemoryDump() {
  constexpr uint32_t kPage = host::Memory<host::Processor::Iop>::kUnit;
  const auto line = [](uint32_t start, uint32_t end, const std::string& what) {
    host::Printf("%08x..%08x (%3dK) %s\n", start, end, static_cast<int>((end - start + 1023) / 1024), what.c_str());
  };
  const auto& blocks = host::IopMemory().Blocks();
  if (host::kHeapStart > 0) line(0, host::kHeapStart, "USED");
  uint32_t at = host::kHeapStart;
  for (auto block = blocks.begin(); block != blocks.end();) {
    if (block->first > at) line(at, block->first, "FREE");
    auto last = block;
    int pages = 1;
    // Only adjoining blocks of exactly kPage merge: three from 0x1000 print as 00001000..00001300,
    // 3 pages.
    while (last->second == kPage && std::next(last) != blocks.end() && std::next(last)->first == last->first + kPage &&
           std::next(last)->second == kPage) {
      ++last;
      ++pages;
    }
    const uint32_t end = last->first + last->second;
    line(block->first, end, pages > 1 ? host::Format("USED (%d PAGES)", pages) : "USED");
    at = end;
    block = std::next(last);
  }
  if (at < host::kIopMemorySize) line(at, host::kIopMemorySize, "FREE");
}

}  // namespace kelonet
