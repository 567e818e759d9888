/*
 * Builds the stack's configuration environment from a saved combination and applies it. LoadEntry
 * reads the combination and makes a root with one pair that holds only names; MergeEntries then
 * reads the same database again and fills in the interface and device records, which
 * ApplyEnvironment needs. Both steps take room through Allocate, which only counts bytes against a
 * capacity, while the objects themselves live on the ordinary heap. Reset is what gives that room
 * back.
 */
#include "host/net/Environment.h"

#include <charconv>

#include "host/net/Stack.h"

namespace host::net {
namespace {

// These fields become commands of a record, and RecordOf keeps them out of its texts and numbers.
constexpr const char* kCommandKeys[] = {"gateway", "dns1_address", "dns2_address"};

/// The fields that records hold as numbers; the others are texts, digits or not.
constexpr const char* kNumberKeys[] = {"type",       "dhcp",         "pppoe",     "mtu",       "idle_timeout",
                                       "phy_config", "dialing_type", "dns1_nego", "dns2_nego", "f_auth",
                                       "auth",       "prc_nego",     "acc_nego",  "accm_nego"};

// The key is a string_view, so the comparison goes by characters, not by the addresses of the
// literals.
bool IsNumberKey(std::string_view key) { return std::ranges::find(kNumberKeys, key) != std::end(kNumberKeys); }

bool IsCommandKey(std::string_view key) { return std::ranges::find(kCommandKeys, key) != std::end(kCommandKeys); }

// On false, `value` may still have changed: "12a" stores 12 before the leftover letter is noticed.
// Use it only after true.
bool WholeNumber(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

/// A saved entry as a record: numbers by their decimal text, the rest as texts, the addresses as commands.
std::unique_ptr<NetRecord> RecordOf(const ConfigEntry& entry) {
  auto record = std::make_unique<NetRecord>();
  for (const auto& [key, value] : entry.fields) {
    if (IsCommandKey(key)) continue;
    // A number field whose text is not a whole number fits neither branch and is left out, so the
    // record reports it as unset.
    if (int number = 0; IsNumberKey(key) && WholeNumber(value, number)) {
      record->numbers[key] = number;
    } else if (!IsNumberKey(key)) {
      record->texts[key] = value;
    }
  }
  // Only an explicit 0 gives a route. With the field unset or DHCP on, the saved gateway is
  // ignored.
  if (entry.Number("dhcp") == 0) {
    Command route{.code = Command::Code::Route};
    if (const auto gateway = ParseIpv4(entry.Text("gateway")); gateway && *gateway != 0) {
      route.gateway = *gateway;
      route.flags = Command::kHasGateway;
    }
    // The route is added even without a usable gateway; its flags then stay 0.
    record->commands.push_back(route);
  }
  for (const char* key : {"dns1_address", "dns2_address"}) {
    const auto server = ParseIpv4(entry.Text(key));
    // Stops at the first server that is unset or 0, so a second one without a first gives no
    // command.
    if (!server || *server == 0) break;
    record->commands.push_back({.code = Command::Code::NameServer, .address = *server});
  }
  return record;
}

constexpr std::string_view kUsualPlace = "/RIRERUZI/RIRERUZI";

}  // namespace

std::string DatabasePath(std::string_view name) {
  std::string path(name);
  // "mc0:" becomes "mc0:/RIRERUZI/RIRERUZI". Anything that does not end in a colon is returned
  // unchanged.
  if (path.ends_with(':')) path += kUsualPlace;
  return path;
}

// The view points into the record and is valid only while that text stays unchanged there. An
// absent text and an empty one look the same.
std::string_view NetRecord::Text(std::string_view key) const {
  const auto found = texts.find(key);
  return found == texts.end() ? std::string_view() : std::string_view(found->second);
}

int NetRecord::Number(std::string_view key, int unset) const {
  const auto found = numbers.find(key);
  return found == numbers.end() ? unset : found->second;
}

void Environment::Reset(size_t capacity) {
  mCapacity = capacity;
  mUsed = mBase = 0;
  noDecode = false;
  root.reset();
  current.reset();
  database.clear();
}

bool Environment::Allocate(size_t size) {
  // The start is rounded up to a multiple of 4: after a request of 5 bytes, the next begins at 8.
  const size_t start = (mUsed + 3) & ~size_t{3};
  // Testing the start first keeps the subtraction from wrapping, and no sum with `size` is formed
  // that could overflow. A refusal leaves mUsed as it was.
  if (start > mCapacity || size > mCapacity - start) return false;
  mUsed = start + size;
  return true;
}

int LoadEntry(std::string_view database, std::string_view userName, Environment& environment) {
  const std::string path = DatabasePath(database);
  ConfigDatabase saved{path};
  if (const int result = ConfigDatabase::Load(path, saved); result < 0) return result;
  const ConfigEntry* entry = saved.Find(EntryType::Combination, userName);
  if (!entry) return kNoDatabase;
  // Takes 44 + 40 = 84 bytes in an empty area. A second load takes as much again, although it
  // replaces the root, and if the pair does not fit, the root's share remains taken.
  if (!environment.Allocate(kRootSize) || !environment.Allocate(kPairSize)) return kEnvironmentNoMemory;
  environment.database = path;
  NetPair pair;
  pair.displayName = entry->userName;
  pair.attachInterface = entry->Text("attach_ifc");
  pair.attachDevice = entry->Text("attach_dev");
  environment.root.emplace();
  environment.root->pairs.push_back(std::move(pair));
  return 0;
}

// Works pair by pair, so after an error the earlier pairs keep their new records. Each pair takes
// 2 × 352 = 704 bytes; after a LoadEntry into an empty area, one pair brings the total to 788.
int MergeEntries(Environment& environment) {
  if (!environment.root) return kNoDatabase;
  ConfigDatabase saved{environment.database};
  if (const int result = ConfigDatabase::Load(environment.database, saved); result < 0) return result;
  for (NetPair& pair : environment.root->pairs) {
    const ConfigEntry* interface = saved.FindBySystemName(EntryType::Interface, pair.attachInterface);
    const ConfigEntry* device = saved.FindBySystemName(EntryType::Device, pair.attachDevice);
    if (!interface || !device) return kNoDatabase;
    if (!environment.Allocate(kRecordSize) || !environment.Allocate(kRecordSize)) return kEnvironmentNoMemory;
    pair.interface = RecordOf(*interface);
    pair.device = RecordOf(*device);
    // PPP over Ethernet is saved as an Ethernet interface with the pppoe flag; the stack sees a PPP interface.
    if (pair.interface->Number("pppoe") == 1) pair.interface->numbers["type"] = 2;
  }
  return 0;
}

int ApplyEnvironment(const Environment& environment) {
  if (!environment.root || environment.root->pairs.empty() || !environment.root->pairs.front().interface) {
    return kNothingToApply;
  }
  const NetRecord& record = *environment.root->pairs.front().interface;
  Configuration configuration;
  configuration.pppoe = record.Number("pppoe") == 1;
  // Undoes the translation made by MergeEntries: type 2 with pppoe 1 is an Ethernet interface
  // again, and type 2 alone is dial-up.
  configuration.kind =
      record.Number("type") == 2 && !configuration.pppoe ? InterfaceKind::DialUp : InterfaceKind::Ethernet;
  // 255 stands for unset, whether the number is missing or holds that value. Unset counts as off
  // here, so the fixed address is used.
  const int dhcp = record.Number("dhcp", 255);
  configuration.dhcp = dhcp != 0 && dhcp != 255;
  if (!configuration.dhcp) configuration.address = ParseIpv4(record.Text("address"));
  for (const Command& command : record.commands) {
    if (command.code == Command::Code::NameServer) configuration.nameServers.push_back(command.address);
  }
  for (const char* key : {"phone_numbers1", "phone_numbers2", "phone_numbers3"}) {
    if (const std::string_view number = record.Text(key); !number.empty()) {
      configuration.phoneNumbers.emplace_back(number);
    }
  }
  return Configure(configuration);
}

// The mode belongs to the stack, not to an Environment, so Reset does not change it.
void SetAutomaticMode(bool on) { GetStack().automaticMode = on; }
bool AutomaticMode() { return GetStack().automaticMode; }

}  // namespace host::net
