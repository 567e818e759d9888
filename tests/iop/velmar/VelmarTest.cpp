/*
 * Tests the velmar module, which lists the saved combinations, fills data blocks from them and
 * follows the state of the network stack. Some tests use vorn's client functions; others send raw
 * requests through a second RPC client, for functions whose replies they check directly. Tests
 * that need other entries load the fixture's database, add to it and save it, and the module then
 * finds them on its next call. State that depends on the stack is polled while the console runs.
 * The last test sends random requests to velmar and quorra and checks that both still answer
 * correctly.
 */
#include <gmock/gmock.h>

#include <random>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/kernel/Settings.h"
#include "host/sif/Rpc.h"
#include "iop/quorra/protocol.h"
#include "iop/velmar/protocol.h"
#include "tests/iop/velmar/NetConfigFixture.h"

namespace velmar {
namespace {

using namespace std::chrono_literals;

struct Listed {
  uint32_t status;
  int32_t type;
  std::string name, device, interface;
  bool operator==(const Listed&) const = default;
};

// Reads a record in the order of its layout: status, type, then three names of equal size. Braces
// evaluate their initialisers from left to right, so the status is sure to be read before the
// type.
Listed Read(const uint8_t* record) {
  host::ByteReader reader(host::ByteView(record, kRecordSize));
  Listed listed{reader.U32(), reader.I32()};
  listed.name = reader.FixedText(kRecordNameSize);
  listed.device = reader.FixedText(kRecordNameSize);
  listed.interface = reader.FixedText(kRecordNameSize);
  return listed;
}

class Velmar : public test::NetConfigTest {
 protected:
  // Sends one request and returns the first word of the reply. If the reply is left untouched, the
  // fill comes back as a negative number, which matches no state or flag that the tests expect.
  int32_t Own(uint32_t function, host::ByteView request = {}) {
    host::Bytes reply(4, 0xEE);
    own.Call(function, request, reply);
    return host::LoadScalar<int32_t>(reply.data());
  }
  void SetUp() override {
    NetConfigTest::SetUp();
    // The service exists only once the base class has loaded the modules, so this comes second.
    ASSERT_TRUE(own.Bind(VELMAR_RPC));
  }
  host::RpcClient own;
};

TEST_F(Velmar, ListsTheSavedCombinationsThroughTheClient) {
  host::Buffer<host::Processor::Ee> list(kVelmarListSize);
  EXPECT_EQ(::VelmarGetCombinationList("mc0:", list.Span()), 3);
  EXPECT_EQ(::VelmarGetCount("mc0:", 1), 3);
  // With 0 every combination is counted, the two stray ones included; with 1 only those that the
  // list would show.
  EXPECT_EQ(::VelmarGetCount("mc0:", 0), 5);
  // Records are numbered from 1. The types 2, 3 and 4 belong, in this order, to the fixture's
  // plain Ethernet, PPPoE and dial-up interfaces.
  EXPECT_THAT((std::vector{Read(VelmarGetCombination(list.Span(), 1)), Read(VelmarGetCombination(list.Span(), 2)),
                           Read(VelmarGetCombination(list.Span(), 3))}),
              testing::ElementsAre(Listed{1, 2, "Combination1", "Sample/USB Ethernet", "Home"},
                                   Listed{1, 3, "Combination2", "Sample/USB Ethernet", "Over DSL"},
                                   Listed{1, 4, "Combination3", "Sample/Modem", "Dial"}));
  // Compares pointers: the default is the first record in the list itself, not a copy of it.
  EXPECT_EQ(VelmarGetDefault(list.Span()), VelmarGetCombination(list.Span(), 1));
  TakeText();
  // One below and one above the valid numbers 1 to 3. Both give null, so a caller must check
  // before reading a record.
  for (const int n : {0, 4}) EXPECT_EQ(VelmarGetCombination(list.Span(), n), nullptr);
  EXPECT_THAT(TakeText(), testing::HasSubstr("invalid Combination number (4)"));
  // Another database, and one that is not there.
  EXPECT_EQ(::VelmarGetCount("mc1:", 0), host::net::kNoDatabase);
  EXPECT_EQ(::VelmarGetCombinationList("mc1:", list.Span()), host::net::kNoDatabase);
}

TEST_F(Velmar, TakesEachIndexFromTheNameAndListsTenAtMost) {
  host::net::ConfigDatabase database("mc0:/RIRERUZI/RIRERUZI");
  // Loads the saved entries into the object first, since saving it without them would drop the
  // fixture's combinations.
  ASSERT_EQ(host::net::ConfigDatabase::Load(database.Path(), database), 0);
  const std::string home = database.List(host::net::EntryType::Interface).front()->systemName;
  // A long name takes the last index; a short one, or one whose twelfth character is no digit from 1 to 9, none.
  for (const char* name : {"The office network", "OfficeDesk-x", "Combination4", "Combination5", "Combination6",
                           "Combination7", "Combination8", "Combination9", "Combination10"}) {
    Combine(database, name, home, ".DEV1");
  }
  ASSERT_EQ(database.Save(), 0);
  host::Buffer<host::Processor::Ee> list(kVelmarListSize);
  // Eleven names have an index: three from the fixture and eight of the nine added here, as the
  // twelfth character of OfficeDesk-x is an x. The list holds ten, so Combination10, which was
  // saved last, falls out.
  EXPECT_EQ(::VelmarGetCombinationList("mc0:", list.Span()), 10);
  std::vector<std::string> names;
  for (int n = 1; n <= 10; ++n) names.push_back(Read(VelmarGetCombination(list.Span(), n)).name);
  EXPECT_THAT(names,
              testing::ElementsAre("Combination1", "Combination2", "Combination3", "The office network", "Combination4",
                                   "Combination5", "Combination6", "Combination7", "Combination8", "Combination9"));
}

TEST_F(Velmar, ListsTheOtherCombinationsPastOneThatFailsToMerge) {
  host::net::ConfigDatabase database("mc0:/RIRERUZI/RIRERUZI");
  ASSERT_EQ(host::net::ConfigDatabase::Load(database.Path(), database), 0);
  Combine(database, "Combination4", ".IFC9", ".DEV2");  // an interface that is not saved
  const std::string home = database.List(host::net::EntryType::Interface).front()->systemName;
  Combine(database, "Combination5", home, ".DEV2");
  ASSERT_EQ(database.Save(), 0);
  host::Buffer<host::Processor::Ee> list(kVelmarListSize);
  // A combination that fails to merge still counts and keeps its place, so the later ones keep
  // their numbers.
  EXPECT_EQ(::VelmarGetCombinationList("mc0:", list.Span()), 5);
  // What could be merged stays in the record: the device is named, while the type is 0 and the
  // interface empty.
  EXPECT_EQ(Read(VelmarGetCombination(list.Span(), 4)), (Listed{1, 0, "Combination4", "Sample/Modem", ""}));
  EXPECT_EQ(Read(VelmarGetCombination(list.Span(), 5)), (Listed{1, 2, "Combination5", "Sample/Modem", "Home"}));
  // The count alone does not tell of the failure; the list's status does, by differing from
  // kListedAll.
  EXPECT_EQ(host::LoadScalar<int32_t>(list.Span().data() + kListStatus), 101);

  // A fresh buffer, so that no record or status of the first list can pass for one of the second.
  host::Buffer<host::Processor::Ee> whole(kVelmarListSize);
  database.Remove(host::net::EntryType::Combination, "Combination4");
  ASSERT_EQ(database.Save(), 0);
  EXPECT_EQ(::VelmarGetCombinationList("mc0:", whole.Span()), 4);
  EXPECT_EQ(host::LoadScalar<int32_t>(whole.Span().data() + kListStatus), kListedAll);
}

TEST_F(Velmar, FillsTheDataBlockThatQuorraApplies) {
  host::Buffer<host::Processor::Ee> block(quorra::kDataBlockSize), events(quorra::kEventRecordSize);
  ASSERT_EQ(::VelmarGetEnvData("mc0:", "Combination2", block.Span()), 0);
  // Copies the text, so that a value stays as it was when the block is filled again.
  const auto text = [&](const char* name) {
    return std::string(quorra::DataText(block.Span(), *quorra::FindDataField(name)));
  };
  const auto number = [&](const char* name) { return quorra::DataNumber(block.Span(), *quorra::FindDataField(name)); };
  // The block names the parts by their system names; .IFC2 is the second interface that the
  // fixture added.
  EXPECT_EQ(text("attach_ifc"), ".IFC2");
  EXPECT_EQ(text("attach_dev"), ".DEV1");
  EXPECT_EQ(text("auth_key"), "s3cret");
  EXPECT_EQ(number("ifc_type"), quorra::kPpp);  // PPP over Ethernet, as the stack sees it
  EXPECT_EQ(number("pppoe"), 1);
  // The saved interface says nothing about DHCP, and 255 is how the block shows a number that was
  // not set.
  EXPECT_EQ(number("dhcp"), 255);
  EXPECT_EQ(::VelmarGetEnvData("mc0:", "Combination9", block.Span()), host::net::kNoDatabase);
  EXPECT_EQ(::VelmarGetEnvData("mc0:", "Combination2" + std::string(velmar::kCombinationNameSize, 'x'), block.Span()),
            -1);
  EXPECT_EQ(::VelmarGetCount(std::string(velmar::kDatabaseNameSize, 'm'), 0), -1);

  // Filled again, because the apply below needs a complete block and the calls before it were
  // meant to fail.
  ASSERT_EQ(::VelmarGetEnvData("mc0:", "Combination1", block.Span()), 0);
  EXPECT_EQ(VelmarSetConfiguration(block.Span(), events.Start()), 1);
  // The event number is the third word of the record, after its address and the watched mark. The
  // message is read only once the third event has arrived, since it changes with each event.
  ASSERT_TRUE(test::RunUntil([&] { return host::LoadScalar<uint32_t>(events.Span().data() + 8) == 3; }));
  host::ByteReader record(events.Span());
  // The record begins with its own address in main-processor memory.
  EXPECT_EQ(record.U32(), events.Start().value);
  EXPECT_EQ(record.I32(), 1);  // watched
  EXPECT_EQ(record.U32(), 3u);
  EXPECT_EQ(record.I32(), static_cast<int>(host::net::InterfaceState::Started));
  // The message of this event is the console's own address.
  EXPECT_EQ(record.FixedText(quorra::kEventMessageSize), host::GetSettings().address);
  ::QuorraNetCheck();
  ASSERT_TRUE(test::RunUntil(QuorraNetCheckDone));
  EXPECT_EQ(QuorraNetCheckResult(), 1);
  EXPECT_THAT(Text(), testing::Not(testing::HasSubstr("s3cret")));
}

TEST_F(Velmar, FollowsTheStackThroughLoadActivationAndStop) {
  EXPECT_EQ(Own(rpcGetStackState), kIdle);
  host::ByteWriter load;
  // The request is two terminated texts, one right after the other: the database, then the
  // combination.
  load.TerminatedText("mc0:").TerminatedText("Combination1");
  Own(rpcLoadSetCnf, load.View());
  // Loading only reads the combination; the stack is not touched before rpcSetConfig.
  EXPECT_EQ(Own(rpcGetStackState), kLoaded);
  Own(rpcSetConfig);
  ASSERT_TRUE(test::RunUntil([&] { return Own(rpcGetStackState) == kAttached; }));
  EXPECT_EQ(Own(rpcIsStackConfigured), 1);
  Own(rpcActivateStack);
  // Holds at once after the request, while the started state comes only as the console runs.
  EXPECT_EQ(Own(rpcGetStackState), kActivating);
  ASSERT_TRUE(test::RunUntil([&] { return Own(rpcGetStackState) == kStarted; }));
  // Activating a started stack changes nothing; in particular the state does not fall back to
  // kActivating.
  Own(rpcActivateStack);
  EXPECT_EQ(Own(rpcGetStackState), kStarted);
  Own(rpcForceNetReset);
  EXPECT_EQ(Own(rpcGetStackState), kIdle);
  EXPECT_EQ(Own(rpcIsStackConfigured), 0);
  // The reset takes the interfaces down as well, so the next configuration starts from an empty
  // stack.
  EXPECT_TRUE(host::net::Interfaces().empty());

  // A combination that is not there.
  host::ByteWriter missing;
  missing.TerminatedText("mc0:").TerminatedText("Combination7");
  Own(rpcLoadSetCnf, missing.View());
  // The failure to load is reported as the state itself, in place of kLoaded.
  EXPECT_EQ(Own(rpcGetStackState), 101);

  // One whose interface is not there loads, and fails as it is applied.
  host::net::ConfigDatabase database("mc0:/RIRERUZI/RIRERUZI");
  ASSERT_EQ(host::net::ConfigDatabase::Load(database.Path(), database), 0);
  Combine(database, "Combination4", ".IFC9", ".DEV1");
  ASSERT_EQ(database.Save(), 0);
  host::ByteWriter broken;
  broken.TerminatedText("mc0:").TerminatedText("Combination4");
  Own(rpcLoadSetCnf, broken.View());
  EXPECT_EQ(Own(rpcGetStackState), kLoaded);
  Own(rpcSetConfig);
  // Read without waiting: a merge that fails is known before any interface is tried.
  EXPECT_EQ(Own(rpcGetStackState), 101);
}

TEST_F(Velmar, OnlyAnAttachAfterAnAcceptedConfigurationMarksTheStackConfigured) {
  host::ByteWriter load;
  load.TerminatedText("mc0:").TerminatedText("Combination1");
  Own(rpcLoadSetCnf, load.View());
  Own(rpcSetConfig);
  ASSERT_TRUE(test::RunUntil([&] { return Own(rpcGetStackState) == kAttached; }));
  ASSERT_EQ(Own(rpcIsStackConfigured), 1);
  using Event = host::net::InterfaceEvent;
  // Each row is an event, then the state and the configured mark expected after it, and builds on
  // the rows before. Detached clears the mark but not the state. Attached sets both only if a
  // Configured stands: after event 7 it changes nothing, and after the next Configured it gives
  // kAttached and 1.
  const struct {
    int event;
    int32_t state, configured;
  } steps[] = {
      {static_cast<int>(Event::Detached), kAttached, 0},
      {static_cast<int>(Event::Configured), kAttached, 0},  // accepted only, though the interface is there
      {static_cast<int>(Event::Started), kStarted, 0},
      {7, kStarted, 0},  // the acceptance withdrawn
      {static_cast<int>(Event::Attached), kStarted, 0},
      {static_cast<int>(Event::Configured), kStarted, 0},
      {static_cast<int>(Event::Attached), kAttached, 1},
  };
  for (const auto& step : steps) {
    // Tells the event handlers only. The interface stays as it is, which the last check of the
    // test confirms.
    host::net::RaiseEvent(1, static_cast<Event>(step.event));
    EXPECT_EQ(Own(rpcGetStackState), step.state) << step.event;
    EXPECT_EQ(Own(rpcIsStackConfigured), step.configured) << step.event;
  }
  // The interface itself has not moved on meanwhile.
  ASSERT_TRUE(host::net::Interface(1));
  EXPECT_EQ(host::net::Interface(1)->state, host::net::InterfaceState::Starting);
}

TEST_F(Velmar, LooksNamesUpAndUnloadsForTheClient) {
  host::Bytes reply(32, 0xEE);
  // The length is given so that the terminator is sent too: nine letters and a zero make 10. A
  // view made from the literal alone would end before the zero. The capitals show that case does
  // not matter in this name.
  own.Call(rpcDNSLookup, host::AsBytes(std::string_view("LOCALHOST\0", 10)), reply);
  EXPECT_EQ(host::ByteReader(reply).FixedText(32), "127.0.0.1");
  own.Call(rpcDNSLookup, host::AsBytes(std::string_view("nowhere.invalid\0", 16)), reply);
  EXPECT_EQ(host::ByteReader(reply).FixedText(32), "");
  // A name without a terminator stays inside the request.
  own.Call(rpcDNSLookup, host::Bytes(kReceiveBufferSize + 100, 'a'), reply);
  EXPECT_EQ(host::ByteReader(reply).FixedText(32), "");

  EXPECT_EQ(::VelmarUnload(), 0);
  // The call is answered before the module is gone, so the test runs the console until it can no
  // longer be found.
  ASSERT_TRUE(test::RunUntil([] { return host::FindModule("velmar") < 0; }));
  // With the service gone, the client call fails with -1 instead of waiting for an answer.
  EXPECT_EQ(::VelmarGetCount("mc0:", 0), -1);
  EXPECT_THAT(Text(), testing::HasSubstr("**** RPC services are not currently running\n"));
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST_F(Velmar, RandomRequestsLeaveBothModulesServing) {
  // A fixed seed makes each run send the same requests, so a failure can be repeated.
  std::mt19937 random(7);
  host::RpcClient quorraClient;
  ASSERT_TRUE(quorraClient.Bind(quorra::QUORRA_RPC));
  for (int round = 0; round < 300; ++round) {
    // From 0 to 399 bytes, so empty and very short requests occur as well.
    host::Bytes request(random() % 400);
    for (uint8_t& byte : request) byte = static_cast<uint8_t>(random());
    // Now and then a main-processor address that lies outside its memory, or a plausible one.
    if (request.size() >= 8 && random() % 2) host::StoreScalar<uint32_t>(request.data() + 4, 0x7FFF'0000 + random());
    host::Bytes reply(512);
    const bool toQuorra = random() % 2;
    // Functions 0 to 6 for quorra and 0 to 10 for velmar. An unloading call would end the service
    // that later rounds and the closing checks need.
    const uint32_t function = random() % (toQuorra ? 7 : 11);  // not the unloading ones
    (toQuorra ? quorraClient : own).Call(function, request, reply);
  }
  // The same results as on an untouched fixture, so the requests have neither stopped a module nor
  // changed the saved entries. The apply at the end shows that quorra can still bring an interface
  // up.
  EXPECT_EQ(::VelmarGetCount("mc0:", 0), 5);
  host::Buffer<host::Processor::Ee> list(kVelmarListSize);
  EXPECT_EQ(::VelmarGetCombinationList("mc0:", list.Span()), 3);
  EXPECT_EQ(::QuorraSetCombination("mc0:", "Combination1", {}), 1);
}

}  // namespace
}  // namespace velmar
