#pragma once

// Transfers and commands between the two processors. They arrive in the order in which they were sent, and before
// any remote procedure call or reply sent after them.

#include <functional>

#include "host/memory/Memory.h"

namespace host {

/// None: the queue was full, so try again.
enum class DmaId : uint32_t { None = 0 };

inline constexpr size_t kDmaUnit = 16;

/// Queues a transfer. The source may be any memory and is copied at once. Whole units are written: the last is
/// filled up with zeros. Halts when the target lies outside the other processor's memory.
DmaId SendToIop(IopAddress target, ByteView source);
DmaId SendToEe(EeAddress target, ByteView source);

/// Whether the transfer has arrived; true of None. A polling call.
bool DmaDone(DmaId id);
void WaitDma(DmaId id);
/// Queues a transfer, idling while the queue is full, and waits until it has arrived.
void SendToIopAndWait(IopAddress target, ByteView source);

/// Calls `arrived` whenever a transfer to exactly `target` has arrived, until the I/O processor reboots; an empty
/// function ends that. It must not wait.
void WatchIopTransfers(IopAddress target, std::function<void()> arrived);

/// Calls `arrived` whenever a transfer to the `size` bytes from `start` has arrived, until the I/O processor reboots or
/// UnwatchIopArea. It must not wait.
void WatchIopArea(IopAddress start, uint32_t size, std::function<void()> arrived);
void UnwatchIopArea(IopAddress start);

/// Writes the main processor's data cache back and invalidates it, so that it reads what devices wrote. A device
/// that shares main memory with it catches up here, through WatchDataCacheFlush.
void FlushDataCache();
/// Until the I/O processor reboots; returns a handle for UnwatchDataCacheFlush. It must not wait.
int WatchDataCacheFlush(std::function<void()> flushed);
void UnwatchDataCacheFlush(int handle);

/// Sets the I/O processor's interrupt handler for a command number, until it reboots; an empty one removes it.
void SetSifCommandHandler(uint32_t command, std::function<void(uint32_t option)> handler);
/// Sends a command with its option word to the I/O processor. Without a handler it is lost.
DmaId SendSifCommand(uint32_t command, uint32_t option);

}  // namespace host
