/*
 * Keeps network configuration entries as text files, an index plus one file per entry, and turns a
 * stored combination into settings for the network stack. Loading goes through ReadDatabase, which
 * takes the files from a single save file or from their own places and feeds both to ReadEntries
 * through a FileSource, so one parser serves both. Lookups and edits work on the entries in
 * memory; nothing reaches the device until Save. Save writes the save file first, then the
 * separate files, and deletes those of removed entries last. Readers look for the save file first,
 * which makes that order matter.
 */
#include "host/net/ConfigDatabase.h"

#include <charconv>
#include <cstring>
#include <functional>

#include "host/disc/FileService.h"
#include "host/net/Secrets.h"

namespace host::net {
namespace {

constexpr std::string_view kIndexMagic = "NETCNF 1";
constexpr std::string_view kEntryMagic = "NETCNF ENTRY 1";
constexpr std::string_view kSaveMagic = "NETCNF SAVE 1";
/// Beside the index while a save is under way: the whole new database.
constexpr std::string_view kSaveSuffix = ".NEW";
// In memory the password stands under the first key, on the device under the second. ReadFields
// and Save translate between the two, so Save never writes the plain key.
constexpr std::string_view kPassword = "auth_key";
constexpr std::string_view kSealedPassword = "auth_key_sealed";
// Both tables are indexed by the numeric value of EntryType and must keep its order: Interface is
// 1, hence "ifc" and ".IFC".
constexpr const char* kTypeNames[] = {"env", "ifc", "dev"};
constexpr const char* kSystemPrefixes[] = {".ENV", ".IFC", ".DEV"};

const char* TypeName(EntryType type) { return kTypeNames[static_cast<int>(type)]; }

// The bound is the length of kTypeNames. A new type needs it raised as well, or index lines of
// that type are rejected as damaged.
std::optional<EntryType> TypeNamed(std::string_view name) {
  for (int type = 0; type < 3; ++type) {
    if (name == kTypeNames[type]) return static_cast<EntryType>(type);
  }
  return std::nullopt;
}

// The limit counts bytes, not characters. The cast matters where char is signed: the byte 0xE3
// would be -29 and fail the test, so names in multi-byte encodings would be refused.
bool ValidName(std::string_view name, size_t limit) {
  return !name.empty() && name.size() <= limit &&
         std::ranges::none_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Lower-case letters, digits and underscores only. As a key can hold neither '=' nor a line feed,
// it is written without escaping and ends at the first '=' of its line.
bool ValidKey(std::string_view key) {
  return !key.empty() && std::ranges::all_of(key, [](char c) {
    return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

// Takes line feeds and tabs out of a value, since these separate lines and index columns. The
// backslash is doubled so that Unescape can tell a written "\n" from a real line feed.
std::string Escape(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      plain += text[i];
      continue;
    }
    // A backslash at the very end has no letter after it, so the text is malformed rather than a
    // literal backslash.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        plain += '\\';
        break;
      case 'n':
        plain += '\n';
        break;
      case 'r':
        plain += '\r';
        break;
      case 't':
        plain += '\t';
        break;
      default:
        return std::nullopt;
    }
  }
  return plain;
}

/// The lines of a text, each ended by a line feed; nothing when the last one has none, as in a file cut short.
std::optional<std::vector<std::string_view>> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // An empty text gives an empty list, not a failure, so callers test for that before they look at
  // the first line.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Keeps empty parts and returns at least one: "a", tab, tab, "b" gives three parts, the middle one
// empty. Callers can therefore check the column count exactly.
std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = line.find(separator, start);
    // For the last part `end` is npos and the length becomes huge; substr cuts it to what is left
    // of the line.
    parts.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The whole text must be the number: "12" and "-5" pass, while "", "+5", " 5", "12a" and values
// beyond int give nothing.
std::optional<int> Decimal(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Fills the entry as it goes, so after false it may hold some of the fields. ReadEntries drops
// such an entry.
bool ReadFields(std::string_view text, ConfigEntry& entry) {
  const auto lines = Lines(text);
  if (!lines || lines->empty() || lines->front() != kEntryMagic) return false;
  for (size_t i = 1; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    // Only the first '=' divides the line: "a=b=c" is the key "a" with the value "b=c".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || !ValidKey(line.substr(0, equals))) return false;
    const auto value = Unescape(line.substr(equals + 1));
    if (!value) return false;
    entry.fields[std::string(line.substr(0, equals))] = *value;
  }
  // A password is kept sealed; one that this console cannot open is as good as none.
  if (const auto sealed = entry.fields.find(std::string(kSealedPassword)); sealed != entry.fields.end()) {
    // Opened before the erase, which invalidates the iterator. The sealed text leaves the fields
    // in either case, so only the plain key is seen in memory.
    const auto password = OpenSecret(sealed->second);
    entry.fields.erase(sealed);
    if (password) entry.fields[std::string(kPassword)] = *password;
  }
  return true;
}

/// The whole file: 0, kNoDatabase when it is not there, kNoDevice when its device is not, kUnreadable when it did
/// not come whole.
constexpr int kNoDevice = file::kNoDevice;

int ReadFile(const std::string& path, Bytes& contents) {
  const int descriptor = file::Open(path);
  if (descriptor == file::kNoEntry) return kNoDatabase;
  if (descriptor == file::kNoDevice) return kNoDevice;
  if (descriptor < 0) return kUnreadable;
  // The size is the offset of the end, and the second seek returns to the start for reading. A
  // read of fewer bytes counts as a failure, so a partial file never reaches the parser.
  const int size = file::Seek(descriptor, 0, file::Origin::End);
  bool whole = size >= 0 && file::Seek(descriptor, 0, file::Origin::Start) == 0;
  if (whole) {
    contents.assign(static_cast<size_t>(size), 0);
    whole = file::Read(descriptor, contents) == size;
  }
  file::Close(descriptor);
  return whole ? 0 : kUnreadable;
}

/// The database's files by the suffix that follows its path, "" being the index: 0, kNoDatabase or kUnreadable.
using FileSource = std::function<int(const std::string& suffix, std::string& text)>;

// Appends entries one by one in index order and stops at the first error, leaving those already
// read in the vector. Load passes a vector of its own and discards it on failure.
int ReadEntries(const FileSource& source, std::vector<ConfigEntry>& entries) {
  std::string index;
  if (const int result = source("", index); result < 0) return result;
  const auto lines = Lines(index);
  if (!lines || lines->empty() || lines->front() != kIndexMagic) return kDamaged;
  for (size_t i = 1; i < lines->size(); ++i) {
    // A line holds type, status, system name and escaped user name, such as "ifc", "1", ".IFC2"
    // and "Home" with tabs between. The type must agree with the prefix of the system name, so
    // "dev" with ".IFC2" is damaged.
    const auto parts = Split((*lines)[i], '\t');
    if (parts.size() != 4) return kDamaged;
    const auto type = TypeNamed(parts[0]);
    const auto status = Decimal(parts[1]);
    const auto userName = Unescape(parts[3]);
    if (!type || !status || !userName || !parts[2].starts_with(kSystemPrefixes[static_cast<int>(*type)])) {
      return kDamaged;
    }
    ConfigEntry entry{.type = *type, .systemName = std::string(parts[2]), .userName = *userName, .status = *status};
    std::string fields;
    // An index that names a file which is not there is damaged; one whose file could not be read, or whose card
    // went in the middle of reading, is not.
    if (const int result = source(entry.systemName, fields); result < 0) {
      return result == kNoDatabase ? kDamaged : kUnreadable;
    }
    if (!ReadFields(fields, entry)) return kDamaged;
    entries.push_back(std::move(entry));
  }
  return 0;
}

/// A saved database in one file: the line kSaveMagic, then for each file its suffix, a tab, its length in bytes and
/// a line feed, followed by the file's bytes. The index comes first.
std::string SaveText(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string text(kSaveMagic);
  text += '\n';
  for (const auto& [suffix, contents] : files) {
    // The length makes escaping needless, since the contents may hold line feeds themselves. An
    // entry file of "NETCNF ENTRY 1" and "type=2" has 15 + 7 = 22 bytes, so its header is the
    // suffix, a tab and 22.
    text += suffix + "\t" + std::to_string(contents.size()) + "\n" + contents;
  }
  return text;
}

/// The files of a save file by suffix; nothing when it is not one.
std::optional<std::map<std::string, std::string>> ReadSaveText(std::string_view text) {
  // The size is tested before the character after the magic is read, so a text that is the bare
  // magic is refused without reading past its end.
  if (!text.starts_with(kSaveMagic) || text.size() == kSaveMagic.size() || text[kSaveMagic.size()] != '\n') {
    return std::nullopt;
  }
  text.remove_prefix(kSaveMagic.size() + 1);
  std::map<std::string, std::string> files;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const auto parts = Split(text.substr(0, end), '\t');
    const auto length = parts.size() == 2 ? Decimal(parts[1]) : std::nullopt;
    // The parts stay valid here: removing the prefix moves only this view, not the characters that
    // they point to.
    text.remove_prefix(end + 1);
    // A length beyond the remaining bytes means that the file was cut short. The negative case is
    // ruled out before the cast, which would turn it into a huge size.
    if (!length || *length < 0 || static_cast<size_t>(*length) > text.size()) return std::nullopt;
    // A suffix that occurs twice makes the whole file invalid, as there is no telling which
    // contents count.
    if (!files.emplace(std::string(parts[0]), std::string(text.substr(0, static_cast<size_t>(*length)))).second) {
      return std::nullopt;
    }
    text.remove_prefix(static_cast<size_t>(*length));
  }
  if (!files.contains("")) return std::nullopt;
  return files;
}

// The save file decides whenever it exists: if it is malformed or cannot be read, that error is
// returned and the separate files are not tried. Only its absence leads on to them.
int ReadDatabase(const std::string& path, std::vector<ConfigEntry>& entries) {
  Bytes saved;
  if (const int result = ReadFile(path + std::string(kSaveSuffix), saved); result != kNoDatabase) {
    if (result == kNoDevice) return kNoDatabase;
    if (result < 0) return result;
    const auto files = ReadSaveText(AsText(saved));
    if (!files) return kDamaged;
    return ReadEntries(
        [&](const std::string& suffix, std::string& text) {
          const auto found = files->find(suffix);
          // The explicit int gives both returns of the lambda the same type; with the bare
          // enumerator its return type could not be deduced.
          if (found == files->end()) return int{kNoDatabase};
          text = found->second;
          return 0;
        },
        entries);
  }
  const int result = ReadEntries(
      [&](const std::string& suffix, std::string& text) {
        Bytes contents;
        const int result = ReadFile(path + suffix, contents);
        if (result == 0) text.assign(AsText(contents));
        return result;
      },
      entries);
  // ReadEntries passes on the result for the index unchanged, so a missing device can arrive here
  // and is reported as no database.
  return result == kNoDevice ? kNoDatabase : result;
}

/// A host::file error as the database reports it.
int SaveError(int result) { return result == file::kFull ? kNoRoom : result; }

/// The folder part of a path, with its device: "mc0:/RIRERUZI" of "mc0:/RIRERUZI/RIRERUZI".
std::string FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash));
}

}  // namespace

