// The stand-in for the network configuration interface: the saved settings of the one network configuration
// database, the devices that the host simulates, and the interface's events, served over two RPC services.

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "host/base/Bytes.h"
#include "host/disc/FileService.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Sync.h"
#include "host/memory/Memory.h"
#include "host/modules/Module.h"
#include "host/modules/netcnf/NetcnfProtocol.h"
#include "host/net/ConfigDatabase.h"
#include "host/net/Environment.h"
#include "host/net/Network.h"
#include "host/sif/Dma.h"
#include "host/sif/Rpc.h"

namespace host::netcnf {
namespace {

using net::ConfigDatabase;
using net::ConfigEntry;
using net::EntryType;

constexpr int kPriority = 32;
constexpr int kAdaptorId = 1;
constexpr int kModemId = 2;
constexpr size_t kMaxPendingEvents = 16;

// The database keys of the record's texts, in the record's order. The database keeps the password sealed.
constexpr const char* kTextKeys[RecordLayout::kTexts] = {
    "attach_ifc",   "attach_dev",     "address",        "netmask",        "gateway",   "dns1_address",
    "dns2_address", "phone_numbers1", "phone_numbers2", "spare_text1",    "auth_name", "auth_key",
    "vendor",       "product",        "chat_additions", "outside_number", "hostname"};

// A text that fills its field without a zero is cut at 256 bytes instead of running into the next
// field. The offset is not checked here: the caller must have 256 bytes behind it.
std::string TextAt(ByteView buffer, uint32_t offset) {
  const auto* start = reinterpret_cast<const char*>(buffer.data() + offset);
  return std::string(start, strnlen(start, kTextSize));
}

// Keeps at most 255 bytes so that a zero always ends the field, and clears the rest so that
// nothing of an earlier text stays in it.
void PutText(ByteSpan buffer, uint32_t offset, std::string_view text) {
  const size_t length = std::min<size_t>(text.size(), kTextSize - 1);
  std::memcpy(buffer.data() + offset, text.data(), length);
  std::memset(buffer.data() + offset + length, 0, kTextSize - length);
}

int32_t WordAt(ByteView buffer, uint32_t offset) { return LoadScalar<int32_t>(buffer.data() + offset); }
void PutWord(ByteSpan buffer, uint32_t offset, int32_t value) { StoreScalar(buffer.data() + offset, value); }

// A number other than 1 and 2 counts as a combination, so 0 and 7 both do.
EntryType TypeOf(int32_t entryType) {
  return entryType == 2 ? EntryType::Device : entryType == 1 ? EntryType::Interface : EntryType::Combination;
}

// The stack knows Ethernet (1) and PPP (2); an adaptor's Ethernet is Ethernet to it, and PPP over Ethernet is saved
// as Ethernet with the pppoe flag.
int StackType(int32_t connectionType) { return connectionType == kConnectionDialUp ? 2 : 1; }

// Uses two RPC servers, so that a caller waiting for an event does not hold up the requests. Serve
// reads a request from the buffer and puts the result into the same buffer. The database requests
// share mHeld: Open prefers it to the stored file, Keep fills it or saves, and failures in Write
// and Delete clear it. Events go from the network's handler into mEvents, and NextEvent takes them
// out.
class Netcnf : public Module {
 public:
  Residency Start(std::span<const std::string>) override {
    // The handler keeps a pointer to this object, so the destructor has to remove it before the
    // queue and the semaphore go. With sixteen events waiting, a new one is dropped but still
    // signalled.
    mEventHandler = net::AddEventHandler([this](int, net::InterfaceEvent event) {
      if (mEvents.size() < kMaxPendingEvents) mEvents.push_back(static_cast<int>(event));
      mEventCount.Signal();
    });
    mRequests.emplace(kRequestService, "ifnetcnf", kPriority, kBufferSize,
                      [this](uint32_t function, ByteSpan buffer, size_t) {
                        Serve(function, buffer.first(kBufferSize));
                        return ByteView(buffer.first(kBufferSize));
                      });
    mEventServer.emplace(kEventService, "ifnetcnf events", kPriority, kBufferSize,
                         [this](uint32_t, ByteSpan buffer, size_t) {
                           PutWord(buffer, 0, NextEvent());
                           return ByteView(buffer.first(kBufferSize));
                         });
    // This answer makes the loader refuse UnloadModule and UnloadSelf without calling Stop, so the
    // module stays until a reboot removes it.
    return Residency::Resident;
  }

  ~Netcnf() override { net::RemoveEventHandler(mEventHandler); }

