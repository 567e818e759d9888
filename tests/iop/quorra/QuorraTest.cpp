/*
 * Tests quorra at two levels. The fixture's tests go through vorn's client calls and the RPC
 * service, applying a data block or a saved combination and then watching interfaces, event
 * records and printed text. The builder tests need no loaded module: they write blocks into an
 * environment and look at the commands that result. Both build their input with one helper, which
 * starts from an initialised block and sets named fields. Much of the work ends after the call
 * that began it, so the tests run the console until a result shows.
 */
#include <gmock/gmock.h>

#include "host/base/ByteReader.h"
#include "host/kernel/Settings.h"
#include "host/net/Environment.h"
#include "host/sif/Rpc.h"
#include "iop/quorra/Builder.h"
#include "iop/quorra/protocol.h"
#include "tests/iop/velmar/NetConfigFixture.h"

namespace quorra {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// Builds a block in which only the named fields are set. Initialising comes first, since it would
// wipe the fields otherwise. A name that FindDataField does not know must not be passed, as its
// result is dereferenced unchecked.
host::Bytes Block(std::initializer_list<std::pair<const char*, std::string>> texts,
                  std::initializer_list<std::pair<const char*, int>> numbers = {}) {
  host::Bytes block(kDataBlockSize);
  razNetcnfifDataInit(block);
  for (const auto& [name, text] : texts) SetDataText(block, *FindDataField(name), text);
  for (const auto& [name, value] : numbers) SetDataNumber(block, *FindDataField(name), value);
  return block;
}

using Quorra = test::NetConfigTest;

TEST_F(Quorra, AppliesADataBlockAndReportsTheInterfaceId) {
  host::Buffer<host::Processor::Ee> events(kEventRecordSize);
  const host::Bytes block = Block({{"attach_ifc", "eth"}, {"attach_dev", "nic"}, {"auth_key", "s3cret"}},
                                  {{"ifc_type", kEthernet}, {"dhcp", 1}, {"dev_type", kEthernet}});
  // The result is the id of the interface that came up, here 1, and not a plain success flag; the
  // calls below use the same id.
  EXPECT_EQ(VelmarSetConfiguration(block, events.Start()), 1);
  EXPECT_TRUE(host::net::AutomaticMode());
  EXPECT_THAT(Text(), HasSubstr("display_name     : \"eth + nic\""));
  ASSERT_TRUE(test::RunUntil([&] { return host::net::Interface(1) && host::net::Interface(1)->flags & 1; }));
  ::QuorraDNSLookup("localhost");
  ::QuorraDNSLookup("nowhere");  // dropped: one is in flight
  ASSERT_TRUE(test::RunUntil(QuorraDNSLookupDone));
  // The answer is that of the first lookup, which shows that the second neither replaced it nor
  // queued behind it.
  EXPECT_EQ(QuorraDNSResult(), "127.0.0.1");

  // Down: automatic mode off, and the record follows.
  EXPECT_EQ(::QuorraDownInterface(1), 0);
  EXPECT_FALSE(host::net::AutomaticMode());
  EXPECT_TRUE(host::net::Interfaces().empty());
  // The record is written while the console runs, after the call has returned, so the test waits
  // for the event number before it reads the message.
  ASSERT_TRUE(test::RunUntil([&] { return host::LoadScalar<uint32_t>(events.Span().data() + kEventNumber) == 2; }));
  EXPECT_EQ(host::ByteReader(events.Span().subspan(kEventMessage)).FixedText(kEventMessageSize), "Detached");
  ::QuorraNetCheck();
  ASSERT_TRUE(test::RunUntil(QuorraNetCheckDone));
  // With its only interface taken down, the check finds no network.
  EXPECT_EQ(QuorraNetCheckResult(), 0);
  EXPECT_THAT(Text(), testing::Not(HasSubstr("s3cret")));
  // Each event's line, then the handler's closing line, which bears no module name.
  EXPECT_THAT(Text(), HasSubstr("\"Detached\"\nleaving ievHandler...\n"));

  // From the database directly.
  EXPECT_EQ(::QuorraSetCombination("mc0:", "Combination1", {}), 1);
  // The database is there but has no such combination; the same code is returned for both.
  EXPECT_EQ(::QuorraSetCombination("mc0:", "Combination8", {}), host::net::kNoDatabase);
  // A name cut to its field could name another entry or host: it is refused whole.
  const std::string tooLong = "Combination1" + std::string(kCombinationNameSize, 'x');
  EXPECT_EQ(::QuorraSetCombination("mc0:", tooLong, {}), -1);
  EXPECT_EQ(::QuorraSetCombination(std::string(kDatabaseNameSize, 'm'), "Combination1", {}), -1);
  ::QuorraDNSLookup("localhost" + std::string(200, ' '));
  // Asked without running the console: a name of 209 characters is refused at once, so no lookup
  // is ever in flight.
  EXPECT_TRUE(QuorraDNSLookupDone());
  EXPECT_EQ(QuorraDNSResult(), "");
}

TEST_F(Quorra, RefusesBlocksWithoutBothAttachNames) {
  // The first two blocks lack one name each and fail before the stack is asked. The third passes
  // that check and gets the stack's own code instead.
  const struct {
    host::Bytes block;
    int result;
  } cases[] = {
      {Block({{"attach_ifc", "eth"}}, {{"dhcp", 1}}), kNothingToAttach},
      {Block({{"attach_dev", "nic"}}), kNothingToAttach},
      // Both names and nothing else: a pair without records, which the stack cannot apply.
      {Block({{"attach_ifc", "eth"}, {"attach_dev", "nic"}}), host::net::kNothingToApply},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VelmarSetConfiguration(c.block, {}), c.result);
    EXPECT_TRUE(host::net::Interfaces().empty());
  }
  // Texts that fill their fields to the last byte are cut, not run on into the next.
  host::Bytes block = Block({}, {{"ifc_type", kEthernet}, {"dhcp", 1}});
  // Fills the first two text fields with no terminator in either. Block was given no attach names
  // here, so the apply can succeed only if these bytes are taken as both names, each ending at its
  // own field.
  std::fill_n(block.begin(), 2 * kTextFieldSize, 'n');
  EXPECT_EQ(VelmarSetConfiguration(block, {}), 1);
}