std::string ConfigEntry::Text(std::string_view key) const {
  const auto found = fields.find(std::string(key));
  return found == fields.end() ? "" : found->second;
}

std::optional<int> ConfigEntry::Number(std::string_view key) const {
  const auto found = fields.find(std::string(key));
  return found == fields.end() ? std::nullopt : Decimal(found->second);
}

ConfigDatabase::ConfigDatabase(std::string path) : mPath(std::move(path)) {}

int ConfigDatabase::Load(std::string_view path, ConfigDatabase& database) {
  const size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  // Only a dot in the last part of the path starts a suffix; one in a folder name is left alone.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view suffix = path.substr(dot);
    for (const char* prefix : kSystemPrefixes) {
      // "mc0:/A/B.IFC3" becomes "mc0:/A/B". The rest after the prefix must be a number, so a
      // database named "B.IFCX" keeps its name.
      if (suffix.starts_with(prefix) && Decimal(suffix.substr(std::strlen(prefix)))) path = path.substr(0, dot);
    }
  }
  std::vector<ConfigEntry> entries;
  const int result = ReadDatabase(std::string(path), entries);
  // The caller's object changes only on success, and then completely: its path, its entries and
  // its list of removed names are all replaced.
  if (result == 0) {
    database = ConfigDatabase(std::string(path));
    database.mEntries = std::move(entries);
  }
  return result;
}

