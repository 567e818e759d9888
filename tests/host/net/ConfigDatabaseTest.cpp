/*
 * Puts network databases on a memory card, by hand or through ConfigDatabase, and checks what
 * loading them gives. A database is an index file and one file for each entry, whose path is the
 * index's path followed by the entry's system name. While a save is unfinished, a file ending in
 * .NEW may lie beside the index, and loading prefers it. Faults injected at counted card
 * operations show what a broken save or read leads to; the kind of fault stays set between loads,
 * so the tests that change it set it back.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "host/card/Card.h"
#include "host/disc/FileService.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"
#include "host/net/ConfigDatabase.h"
#include "tests/support/TestConsole.h"

namespace host::net {
namespace {

constexpr const char* kPath = "mc0:/RIRERUZI/RIRERUZI";

class ConfigDatabaseTest : public test::ConsoleTest {
 protected:
  ConfigDatabaseTest() {
    card::Insert({0, 0});
    file::MakeDirectory("mc0:/RIRERUZI");
  }
  // ASSERT_EQ leaves only this function: after a failed write the test itself runs on, with the
  // failure recorded.
  static void Write(const std::string& path, std::string_view text) {
    ASSERT_EQ(file::Save(path, AsBytes(text)), 0) << path;
  }
};

TEST_F(ConfigDatabaseTest, ReadsAHandWrittenDatabase) {
  // Each index line has a kind, a number, a system name and a user name, parted by tabs. The user
  // name Home\tnet is in the file as a backslash and a t, which loading turns into a real tab.
  Write(kPath,
        "NETCNF 1\n"
        "dev\t1\t.DEV1\tSample/USB Ethernet\n"
        "ifc\t1\t.IFC1\tHome\\tnet\n"
        "env\t1\t.ENV1\tCombination2\n");
  Write(std::string(kPath) + ".DEV1", "NETCNF ENTRY 1\ntype=1\nvendor=Sample\nproduct=USB Ethernet\n");
  Write(std::string(kPath) + ".IFC1",
        "NETCNF ENTRY 1\ntype=1\ndhcp=0\naddress=127.0.0.4\ndns1_address=127.0.0.1\nauth_name=a\\\\b\n");
  Write(std::string(kPath) + ".ENV1", "NETCNF ENTRY 1\nattach_ifc=.IFC1\nattach_dev=.DEV1\n");

  ConfigDatabase database{""};
  ASSERT_EQ(ConfigDatabase::Load(kPath, database), 0);
  EXPECT_EQ(database.Count(EntryType::Combination), 1);
  EXPECT_EQ(database.Count(EntryType::Interface), 1);
  ASSERT_TRUE(database.Find(EntryType::Interface, "Home\tnet"));
  EXPECT_EQ(database.Find(EntryType::Interface, "Home\tnet")->Text("auth_name"), "a\\b");

  Combination combination;
  // An entry's own path (the database's followed by its system name) names the database too.
  ASSERT_EQ(LoadCombination(std::string(kPath) + ".ENV1", "Combination2", combination), 0);
  EXPECT_EQ(combination.device.Text("product"), "USB Ethernet");
  EXPECT_FALSE(combination.DialUp());
  const Configuration configuration = combination.ToConfiguration();
  EXPECT_EQ(configuration.kind, InterfaceKind::Ethernet);
  EXPECT_FALSE(configuration.dhcp);
  EXPECT_EQ(configuration.address, MakeIpv4(127, 0, 0, 4));
  EXPECT_EQ(configuration.nameServers, std::vector<Ipv4>{kLoopback});
  // The database is there and only the name is unknown, yet the result is the same as for a
  // missing database.
  EXPECT_EQ(LoadCombination(kPath, "Combination9", combination), kNoDatabase);
}

TEST_F(ConfigDatabaseTest, SavedChangesReadBackAndRemovedEntriesLeaveTheCard) {
  ConfigDatabase database(kPath);
  ConfigEntry device{.type = EntryType::Device, .userName = "Sample/Modem", .fields = {{"type", "2"}}};
  ConfigEntry interface {
    .type = EntryType::Interface, .userName = "Dial", .fields = {
      {"type", "2"},
      {"phone_numbers1", "5550100"},
      {"chat", "\"\" AT\nOK"}
    }
  };
  // Add writes the new system name into the entry it is given, so the device and the interface
  // must be added before the combination can name them.
  ASSERT_EQ(database.Add(device), 0);
  ASSERT_EQ(database.Add(interface), 0);
  ConfigEntry combination{.type = EntryType::Combination,
                          .userName = "Combination1",
                          .fields = {{"attach_ifc", interface.systemName}, {"attach_dev", device.systemName}}};
  ASSERT_EQ(database.Add(combination), 0);
  EXPECT_EQ(database.Add(combination), kNameTaken);
  // A user name may not hold a line feed, while a field's value, such as chat above, may and has
  // to read back unchanged.
  ConfigEntry unnamed{.type = EntryType::Device, .userName = "bad\nname"};
  EXPECT_EQ(database.Add(unnamed), kBadName);
  ConfigEntry spare{.type = EntryType::Device, .userName = "Spare"};
  ASSERT_EQ(database.Add(spare), 0);
  EXPECT_EQ(spare.systemName, ".DEV2");
  ASSERT_EQ(database.Save(), 0);
  EXPECT_TRUE(file::Load(std::string(kPath) + ".DEV2"));
  // Once the removal is saved, the entry's own file must be gone too, not just its line in the
  // index.
  ASSERT_EQ(database.Remove(EntryType::Device, "Spare"), 0);
  ASSERT_EQ(database.Save(), 0);
  EXPECT_FALSE(file::Load(std::string(kPath) + ".DEV2"));

  Combination loaded;
  ASSERT_EQ(LoadCombination(kPath, "Combination1", loaded), 0);
  EXPECT_TRUE(loaded.DialUp());
  EXPECT_EQ(loaded.interface.Text("chat"), "\"\" AT\nOK");
  EXPECT_EQ(loaded.ToConfiguration().phoneNumbers, std::vector<std::string>{"5550100"});
}

TEST_F(ConfigDatabaseTest, DamagedFilesAreRefused) {
  ConfigDatabase database{""};
  EXPECT_EQ(ConfigDatabase::Load(kPath, database), kNoDatabase);
  // In turn: an unknown version, a line of three parts, an unknown kind, a number that is none, an
  // interface's system name on an env line, and a well-formed index whose .ENV1 file does not
  // exist.
  const char* indexes[] = {"NETCNF 2\n",
                           "NETCNF 1\nenv\t1\t.ENV1\n",
                           "NETCNF 1\nxyz\t1\t.ENV1\tA\n",
                           "NETCNF 1\nenv\tone\t.ENV1\tA\n",
                           "NETCNF 1\nenv\t1\t.IFC1\tA\n",
                           "NETCNF 1\nenv\t1\t.ENV1\tA\n"};
  Write(std::string(kPath) + ".IFC1", "NETCNF ENTRY 1\nBad Key=1\n");
  for (const char* index : indexes) {
    Write(kPath, index);
    EXPECT_EQ(ConfigDatabase::Load(kPath, database), kDamaged) << index;
  }
  // The last index is still on the card and lacked only its .ENV1 file. That file now exists, but
  // its value ends in a lone backslash that escapes nothing.
  Write(std::string(kPath) + ".ENV1", "NETCNF ENTRY 1\nkey=trailing\\\n");
  EXPECT_EQ(ConfigDatabase::Load(kPath, database), kDamaged);
}

TEST_F(ConfigDatabaseTest, AFileCutInItsLastLineIsRefused) {
  const std::string path = kPath;
  const std::map<std::string, std::string> whole = {
      {path, "NETCNF 1\ndev\t1\t.DEV1\tSample/USB Ethernet\nifc\t1\t.IFC1\tHome\nenv\t1\t.ENV1\tCombination1\n"},
      {path + ".DEV1", "NETCNF ENTRY 1\ntype=1\nvendor=Sample\nproduct=USB Ethernet\ndialing_type=-1\n"},
      {path + ".IFC1", "NETCNF ENTRY 1\ntype=1\ndhcp=0\naddress=127.0.0.4\ndns1_address=127.0.0.1\n"},
      {path + ".ENV1", "NETCNF ENTRY 1\nattach_ifc=.IFC1\nattach_dev=.DEV1\n"}};
  const auto writeAll = [&] {
    for (const auto& [name, text] : whole) Write(name, text);
  };
  writeAll();
  ConfigDatabase database{""};
  ASSERT_EQ(ConfigDatabase::Load(kPath, database), 0);

  // Each file cut by its last line feed alone, in the middle of its last line, and in half.
  const struct {
    std::string file;
    // Bytes taken off the end. 8 off the index leave the user name Combi, and 30 off .IFC1 leave
    // address=127 as the last line. Both still look like proper lines, so it is the missing line
    // feed that gives the cut away.
    size_t cut;
  } cases[] = {{path, 1},           {path, 8},           {path + ".DEV1", 1},
               {path + ".DEV1", 2}, {path + ".IFC1", 1}, {path + ".IFC1", 30},
               {path + ".ENV1", 1}, {path + ".ENV1", 10}};
  for (const auto& c : cases) {
    // Undoes the cut of the round before, so that one file at a time is damaged.
    writeAll();
    const std::string& text = whole.at(c.file);
    Write(c.file, text.substr(0, text.size() - c.cut));
    EXPECT_EQ(ConfigDatabase::Load(kPath, database), kDamaged) << c.file << " less " << c.cut;
    Combination combination;
    EXPECT_EQ(LoadCombination(kPath, "Combination1", combination), kDamaged) << c.file << " less " << c.cut;
  }
}

/// Every entry of the database at kPath, in order, or the error that loading gave.
std::string Described() {
  ConfigDatabase database{""};
  if (const int result = ConfigDatabase::Load(kPath, database); result < 0) return "error " + std::to_string(result);
  std::string text;
  for (EntryType type : {EntryType::Device, EntryType::Interface, EntryType::Combination}) {
    for (const ConfigEntry* entry : database.List(type)) {
      text += entry->systemName + " " + entry->userName + ":";
      for (const auto& [key, value] : entry->fields) text += " " + key + "=" + value;
      text += "\n";
    }
  }
  return text;
}

using Files = std::map<std::filesystem::path, std::string>;

// Reads the host folder behind the card directly and not through the file service, so the copy
// does not depend on the card answering.
Files CardFiles() {
  Files files;
  for (const auto& file : std::filesystem::recursive_directory_iterator(card::Folder({0, 0}))) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    files[file.path()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void PutBack(const Files& files) {
  std::filesystem::remove_all(card::Folder({0, 0}));
  for (const auto& [path, contents] : files) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
  }
  // The card goes in again once its folder is rebuilt, since a Removed fault may have taken it
  // out.
  card::Insert({0, 0});
}

TEST_F(ConfigDatabaseTest, ASaveThatFailsAtAnyCardOperationLeavesTheOldDatabaseOrTheWholeNewOne) {
  ConfigDatabase old(kPath);
  ConfigEntry device{.type = EntryType::Device, .userName = "Sample/Modem", .fields = {{"type", "2"}}};
  ConfigEntry dial{.type = EntryType::Interface, .userName = "Dial", .fields = {{"phone_numbers1", "5550100"}}};
  ConfigEntry spare{.type = EntryType::Interface, .userName = "Spare", .fields = {{"type", "1"}}};
  for (ConfigEntry* entry : {&device, &dial, &spare}) ASSERT_EQ(old.Add(*entry), 0);
  ConfigEntry combination{.type = EntryType::Combination,
                          .userName = "Combination1",
                          .fields = {{"attach_ifc", dial.systemName}, {"attach_dev", device.systemName}}};
  ASSERT_EQ(old.Add(combination), 0);
  ASSERT_EQ(old.Save(), 0);
  const Files before = CardFiles();
  const std::string oldText = Described();

  // The new database edits one entry in place, adds one and removes one.
  ConfigDatabase changed{""};
  ASSERT_EQ(ConfigDatabase::Load(kPath, changed), 0);
  // dial still has the system name that Add gave it. Replace looks for the old entry by its user
  // name, so the edit stays in the same file.
  dial.fields["phone_numbers1"] = "5550199";
  ASSERT_EQ(changed.Replace("Dial", dial), 0);
  ConfigEntry home{.type = EntryType::Interface, .userName = "Home", .fields = {{"dhcp", "1"}}};
  ASSERT_EQ(changed.Remove(EntryType::Interface, "Spare"), 0);
  ASSERT_EQ(changed.Add(home), 0);
  // A save without faults tells how many card operations it takes, so that the loops below can
  // break each of them in turn.
  const int first = OperationCount(FaultSite::Card);
  ASSERT_EQ(changed.Save(), 0);
  const int operations = OperationCount(FaultSite::Card) - first;
  const std::string newText = Described();
  ASSERT_NE(newText, oldText);
  ASSERT_GE(operations, 8);
  const std::filesystem::path saveFile = card::Folder({0, 0}) / "RIRERUZI" / "RIRERUZI.NEW";
  EXPECT_FALSE(std::filesystem::exists(saveFile));

  for (const auto fault : {card::Fault::Failed, card::Fault::Removed, card::Fault::Full}) {
    card::SetFault(fault);
    for (int nth = 1; nth <= operations; ++nth) {
      PutBack(before);
      InjectFault(FaultSite::Card, nth);
      // The same object is saved again in each round, so a failed Save must leave it fit for
      // another try.
      const int saved = changed.Save();
      // Disarms the fault, so that Described reads from a card that works.
      InjectFault(FaultSite::Card, 1, 0);
      card::Insert({0, 0});
      const std::string what = "fault " + std::to_string(static_cast<int>(fault)) + " at " + std::to_string(nth);
      // A negative result promises the old database unchanged. Save may return 0 although a late
      // operation failed, provided that loading gives the whole new database.
      EXPECT_EQ(Described(), saved == 0 ? newText : oldText) << what;
      if (fault == card::Fault::Full && saved < 0) {
        EXPECT_EQ(saved, kNoRoom) << what;
      }
      // Without the save file, the index still names only whole files.
      std::filesystem::remove(saveFile);
      // Which entries show is left open here: without the save file, the index and entry files may
      // be from before or after the change, but they have to load.
      EXPECT_THAT(Described(), testing::Not(testing::StartsWith("error"))) << what;
    }
  }
  card::SetFault(card::Fault::Failed);

  // A save cut short after the save file is done is completed by the next one.
  PutBack(before);
  // The last operation but one fails when the save file is already whole, so Save returns 0 and
  // leaves that file behind. Loading takes the new database from it, and the next Save finishes
  // the work and removes it.
  InjectFault(FaultSite::Card, operations - 1);
  ASSERT_EQ(changed.Save(), 0);
  InjectFault(FaultSite::Card, 1, 0);
  ASSERT_TRUE(std::filesystem::exists(saveFile));
  ConfigDatabase again{""};
  ASSERT_EQ(ConfigDatabase::Load(kPath, again), 0);
  ASSERT_EQ(again.Save(), 0);
  EXPECT_FALSE(std::filesystem::exists(saveFile));
  EXPECT_EQ(Described(), newText);
}

TEST_F(ConfigDatabaseTest, ReadsASaveFileBesideTheIndexAndTellsAnUnreadableCardFromAnEmptyOne) {
  Write(kPath, "NETCNF 1\nifc\t1\t.IFC1\tOld\n");
  Write(std::string(kPath) + ".IFC1", "NETCNF ENTRY 1\ntype=1\n");
  // Behind its heading the save file has parts: a name, a tab, a length and a line feed, then that
  // many bytes. The part without a name is the index, 9 + 16 = 25 bytes; the entry has 15 + 7 =
  // 22. Both win over the older files on the card.
  Write(std::string(kPath) + ".NEW",
        "NETCNF SAVE 1\n"
        "\t25\n"
        "NETCNF 1\nifc\t1\t.IFC1\tNew\n"
        ".IFC1\t22\n"
        "NETCNF ENTRY 1\ntype=2\n");
  ConfigDatabase database{""};
  ASSERT_EQ(ConfigDatabase::Load(kPath, database), 0);
  ASSERT_TRUE(database.Find(EntryType::Interface, "New"));
  EXPECT_EQ(database.Find(EntryType::Interface, "New")->Number("type"), 2);

  // In turn: an unknown version, a length of 99 with 9 bytes behind it, an entry without an index,
  // and a length of 26 for 25 bytes. The index beside the save file is whole, but falling back on
  // it would hide the damage, so loading has to fail.
  const char* damaged[] = {"NETCNF SAVE 2\n", "NETCNF SAVE 1\n\t99\nNETCNF 1\n", "NETCNF SAVE 1\n.IFC1\t0\n",
                           "NETCNF SAVE 1\n\t26\nNETCNF 1\nifc\t1\t.IFC1\tNew\n"};
  for (const char* text : damaged) {
    Write(std::string(kPath) + ".NEW", text);
    EXPECT_EQ(ConfigDatabase::Load(kPath, database), kDamaged) << text;
  }
  ASSERT_EQ(file::Remove(std::string(kPath) + ".NEW"), 0);
  ASSERT_EQ(ConfigDatabase::Load(kPath, database), 0);
  EXPECT_TRUE(database.Find(EntryType::Interface, "Old"));

  // A card that does not answer, or goes while it is read, is no empty or damaged database, which a writer would
  // save over the old one. Only a card that is not there has none. The reads: save file, index, entry.
  const struct {
    card::Fault fault;
    int nth;
    int result;
  } cases[] = {{card::Fault::Failed, 1, kUnreadable},  {card::Fault::Failed, 2, kUnreadable},
               {card::Fault::Failed, 3, kUnreadable},  {card::Fault::Removed, 3, kUnreadable},
               {card::Fault::Removed, 1, kNoDatabase}, {card::Fault::Failed, 4, 0}};
  for (const auto& c : cases) {
    card::SetFault(c.fault);
    InjectFault(FaultSite::Card, c.nth);
    EXPECT_EQ(ConfigDatabase::Load(kPath, database), c.result) << c.nth;
    // A load takes three card operations here, so the fault set for the fourth is still waiting
    // and would strike a later one.
    InjectFault(FaultSite::Card, 1, 0);
    card::Insert({0, 0});
  }
  card::SetFault(card::Fault::Failed);
}

}  // namespace
TEST_F(ConfigDatabaseTest, KeepsPasswordsSealedWithTheConsolesOwnKey) {
  ConfigDatabase database(kPath);
  ConfigEntry interface {
    .type = EntryType::Interface, .userName = "Provider", .fields = {
      {"type", "2"},
      {"auth_name", "amber"},
      {"auth_key", "open sesame"}
    }
  };
  ASSERT_EQ(database.Add(interface), 0);
  ASSERT_EQ(database.Save(), 0);

  const auto file = file::Load(std::string(kPath) + interface.systemName);
  ASSERT_TRUE(file);
  const std::string text(AsText(*file));
  // The entry is given auth_key in plain text, but its file must hold only auth_key_sealed. The
  // key that opens it lies in the console's directory, not on the card.
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("open sesame")));
  EXPECT_THAT(text, testing::HasSubstr("auth_key_sealed=1:"));
  const auto key = std::filesystem::status(Directory() / "console.key");
  // Nobody but the owner of the key file may read, write or run it.
  EXPECT_EQ(key.permissions() & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);

  ConfigDatabase loaded{""};
  ASSERT_EQ(ConfigDatabase::Load(kPath, loaded), 0);
  EXPECT_EQ(loaded.Find(EntryType::Interface, "Provider")->Text("auth_key"), "open sesame");

  // A sealed text that was changed, or that another console's key sealed, opens to no password at all.
  std::string changed = text;
  const size_t at = changed.find("auth_key_sealed=1:") + 20;
  // The text searched for is 18 characters long, so at is the third character of what is sealed. A
  // 0 becomes 1 and anything else becomes 0, so the character is sure to change.
  changed[at] = changed[at] == '0' ? '1' : '0';
  Write(std::string(kPath) + interface.systemName, changed);
  // Loading still succeeds: a password that cannot be opened comes back empty and does not cost
  // the rest of the database.
  ASSERT_EQ(ConfigDatabase::Load(kPath, loaded), 0);
  EXPECT_EQ(loaded.Find(EntryType::Interface, "Provider")->Text("auth_key"), "");
  // The unchanged text goes back first, so that this time the key alone is wrong.
  Write(std::string(kPath) + interface.systemName, text);
  GetSettings().secretKeyFile = Directory() / "other.key";
  ASSERT_EQ(ConfigDatabase::Load(kPath, loaded), 0);
  EXPECT_EQ(loaded.Find(EntryType::Interface, "Provider")->Text("auth_key"), "");
  GetSettings().secretKeyFile.clear();
}

}  // namespace host::net