TEST_F(Quorra, GivesUpAfterFourSecondsWithoutAnAdaptor) {
  // Must be set before the apply, which then waits for an interface that cannot come up.
  host::GetSettings().networkAdaptor = false;
  const host::Bytes block =
      Block({{"attach_ifc", "eth"}, {"attach_dev", "nic"}}, {{"ifc_type", kEthernet}, {"dhcp", 1}});
  const host::Time start = host::Now();
  EXPECT_EQ(VelmarSetConfiguration(block, {}), kNoSuitableInterface);
  // Measured on the console's clock, since the call runs the console while it waits. The upper
  // bound shows that it gives up soon after the four seconds.
  EXPECT_GE(host::Now() - start, 4s);
  EXPECT_LT(host::Now() - start, 4100ms);
  // A failed apply leaves automatic mode off, where a successful one leaves it on.
  EXPECT_FALSE(host::net::AutomaticMode());
  EXPECT_THAT(Text(), HasSubstr("\nno suitable interface found for this configuration\n"));
}

TEST_F(Quorra, AnswersAFunctionItDoesNotServeWithTheRequestUnchanged) {
  host::RpcClient client;
  ASSERT_TRUE(client.Bind(QUORRA_RPC));
  const host::Bytes request{1, 2, 3, 4, 5, 6, 7, 8};
  // Starts as zeros, so equality with the request proves that the module wrote the reply.
  host::Bytes reply(request.size());
  ASSERT_TRUE(client.Call(7, request, reply));
  EXPECT_EQ(reply, request);
  EXPECT_THAT(Text(), HasSubstr("quorra> unrecognized function id 7\n"));
}

