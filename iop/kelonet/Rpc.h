#pragma once

// The module's side of its request ring (see protocol.h): the request thread, the member table through which the
// client names what it calls, idle callbacks, and transfers to the client's memory.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "host/memory/Memory.h"
#include "host/sif/Dma.h"
#include "iop/kelonet/Library.h"

namespace kelonet {

/// Serves one request: (arg0, arg1, arg2, arg3, output, output length). It writes at most output.size() bytes and
/// sets the length, which starts at 0; its result goes back to the client. It runs on the request thread.
using MemberHandler = std::function<int32_t(uint32_t arg0, uint32_t arg1, uint32_t arg2, uint32_t arg3,
                                            host::ByteSpan output, uint32_t& length)>;

class Rpc {
 public:
  static constexpr size_t kIdleCapacity = 16;

  /// Starts the request thread and installs the wake-up command; a client may attach as soon as it returns.
  Rpc();
  ~Rpc();
  Rpc(const Rpc&) = delete;
  Rpc& operator=(const Rpc&) = delete;

  /// Replaces the handler of a member that exists, or adds one. 1, or 0 when there was no memory to grow the table.
  int RegisterMember(uint32_t group, uint32_t function, MemberHandler handler);
  /// Clears every entry of the group; returns how many entries it left alone.
  int UnregisterModule(uint32_t group);
  /// Calls `callback` on every idle pass of the request thread. The entry's position from 1, or kIdleCapacity when
  /// the table is full and nothing was stored.
  int RegisterIdle(std::function<void()> callback, const void* key);
  int UnregisterIdle(const void* key);

  /// Milliseconds since the I/O processor started, on the same clock as the library's NetTick.
  static uint32_t Elapsed() { return NetTick(); }

  /// Sends `source` to an EE address, in whole 16-byte units. None when the address is not the EE's.
  host::DmaId Transfer(uint32_t eeAddress, host::ByteView source);
  /// Sends a push block that lies at `block` in I/O processor memory (see protocol.h) to an EE target. 0, or -1 for a
  /// block off a 16-byte boundary, a target off a 64-byte one, or either out of memory.
  int Push(uint32_t eeTarget, host::IopAddress block);

 private:
  struct Idle {
    std::function<void()> callback;
    const void* key = nullptr;
  };
  struct Queue {
    host::IopAddress header;
    host::IopAddress slots;
    host::IopAddress staging;
    host::IopAddress dmaIds;
    uint32_t replyRing = 0;
    uint32_t modulus = 0;
    uint32_t count = 0;
  };

  void Wake(uint32_t option);
  void Run();
  /// Reads the header; nothing when it names memory that is not there or an empty ring.
  std::optional<Queue> ReadQueue(host::IopAddress header) const;
  /// False when the output buffer could not be had: the request thread then ends.
  bool Serve(const Queue& queue, uint32_t slot);
  int32_t ReturnTable(host::ByteSpan output, uint32_t& length) const;
  host::DmaId SendToEe(uint32_t eeAddress, host::ByteView source);
  bool Finished(uint32_t slot) const;

  host::Semaphore mLock{"the member table", 0, 1};
  uint32_t mAttached = 0;  ///< the queue header's address, 0 when none
  host::IopBuffer mTable;
  size_t mEntries = 0;
  /// Handler words are addresses in this block, one word apart.
  host::IopBuffer mHandlerWords;
  std::map<uint32_t, MemberHandler> mHandlers;
  std::vector<Idle> mIdle = std::vector<Idle>(kIdleCapacity);
  host::IopBuffer mOutput;
  std::vector<host::DmaId> mSent;
  host::Thread mThread;
};

}  // namespace kelonet