int ConfigDatabase::Save() const {
  // For "mc0:/A" the folder part is "mc0:", the device itself, which needs no directory. Only the
  // last folder is asked for, not its parents.
  if (const std::string folder = FolderOf(mPath); !folder.empty() && !folder.ends_with(':')) {
    file::MakeDirectory(folder);  // it may be there already
  }
  // The first place is held for the index, whose suffix is empty. Its text is complete only after
  // the loop over the entries.
  std::vector<std::pair<std::string, std::string>> files(1);
  std::string index = std::string(kIndexMagic) + "\n";
  for (const ConfigEntry& entry : mEntries) {
    std::string text(kEntryMagic);
    text += '\n';
    for (const auto& [key, value] : entry.fields) {
      // An empty password is left out altogether, and a sealed text found among the fields is not
      // written as it stands.
      if (key == kPassword) {
        if (!value.empty()) {
          text.append(kSealedPassword);
          text += '=';
          text += Escape(SealSecret(value));
          text += '\n';
        }
      } else if (key != kSealedPassword) {
        text += key + "=" + Escape(value) + "\n";
      }
    }
    files.emplace_back(entry.systemName, std::move(text));
    index += std::string(TypeName(entry.type)) + "\t" + std::to_string(entry.status) + "\t" + entry.systemName + "\t" +
             Escape(entry.userName) + "\n";
  }
  files.front().second = std::move(index);

  const std::string savePath = mPath + std::string(kSaveSuffix);
  if (const int result = file::Save(savePath, AsBytes(SaveText(files))); result < 0) return SaveError(result);
  // The database is saved. The entries and the index follow it; when one of them fails, the save file stays, and
  // readers and the next save go by it.
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    if (file::Save(mPath + file->first, AsBytes(file->second)) < 0) return 0;
  }
  // Files of removed entries are deleted only once the save file is gone. If an earlier step
  // returns, they stay, and mRemoved still lists them for the next Save on this object.
  if (file::Remove(savePath) < 0) return 0;
  for (const std::string& removed : mRemoved) {
    // Add may have given a removed entry's system name to a new one. Its file has then just been
    // written and must stay.
    if (!FindBySystemName(EntryType::Combination, removed) && !FindBySystemName(EntryType::Interface, removed) &&
        !FindBySystemName(EntryType::Device, removed)) {
      file::Remove(mPath + removed);
    }
  }
  return 0;
}

