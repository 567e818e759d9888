#pragma once

// The network configuration database: the saved devices, interfaces (connections to a provider) and the combinations
// that attach one of each. Whoever reads or writes a configuration uses this one format, described in
// docs/formats.md, on whatever device the path names ("mc0:/RIRERUZI/RIRERUZI" on the first memory card).
//
// Reading and writing go through host::file, so they wait: call them from a thread.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/net/Network.h"

namespace host::net {

enum class EntryType : int { Combination = 0, Interface = 1, Device = 2 };

enum DatabaseError : int {
  kNoDatabase = -2,  ///< nothing at the path, or no entry of that name
  kUnreadable = -5,  ///< the device is there but did not give the files
  kDamaged = -12,    ///< the files are not in the format
  kNoRoom = -16,     ///< the device took the write only in part, or not at all
  kNameTaken = -17,
  kBadName = -22,  ///< empty, too long, or holding a control character
};

/// One saved device, interface or combination. Its fields are texts by name; a number is its decimal text.
struct ConfigEntry {
  EntryType type = EntryType::Combination;
  /// The entry's name inside the database, which a combination's "attach_ifc" and "attach_dev" hold. Given by Add.
  std::string systemName;
  /// The name that the user sees.
  std::string userName;
  /// Positive for an entry that may be used.
  int status = 1;
  std::map<std::string, std::string> fields;

  /// Empty when unset.
  std::string Text(std::string_view key) const;
  /// Nothing when unset or not a whole decimal number.
  std::optional<int> Number(std::string_view key) const;
  void Set(std::string key, std::string value) { fields[std::move(key)] = std::move(value); }
};

inline constexpr size_t kMaxUserNameLength = 255;

class ConfigDatabase {
 public:
  /// An empty database that Save creates at `path`.
  explicit ConfigDatabase(std::string path);

  /// Reads the database at `path`. A database's path followed by one of its entries' system names names the
  /// database too.
  /// kNoDatabase when there is none, kDamaged when it is not one, kUnreadable when it could not be read.
  static int Load(std::string_view path, ConfigDatabase& database);
  /// Replaces the saved database with this one in one step: whatever fails, a reader finds either the old database
  /// or the whole new one. The new one is first written whole into one file beside the index, which readers take
  /// while it is there; then come the entry files and the index, and that file goes. 0 once the new database is on
  /// the device, or a negative host::file or DatabaseError code, kNoRoom when the device is full.
  int Save() const;

  const std::string& Path() const { return mPath; }
  int Count(EntryType type) const;
  /// In the order in which they were added.
  std::vector<const ConfigEntry*> List(EntryType type) const;
  const ConfigEntry* Find(EntryType type, std::string_view userName) const;
  const ConfigEntry* FindBySystemName(EntryType type, std::string_view systemName) const;

  /// Adds under a new system name, which it returns through `entry`; kNameTaken when the user name exists.
  int Add(ConfigEntry& entry);
  /// Replaces the entry of that user name, keeping its system name.
  int Replace(std::string_view userName, ConfigEntry entry);
  int Remove(EntryType type, std::string_view userName);

 private:
  std::string EntryPath(const ConfigEntry& entry) const { return mPath + entry.systemName; }

  std::string mPath;
  std::vector<ConfigEntry> mEntries;
  std::vector<std::string> mRemoved;  ///< system names whose files Save deletes
};

/// A combination with the interface and device that it attaches.
struct Combination {
  ConfigEntry combination;
  ConfigEntry interface;
  ConfigEntry device;

  /// "type" of the interface entry: 1 Ethernet, 2 dial-up (PPP); and "pppoe" 1 runs PPP over Ethernet.
  bool DialUp() const { return interface.Number("type") == 2 && interface.Number("pppoe") != 1; }
  /// What Configure needs to bring the interface up with it.
  Configuration ToConfiguration() const;
};

/// The combination of that user name with its two entries. kNoDatabase when one of them is missing.
int LoadCombination(std::string_view databasePath, std::string_view userName, Combination& combination);

}  // namespace host::net
