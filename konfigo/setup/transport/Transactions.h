#pragma once

// Two worker threads that run konfigo's blocking network jobs off the main thread. A page allocates a worker, hands
// it a job, and polls the job's own done flag once a frame; the worker stays its own until the page gives it back.
// The workers run just below the main thread's priority, so a runnable job goes first and the pages keep drawing
// while it waits for the network.

#include <cstdint>

namespace konfigo {

inline constexpr uint32_t kNetFailure = 0x80000000;
inline constexpr int kWorkerPriority = 126;
inline constexpr int kWorkerCount = 2;

using NetJob = void (*)(void* argument);

struct NetTransaction;

/// Creates the two workers at `priority`: 0, or kNetFailure.
uint32_t Network_Startup(int priority);
/// Ends both workers, whatever they are doing: 0, or kNetFailure.
uint32_t Network_Shutdown();
/// With the log lines, at the workers' priority.
void NetStartup();
void NetShutdown();

/// A free worker, now busy; null when both are busy.
NetTransaction* Network_AllocateTransaction();
/// Runs `job` once on the worker's thread. A worker that has not gone to sleep yet still runs it.
int Network_Transaction(NetTransaction* worker, NetJob job, void* argument);
int Network_DeallocateTransaction(NetTransaction* worker);

}  // namespace konfigo