 private:
  int NextEvent() {
    // The queue decides, not the semaphore: an event that is already there is taken without a
    // wait, and its signal stays behind. A later wait may then return with nothing queued, so the
    // loop looks again.
    while (mEvents.empty()) {
      if (mEventCount.Wait() != WaitResult::Ok) return -1;
    }
    const int event = mEvents.front();
    mEvents.pop_front();
    return event;
  }

  void Serve(uint32_t function, ByteSpan buffer) {
    int32_t result = kFailed;
    switch (function) {
      case kGetCount:
        result = Count(buffer);
        break;
      case kGetList:
        result = List(buffer);
        break;
      case kLoadEntry:
        result = LoadEntry(buffer);
        break;
      case kAddEntry:
        result = Write(buffer, false);
        break;
      case kEditEntry:
        result = Write(buffer, true);
        break;
      case kDeleteEntry:
        result = Delete(buffer);
        break;
      case kSetConfiguration:
        result = SetConfiguration(buffer);
        break;
      case kDown:
        net::TakeAllDown();
        result = 0;
        break;
      case kAllocData:
        // The size arrives in the kMaxCount word, and zero or a negative size becomes 1 byte. The
        // address itself is the result.
        result = static_cast<int32_t>(IopMemory().Allocate(std::max(WordAt(buffer, field::kMaxCount), 1)).value);
        break;
      case kFreeData:
        IopMemory().Free(IopAddress{static_cast<uint32_t>(WordAt(buffer, field::kResult))});
        result = 0;
        break;
      case kGetHardwareCount:
        result = static_cast<int32_t>(Devices().size());
        break;
      case kGetHardwareList:
        result = HardwareList(buffer);
        break;
      case kGetMacAddress:
        result = MacAddress(buffer);
        break;
      case kDeleteAll:
        result = DeleteAll(TextAt(buffer, field::kPath1));
        break;
      case kGetAddresses:
        result = Addresses(buffer);
        break;
      default:
        break;
    }
    // Written last because word 0 is also an input: kFreeData reads the address to free from it,
    // and kGetMacAddress the device id.
    PutWord(buffer, field::kResult, result);
  }

  // ---- The database

  struct Searched {
    int kind;
    std::string path;
  };

  // The order is card, hard disk, host, each with its own path field. A mask of 0x9 gives the card
  // at kPath1 and the host at kPath3; a mask of 0 gives none, so Count and List answer 0.
  static std::vector<Searched> SearchedDatabases(ByteView buffer) {
    const auto mask = static_cast<uint32_t>(WordAt(buffer, field::kDeviceMask));
    std::vector<Searched> databases;
    if (mask & kMaskCard) databases.push_back({kKindCard, TextAt(buffer, field::kPath1)});
    if (mask & kMaskHardDisk) databases.push_back({kKindHardDisk, TextAt(buffer, field::kPath2)});
    if (mask & kMaskHost) databases.push_back({kKindHost, TextAt(buffer, field::kPath3)});
    return databases;
  }

  /// The database at `path`: empty when there is none, and with the changes held for it. A negative answer when it
  /// is damaged or could not be read.
  int Open(const std::string& path, ConfigDatabase& database) const {
    // Held changes are newer than the stored file, so they come first. The caller gets a copy, and
    // what it changes there counts only once Keep takes it.
    if (mHeld && mHeld->Path() == path) {
      database = *mHeld;
      return 0;
    }
    database = ConfigDatabase(path);
    if (path.empty()) return 0;
    const int result = ConfigDatabase::Load(path, database);
    // A missing file is no error, so that a first entry can be added to the empty database.
    if (result == net::kNoDatabase) return 0;
    if (result == net::kDamaged) return kDamagedDatabase;
    return result < 0 ? kFailed : 0;
  }

  /// Holds a changed database until its combinations change too, or stores it now. Every failure drops what is held,
  /// so that nothing of a setting that could not be written whole reaches the card later.
  int32_t Keep(ConfigDatabase database, EntryType changed) {
    // For the same path, the new database already contains what was held, since Open copied it.
    // Adding an interface, a device and a combination passes here three times: the first call
    // holds one change, the second holds two, and the third saves all three.
    mHeld.reset();
    if (changed != EntryType::Combination) {
      mHeld = std::move(database);
      return 0;
    }
    const int result = database.Save();
    return result == net::kNoRoom ? kNoRoom : result < 0 ? kFailed : 0;
  }

  int32_t Count(ByteSpan buffer) {
    int32_t count = 0;
    for (const Searched& searched : SearchedDatabases(buffer)) {
      ConfigDatabase database{searched.path};
      if (const int result = Open(searched.path, database); result < 0) return result;
      count += database.Count(TypeOf(WordAt(buffer, field::kEntryType)));
    }
    return count;
  }

