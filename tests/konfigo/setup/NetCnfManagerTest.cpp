/*
 * Drives the network setup tasks frame by frame. A test starts a task, pumps frames and interface
 * events until the task's state word leaves its working range, then reads the outcome from the
 * shared NetManager() record, from the card's database or from the console text. The two fixtures
 * need the IFNETCNF module loaded and the interface bound first, and connecting also needs a
 * hardware list and a selected device. The cases for module loading and server text stand alone,
 * and the last ones boot the whole program to see what it reads from memory card two.
 */
#include <gmock/gmock.h>

#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"
#include "host/modules/Loader.h"
#include "host/net/ConfigDatabase.h"
#include "host/net/Network.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/shell/menu/CardCheck.h"
#include "tests/konfigo/shell/KonfigoConsole.h"
#include "tests/support/TestConsole.h"

namespace konfigo {
namespace {

using host::netcnf::kAttachDev;
using testing::ElementsAre;
using testing::Field;

class NetManagerTasks : public test::ConsoleTest {
 protected:
  // The module has to be loaded before the bind, since it is what answers the interface's
  // requests. A failed load is fatal here, so the test body does not run.
  void SetUp() override {
    ASSERT_GT(host::LoadModule("cdrom0:\\KONFIGO\\IRX\\IFNETCNF.IRX;1"), 0);
    NetInterface().Bind();
  }

  /// Runs frames until `done`; false after ten seconds of frames.
  bool Pump(const std::function<bool()>& done) {
    // Events are polled inside the condition, ahead of `done`, so a wait on state that interface
    // events change sees the events of the same check.
    return test::RunUntil([&] {
      NetPollEvents();
      return done();
    });
  }

  // Waits for the list state to return to 0 and for the interface to fall idle, so that no request
  // is still out when the caller starts the next task.
  bool ListAll() {
    NetListUpdateStart();
    return Pump([] { return NetManager().viewer_init == 0 && !NetInterface().Busy(); });
  }

  // Runs one save to its end and returns the final state. A state above 0 means the save is still
  // at work, so the wait ends on zero or below; after a timeout the expectation fails and the
  // positive state is returned. `fresh` is true for a combination that is not on the card yet.
  int Save(std::string_view env, std::string_view ifc, std::string_view dev, bool fresh) {
    NetCnfManager& m = NetManager();
    // Both records are cleared so that nothing from an earlier save in the same test gets into
    // this one.
    NetDataClear(m.last_data);
    NetDataClear(m.temp_data);
    m.last_data.dhcp = 1;
    m.last_data.connection_type = host::netcnf::kConnectionAdaptor;
    NetSetEnvName(env);
    NetSetIfcName(ifc);
    m.dev_usr_name = m.dev_old_name = dev;
    m.new_combination = fresh;
    NetSaveStart();
    EXPECT_TRUE(Pump([] { return NetSaveState() <= 0; }));
    return NetSaveState();
  }

