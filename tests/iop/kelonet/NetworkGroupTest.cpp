/*
 * Drives the network group through remote calls and checks what it lists, which states a
 * connection passes through and how a start shares the disc drive. The fixture first saves a
 * configuration database to a memory card, because the list and start calls name their
 * configuration by a path into it. A start that is accepted returns 0 while the connection is
 * still coming up, so the tests poll the status call until the expected state or a time limit is
 * reached. Tests that need other configurations save a second database on the same card.
 */
#include <gmock/gmock.h>

#include "host/base/ByteReader.h"
#include "host/card/Card.h"
#include "host/disc/Drive.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/net/ConfigDatabase.h"
#include "tests/iop/kelonet/Client.h"
#include "tests/support/TestConsole.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
using ::test::RunFor;
namespace net = host::net;

// The listing reports this path with ".ENV2" added, while a start also takes it without. A "#" and
// the combination's name follow in both forms.
constexpr const char* kDatabase = "mc0:/RIRERUZI/RIRERUZI";

/// Saves a device, an interface and a combination of them under `name`.
void SaveCombination(net::ConfigDatabase& database, std::string name, int interfaceType) {
  net::ConfigEntry device{.type = net::EntryType::Device,
                          .userName = "Sample/Adaptor " + name,
                          .fields = {{"type", std::to_string(interfaceType)}}};
  net::ConfigEntry interface {
    .type = net::EntryType::Interface, .userName = "Link " + name, .fields = {
      {"type", std::to_string(interfaceType)},
      {"dhcp", "1"}
    }
  };
  ASSERT_EQ(database.Add(device), 0);
  ASSERT_EQ(database.Add(interface), 0);
  // The systemName values are not set here but read after the two Add calls, so the device and the
  // interface have to be added before the combination that refers to them.
  net::ConfigEntry combination{.type = net::EntryType::Combination,
                               .userName = name,
                               .fields = {{"attach_ifc", interface.systemName}, {"attach_dev", device.systemName}}};
  ASSERT_EQ(database.Add(combination), 0);
}

class NetworkGroup : public test::KelonetTest {
 protected:
  // The card has to be in before the database is saved to it. The result is checked with EXPECT
  // because gtest's ASSERT macros return from the function, which a constructor does not allow.
  NetworkGroup() {
    host::card::Insert({0, 0});
    net::ConfigDatabase database(kDatabase);
    // The names steer the listing: "Home" has no digit and is left out, the others are listed as 3
    // and 2. "Dial2" has type 2 for both interface and device, which makes its start dial.
    SaveCombination(database, "Home", 1);
    SaveCombination(database, "Combination3", 1);
    SaveCombination(database, "Dial2", 2);
    EXPECT_EQ(database.Save(), 0);
  }

  // The result is signed, so callers cast it to uint32_t before comparing it with the state
  // constants.
  int32_t State() { return client.Call(kNetwork, kStatus, {.arg1 = kConnection}).result; }
  // Takes "path#combination". A result of 0 means that the start was accepted, not that the
  // connection is up; a configuration that cannot be found gives a negative one.
  int32_t Start(std::string_view text) {
    return client.Call(kNetwork, kNetworkStartup, {.arg2 = client.Text(text)}).result;
  }
  // Cuts a fixed-size text field at its first NUL. A field filled to its end has none; find then
  // gives npos and the whole field is kept.
  static std::string Field(host::ByteView entry, size_t offset, size_t size) {
    const auto text = host::AsText(entry.subspan(offset, size));
    return std::string(text.substr(0, text.find('\0')));
  }

  test::Client client;
};

TEST_F(NetworkGroup, ListsCombinationsWithADigitInTheirName) {
  const auto list = client.Call(kNetwork, kNetworkList, {.arg2 = client.Text(kDatabase)}, 4 * kListEntrySize);
  ASSERT_EQ(list.result, 2);
  // There was room for four entries, but the length covers just the two that were written.
  ASSERT_EQ(list.length, 2 * kListEntrySize);
  const host::ByteView first = host::ByteView(list.output).first(kListEntrySize);
  EXPECT_EQ(host::ByteReader(first).I32(), 3);
  EXPECT_EQ(Field(first, kListDevice, kListNameSize), "Sample/Adaptor Combination3");
  EXPECT_EQ(Field(first, kListInterface, kListNameSize), "Link Combination3");
  EXPECT_EQ(Field(first, kListText, 128), std::string(kDatabase) + ".ENV2#Combination3");
  // Number 3 came before number 2, so the entries are not sorted by ascending number.
  EXPECT_EQ(host::ByteReader(host::ByteView(list.output).subspan(kListEntrySize)).I32(), 2);

  // The room for one entry holds one.
  EXPECT_EQ(client.Call(kNetwork, kNetworkList, {.arg2 = client.Text(kDatabase)}, kListEntrySize).result, 1);
  // A database that does not exist lists as empty instead of giving an error.
  EXPECT_EQ(client.Call(kNetwork, kNetworkList, {.arg2 = client.Text("mc0:/NONE/NONE")}, kListEntrySize).result, 0);
}