  int32_t List(ByteSpan buffer) {
    const int32_t max = WordAt(buffer, field::kMaxCount);
    const EeAddress target{static_cast<uint32_t>(WordAt(buffer, field::kEeAddress))};
    std::vector<uint8_t> entries;
    int32_t count = 0;
    for (const Searched& searched : SearchedDatabases(buffer)) {
      ConfigDatabase database{searched.path};
      if (const int result = Open(searched.path, database); result < 0) {
        // The loop runs over a list made beforehand, so overwriting the mask word does not change
        // what is searched.
        PutWord(buffer, field::kDeviceMask, searched.kind);
        return result;
      }
      for (const ConfigEntry* entry : database.List(TypeOf(WordAt(buffer, field::kEntryType)))) {
        // Leaves only the inner loop: the remaining databases are still opened and can still fail
        // the request. With room for 3, two card entries and four host entries, the answer is 3:
        // two from the card and one from the host.
        if (count >= max) break;
        std::vector<uint8_t> record(ListEntryLayout::kSize);
        PutWord(record, ListEntryLayout::kKind, searched.kind);
        PutText(record, ListEntryLayout::kSystemName, entry->systemName);
        PutText(record, ListEntryLayout::kUserName, entry->userName);
        entries.insert(entries.end(), record.begin(), record.end());
        ++count;
      }
    }
    if (!entries.empty() && SendToEe(target, entries) == DmaId::None) return kFailed;
    return count;
  }

  int32_t LoadEntry(ByteSpan buffer) {
    ConfigDatabase database{""};
    if (const int result = Open(TextAt(buffer, field::kPath1), database); result < 0) return result;
    const ConfigEntry* entry =
        database.Find(TypeOf(WordAt(buffer, field::kEntryType)), TextAt(buffer, field::kUserName));
    // A missing database ends here too, since Open returns it as an empty one.
    if (!entry) return net::kNoDatabase;
    // A combination stands for its interface and device: what it does not say itself, they say.
    ConfigEntry merged = *entry;
    if (entry->type == EntryType::Combination) {
      const ConfigEntry* parts[] = {database.FindBySystemName(EntryType::Interface, entry->Text("attach_ifc")),
                                    database.FindBySystemName(EntryType::Device, entry->Text("attach_dev"))};
      for (const ConfigEntry* part : parts) {
        if (!part) continue;
        // try_emplace keeps a key that is there already, so the combination wins over the
        // interface, and the interface over the device because it comes first in the array. A part
        // that is not found is skipped.
        for (const auto& [key, value] : part->fields) merged.fields.try_emplace(key, value);
      }
    }
    // A record of 4384 bytes does not fit the 4096-byte buffer, so it travels by DMA. Bytes that
    // ToRecord does not fill stay zero.
    std::vector<uint8_t> record(RecordLayout::kSize);
    ToRecord(merged, record);
    const EeAddress target{static_cast<uint32_t>(WordAt(buffer, field::kEeAddress))};
    return SendToEe(target, record) != DmaId::None ? 0 : kFailed;
  }

  // An addition takes its name from kUserName. An edit finds the entry by kUserName and names it
  // after kNewName, so an edit that keeps the name sends it in both fields.
  int32_t Write(ByteSpan buffer, bool replace) {
    const std::string path = TextAt(buffer, field::kPath1);
    ConfigDatabase database{path};
    int result = Open(path, database);
    auto record =
        IopMemory().TryAt(IopAddress{static_cast<uint32_t>(WordAt(buffer, field::kIopData))}, RecordLayout::kSize);
    if (result >= 0 && !record) result = kFailed;
    if (result < 0) {
      mHeld.reset();
      return result;
    }
    ConfigEntry entry = FromRecord(*record);
    entry.type = TypeOf(WordAt(buffer, field::kEntryType));
    const std::string oldName = TextAt(buffer, field::kUserName);
    entry.userName = replace ? TextAt(buffer, field::kNewName) : oldName;
    // Keys that do not belong to the type are removed. A combination that carried a vendor and
    // product of its own would keep them in LoadEntry's merge instead of taking those of its
    // parts.
    if (entry.type == EntryType::Combination) {
      entry.fields.erase("vendor"), entry.fields.erase("product");
    } else {
      entry.fields.erase("attach_ifc"), entry.fields.erase("attach_dev");
    }
    const EntryType type = entry.type;
    result = replace ? database.Replace(oldName, std::move(entry)) : database.Add(entry);
    if (result < 0) {
      mHeld.reset();
      return result;
    }
    return Keep(std::move(database), type);
  }