TEST_F(Quorra, UnloadsOnlyItself) {
  const int id = host::FindModule("quorra");
  // Unloading from outside is refused, because the client on the main processor would not learn of
  // it; the client's own call is the way that works.
  EXPECT_FALSE(host::UnloadModule(id));
  // Takes the text away, so that the later check on how the text starts sees just what the
  // unloading prints.
  EXPECT_THAT(TakeText(), HasSubstr("quorra> module cannot be unloaded without informing EE RPC client.\n"));
  EXPECT_EQ(::QuorraUnload(), 0);
  // The module goes only after it has answered the call, so its absence has to be waited for.
  ASSERT_TRUE(test::RunUntil([] { return host::FindModule("quorra") < 0; }));
  EXPECT_THAT(Text(), HasSubstr("quorra> module self unloaded\n"));
  EXPECT_THAT(Text(), testing::StartsWith("RPC service stopped\nmodule self stopped\n"));
  EXPECT_EQ(::QuorraWatchEvents({}), -1);
}

TEST(QuorraBuilder, BuildsCommandsAndPatchesAsTheBlockAsks) {
  test::TestConsole console;
  host::net::Environment environment(kEnvironmentArea);
  using Code = host::net::Command::Code;
  // Writes the block as type 0 into a fresh environment and returns the commands of the first
  // pair's interface. If no interface was written it returns three commands, a count that no size
  // check below expects, so the lack cannot pass for an empty list.
  const auto commands = [&](const host::Bytes& block) {
    resetEnv(environment);
    EXPECT_GE(razNetcnfifWriteEnv(environment, block, 0), 0);
    const auto& ifc = environment.root->pairs.front().interface;
    return ifc ? ifc->commands : std::vector<host::net::Command>{{.code = Code::Route}, {}, {}};
  };
  auto route = commands(Block({{"attach_ifc", "a"}, {"attach_dev", "b"}, {"gateway", "0.0.0.0"}}, {{"dhcp", 0}}));
  ASSERT_EQ(route.size(), 1u);
  EXPECT_EQ(route[0].code, Code::Route);
  EXPECT_EQ(route[0].flags, 0u);
  route = commands(Block({{"attach_ifc", "a"}, {"attach_dev", "b"}, {"gateway", "127.0.0.9"}}, {{"dhcp", 0}}));
  EXPECT_EQ(route.at(0).flags, host::net::Command::kHasGateway);
  EXPECT_EQ(route.at(0).gateway, host::net::MakeIpv4(127, 0, 0, 9));
  // A second name server without a first is dropped, and DHCP asks for no route, so nothing is
  // left.
  EXPECT_TRUE(
      commands(Block({{"attach_ifc", "a"}, {"attach_dev", "b"}, {"dns2_address", "1.2.3.4"}}, {{"dhcp", 1}})).empty());
  EXPECT_EQ(
      commands(
          Block({{"attach_ifc", "a"}, {"attach_dev", "b"}, {"dns1_address", "1.2.3.4"}, {"dns2_address", "5.6.7.8"}},
                {{"dhcp", 1}}))
          .size(),
      2u);
  resetEnv(environment);
  // An unknown type is reported in the text only; the result is 0, as for a write that had nothing
  // to do.
  EXPECT_EQ(razNetcnfifWriteEnv(environment, Block({}), 5), 0);
  EXPECT_THAT(console.Text(), HasSubstr("[razNetcnfifWriteEnv] unknown type (5)"));
}

