/*
 * Checks the transport's two worker threads and its two connection slots. A test allocates a
 * transaction, posts a job to it and lets the console run until the job sets its flag; the
 * transaction stays taken until it is given back. NetStartup resets what an earlier run left
 * behind, which the restart and the slot test rely on.
 */
#include <gmock/gmock.h>

#include "host/kernel/Thread.h"
#include "konfigo/setup/transport/Connections.h"
#include "konfigo/setup/transport/Transactions.h"
#include "tests/support/TestConsole.h"

namespace konfigo {
namespace {

struct Job {
  int runs = 0;
  int priority = 0;
  bool done = false;
  // Runs on the worker's thread, so the priority it notes is the worker's own. The flag is set
  // last, after the delay and the count, because the waiting test reads the other fields once it
  // sees it.
  static void Run(void* argument) {
    auto& job = *static_cast<Job*>(argument);
    job.priority = host::CurrentPriority();
    host::Delay(std::chrono::milliseconds(50));  // a blocking network call
    ++job.runs;
    job.done = true;
  }
};

class NetWorkers : public test::ConsoleTest {
 protected:
  void SetUp() override { host::SetPriority(host::CurrentThread(), 127); }
};

TEST_F(NetWorkers, RunJobsBesideTheMainThreadOnTwoWorkers) {
  NetStartup();
  NetTransaction* first = Network_AllocateTransaction();
  NetTransaction* second = Network_AllocateTransaction();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Network_AllocateTransaction(), nullptr);

  // Posted before the workers have had a turn: the wake-up is kept.
  Job a, b;
  Network_Transaction(first, Job::Run, &a);
  Network_Transaction(second, Job::Run, &b);
  EXPECT_FALSE(a.done);
  ASSERT_TRUE(test::RunUntil([&] { return a.done && b.done; }));
  EXPECT_EQ(a.priority, kWorkerPriority);
  EXPECT_EQ(a.runs, 1);

  // A worker runs its job once a post, and is free only once given back.
  Network_Transaction(first, Job::Run, &a);
  // Clearing the flag after the post works because the job sets it again only after its 50 ms
  // delay.
  a.done = false;
  ASSERT_TRUE(test::RunUntil([&] { return a.done; }));
  EXPECT_EQ(a.runs, 2);
  EXPECT_EQ(Network_AllocateTransaction(), nullptr);
  Network_DeallocateTransaction(second);
  EXPECT_EQ(Network_AllocateTransaction(), second);

  // One transaction is still allocated here; after the restart an allocation succeeds
  // nevertheless.
  NetShutdown();
  Job late;
  NetStartup();
  NetTransaction* again = Network_AllocateTransaction();
  ASSERT_NE(again, nullptr);
  Network_Transaction(again, Job::Run, &late);
  ASSERT_TRUE(test::RunUntil([&] { return late.done; }));
  EXPECT_THAT(Text(), testing::Not(testing::HasSubstr("error")));
}

TEST_F(NetWorkers, StartingTheTransportFreesBothConnectionSlots) {
  NetConnectionSlot* first = Network_AllocateConnection();
  NetConnectionSlot* second = Network_AllocateConnection();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Network_AllocateConnection(), nullptr);
  // Stands for a socket left over from before; starting up has to put it back to -1 as well as
  // free the slot.
  first->socket = 7;
  NetStartup();
  EXPECT_FALSE(first->busy);
  EXPECT_EQ(first->socket, -1);
  EXPECT_EQ(Network_AllocateConnection(), first);
  EXPECT_EQ(Network_AllocateConnection(), second);
  NetShutdown();
}

}  // namespace
}  // namespace konfigo
