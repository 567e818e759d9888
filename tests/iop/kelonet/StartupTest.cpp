/*
 * Runs the kelonet module on a test console and checks how a power-off treats the network, and
 * what the module's memory dump prints. The two power tests differ in whether DEV9 is loaded
 * first, and compare the reason of the caught stop with the number of interfaces still up. The
 * dump test lays out blocks at known addresses and compares whole lines of text.
 */
#include <gmock/gmock.h>

#include "host/base/Format.h"
#include "host/kernel/System.h"
#include "host/memory/Memory.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "iop/kelonet/Library.h"
#include "tests/iop/kelonet/Client.h"
#include "tests/support/TestConsole.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

constexpr const char* kKelonet = "cdrom0:\\IRX\\KELONET.IRX";

class Startup : public ::test::ConsoleTest {
 protected:
  static int InterfacesUp() {
    int count = 0;
    for (const int id : net::Interfaces()) count += net::Interface(id)->state == net::InterfaceState::Started;
    return count;
  }
};

TEST_F(Startup, WithoutTheAdaptorsDriverThePowerButtonIsLeftAlone) {
  ASSERT_GT(host::LoadModule(kKelonet), 0);
  test::Client client;
  ASSERT_TRUE(test::StartNetwork(client));
  EXPECT_EQ(::test::CatchStop(host::PressPowerButton)->reason, host::Stop::Reason::PowerOff);
  EXPECT_EQ(InterfacesUp(), 1);
}

TEST_F(Startup, ThePowerButtonTakesTheNetworkDownFirst) {
  ASSERT_GT(host::LoadModule("cdrom0:\\IRX\\DEV9.IRX"), 0);
  ASSERT_GT(host::LoadModule(kKelonet), 0);
  test::Client client;
  ASSERT_TRUE(test::StartNetwork(client));
  ASSERT_EQ(InterfacesUp(), 1);
  // The stop may come only while the console runs on after the press, so the second of running
  // time belongs inside the caught function.
  const auto stop = ::test::CatchStop([] {
    host::PressPowerButton();
    ::test::RunFor(1s);
  });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, host::Stop::Reason::PowerOff);
  EXPECT_EQ(InterfacesUp(), 0);
}

TEST_F(Startup, TheMemoryDumpListsEveryBlockOnce) {
  // Blocks are handed out in units of 256 bytes, so 3000 bytes take 3072 and the block after them
  // starts at a + 768 + 3072 = a + 3840. The assertions below make sure that the blocks adjoin, as
  // the expected lines need.
  host::IopBuffer page(256), pages[] = {host::IopBuffer(256), host::IopBuffer(256)}, large(3000);
  const uint32_t a = page.Start().value;
  ASSERT_EQ(pages[0].Start().value, a + 256);
  ASSERT_EQ(pages[1].Start().value, a + 512);
  ASSERT_EQ(large.Start().value, a + 768);
  host::IopBuffer after(256);
  page = {};  // leaves a free block before the run of two pages
  // Drops what was printed before, since the dump must open the text that is compared.
  TakeText();
  MemoryDump();
  const std::string dump = TakeText();
  const auto line = [](uint32_t start, uint32_t end, int kilobytes, std::string what) {
    return host::Format("%08x..%08x (%3dK) %s\n", start, end, kilobytes, what.c_str());
  };
  EXPECT_THAT(dump, testing::StartsWith(line(0, host::kHeapStart, 64, "USED")));
  EXPECT_THAT(dump, testing::HasSubstr(line(a, a + 256, 1, "FREE") + line(a + 256, a + 768, 1, "USED (2 PAGES)") +
                                       line(a + 768, a + 768 + 3072, 3, "USED") + line(a + 3840, a + 4096, 1, "USED")));
}

}  // namespace
}  // namespace kelonet
