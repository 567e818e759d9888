/*
 * Gives network tests a memory card with a saved configuration database and the velmar and quorra
 * modules loaded over it. Setup inserts the card, adds devices and interfaces, joins them into
 * combinations, saves, and only then loads the modules and binds vorn's clients. The helpers that
 * add and combine entries also serve tests that extend the database later.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/card/Card.h"
#include "host/disc/FileService.h"
#include "host/modules/Loader.h"
#include "host/net/ConfigDatabase.h"
#include "tests/support/TestConsole.h"
#include "vorn/platform/netconfig/NetConfigClients.h"

namespace test {

/// Entries of a network configuration database, and the two modules that read it with vorn's clients bound.
struct NetConfigEntries {
  // Returns the system name, which is read after the database has taken the entry. Combinations
  // refer to devices and interfaces by it, not by the user's name.
  static std::string Add(host::net::ConfigDatabase& database, host::net::EntryType type, std::string name,
                         std::map<std::string, std::string> fields) {
    host::net::ConfigEntry entry{.type = type, .userName = std::move(name), .fields = std::move(fields)};
    EXPECT_EQ(database.Add(entry), 0);
    return entry.systemName;
  }
  static void Combine(host::net::ConfigDatabase& database, std::string name, const std::string& ifc,
                      const std::string& dev) {
    Add(database, host::net::EntryType::Combination, std::move(name), {{"attach_ifc", ifc}, {"attach_dev", dev}});
  }
  static void LoadNetModules() {
    ASSERT_GT(host::LoadModule("cdrom0:\\VORN\\IOP\\VELMAR.IRX;1"), 0);
    ASSERT_GT(host::LoadModule("cdrom0:\\VORN\\IOP\\QUORRA.IRX;1"), 0);
    // Binding needs the services that the two loads have just started.
    ASSERT_EQ(VelmarBind(), 1);
    ASSERT_EQ(QuorraBind(), 1);
  }
};

/// A card with three saved combinations, the two modules loaded and vorn's clients bound.
class NetConfigTest : public ConsoleTest, protected NetConfigEntries {
 protected:
  void SetUp() override {
    host::card::Insert({0, 0});
    host::file::MakeDirectory("mc0:/RIRERUZI");
    host::net::ConfigDatabase database("mc0:/RIRERUZI/RIRERUZI");
    // Devices are named in the order they are added, so this one becomes .DEV1 and the modem
    // .DEV2, as the combinations below assume.
    Add(database, host::net::EntryType::Device, "Sample/USB Ethernet", {{"type", "1"}, {"vendor", "Sample"}});
    Add(database, host::net::EntryType::Device, "Sample/Modem", {{"type", "2"}, {"vendor", "Sample"}});
    const std::string home = Add(database, host::net::EntryType::Interface, "Home",
                                 {{"type", "1"}, {"dhcp", "1"}, {"dns1_address", "127.0.0.1"}});
    const std::string dsl = Add(database, host::net::EntryType::Interface, "Over DSL",
                                {{"type", "1"}, {"pppoe", "1"}, {"auth_name", "me"}, {"auth_key", "s3cret"}});
    const std::string dial = Add(database, host::net::EntryType::Interface, "Dial",
                                 {{"type", "2"}, {"phone_numbers1", "5551234"}, {"phone_numbers3", "5554321"}});
    Combine(database, "Combination1", home, ".DEV1");
    Combine(database, "Combination2", dsl, ".DEV1");
    Combine(database, "Combination3", dial, ".DEV2");
    // Saved like the others, but with names that give no index from 1 to 9: a full count finds
    // five entries, the list only three.
    for (const char* stray : {"Combination0", "Office"}) Combine(database, stray, home, ".DEV1");
    // The modules read the saved database, so entries that are only in memory would not be seen.
    ASSERT_EQ(database.Save(), 0);
    // An assertion that fails in a helper leaves only that helper; this makes the setup stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(LoadNetModules());
  }
};

}  // namespace test