int ConfigDatabase::Count(EntryType type) const {
  return static_cast<int>(std::ranges::count(mEntries, type, &ConfigEntry::type));
}

// The pointers lead into mEntries, as do those from Find and FindBySystemName. Adding or removing
// an entry or loading into the object can leave them dangling.
std::vector<const ConfigEntry*> ConfigDatabase::List(EntryType type) const {
  std::vector<const ConfigEntry*> list;
  for (const ConfigEntry& entry : mEntries) {
    if (entry.type == type) list.push_back(&entry);
  }
  return list;
}

// The type is part of the search, so an interface and a device may share a user name.
const ConfigEntry* ConfigDatabase::Find(EntryType type, std::string_view userName) const {
  for (const ConfigEntry& entry : mEntries) {
    if (entry.type == type && entry.userName == userName) return &entry;
  }
  return nullptr;
}

const ConfigEntry* ConfigDatabase::FindBySystemName(EntryType type, std::string_view systemName) const {
  for (const ConfigEntry& entry : mEntries) {
    if (entry.type == type && entry.systemName == systemName) return &entry;
  }
  return nullptr;
}

// Every check comes before the first change, so a refused entry keeps its old system name and the
// database stays as it was.
int ConfigDatabase::Add(ConfigEntry& entry) {
  if (!ValidName(entry.userName, kMaxUserNameLength)) return kBadName;
  if (std::ranges::any_of(entry.fields, [](const auto& field) { return !ValidKey(field.first); })) return kBadName;
  if (Find(entry.type, entry.userName)) return kNameTaken;
  // Takes the lowest free number for the type: with ".IFC1" and ".IFC3" present, the new interface
  // becomes ".IFC2".
  for (int number = 1;; ++number) {
    const std::string name = kSystemPrefixes[static_cast<int>(entry.type)] + std::to_string(number);
    if (!FindBySystemName(entry.type, name)) {
      entry.systemName = name;
      break;
    }
  }
  mEntries.push_back(entry);
  return 0;
}

