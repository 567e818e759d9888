/*
 * Tests the request interface to the network configuration module one call at a time, below the
 * manager's tasks. A request is asynchronous: the old result is cleared, the call goes out, frames
 * run until the interface is idle, and only then is the result read. Records travel to the module
 * by DMA, while lists and loaded records arrive in buffers on this side that NetIf's readers
 * decode. NetIfModule works against the loaded module; NetIfRequests puts a recording server in
 * its place to look at the request bytes. The last test covers the merging and encoding of a
 * record alone.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "host/kernel/Settings.h"
#include "host/modules/Loader.h"
#include "host/net/ConfigDatabase.h"
#include "host/net/Network.h"
#include "host/sif/Rpc.h"
#include "konfigo/setup/netcnf/NetIf.h"
#include "tests/support/TestConsole.h"

namespace konfigo {
namespace {

using host::netcnf::RecordText;

class NetIfModule : public test::ConsoleTest {
 protected:
  void SetUp() override {
    ASSERT_GT(host::LoadModule("cdrom0:\\KONFIGO\\IRX\\IFNETCNF.IRX;1"), 0);
    net.Bind();
    // The answer is the address of a buffer on the module's side, 0 when there was no memory.
    // Write() sends its records there, so the tests depend on this step.
    iop = Answer([&] { net.AllocData(NetCnfData::kSize); });
    ASSERT_NE(iop, 0);
  }

  // Makes one call and waits for its answer, which is a count, an address or a status depending on
  // the call; a negative one is a failure. Clearing first keeps an earlier result from passing for
  // the new one.
  int32_t Answer(const std::function<void()>& call) {
    net.ClearResult();
    call();
    EXPECT_TRUE(test::RunUntil([&] { return !net.Busy(); }));
    return net.Result();
  }

  int32_t Write(const NetCnfData& data, int type, const std::string& name, bool edit = false) {
    const host::DmaId id = net.SendData(data, iop);
    // The module takes the record from its own buffer when it serves the request, so the transfer
    // must be over before the request goes out.
    EXPECT_TRUE(test::RunUntil([&] { return !NetIf::DmaBusy(id); }));
    return Answer([&] {
      if (edit)
        net.EditEntry(iop, type, name, name, kKindCard);
      else
        net.AddEntry(iop, type, name, kKindCard);
    });
  }

  std::vector<NetCnfListEntry> List(int type) {
    // The limit of 4 matches the size of `list`; raising one without the other would let the
    // answer run past the buffer.
    const int count = Answer([&] { net.GetList(list.Start(), 4, type, host::netcnf::kMaskCard); });
    // A failed request reads as an empty list.
    return count < 0 ? std::vector<NetCnfListEntry>{} : NetIf::ReadList(list.Start(), count);
  }

  /// Writes one broadband setting as the wizard does: DEV, IFC, then the combination that attaches them.
  void SaveBroadband(NetCnfData& data) {
    ASSERT_EQ(Write(data, kEntryDev, "Sample/Network Adaptor"), 0);
    ASSERT_EQ(Write(data, kEntryIfc, "Home"), 0);
    // A combination points at its parts by system name, which is known only once they are written
    // and listed; hence the order. The first entry of each list is taken, so the card should hold
    // no other settings. The names stay in the caller's record.
    data.Set(host::netcnf::kAttachIfc, List(kEntryIfc).at(0).sys_name);
    data.Set(host::netcnf::kAttachDev, List(kEntryDev).at(0).sys_name);
    ASSERT_EQ(Write(data, kEntryEnv, "Combination1"), 0);
  }

  // Joins the bytes of the regular files under the test's directory, so that a search finds a text
  // wherever it was stored. Binary mode leaves the bytes as they are.
  std::string CardText() {
    std::string all;
    for (const auto& file : std::filesystem::recursive_directory_iterator(Directory())) {
      if (!file.is_regular_file()) continue;
      std::ifstream in(file.path(), std::ios::binary);
      all += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }

  NetIf net;
  host::EeBuffer list{4 * host::netcnf::ListEntryLayout::kSize};
  host::EeBuffer record{NetCnfData::kSize};
  uint32_t iop = 0;
};

NetCnfData Broadband() {
  NetCnfData data;
  NetDataClear(data);
  data.dhcp = 1;
  data.connection_type = host::netcnf::kConnectionAdaptor;
  data.Set(host::netcnf::kVendor, "Sample");
  data.Set(host::netcnf::kProduct, "Network Adaptor");
  return data;
}

TEST_F(NetIfModule, SavesABroadbandSettingThatTheStackReadsAsDhcp) {
  NetCnfData data = Broadband();
  SaveBroadband(data);

  EXPECT_THAT(List(kEntryEnv), testing::ElementsAre(testing::Field(&NetCnfListEntry::usr_name, "Combination1")));
  EXPECT_EQ(Answer([&] { net.GetCount(kEntryIfc, host::netcnf::kMaskCard | host::netcnf::kMaskHost); }), 1);

  // Read straight from the database and not through the module, as the network stack does when it
  // connects.
  host::net::Combination combination;
  ASSERT_EQ(host::net::LoadCombination(kCardDatabase, "Combination1", combination), 0);
  const host::net::Configuration configuration = combination.ToConfiguration();
  EXPECT_TRUE(configuration.dhcp);
  EXPECT_EQ(configuration.kind, host::net::InterfaceKind::Ethernet);
  EXPECT_EQ(combination.interface.userName, "Home");
  EXPECT_EQ(combination.device.userName, "Sample/Network Adaptor");

  // Loading gives the record back as konfigo wrote it, the adaptor's connection type included.
  ASSERT_EQ(Answer([&] { net.LoadEntry(record.Start(), kEntryIfc, "Home", kKindCard); }), 0);
  const NetCnfData loaded = NetIf::ReadRecord(record.Start());
  EXPECT_EQ(loaded.connection_type, host::netcnf::kConnectionAdaptor);
  EXPECT_EQ(loaded.dhcp, 1);
  // Broadband() does not set these two words itself; the values that NetDataClear gave them have
  // to survive the way to the card and back.
  EXPECT_EQ(loaded.mode_word, 1);
  EXPECT_EQ(loaded.aux_word, -1);
  EXPECT_EQ(loaded.Get(host::netcnf::kProduct), "Network Adaptor");
  // A name that is not on the card gives a negative answer.
  EXPECT_LT(Answer([&] { net.LoadEntry(record.Start(), kEntryIfc, "Office", kKindCard); }), 0);
}

TEST_F(NetIfModule, EditsDeletesAndDeletesAll) {
  NetCnfData data = Broadband();
  SaveBroadband(data);

  NetCnfData manual = Broadband();
  manual.dhcp = 0;
  manual.Set(host::netcnf::kAddress, "192.168.1.10");
  // Edits in place: the interface list still has one entry, and loading it gives the new address.
  ASSERT_EQ(Write(manual, kEntryIfc, "Home", true), 0);
  EXPECT_EQ(List(kEntryIfc).size(), 1u);
  ASSERT_EQ(Answer([&] { net.LoadEntry(record.Start(), kEntryIfc, "Home", kKindCard); }), 0);
  EXPECT_EQ(NetIf::ReadRecord(record.Start()).Get(host::netcnf::kAddress), "192.168.1.10");
  // The card keeps the setting as it was until its combination is written too.
  host::net::Combination combination;
  ASSERT_EQ(host::net::LoadCombination(kCardDatabase, "Combination1", combination), 0);
  EXPECT_TRUE(combination.ToConfiguration().dhcp);
  // The system names of the entries that SaveBroadband() wrote. Without them the rewritten
  // combination would attach nothing.
  manual.Set(host::netcnf::kAttachIfc, ".IFC1");
  manual.Set(host::netcnf::kAttachDev, ".DEV1");
  ASSERT_EQ(Write(manual, kEntryEnv, "Combination1", true), 0);
  ASSERT_EQ(host::net::LoadCombination(kCardDatabase, "Combination1", combination), 0);
  EXPECT_EQ(combination.ToConfiguration().address, host::net::MakeIpv4(192, 168, 1, 10));

  EXPECT_EQ(Answer([&] { net.DeleteEntry(kEntryEnv, "Combination1", kKindCard); }), 0);
  EXPECT_TRUE(List(kEntryEnv).empty());
  // Deleting the same name twice fails the second time, so a caller can tell that nothing was
  // there.
  EXPECT_LT(Answer([&] { net.DeleteEntry(kEntryEnv, "Combination1", kKindCard); }), 0);

  EXPECT_EQ(Answer([&] { net.DeleteAll(kKindCard); }), 0);
  host::net::ConfigDatabase database{kCardDatabase};
  EXPECT_EQ(host::net::ConfigDatabase::Load(kCardDatabase, database), host::net::kNoDatabase);
  // Counting without a database gives 0 and not an error.
  EXPECT_EQ(Answer([&] { net.GetCount(kEntryDev, host::netcnf::kMaskCard); }), 0);
}

TEST_F(NetIfModule, KeepsPasswordsOffTheCard) {
  NetCnfData data = Broadband();
  data.connection_type = host::netcnf::kConnectionDialUp;
  data.Set(host::netcnf::kAuthName, "someone");
  data.Set(host::netcnf::kAuthKey, "hunter22secret");
  SaveBroadband(data);
  const std::string card = CardText();
  // The name must be found, or the missing password below would prove nothing: an empty read would
  // pass as well.
  EXPECT_THAT(card, testing::HasSubstr("someone"));
  EXPECT_THAT(card, testing::Not(testing::HasSubstr("hunter22secret")));

  // Each setting keeps its own password while the console runs.
  data.Set(host::netcnf::kAuthKey, "another-one");
  ASSERT_EQ(Write(data, kEntryIfc, "Second"), 0);
  for (const auto& [name, password] : {std::pair{"Home", "hunter22secret"}, {"Second", "another-one"}}) {
    ASSERT_EQ(Answer([&] { net.LoadEntry(record.Start(), kEntryIfc, name, kKindCard); }), 0);
    // Both settings are loaded after the second was written. With one shared place for passwords,
    // "Home" would come back with "another-one".
    EXPECT_EQ(NetIf::ReadRecord(record.Start()).Get(host::netcnf::kAuthKey), password) << name;
  }
}

TEST_F(NetIfModule, ListsTheDevicesAndTheAdaptorsAddress) {
  host::EeBuffer devices{4 * host::netcnf::HardwareEntryLayout::kSize};
  const int count = Answer([&] { net.GetHardwareList(devices.Start(), 4, 0, 9); });
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Answer([&] { net.GetHardwareCount(0, 9); }), 2);
  // The adaptor carries two type bits at once, adaptor and Ethernet, so its type cannot be
  // compared with a single one of them.
  const auto entries = NetIf::ReadHardwareList(devices.Start(), count);
  EXPECT_EQ(entries[0].type, host::netcnf::kTypeAdaptor | host::netcnf::kTypeEthernet);
  EXPECT_EQ(entries[0].product, "Network Adaptor");
  EXPECT_EQ(entries[1].type, host::netcnf::kTypeModem);

  // The answer is only the status; the address itself is read from MacAddress() afterwards.
  EXPECT_EQ(Answer([&] { net.GetMacAddress(entries[0].id); }), 0);
  EXPECT_NE(net.MacAddress(), (std::array<uint8_t, 6>{}));
  // The modem has no hardware address, so asking for it fails.
  EXPECT_LT(Answer([&] { net.GetMacAddress(entries[1].id); }), 0);

  host::GetSettings().networkAdaptor = false;
  // With the adaptor switched off only the modem is left, and the count drops from 2 to 1.
  EXPECT_EQ(Answer([&] { net.GetHardwareCount(0, 9); }), 1);
}

TEST_F(NetIfModule, AnswersEachInterfaceEventToItsOwnWait) {
  NetCnfData data = Broadband();
  const host::DmaId id = net.SendData(data, iop);
  ASSERT_TRUE(test::RunUntil([&] { return !NetIf::DmaBusy(id); }));
  EXPECT_EQ(Answer([&] { net.SetConfiguration(0, iop, "", "", 0, 0); }), 0);
  std::vector<int> events;
  for (int i = 0; i < 3; ++i) {
    // A wait delivers one event, so it is made anew for each of the three, and clearing first
    // keeps the previous event from being read again. Events have a busy state of their own, apart
    // from that of the requests.
    net.ClearEvent();
    net.WaitEvent(-1);
    ASSERT_TRUE(test::RunUntil([&] { return !net.EventBusy(); }, std::chrono::seconds(5)));
    events.push_back(net.Event());
  }
  EXPECT_THAT(events, testing::ElementsAre(6, 1, 3));
  EXPECT_EQ(Answer([&] { net.GetAddresses(1); }), 0);
  EXPECT_EQ(net.Addresses()[0], host::net::OwnAddress());
}

/// Stands in for the module: answers every request, and keeps each one as it came.
class RecordingModule {
 public:
  static constexpr int32_t kGatewayAnswer = 0x0A000001;

  // Declared ahead of the servers, so it exists before they can call Serve() and is destroyed
  // after them.
  std::vector<host::Bytes> requests;

 private:
  host::ByteView Serve(uint32_t function, host::ByteSpan buffer, size_t size) {
    // Copied before the answer is written into the same buffer, so that the kept bytes are those
    // that were sent.
    requests.emplace_back(buffer.begin(), buffer.begin() + size);
    // An address answer writes over the database words of the next request.
    if (function == host::netcnf::kGetAddresses)
      host::StoreScalar(buffer.data() + host::netcnf::field::kAddresses[2], kGatewayAnswer);
    return buffer.first(size);
  }

  host::RpcServer mRequests{host::netcnf::kRequestService, "requests", 40, host::netcnf::kBufferSize,
                            std::bind_front(&RecordingModule::Serve, this)};
  host::RpcServer mEvents{host::netcnf::kEventService, "events", 40, host::netcnf::kBufferSize,
                          std::bind_front(&RecordingModule::Serve, this)};
};

class NetIfRequests : public test::ConsoleTest {};

TEST_F(NetIfRequests, ASearchCarriesEveryPathAndTheCountLeavesTheDatabaseWordsAlone) {
  RecordingModule module;
  NetIf net;
  net.Bind();
  // Returns a copy of the request as the module received it; a reference could dangle once the
  // vector grows.
  const auto send = [&](const std::function<void()>& call) {
    call();
    EXPECT_TRUE(test::RunUntil([&] { return !net.Busy(); }));
    return module.requests.back();
  };
  const auto word = [](const host::Bytes& request, uint32_t offset) {
    return host::LoadScalar<int32_t>(request.data() + offset);
  };
  // Reads up to the terminating zero, so the path in the request has to hold one.
  const auto text = [](const host::Bytes& request, uint32_t offset) {
    return std::string(reinterpret_cast<const char*>(request.data() + offset));
  };
  namespace field = host::netcnf::field;
  const uint32_t gatewayWord = field::kAddresses[2];

  // Puts the gateway answer into the buffer that the next requests are built in, which gives the
  // counts below something to leave alone.
  send([&] { net.GetAddresses(1); });
  // The three paths go along whatever the mask is, and the gateway word still holds 0x0A000001: a
  // count does not write there.
  for (const uint32_t mask : {9u, 8u}) {
    const host::Bytes count = send([&] { net.GetCount(kEntryIfc, mask); });
    EXPECT_EQ(word(count, field::kDeviceMask), static_cast<int32_t>(mask));
    EXPECT_EQ(text(count, field::kPath1), kCardDatabase);
    EXPECT_EQ(text(count, field::kPath2), kHardDiskDatabase);
    EXPECT_EQ(text(count, field::kPath3), kHostDatabase);
    EXPECT_EQ(word(count, gatewayWord), RecordingModule::kGatewayAnswer) << mask;
  }
  host::EeBuffer list{host::netcnf::ListEntryLayout::kSize};
  // A list request, unlike a count, sets that word, here to 0.
  EXPECT_EQ(word(send([&] { net.GetList(list.Start(), 1, kEntryIfc, 9); }), gatewayWord), 0);
}

// `last` is merged into `temp`. A cleared `last` leaves the types, dhcp and the address as they
// were, but the mode and auxiliary words are taken over regardless: 7 becomes 1 and 10 becomes -1.
// Once `last` has an address and pppoe set, those win.
TEST(NetCnfRecord, MergesOnlyWhatIsSet) {
  NetCnfData last, temp;
  NetDataClear(last);
  temp.dialing_type = 1, temp.connection_type = 3, temp.mode_word = 7, temp.aux_word = 10, temp.dhcp = 1;
  temp.Set(host::netcnf::kAddress, "10.0.0.1");
  NetDataMerge(temp, last);
  EXPECT_EQ(temp.dialing_type, 1);
  EXPECT_EQ(temp.connection_type, 3);
  EXPECT_EQ(temp.mode_word, 1);
  EXPECT_EQ(temp.aux_word, -1);
  EXPECT_EQ(temp.dhcp, 1);
  EXPECT_EQ(temp.Get(host::netcnf::kAddress), "10.0.0.1");

  last.Set(host::netcnf::kAddress, "10.0.0.2");
  last.pppoe = 1;
  NetDataMerge(temp, last);
  EXPECT_EQ(temp.Get(host::netcnf::kAddress), "10.0.0.2");
  EXPECT_EQ(temp.pppoe, 1);

  // Encoding keeps every field at its place, and texts are cut to fit.
  temp.Set(host::netcnf::kHostname, std::string(300, 'h'));
  std::vector<uint8_t> bytes(NetCnfData::kSize);
  temp.Encode(bytes);
  const NetCnfData back = NetCnfData::Decode(bytes);
  // 300 characters are cut to 255.
  EXPECT_EQ(back.Get(host::netcnf::kHostname).size(), 255u);
  // Checked at its raw offset, because an Encode and a Decode that were both shifted would still
  // agree with each other.
  EXPECT_EQ(bytes[4381], 1);
  EXPECT_EQ(back.aux_word, -1);
  EXPECT_EQ(back.Get(host::netcnf::kAddress), "10.0.0.2");
}

}  // namespace
}  // namespace konfigo