TEST(QuorraBuilder, RefusesANameServerThatIsNoAddressAndRoutesWithoutAGatewayThatIsNone) {
  test::TestConsole console;
  host::net::Environment environment(kEnvironmentArea);
  const struct {
    const char* gateway;
    const char* dns1;
    const char* dns2;
    int dhcp;
    bool written;
    bool throughGateway;
  } cases[] = {
      {"10.0.0", "", "", 0, true, false},
      {"gateway", "", "", 0, true, false},
      {"", "1.2.3.400", "", 1, false, false},
      {"", "1.2.3.4", "name.server", 1, false, false},
      {"10.0.0", "", "", 1, true, false},  // no route is asked for
      {"", "", "5.6.7", 1, true, false},   // nor a second server without a first
      {"010.000.000.001", "1.2.3.4", "5.6.7.8", 0, true, true},
  };
  for (const auto& c : cases) {
    resetEnv(environment);
    const int result = razNetcnfifWriteEnv(environment,
                                           Block({{"attach_ifc", "a"},
                                                  {"attach_dev", "b"},
                                                  {"gateway", c.gateway},
                                                  {"dns1_address", c.dns1},
                                                  {"dns2_address", c.dns2}},
                                                 {{"dhcp", c.dhcp}}),
                                           0);
    if (c.written) {
      EXPECT_GE(result, 0) << c.gateway << " " << c.dns1 << " " << c.dns2;
      // Under DHCP no route is written, so there may be no command to look at.
      if (c.dhcp != 0) continue;
      const auto& commands = environment.root->pairs.front().interface->commands;
      ASSERT_FALSE(commands.empty()) << c.gateway;
      // The route is expected first in the command list, although the dump prints the name servers
      // ahead of it.
      EXPECT_EQ(commands.front().flags, c.throughGateway ? host::net::Command::kHasGateway : 0u) << c.gateway;
    } else {
      EXPECT_EQ(result, kBadAddress) << c.gateway << " " << c.dns1 << " " << c.dns2;
    }
  }
  // The last block's environment: the name servers are listed before the route.
  razNetcnfifEnvDump(environment);
  EXPECT_THAT(console.Text(), HasSubstr("dns1_address     : \"1.2.3.4\"\ndns2_address     : \"5.6.7.8\"\n"
                                        "gateway          : \"10.0.0.1\"\n"));
}

TEST(QuorraBuilder, ARecordLeftByAFailedWriteStartsAgainUnset) {
  test::TestConsole console;
  host::net::Environment environment(kEnvironmentArea);
  resetEnv(environment);
  // This kind writes the interface alone, so the blocks need no attach names.
  const int interface = static_cast<int>(WriteKind::Interface);
  EXPECT_EQ(
      razNetcnfifWriteEnv(environment, Block({{"address", "10.0.0.5"}, {"dns1_address", "name.server"}}, {{"dhcp", 0}}),
                          interface),
      kBadAddress);
  // The environment is deliberately not reset in between. The failed write had already been given
  // an address, and this one must not inherit it.
  ASSERT_GE(razNetcnfifWriteEnv(environment, Block({{"netmask", "255.0.0.0"}}, {{"dhcp", 0}}), interface), 0);
  const auto& ifc = environment.root->pairs.front().interface;
  ASSERT_TRUE(ifc);
  EXPECT_EQ(ifc->Text("address"), "");
  EXPECT_EQ(ifc->Text("netmask"), "255.0.0.0");
  // Just the route of the second write; no command of the failed one may remain.
  ASSERT_EQ(ifc->commands.size(), 1u);
  EXPECT_EQ(ifc->commands[0].code, host::net::Command::Code::Route);
}

TEST_F(Quorra, CountsRedialsOfADialUpInterface) {
  // Its flags hold the PPP bit, so the apply waits in vain, as the stack's own PPP interfaces do.
  EXPECT_EQ(::QuorraSetCombination("mc0:", "Combination3", {}), kNoSuitableInterface);
  EXPECT_THAT(Text(), HasSubstr("redial_count     : \"1\""));
  // The third number keeps its place although the saved interface has no second one.
  EXPECT_THAT(Text(), HasSubstr("phone_numbers3   : \"5554321\""));
}

}  // namespace
}  // namespace quorra