int ConfigDatabase::Replace(std::string_view userName, ConfigEntry entry) {
  const auto found = std::ranges::find_if(
      mEntries, [&](const ConfigEntry& old) { return old.type == entry.type && old.userName == userName; });
  if (found == mEntries.end()) return kNoDatabase;
  if (!ValidName(entry.userName, kMaxUserNameLength)) return kBadName;
  // An entry that keeps its user name would find itself here, so only a changed name is looked up.
  if (entry.userName != userName && Find(entry.type, entry.userName)) return kNameTaken;
  // Combinations refer to interfaces and devices by system name. Keeping it means that a renamed
  // entry stays attached, whatever name the caller passed in.
  entry.systemName = found->systemName;
  *found = std::move(entry);
  return 0;
}

int ConfigDatabase::Remove(EntryType type, std::string_view userName) {
  const auto found = std::ranges::find_if(
      mEntries, [&](const ConfigEntry& entry) { return entry.type == type && entry.userName == userName; });
  if (found == mEntries.end()) return kNoDatabase;
  // The name is copied before the erase, after which `found` no longer refers to this entry.
  mRemoved.push_back(found->systemName);
  mEntries.erase(found);
  return 0;
}

Configuration Combination::ToConfiguration() const {
  Configuration configuration;
  configuration.kind = DialUp() ? InterfaceKind::DialUp : InterfaceKind::Ethernet;
  configuration.pppoe = interface.Number("pppoe") == 1;
  // An interface without a readable "dhcp" field counts as using DHCP; only an explicit 0 brings
  // in the fixed address.
  configuration.dhcp = interface.Number("dhcp").value_or(1) != 0;
  if (!configuration.dhcp) configuration.address = ParseIpv4(interface.Text("address"));
  // Each server is judged by itself, so the second is used even if the first is unset or 0.
  for (const char* key : {"dns1_address", "dns2_address"}) {
    if (const auto server = ParseIpv4(interface.Text(key)); server && *server != 0) {
      configuration.nameServers.push_back(*server);
    }
  }
  for (const char* key : {"phone_numbers1", "phone_numbers2", "phone_numbers3"}) {
    if (const std::string number = interface.Text(key); !number.empty()) configuration.phoneNumbers.push_back(number);
  }
  return configuration;
}

int LoadCombination(std::string_view databasePath, std::string_view userName, Combination& combination) {
  ConfigDatabase database{std::string(databasePath)};
  if (const int result = ConfigDatabase::Load(databasePath, database); result < 0) return result;
  const ConfigEntry* entry = database.Find(EntryType::Combination, userName);
  if (!entry) return kNoDatabase;
  // The attached names must match exactly. An unset field gives an empty name, which matches no
  // entry read from the files, since their names begin with a type prefix.
  const ConfigEntry* interface = database.FindBySystemName(EntryType::Interface, entry->Text("attach_ifc"));
  const ConfigEntry* device = database.FindBySystemName(EntryType::Device, entry->Text("attach_dev"));
  if (!interface || !device) return kNoDatabase;
  // The entries are copied because the database that owns them ends with this function.
  combination = {*entry, *interface, *device};
  return 0;
}

}  // namespace host::net