  int32_t Delete(ByteSpan buffer) {
    const std::string path = TextAt(buffer, field::kPath1);
    ConfigDatabase database{path};
    const EntryType type = TypeOf(WordAt(buffer, field::kEntryType));
    int result = Open(path, database);
    if (result >= 0) result = database.Remove(type, TextAt(buffer, field::kUserName));
    if (result < 0) {
      mHeld.reset();
      return result;
    }
    // Unlike in Write, a lack of room is answered as kFailed here, not as kNoRoom.
    return Keep(std::move(database), type) < 0 ? kFailed : 0;
  }

  int32_t DeleteAll(const std::string& path) {
    // Dropped first, so that Open reads the stored database and not the held one.
    mHeld.reset();
    ConfigDatabase database{path};
    if (const int result = Open(path, database); result < 0) return result;
    for (EntryType type : {EntryType::Combination, EntryType::Interface, EntryType::Device}) {
      for (;;) {
        // Listed anew in each round, because pointers into the database may not outlive a removal;
        // the name is copied for the same reason. A removal that fails ends the request, so the
        // loop does not repeat it forever.
        auto entries = database.List(type);
        if (entries.empty()) break;
        const std::string name = entries.front()->userName;
        if (database.Remove(type, name) < 0) return kFailed;
      }
    }
    if (database.Save() < 0) return kFailed;
    const int removed = file::Remove(path);
    return removed < 0 ? kFailed : 0;
  }

  /// Brings the interface up with a record placed in IOP memory, or with a saved combination by name.
  int32_t SetConfiguration(ByteSpan buffer) {
    const IopAddress address{static_cast<uint32_t>(WordAt(buffer, field::kIopData))};
    if (address) {
      auto record = IopMemory().TryAt(address, RecordLayout::kSize);
      if (!record) return kFailed;
      return net::Configure(ToConfiguration(*record)) < 0 ? kFailed : 0;
    }
    // Reached when the record address is 0. The combination is read through net::LoadCombination
    // and not through Open, so changes in mHeld play no part.
    net::Combination combination;
    if (net::LoadCombination(TextAt(buffer, field::kPath1), TextAt(buffer, field::kUserName), combination) < 0) {
      return kFailed;
    }
    return net::Configure(combination.ToConfiguration()) < 0 ? kFailed : 0;
  }

  // ---- Records

  ConfigEntry FromRecord(ByteView record) {
    ConfigEntry entry;
    for (int i = 0; i < RecordLayout::kTexts; ++i) {
      const std::string text = TextAt(record, i * kTextSize);
      // An empty text is left out instead of saved as empty, so that LoadEntry can fill it in from
      // the interface or device.
      if (!text.empty()) entry.Set(kTextKeys[i], text);
    }
    const int32_t connection = WordAt(record, RecordLayout::kConnectionType);
    // Both numbers are kept because StackType loses a distinction: connection type 3 is saved as
    // type 1 with connection_type 3, and ToRecord gives the 3 back.
    entry.Set("type", std::to_string(StackType(connection)));
    entry.Set("connection_type", std::to_string(connection));
    entry.Set("dialing_type", std::to_string(WordAt(record, RecordLayout::kDialingType)));
    entry.Set("mode_word", std::to_string(WordAt(record, RecordLayout::kModeWord)));
    entry.Set("aux_word", std::to_string(WordAt(record, RecordLayout::kAuxWord)));
    entry.Set("dhcp", record[RecordLayout::kDhcp] ? "1" : "0");
    entry.Set("pppoe", record[RecordLayout::kPppoe] ? "1" : "0");
    return entry;
  }

  void ToRecord(const ConfigEntry& entry, ByteSpan record) {
    for (int i = 0; i < RecordLayout::kTexts; ++i) {
      PutText(record, i * kTextSize, entry.Text(kTextKeys[i]));
    }
    const int type = entry.Number("type").value_or(1);
    // An entry that has only a type uses it as the connection type, and one with neither gets 1.
    PutWord(record, RecordLayout::kConnectionType, entry.Number("connection_type").value_or(type));
    PutWord(record, RecordLayout::kDialingType, entry.Number("dialing_type").value_or(0));
    PutWord(record, RecordLayout::kModeWord, entry.Number("mode_word").value_or(1));
    PutWord(record, RecordLayout::kAuxWord, entry.Number("aux_word").value_or(-1));
    record[RecordLayout::kDhcp] = entry.Number("dhcp").value_or(0) != 0;
    record[RecordLayout::kPppoe] = entry.Number("pppoe").value_or(0) != 0;
  }

