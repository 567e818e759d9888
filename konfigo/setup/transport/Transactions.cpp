/*
 * Keeps a fixed set of worker threads that sleep until a job is posted to them. A caller starts
 * the workers, allocates one, posts a job and, once the job has signalled its end by its own
 * means, gives the worker back. The busy mark belongs to that allocation and says nothing about
 * whether a job is running.
 */
#include "konfigo/setup/transport/Transactions.h"

#include <array>
#include <optional>

#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "konfigo/setup/transport/Connections.h"

namespace konfigo {

struct NetTransaction {
  std::optional<host::Thread> thread;
  bool busy = false;
  NetJob job = nullptr;
  void* argument = nullptr;
};

namespace {

struct Workers {
  std::array<NetTransaction, kWorkerCount> workers;
};

Workers& State() { return host::Device<Workers>(); }

void NetWorkerThread(NetTransaction& worker) {
  // One wake-up runs the stored job once. Any other result of the sleep ends the thread.
  while (host::Sleep() == host::WaitResult::Ok) {
    if (worker.job) worker.job(worker.argument);
  }
}

}  // namespace

uint32_t Network_Startup(int priority) {
  Network_ResetConnections();
  for (NetTransaction& worker : State().workers) {
    // Cleared even for a worker that is still alive, so starting again drops existing allocations.
    worker.busy = false;
    if (worker.thread && worker.thread->Alive()) continue;
    // The thread holds a reference to its own array element.
    worker.thread.emplace(host::Processor::Ee, "network worker", priority, [&worker] { NetWorkerThread(worker); });
    if (!worker.thread->Alive()) {
      host::Printf("CreateThread() failed.\n");
      return kNetFailure;
    }
  }
  return 0;
}

uint32_t Network_Shutdown() {
  for (NetTransaction& worker : State().workers) {
    if (worker.thread) worker.thread->Terminate();
    worker.thread.reset();
  }
  return 0;
}

void NetStartup() {
  host::Printf("Network_Startup()...\n");
  if (Network_Startup(kWorkerPriority) != 0) host::Printf("Network_Startup() error!\n");
}

void NetShutdown() {
  host::Printf("Network_Shutdown()...\n");
  if (Network_Shutdown() != 0) host::Printf("Network_Shutdown() error!\n");
}

NetTransaction* Network_AllocateTransaction() {
  for (NetTransaction& worker : State().workers) {
    if (!worker.busy) {
      worker.busy = true;
      return &worker;
    }
  }
  return nullptr;
}

int Network_Transaction(NetTransaction* worker, NetJob job, void* argument) {
  // The job and its argument are stored before the wake-up, because the worker reads them as soon
  // as it runs.
  worker->job = job;
  worker->argument = argument;
  if (worker->thread) host::WakeUp(worker->thread->Id());
  return 0;
}

int Network_DeallocateTransaction(NetTransaction* worker) {
  worker->busy = false;
  return 0;
}

}  // namespace konfigo
