/*
 * Loads modules onto the emulated IOP and talks to them from the EE by remote calls and DMA. The
 * test module Counter registers an RPC server whose handler counts, echoes or unloads the module;
 * clients bind to its service number before they call. Calls and transfers take virtual time, so
 * the tests can check exact timings, act while a call is in progress and reboot the IOP in the
 * middle of one.
 */
#include <gmock/gmock.h>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Interrupts.h"
#include "host/modules/Loader.h"
#include "host/sif/Dma.h"
#include "host/sif/Rpc.h"
#include "tests/support/TestConsole.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using Modules = test::ConsoleTest;

constexpr uint32_t kService = 0x1234;
constexpr const char* kPath = R"(cdrom0:\IRX\COUNTER.IRX;1)";
enum Function : uint32_t { kCount, kEcho, kUnload };

/// kCount takes a millisecond, and sends the number of calls so far to the address in the request.
class Counter : public Module {
 public:
  Residency Start(std::span<const std::string> arguments) override {
    return arguments.back() == "fail" ? Residency::Gone : Residency::Removable;
  }
  // Refuses when the first argument is "other", as when UnloadModule is called from outside, and
  // agrees when the module unloads itself.
  Residency Stop(std::span<const std::string> arguments) override {
    return arguments[0] == "other" ? Residency::Removable : Residency::Gone;
  }

 private:
  ByteView Serve(uint32_t function, ByteSpan buffer, size_t) {
    if (function == kCount) {
      Delay(1ms);
      // Sent before the handler returns, so the count is in EE memory when the caller reads it
      // after its reply.
      SendToEe(EeAddress{ByteReader(buffer).U32()}, ByteWriter().U32(++mCalls).View());
    } else if (function == kUnload) {
      // The server goes first so that no new call reaches a module on its way out; the call being
      // served still gets its reply.
      mServer.Remove();
      UnloadSelf(*this);
    }
    return buffer;
  }

  uint32_t mCalls = 0;
  IopBuffer mMemory{1000};
  // Declared last, the server is built after the members that its handler uses and destroyed
  // before them.
  RpcServer mServer{kService, "counter", 60, 4, std::bind_front(&Counter::Serve, this)};
};
const ModuleRegistration<Counter> kRegistration("counter", "Test Counter");

uint32_t Count(RpcClient& client) {
  const EeBuffer target(16);
  // Counts start at 1, so 0 can stand for a failed call.
  return client.Call(kCount, ByteWriter().U32(target.Start().value).View()) ? ByteReader(target.Span()).U32() : 0;
}

TEST(TwoProcessors, CallsFromTwoThreadsRunTheSameEveryTime) {
  const auto run = [] {
    // A console of its own for each run resets time and modules, without which the second run
    // could not repeat the first.
    test::TestConsole console;
    RpcClient client;
    EXPECT_GT(LoadModule(kPath), 0);
    EXPECT_TRUE(client.Bind(kService));
    const auto caller = [&](char name) {
      for (int i = 0; i < 2; ++i) {
        const uint32_t count = Count(client);
        Printf("%c%u@%ld ", name, count, Now() / 1us);
      }
    };
    const Thread a(Processor::Ee, "a", 10, std::bind_front(caller, 'a'));
    const Thread b(Processor::Ee, "b", 10, std::bind_front(caller, 'b'));
    test::RunFor(1s);
    return console.Text();
  };
  const std::string first = run();
  // One server handles the calls in turn at 1 ms each, so the two threads alternate and the
  // replies come 1000 us apart.
  EXPECT_EQ(first, "a1@3110 b2@4110 a3@5110 b4@6110 ");
  EXPECT_EQ(run(), first);
}

