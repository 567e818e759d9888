#pragma once

// The network library's own services: its clock, recursive locks, a thread that calls registered functions every
// 50 ms, and small byte helpers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"
#include "host/kernel/Sync.h"
#include "host/kernel/Thread.h"
#include "host/memory/Memory.h"

namespace kelonet {

/// Milliseconds since the I/O processor started. It wraps after about 5.5 days, where the system clock's count
/// shifted by 12 leaves 32 bits.
uint32_t NetTick();
/// Holds NetTick at `tick` until it is given nothing, for a test that needs a moment of its own choosing.
void HoldNetTick(std::optional<uint32_t> tick);

/// A lock that its owner may take again; every Enter or successful Try needs a Leave.
class NetCrit {
 public:
  NetCrit() : mSemaphore("a network library lock", 1, 1) {}
  NetCrit(const NetCrit&) = delete;
  NetCrit& operator=(const NetCrit&) = delete;

  /// True when the caller now holds it; never waits.
  bool Try();
  void Enter();
  void Leave();
  bool Held() const { return mOwner != host::ThreadId::None; }

 private:
  host::ThreadId mOwner = host::ThreadId::None;
  int mNesting = 0;
  host::Semaphore mSemaphore;
};

/// The library's own lock, for callers that have none of their own.
NetCrit& NetLibGlobalCrit();

/// A zeroed block from the top of the I/O processor's memory; none when there is no room.
host::IopAddress NetAlloc(size_t size);
/// False when no block begins there.
bool NetFree(host::IopAddress block);

/// Functions called in order, every 50 ms, by a thread of their own. An entry is a function and a non-zero key by
/// which it is deleted.
class IdleList {
 public:
  static constexpr size_t kCapacity = 32;

  IdleList();
  ~IdleList();

  /// False when the list is full or the key is 0.
  bool Add(std::function<void()> function, const void* key);
  /// Clears the first entry with that key; it is dropped by the next pass, and not called again.
  void Remove(const void* key);
  /// Waits until a running pass has ended.
  void Done();
  /// One pass, unless one runs already.
  void Call();

 private:
  struct Entry {
    std::function<void()> function;
    const void* key = nullptr;
  };

  std::vector<Entry> mEntries;
  NetCrit mLock;
  host::Thread mThread;
};

/// Compares at most `length` bytes; with a negative length, until `first` ends, so that a prefix of `second` is equal.
/// The difference of the first unequal pair of unsigned bytes, or 0. Texts end at their zero or their end.
int NetCompare(std::string_view first, std::string_view second, int length);

/// The 16-bit one's-complement sum of `data` as big-endian words, from `initial`, not complemented.
uint16_t NetCheck16(uint16_t initial, host::ByteView data);

/// Debug bits that NetDump's mask must share to print.
inline uint32_t netlib_debug_mask = 0;
/// A value and a function that debugging code may set; the library itself only keeps them.
inline uint32_t netlib_debug_parm = 0;
inline void (*netlib_debug_hook)(uint32_t parm) = nullptr;
/// Prints lines of an offset and up to 32 bytes in hex.
void NetDump(uint32_t mask, host::ByteView data);

/// Prints the I/O processor's memory block by block: start, end, size in KB rounded up, and whether it is free or
/// used. Neighbouring used 256-byte blocks are merged into one line of pages.
void MemoryDump();

}  // namespace kelonet