  static std::vector<const host::net::ConfigEntry*> Saved(host::net::EntryType type) {
    // Static because the returned pointers lead into it. The next call replaces its contents, so
    // pointers from an earlier call must not be kept.
    static host::net::ConfigDatabase database{kCardDatabase};
    database = host::net::ConfigDatabase{kCardDatabase};
    // A card without a database gives an empty list, the same as a database without entries of
    // this type.
    if (host::net::ConfigDatabase::Load(kCardDatabase, database) < 0) return {};
    return database.List(type);
  }
};

// The results are read back through host::net and not through the manager, so the checks see what
// really reached the card.
TEST_F(NetManagerTasks, SavesANewSettingAsThreeEntriesAndEditsThemWhenSavedAgain) {
  ASSERT_EQ(Save("Combination1", "Home", "Sample/Network Adaptor", true), kSaveDone);
  ASSERT_EQ(Saved(host::net::EntryType::Device).size(), 1u);
  ASSERT_EQ(Saved(host::net::EntryType::Interface).size(), 1u);
  host::net::Combination combination;
  ASSERT_EQ(host::net::LoadCombination(kCardDatabase, "Combination1", combination), 0);
  EXPECT_EQ(combination.interface.userName, "Home");
  EXPECT_EQ(combination.device.userName, "Sample/Network Adaptor");
  EXPECT_TRUE(combination.ToConfiguration().dhcp);

  // Saved again, the combination keeps the entries it attaches, whatever names the wizard set meanwhile.
  ASSERT_EQ(Save("Combination1", "Renamed", "Other/Device", false), kSaveDone);
  // "Renamed" was set before the second save, yet the interface is still "Home" and the counts
  // stay at one: saving again neither renames the attached entries nor adds new ones.
  EXPECT_THAT(Saved(host::net::EntryType::Interface),
              ElementsAre(testing::Pointee(Field(&host::net::ConfigEntry::userName, "Home"))));
  EXPECT_EQ(Saved(host::net::EntryType::Device).size(), 1u);
  EXPECT_EQ(Saved(host::net::EntryType::Combination).size(), 1u);

  ASSERT_TRUE(ListAll());
  EXPECT_THAT(NetManager().env_list, ElementsAre(Field(&NetCnfListEntry::usr_name, "Combination1")));
  EXPECT_EQ(NetManager().ifc_menu_max, 1);
  EXPECT_EQ(NetManager().dev_menu_max, 1);
}

TEST_F(NetManagerTasks, ScansWhichDeviceEachCombinationUsesAndDeletes) {
  // Both combinations name the same device, which gives the scan a device with two users.
  ASSERT_EQ(Save("Combination1", "Home", "Sample/Network Adaptor", true), kSaveDone);
  ASSERT_EQ(Save("Combination2", "Work", "Sample/Network Adaptor", true), kSaveDone);
  ASSERT_TRUE(ListAll());
  ASSERT_EQ(NetManager().env_menu_max, 2);

  // The scan takes the combination named here, finds the device it attaches (.DEV1) and makes that
  // the current one. NetCountDevUsers() then gives 2, because Combination1 attaches it as well.
  NetSetEnvName("Combination2");
  NetAttachScanStart();
  ASSERT_TRUE(Pump([] { return NetAttachScanState() == 0; }));
  EXPECT_EQ(NetManager().devtodel, 1);
  EXPECT_EQ(NetManager().current_dev, ".DEV1");
  EXPECT_EQ(NetCountDevUsers(), 2);
  EXPECT_THAT(TakeText(),
              testing::HasSubstr("attach_dev_list[1] = .DEV1\nattach_dev_list[2] = \nattach_dev_list[3] = \n"))
      << "the scan keeps a slot for each of the four combinations that a card holds";

  // The number is a place in the list just read, not a name, so ListAll() has to come first.
  NetDeleteEnvStart(1);
  ASSERT_TRUE(Pump([] { return NetDeleteEnvState() <= 0; }));
  EXPECT_EQ(NetDeleteEnvState(), 0);
  NetDeleteIfcStart(7);  // beyond the list
  ASSERT_TRUE(Pump([] { return NetDeleteIfcState() <= 0; }));
  // A place outside the list ends the task with kTaskFailed; it does not leave the task waiting.
  EXPECT_EQ(NetDeleteIfcState(), kTaskFailed);
  ASSERT_TRUE(ListAll());
  EXPECT_EQ(NetManager().env_menu_max, 1);

  // Deleting everything removes the card's database, even when no list call has failed.
  Net_Delete_All();
  ASSERT_TRUE(Pump([] { return NetManager().delete_flag <= 0; }));
  EXPECT_EQ(NetManager().delete_flag, kDeleteAllDone);
  host::net::ConfigDatabase database{kCardDatabase};
  // The database itself is gone, which Load reports as kNoDatabase; an empty database would still
  // load.
  EXPECT_EQ(host::net::ConfigDatabase::Load(kCardDatabase, database), host::net::kNoDatabase);
  // Listing a card without a database still finishes, with a count of 0 and the old list emptied.
  ASSERT_TRUE(ListAll());
  EXPECT_EQ(NetManager().env_menu_max, 0);
  EXPECT_TRUE(NetManager().env_list.empty());
}

TEST_F(NetManagerTasks, LoadsACombinationForEditingAndChecksTheCard) {
  ASSERT_EQ(Save("Combination1", "Home", "Sample/Network Adaptor", true), kSaveDone);
  NetSetEnvName("Combination1");
  // Writing 1 into the state word starts the load. The name is set first, because the task looks
  // for that combination.
  NetManager().load_env_state = 1;
  ASSERT_TRUE(Pump([] { return NetLoadEnvState() <= 0; }));
  EXPECT_EQ(NetLoadEnvState(), 0);
  EXPECT_EQ(NetManager().cnf_on_card, 2);
  // The record refers to its interface by system name, .IFC1, and not by the user's name "Home".
  EXPECT_EQ(NetManager().loaded_data.Get(host::netcnf::kAttachIfc), ".IFC1");

  NetSetEnvName("Missing");
  // Set to 1 again, so the 0 left by the first load cannot end the wait at once.
  NetManager().load_env_state = 1;
  ASSERT_TRUE(Pump([] { return NetLoadEnvState() <= 0; }));
  EXPECT_EQ(NetLoadEnvState(), kTaskFailed);

  NetCardCheckStart();
  // The state only says that the check is over; its answer is in a field of its own.
  ASSERT_TRUE(Pump([] { return NetManager().card_check_state == 0; }));
  EXPECT_EQ(NetManager().card_check_result, 1);
}

// Loads are counted from 1. With load 12 failing, smap.irx is logged as FAILED, spduart.irx is not
// mentioned and loading goes on to poweroff.irx. With load 2 failing, the program halts before
// ppp.irx shows up in the log.
TEST(NetModules, OnlyTheAdaptorDriversMayFailToLoad) {
  constexpr int kSmapLoad = 12;
  const struct {
    int failingLoad;  // 0: none
    bool halts;
    std::vector<std::string> logged, absent;
  } cases[] = {
      {0,
       false,
       {"Loaded IRX --------------------------------------- smap.irx",
        "Loaded IRX --------------------------------------- spduart.irx",
        "Loaded IRX --------------------------------------- poweroff.irx"},
       {"FAILED"}},
      {kSmapLoad,
       false,
       {"FAILED IRX --------------------------------------- smap.irx",
        "Loaded IRX --------------------------------------- poweroff.irx"},
       {"spduart"}},
      {2, true, {"QivLoadModule(): Can't load"}, {"ppp.irx"}},
  };
  for (const auto& c : cases) {
    // A console for each case, so that text logged by one case cannot satisfy or spoil the next.
    test::TestConsole console;
    if (c.failingLoad > 0) host::InjectFault(host::FaultSite::ModuleLoad, c.failingLoad);
    // The message is empty when the start returned normally, so an empty text stands for "did not
    // halt".
    const std::string halt = test::HaltMessage([] { NetModulesStart(); });
    EXPECT_EQ(!halt.empty(), c.halts) << halt;
    const std::string text = console.TakeText();
    for (const std::string& line : c.logged) EXPECT_THAT(text, testing::HasSubstr(line)) << c.failingLoad;
    for (const std::string& line : c.absent) EXPECT_THAT(text, testing::Not(testing::HasSubstr(line))) << c.failingLoad;
  }
}

TEST_F(NetManagerTasks, TurnsInterfaceEventsIntoTheConnectionState) {
  NetCnfManager& m = NetManager();
  // Set by hand, as no connect task runs in this test: the manager is waiting for an interface
  // that has not started.
  m.connect_state = ConnectState::kConnecting;
  m.net_connect = 1;
  m.stopped = 1;
  ASSERT_EQ(host::net::Configure({}), 0);
  ASSERT_TRUE(Pump([&] { return m.connect_state == ConnectState::kStarted; }));
  EXPECT_EQ(m.stopped, 0);
  // The start line shows stopped = 1 although the field is 0 by now, so the line is logged before
  // the flag is cleared.
  EXPECT_THAT(TakeText(), testing::HasSubstr("IEV_Conf\nIEV_Attach\nIEV_Start: stopped = 1, net_connect = 1\n"));

  host::net::TakeAllDown();
  ASSERT_TRUE(Pump([&] { return m.stopped == 1; }));
  EXPECT_EQ(m.connect_state, ConnectState::kIdle);
}

TEST(NetServerText, ReadsFourOctetsAndAPort) {
  const struct {
    const char* text;
    uint32_t address;
    int port;
  } cases[] = {{"192.168.0.10:8080", 0xC0A8000A, 8080},
               {"10.0.0.2:80\n", 0x0A000002, 80},
               {" 10.0.0.2: 80", 0x0A000002, 80},
               {"127.0.0.1", 0x7F000001, 0},
               {"", 0, 0}};
  for (const auto& c : cases) {
    // Both start at 1, so a parse that left them untouched would fail the cases that expect 0.
    uint32_t address = 1;
    int port = 1;
    NetParseServerText(c.text, address, port);
    EXPECT_EQ(address, c.address) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace konfigo

namespace konfigo {
namespace {

class NetConnection : public NetManagerTasks {
 protected:
  bool ListHardware() {
    NetHardwareListStart();
    return Pump([] { return NetManager().hw_state == HardwareListStep::kIdle && !NetInterface().Busy(); });
  }
  // Phase 0 means that the sequence of requests is over, not that the link is up: connect_state
  // can still be kConnecting, so callers pump on for the outcome.
  bool Connect(bool down) {
    NetConnectStart(down);
    return Pump([] { return NetManager().phase == 0 && !NetInterface().Busy(); });
  }
  /// The network adaptor with an automatic address as the setting to connect with.
  static void UseAdaptorWithDhcp() {
    NetCnfManager& m = NetManager();
    // Selecting the device sets net_type, which is copied into the setting below, so it has to
    // come first.
    NetSelectDevice("Sample/Network Adaptor", 0);
    NetDataClear(m.last_data);
    m.last_data.dhcp = 1;
    m.last_data.connection_type = m.net_type;
  }
};

TEST_F(NetConnection, ListsAndSelectsTheDevices) {
  ASSERT_TRUE(ListHardware());
  NetCnfManager& m = NetManager();
  EXPECT_EQ(m.hw_kind, HardwareKind::kAdaptor);
  ASSERT_EQ(m.hw_count, 2);
  EXPECT_EQ(m.device_mask, kDefaultDeviceMask);

  // The second argument is the place in hw_list: 0 is the adaptor, 1 the modem. A modem has no
  // Ethernet id, which shows as -1.
  NetSelectDevice("Sample/Modem", 1);
  EXPECT_EQ(m.net_type, 1);
  EXPECT_EQ(m.net_ethernet_id, -1);
  EXPECT_EQ(m.adaptor_flag, 0);
  NetSelectDevice("Sample/Network Adaptor", 0);
  EXPECT_EQ(m.net_type, 3);
  EXPECT_EQ(m.net_ethernet_id, m.hw_list[0].id);
  EXPECT_EQ(m.adaptor_flag, 1);
  EXPECT_EQ(m.dev_product_copy, "Network Adaptor");

  host::GetSettings().networkAdaptor = false;
  ASSERT_TRUE(ListHardware());
  EXPECT_EQ(m.hw_kind, HardwareKind::kUsbOnly);
}

TEST_F(NetConnection, BringsTheInterfaceUpWithTheSettingAndDownAgain) {
  ASSERT_TRUE(ListHardware());
  NetCnfManager& m = NetManager();
  UseAdaptorWithDhcp();
  ASSERT_TRUE(Connect(false));
  EXPECT_NE(m.mac_text, "00:00:00:00:00:00");
  EXPECT_THAT(m.mac_text, testing::MatchesRegex("([0-9A-F]{2}:){5}[0-9A-F]{2}"));
  ASSERT_TRUE(Pump([&] { return m.connect_state != ConnectState::kConnecting; }));
  EXPECT_EQ(m.connect_state, ConnectState::kStarted);
  EXPECT_EQ(m.net_connect, 1);

  NetQueryAddresses();
  ASSERT_TRUE(Pump([] { return !NetInterface().Busy(); }));
  // Octets are padded to three characters, so four of them with three separators make 15. The
  // check below cuts them out at 0, 4, 8 and 12 and joins them with dots again.
  EXPECT_EQ(NetAddressTexts()[0].size(), 15u);
  EXPECT_EQ(host::net::ParseIpv4(NetAddressTexts()[0].substr(0, 3) + "." + NetAddressTexts()[0].substr(4, 3) + "." +
                                 NetAddressTexts()[0].substr(8, 3) + "." + NetAddressTexts()[0].substr(12, 3))
                .has_value(),
            true);

  ASSERT_TRUE(Connect(true));
  EXPECT_EQ(m.connect_state, ConnectState::kIdle);
  EXPECT_EQ(m.net_connect, 0);
  // The state is idle as soon as the disconnect ends, but the stop event comes on its own, so it
  // is waited for separately.
  ASSERT_TRUE(Pump([&] { return m.stopped == 1; }));

  // The second connect reuses the module's buffer.
  const uint32_t buffer = m.connect_iop_buffer;
  ASSERT_TRUE(Connect(false));
  EXPECT_EQ(m.connect_iop_buffer, buffer);
  const std::string log = TakeText();
  // Searching from the last "phase = 1" leaves out the first connect. After it phase 4 is missing
  // and phase 5 is there, so the allocation step was skipped.
  const size_t second = log.rfind("connect() phase = 1\n");
  EXPECT_EQ(log.find("connect() phase = 4\n", second), std::string::npos);
  EXPECT_NE(log.find("connect() phase = 5\n", second), std::string::npos);
}

TEST_F(NetConnection, AFailedBufferAllocationIsAskedForAgainByTheNextConnect) {
  ASSERT_TRUE(ListHardware());
  NetCnfManager& m = NetManager();
  UseAdaptorWithDhcp();
  host::InjectFault(host::FaultSite::IopMemory);
  ASSERT_TRUE(Connect(false));
  EXPECT_EQ(m.connect_state, ConnectState::kFailed);
  // first_connect stays at 1 after the failure. Were it cleared, the next connect would go on with
  // a buffer that was never allocated.
  EXPECT_EQ(m.first_connect, 1) << "no buffer to reuse";

  ASSERT_TRUE(Connect(false));
  EXPECT_NE(m.connect_iop_buffer, 0u);
  ASSERT_TRUE(Pump([&] { return m.connect_state != ConnectState::kConnecting; }));
  EXPECT_EQ(m.connect_state, ConnectState::kStarted);
}

TEST_F(NetConnection, RefusesADeviceThatIsNotAttached) {
  ASSERT_TRUE(ListHardware());
  NetCnfManager& m = NetManager();
  NetSelectDevice("Sample/Modem", 1);
  // The list place still points at a modem that is there; only the name differs, and that is
  // enough to refuse the connect.
  m.dev_usr_name = "Other/Modem";
  ASSERT_TRUE(Connect(false));
  EXPECT_EQ(m.connect_state, ConnectState::kNoDevice);
  EXPECT_THAT(Text(), testing::HasSubstr("Device no attached\n"));
}

}  // namespace
}  // namespace konfigo

namespace konfigo {
namespace {

TEST_F(Konfigo, ReadsTheUploadServerFromMemoryCardTwo) {
  constexpr host::card::Slot kSlot2{1, 0};
  host::card::Insert(kSlot2, host::card::Inserted::NewFormatted);
  std::filesystem::create_directories(host::card::Folder(kSlot2) / "KONFIGO");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // Boot() reads it. The text is 33 characters long, which is logged as too large, but the address
  // and port at its start are still used.
  std::ofstream(host::card::Folder(kSlot2) / "KONFIGO" / "IP.TXT") << "192.168.0.10:8080 and a long tail";
  Boot();
  EXPECT_EQ(NetManager().server_file_loaded, 1);
  EXPECT_EQ(NetManager().server_address, 0xC0A8000Au);
  EXPECT_EQ(NetManager().server_port, 8080);
  EXPECT_THAT(Text(), testing::HasSubstr("IP Loaded is too large to be an IP address.  33 character string\n"));
  // After reading card two the program is back on port 0.
  EXPECT_EQ(konfigo::Card().port, 0);
}

TEST_F(Konfigo, GoesOnWithoutAServerFile) {
  Boot();
  EXPECT_EQ(NetManager().server_file_loaded, 0);
  // The log speaks of default values, while the address field itself stays 0.
  EXPECT_EQ(NetManager().server_address, 0u);
  EXPECT_THAT(Text(), testing::HasSubstr("no server found on memory card 2, using default values\n"));
  EXPECT_EQ(konfigo::Card().port, 0);
}

}  // namespace
}  // namespace konfigo