TEST_F(Modules, CallWithoutWaitingCopiesTheRequestAndClampsTheReply) {
  RpcClient client;
  EXPECT_FALSE(client.Bind(kService));
  LoadModule(kPath);
  ASSERT_TRUE(client.Bind(kService));

  Bytes request{1, 2, 3, 4, 5};
  Bytes reply(6, 9);
  bool done = false;
  ASSERT_TRUE(client.Start(kEcho, request, reply, [&] { done = InInterrupt(); }));
  // The request was copied by Start, so this change does not show in the echo.
  request[0] = 0;
  EXPECT_TRUE(client.Busy());
  // The loop has no body: Busy itself lets time pass, or the call would never finish.
  while (client.Busy()) {
  }
  EXPECT_TRUE(done);
  // Five bytes were sent, but the server's buffer holds four; the echo fills four bytes of the
  // reply and leaves the last two at 9.
  EXPECT_EQ(reply, (Bytes{1, 2, 3, 4, 9, 9}));

  // A call without waiting has arrived before the command layer is left; afterwards nothing binds or calls.
  bool lastDone = false;
  ASSERT_TRUE(client.Start(kEcho, request, reply, [&] { lastDone = true; }));
  LeaveSifCommandLayer();
  EXPECT_FALSE(client.Call(kEcho, request, reply));
  EXPECT_FALSE(client.Bind(kService));
  while (client.Busy()) {
  }
  EXPECT_TRUE(lastDone);
  EXPECT_EQ(Text(), "remote call after the SIF command layer was left\n");
}

TEST_F(Modules, LoadFindAndUnload) {
  // The explicit length of 9 keeps the embedded zeros, which separate "x=1" from "fail"; Start
  // then declines to stay resident.
  EXPECT_EQ(LoadModule(kPath, SplitModuleArguments({"x=1\0fail\0", 9})), kModuleStartFailed);
  EXPECT_EQ(FindModule("counter"), kModuleNotResident);
  const int id = LoadModule(kPath);
  EXPECT_EQ(FindModule("Test Counter"), id);
  EXPECT_NE(FindExports<Counter>(), nullptr);
  const int driver = LoadModule("host0:vorn/iop/padman.irx");
  EXPECT_GT(driver, 0);
  // Loading a driver that is already resident returns its existing id.
  EXPECT_EQ(LoadModule("host0:vorn/iop/padman.irx"), driver);

  EXPECT_FALSE(UnloadModule(id));
  RpcClient client;
  client.Bind(kService);
  EXPECT_TRUE(client.Call(kUnload, {}));
  EXPECT_FALSE(client.Call(kEcho, {}));
  // The module unloads itself from within its own call, so it gets time to finish before the check
  // that its name and memory are gone.
  test::RunFor(1ms);
  EXPECT_EQ(FindModule("counter"), kModuleNotResident);
  EXPECT_TRUE(IopMemory().Blocks().empty());
}

TEST_F(Modules, RebootFailsCallsInProgressAndStartsAfresh) {
  RpcClient client;
  LoadModule(kPath);
  client.Bind(kService);
  EXPECT_EQ(Count(client), 1u);
  const Thread rebooter(Processor::Ee, "rebooter", 5, [] {
    // 500 us falls within the millisecond that kCount takes, so the reboot hits a call in
    // progress.
    Delay(500us);
    RebootIop("image");
  });
  EXPECT_EQ(Count(client), 0u);
  EXPECT_FALSE(IopReady());
  EXPECT_TRUE(test::RunUntil(IopReady));
  LoadModule(kPath);
  client.Bind(kService);
  // The module is a new instance, so its count starts at 1 again instead of going on to 2.
  EXPECT_EQ(Count(client), 1u);
}

TEST_F(Modules, TransfersArriveInWholeUnitsBeforeLaterCommands) {
  const IopBuffer target(48);
  std::ranges::fill(target.Span(), 9);
  uint32_t seen = 0;
  // Adding target byte 16 to the option shows whether the data came before the command: 100 + 1 =
  // 101 if it did, 109 if not.
  SetSifCommandHandler(1, [&](uint32_t option) { seen = option + target.Span()[16]; });

  InjectFault(FaultSite::SifDma);
  EXPECT_EQ(SendToIop(target.Start(), Bytes(17, 1)), DmaId::None);
  const DmaId id = SendToIop(target.Start(), Bytes(17, 1));
  EXPECT_FALSE(DmaDone(id));
  WaitDma(SendSifCommand(1, 100));
  EXPECT_TRUE(DmaDone(id));
  EXPECT_EQ(seen, 101u);
  // 17 bytes travel as two units of 16: byte 31 is zero padding, and byte 32 keeps its 9.
  EXPECT_THAT(target.Span().subspan(31, 2), testing::ElementsAre(0, 9));
}

}  // namespace
}  // namespace host