TEST_F(NetworkGroup, AListedNumberTakesEveryDigitOfTheName) {
  constexpr const char* kLong = "mc0:/LONG/LONG";
  {
    net::ConfigDatabase database(kLong);
    SaveCombination(database, "Set1234567890", 1);
    // 99999999999 wraps in 32 bits to 1215752191; 12345678901 wraps past the sign bit and is not listed.
    SaveCombination(database, "Set99999999999", 1);
    SaveCombination(database, "Set12345678901", 1);
    ASSERT_EQ(database.Save(), 0);
  }
  const auto list = client.Call(kNetwork, kNetworkList, {.arg2 = client.Text(kLong)}, 4 * kListEntrySize);
  // Two of the three names are listed: 12345678901 leaves 3755744309 in 32 bits, which is
  // -539222987 when signed, while 1234567890 fits as it stands.
  ASSERT_EQ(list.result, 2);
  const host::ByteView output(list.output);
  EXPECT_EQ(host::ByteReader(output).I32(), 1234567890);
  EXPECT_THAT(Field(output, kListText, 128), ::testing::EndsWith("#Set1234567890"));
  EXPECT_EQ(host::ByteReader(output.subspan(kListEntrySize)).I32(), 1215752191);
}

TEST_F(NetworkGroup, StartingBringsTheConnectionOnline) {
  EXPECT_EQ(client.Call(kNetwork, kStatus, {.arg1 = kHostAddress}).result, 0);
  const test::Reply list = client.Call(kNetwork, kNetworkList, {.arg2 = client.Text(kDatabase)}, kListEntrySize);
  // The listed text is passed on unchanged, which checks that an entry can be used directly to
  // start its combination.
  ASSERT_EQ(Start(Field(list.output, kListText, 128)), 0);
  EXPECT_EQ(static_cast<uint32_t>(State()), kStateWaiting);
  EXPECT_TRUE(::test::RunUntil([&] { return static_cast<uint32_t>(State()) == kStateOnline; }, 3s));
  EXPECT_EQ(client.Call(kNetwork, kStatus, {.arg1 = kOnline}).result, 1);
  // No host name has been given with kCreate yet, and the address now says so in place of the 0 it
  // had before the start.
  EXPECT_EQ(client.Call(kNetwork, kStatus, {.arg1 = kHostAddress}).result, static_cast<int32_t>(kHostUnnamed));

  const struct {
    const char* name;
    net::Ipv4 address;
  } hosts[] = {{"localhost", net::kLoopback}, {"*", net::OwnAddress()}, {"nowhere.example", kHostNotFound}};
  for (const auto& host : hosts) {
    // Gives the name that the following start looks up, so it has to come before Start.
    client.Call(kNetwork, kCreate, {.arg2 = client.Text(host.name)});
    ASSERT_EQ(Start(std::string(kDatabase) + "#Combination3"), 0);
    ASSERT_TRUE(::test::RunUntil([&] { return client.Call(kNetwork, kStatus, {.arg1 = kOnline}).result == 1; }, 3s));
    int32_t address = 0;
    // An address of 0 means that the lookup has no answer yet. The lambda keeps the value it
    // polls, so the check below sees the one that ended the wait, be it an address or
    // kHostNotFound.
    EXPECT_TRUE(::test::RunUntil(
        [&] { return (address = client.Call(kNetwork, kStatus, {.arg1 = kHostAddress}).result) != 0; }, 2s));
    EXPECT_EQ(static_cast<uint32_t>(address), host.address) << host.name;
  }
  // A started interface counts as online, whatever its name lookups gave.
  EXPECT_EQ(static_cast<uint32_t>(State()), kStateOnline);

  EXPECT_EQ(client.Call(kNetwork, kNetworkShutdown).result, 0);
  EXPECT_EQ(client.Call(kNetwork, kStatus, {.arg1 = kOnline}).result, 0);
  EXPECT_THAT(TakeText(), testing::HasSubstr("Network shutdown\n"));
}

TEST_F(NetworkGroup, FailuresShowInTheConnectionState) {
  // Without a "#" there is no combination to look for, so the start fails at once.
  EXPECT_EQ(Start("no hash here"), -1);
  EXPECT_EQ(static_cast<uint32_t>(State()), kStateBadConfiguration);
  EXPECT_LT(Start(std::string(kDatabase) + "#Combination9"), 0);
  EXPECT_EQ(static_cast<uint32_t>(State()), kStateBadConfiguration);

  // The start itself does not notice the missing adaptor: it returns 0, the connection is still
  // waiting after 1 s and reports the missing device by 6 s.
  host::GetSettings().networkAdaptor = false;
  ASSERT_EQ(Start(std::string(kDatabase) + "#Combination3"), 0);
  RunFor(1s);
  EXPECT_EQ(static_cast<uint32_t>(State()), kStateWaiting);
  RunFor(5s);
  EXPECT_EQ(static_cast<uint32_t>(State()), kStateNoDevice);

  host::GetSettings().networkAdaptor = true;
  // Has to precede the start, since it applies to the next dial.
  net::FailNextDial("BUSY");
  ASSERT_EQ(Start(std::string(kDatabase) + "#Dial2"), 0);
  EXPECT_TRUE(::test::RunUntil([&] { return static_cast<uint32_t>(State()) == kStateDialing; }, 1s));
  EXPECT_TRUE(::test::RunUntil([&] { return static_cast<uint32_t>(State()) == kStateBusy; }, 3s));
}