  static net::Configuration ToConfiguration(ByteView record) {
    net::Configuration configuration;
    configuration.pppoe = record[RecordLayout::kPppoe] != 0;
    // The pppoe flag wins over the connection type: dial-up with the flag set gives Ethernet.
    configuration.kind = StackType(WordAt(record, RecordLayout::kConnectionType)) == 2 && !configuration.pppoe
                             ? net::InterfaceKind::DialUp
                             : net::InterfaceKind::Ethernet;
    configuration.dhcp = record[RecordLayout::kDhcp] != 0;
    if (!configuration.dhcp) configuration.address = net::ParseIpv4(TextAt(record, kAddress * kTextSize));
    for (int text : {kDns1, kDns2}) {
      if (auto server = net::ParseIpv4(TextAt(record, text * kTextSize)); server && *server) {
        configuration.nameServers.push_back(*server);
      }
    }
    for (int text : {kPhone1, kPhone2}) {
      if (std::string number = TextAt(record, text * kTextSize); !number.empty()) {
        // The outside number goes in front of each phone number: "0" and "1234" give "01234".
        configuration.phoneNumbers.push_back(TextAt(record, kOutsideNumber * kTextSize) + number);
      }
    }
    return configuration;
  }

  // ---- Devices and the interface

  struct Device {
    int id;
    int32_t type;
    const char* vendor;
    const char* product;
  };

  static std::vector<Device> Devices() {
    std::vector<Device> devices;
    if (GetSettings().networkAdaptor)
      devices.push_back({kAdaptorId, kTypeAdaptor | kTypeEthernet, "Sample", "Network Adaptor"});
    devices.push_back({kModemId, kTypeModem, "Sample", "Modem"});
    return devices;
  }

  int32_t HardwareList(ByteSpan buffer) {
    const int32_t max = WordAt(buffer, field::kMaxCount);
    std::vector<uint8_t> entries;
    int32_t count = 0;
    for (const Device& device : Devices()) {
      if (count >= max) break;
      std::vector<uint8_t> record(HardwareEntryLayout::kSize);
      // This is the place in the list, not the id: without the adaptor the modem has place 0 and
      // still id 2.
      PutWord(record, HardwareEntryLayout::kSelect, count);
      PutWord(record, HardwareEntryLayout::kId, device.id);
      PutWord(record, HardwareEntryLayout::kType, device.type);
      PutText(record, HardwareEntryLayout::kVendor, device.vendor);
      PutText(record, HardwareEntryLayout::kProduct, device.product);
      entries.insert(entries.end(), record.begin(), record.end());
      ++count;
    }
    const EeAddress target{static_cast<uint32_t>(WordAt(buffer, field::kEeAddress))};
    if (!entries.empty() && SendToEe(target, entries) == DmaId::None) return kFailed;
    return count;
  }

  static int32_t MacAddress(ByteSpan buffer) {
    if (WordAt(buffer, field::kResult) != kAdaptorId || !GetSettings().networkAdaptor) return kFailed;
    const net::Ipv4 own = net::OwnAddress();
    const uint8_t mac[6] = {0x02,
                            0x4B,
                            static_cast<uint8_t>(own >> 24),
                            static_cast<uint8_t>(own >> 16),
                            static_cast<uint8_t>(own >> 8),
                            static_cast<uint8_t>(own)};
    std::memcpy(buffer.data() + field::kMacAddress, mac, sizeof mac);
    return 0;
  }

  static int32_t Addresses(ByteSpan buffer) {
    const auto interfaces = net::Interfaces();
    if (interfaces.empty()) return kFailed;
    const auto status = net::Interface(interfaces.front());
    if (!status) return kFailed;
    const net::Ipv4 gateway = (status->address & status->netmask) | 1;
    const net::Ipv4 values[5] = {status->address, status->netmask, gateway,
                                 status->nameServers.size() > 0 ? status->nameServers[0] : 0,
                                 status->nameServers.size() > 1 ? status->nameServers[1] : 0};
    for (int i = 0; i < 5; ++i) StoreScalar(buffer.data() + field::kAddresses[i], values[i]);
    return 0;
  }

  /// Device and interface changes waiting for the combination change that completes them.
  std::optional<ConfigDatabase> mHeld;
  // Optional because the servers are created in Start and not with the object.
  std::optional<RpcServer> mRequests;
  std::optional<RpcServer> mEventServer;
  std::deque<int> mEvents;
  Semaphore mEventCount{"ifnetcnf events"};
  int mEventHandler = 0;
};

const ModuleRegistration<Netcnf> kRegistration("ifnetcnf");

}  // namespace
}  // namespace host::netcnf