TEST_F(NetworkGroup, AnInterfaceThatIsNeitherAModemNorPppOverEthernetTakesTheDevicesKind) {
  constexpr const char* kMixed = "mc0:/MIXED/MIXED";
  // The interface type saved below is 1 in each case, so the outcome varies with just the device
  // type and the PPP over Ethernet flag. "Modem1" and "Pppoe4" both have device type 2, yet the
  // first dials and the second uses DHCP.
  const struct {
    const char* name;
    const char* pppoe;
    int deviceType;
    uint32_t state;  ///< once the interface is configured, before it starts
  } cases[] = {
      {"Modem1", "0", 2, kStateDialing},
      {"Other2", "0", 3, kStateOtherKind},
      {"Plain3", "0", 1, kStateDhcp},
      // PPP over Ethernet keeps its interface's kind, whatever the device.
      {"Pppoe4", "1", 2, kStateDhcp},
  };
  {
    net::ConfigDatabase database(kMixed);
    for (const auto& c : cases) {
      net::ConfigEntry device{.type = net::EntryType::Device,
                              .userName = std::string("Device ") + c.name,
                              .fields = {{"type", std::to_string(c.deviceType)}}};
      net::ConfigEntry interface {
        .type = net::EntryType::Interface, .userName = std::string("Link ") + c.name, .fields = {
          {"type", "1"},
          {"dhcp", "1"},
          {"pppoe", c.pppoe}
        }
      };
      ASSERT_EQ(database.Add(device), 0);
      ASSERT_EQ(database.Add(interface), 0);
      net::ConfigEntry combination{.type = net::EntryType::Combination,
                                   .userName = c.name,
                                   .fields = {{"attach_ifc", interface.systemName}, {"attach_dev", device.systemName}}};
      ASSERT_EQ(database.Add(combination), 0);
    }
    ASSERT_EQ(database.Save(), 0);
  }
  for (const auto& c : cases) {
    ASSERT_EQ(Start(std::string(kMixed) + "#" + c.name), 0) << c.name;
    // Stops at the first state that follows waiting, because a longer run could take the
    // connection past the one being checked.
    EXPECT_TRUE(::test::RunUntil([&] { return static_cast<uint32_t>(State()) != kStateWaiting; }, 1s)) << c.name;
    EXPECT_EQ(static_cast<uint32_t>(State()), c.state) << c.name;
    client.Call(kNetwork, kNetworkShutdown);
    RunFor(100ms);
  }
}

// Each start is made while a read of 256 sectors is under way. Whether the drive is still busy
// when Start returns tells if the start waited for it, and the count of read callbacks shows that
// no completion was lost.
TEST_F(NetworkGroup, ADialUpStartWaitsUntilTheDiscIsQuietAndGivesItsCallbackBack) {
  namespace disc = host::disc;
  UseSampleDisc();
  disc::WaitReady();
  host::Bytes sectors(256 * 2048);
  int reads = 0;
  // The drive's callback and its commands are the I/O processor's, as a disc module's would be.
  const auto onIop = [](std::function<void()> body) {
    // Runs the body in a thread of the I/O processor and lets the console run until it is done, so
    // the caller can rely on its effects afterwards.
    bool done = false;
    host::Thread thread(host::Processor::Iop, "disc user", 50, [&] {
      body();
      done = true;
    });
    EXPECT_TRUE(::test::RunUntil([&] { return done; }, 1s));
  };
  // The comparison adds 1 for a read and 0 for another command.
  onIop([&] { disc::SetCallback([&](disc::Command command) { reads += command == disc::Command::Read; }); });
  const auto read = [&] { onIop([&] { EXPECT_TRUE(disc::StartRead(16, sectors)); }); };
  const auto start = [&](std::string_view name) {
    read();
    EXPECT_EQ(Start(std::string(kDatabase) + "#" + std::string(name)), 0);
    // Sampled before WaitIdle, after which the drive would be idle in either case.
    const bool busy = disc::Busy();
    disc::WaitIdle();
    // Gives the callback time to run once the drive has gone idle.
    RunFor(1ms);
    return busy;
  };
  // An adaptor shares nothing with the drive.
  EXPECT_TRUE(start("Combination3"));
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(start("Dial2"));
  // The read that the start waited for still reached the test's own callback.
  EXPECT_EQ(reads, 2);
  // The drive's callback is back once the modem is set up.
  read();
  disc::WaitIdle();
  RunFor(1ms);
  EXPECT_EQ(reads, 3);
}

}  // namespace
}  // namespace kelonet
