// velmar, the network configuration module: lists the saved combinations, fills a configuration data block from
// one, loads and applies one, and keeps a stack state that the interface's events move on.

#include <optional>

#include "host/base/ByteReader.h"
#include "host/memory/Memory.h"
#include "host/modules/Loader.h"
#include "host/modules/Module.h"
#include "host/net/Environment.h"
#include "host/sif/Dma.h"
#include "host/sif/Rpc.h"
#include "iop/quorra/protocol.h"
#include "iop/velmar/protocol.h"

namespace velmar {
namespace {

using namespace std::chrono_literals;
using host::net::ConfigDatabase;
using host::net::ConfigEntry;
using host::net::EntryType;
using host::net::InterfaceEvent;

constexpr int kRpcPriority = 64;
constexpr size_t kListingArea = 2048;
constexpr size_t kApplyArea = 4096;
constexpr host::Time kLookUpTime = 4000ms;
constexpr int kLookUpRetries = 2;

int32_t ConvertRazErrorToNetConnectStatus(int result) {
  switch (result) {
    case -2:
    case -4:
    case -6:
      return 101;
    case -8:
    case -9:
    case -11:
      return 102;
    case -14:
      return 103;
    case -3:
    case -18:
      return 104;
    case -15:
      return 105;
    case -1:
      return 106;
    default:
      return kFailedOther;
  }
}

/// Names have the form "Combination%d": the twelfth character of a 12-character name, 1 to 9, gives 0 to 8, and
/// any longer name 9 ("Combination10"). Shorter names, and a twelfth character that is no digit from 1 to 9, give
/// no index.
std::optional<size_t> CombinationIndex(std::string_view name) {
  constexpr size_t kDigitAt = 11;
  if (name.size() > kDigitAt + 1) return 9;
  if (name.size() <= kDigitAt) return std::nullopt;
  const char digit = name[kDigitAt];
  if (digit < '1' || digit > '9') return std::nullopt;
  return static_cast<size_t>(digit - '1');
}

ConnectionType getConnectionType(const host::net::Environment& environment) {
  if (!environment.root || environment.root->pairs.empty() || !environment.root->pairs.front().interface) {
    return ConnectionType::Invalid;
  }
  const host::net::NetRecord& ifc = *environment.root->pairs.front().interface;
  const auto set = [&](const char* key) {
    const int value = ifc.Number(key, 255);
    return value != 0 && value != 255;
  };
  switch (ifc.Number("type")) {
    case quorra::kEthernet:
    case quorra::kEthernetAlternative:
      return set("dhcp") ? ConnectionType::EthernetDhcp : ConnectionType::EthernetStatic;
    case quorra::kPpp:
      return set("pppoe") ? ConnectionType::EthernetPppoe : ConnectionType::Modem;
    default:
      return ConnectionType::Invalid;
  }
}

void WriteRecordName(host::ByteSpan record, size_t offset, std::string_view name) {
  name = name.substr(0, kRecordNameSize - 1);
  std::fill_n(record.begin() + offset, kRecordNameSize, 0);
  std::copy(name.begin(), name.end(), record.begin() + offset);
}

/// Sends to the main processor; false when the address does not lie in its memory.
bool SendToEe(uint32_t target, host::ByteView bytes) {
  if (!host::EeMemory().TryAt(host::EeAddress{target}, bytes.size())) return false;
  while (host::SendToEe(host::EeAddress{target}, bytes) == host::DmaId::None) {
  }
  return true;
}

class Velmar : public host::Module {
 public:
  host::Residency Start(std::span<const std::string> /*arguments*/) override {
    mState = kIdle;
    mHandler = host::net::AddEventHandler(
        [this](int id, InterfaceEvent event) { EventHandlerFunction(id, static_cast<int>(event)); });
    mServer.emplace(
        VELMAR_RPC, "velmar", kRpcPriority, kReceiveBufferSize,
        [this](uint32_t function, host::ByteSpan buffer, size_t size) { return rpcDispatch(function, buffer, size); });
    return host::Residency::Removable;
  }

  host::Residency Stop(std::span<const std::string> /*arguments*/) override {
    RemoveHandler();
    return host::Residency::Gone;
  }

  ~Velmar() override { RemoveHandler(); }

 private:
  void RemoveHandler() {
    if (mHandler) host::net::RemoveEventHandler(std::exchange(mHandler, 0));
  }

  host::ByteView rpcDispatch(uint32_t function, host::ByteSpan buffer, size_t size) {
    const host::ByteView request = buffer.first(std::min(size, buffer.size()));
    host::ByteReader reader(request);
    const auto word = [&](int32_t value) {
      host::StoreScalar<int32_t>(buffer.data(), value);
      return host::ByteView(buffer);
    };
    switch (function) {
      case VelmarGetCount: {
        reader.Seek(kClientArgument);
        const int32_t kind = reader.I32();
        return word(rpcGetCount(std::string(reader.FixedText(kDatabaseNameSize)), kind));
      }
      case VelmarGetCombinationList: {
        reader.Seek(kClientArgument);
        const uint32_t target = reader.U32();
        return word(ListForClient(std::string(reader.FixedText(kDatabaseNameSize)), target));
      }
      case VelmarGetEnvData: {
        reader.Seek(kClientArgument);
        const uint32_t target = reader.U32();
        const std::string database(reader.FixedText(kDatabaseNameSize));
        const std::string combination(reader.FixedText(kCombinationNameSize));
        return word(FillDataBlock(database, combination, target));
      }
      case rpcGetStackState:
        return word(mState);
      case rpcIsStackConfigured:
        return word(mConfigured);
      case rpcActivateStack:
        // The simulated interface starts of itself once it is attached.
        if (mState != kStarted) mState = kActivating;
        return {};
      case rpcForceNetReset:
        Reset();
        return {};
      case rpcSetNetCnfAutoMode:
        host::net::SetAutomaticMode(reader.I32() != 0);
        return {};
      case rpcLoadSetCnf: {
        const std::string database(reader.TerminatedText());
        const std::string combination(reader.TerminatedText());
        mApply.Reset(kApplyArea);
        mApply.noDecode = false;
        const int result = host::net::LoadEntry(database, combination, mApply);
        mState = result >= 0 ? kLoaded : ConvertRazErrorToNetConnectStatus(result);
        if (result >= 0) mApply.Seal();
        return {};
      }
      case rpcSetConfig:
        if (const int result = rpcSetConfigResult(); result < 0) mState = ConvertRazErrorToNetConnectStatus(result);
        return {};
      case rpcDNSLookup:
        LookUp(buffer, request);
        return buffer;
      case rpcStop:
      case VelmarUnload:
        mServer->Remove();
        host::UnloadSelf(*this);
        return {};
      default:
        return {};
    }
  }

  /// The stack takes the interface and device records of the loaded combination as it applies it.
  int rpcSetConfigResult() {
    const bool merged = mApply.root && !mApply.root->pairs.empty() && mApply.root->pairs.front().interface;
    if (!merged && mApply.root) {
      if (const int result = host::net::MergeEntries(mApply); result < 0) return result;
    }
    return host::net::ApplyEnvironment(mApply);
  }

  static int32_t rpcGetCount(const std::string& database, int32_t kind) {
    if (kind < 0 || kind > static_cast<int>(EntryType::Device)) return host::net::kNoDatabase;
    ConfigDatabase saved{host::net::DatabasePath(database)};
    if (const int result = ConfigDatabase::Load(saved.Path(), saved); result < 0) return result;
    return saved.Count(static_cast<EntryType>(kind));
  }

  struct Listing {
    int32_t status = kListedAll;
    int lastError = 0;
    bool unread = false;  ///< the database could not be read, so nothing was walked
    std::vector<size_t> indexes;
    std::array<host::Bytes, kMaxCombinations> records;
  };

  /// Walks the saved combinations in their order and fills a record for each that has an index.
  Listing rpcGetList(const std::string& database, bool decode) {
    Listing listing;
    ConfigDatabase saved{host::net::DatabasePath(database)};
    if (const int result = ConfigDatabase::Load(saved.Path(), saved); result < 0) {
      listing.status = ConvertRazErrorToNetConnectStatus(result);
      listing.lastError = result;
      listing.unread = true;
      return listing;
    }
    const auto interfaces = saved.List(EntryType::Interface);
    const auto devices = saved.List(EntryType::Device);
    for (const ConfigEntry* combination : saved.List(EntryType::Combination)) {
      if (listing.indexes.size() == kMaxCombinations) break;
      const auto index = CombinationIndex(combination->userName);
      if (!index) continue;
      listing.indexes.push_back(*index);
      host::Bytes& record = listing.records[*index];
      record.assign(kRecordSize, 0);
      host::net::Environment environment(kListingArea);
      environment.noDecode = !decode;
      int result = host::net::LoadEntry(database, combination->userName, environment);
      if (result == host::net::kEncodedEntry && decode) {
        environment.Reset(kListingArea);
        environment.noDecode = true;
        result = host::net::LoadEntry(database, combination->userName, environment);
      }
      if (result == host::net::kEncodedEntry) {
        listing.indexes.pop_back();
        listing.status = ConvertRazErrorToNetConnectStatus(result);
        listing.lastError = result;
        break;
      }
      host::StoreScalar<uint32_t>(record.data() + kRecordStatus, static_cast<uint32_t>(combination->status));
      WriteRecordName(record, kRecordName, combination->userName);
      if (result < 0) {
        host::StoreScalar<int32_t>(record.data() + kRecordType, static_cast<int32_t>(ConnectionType::Invalid));
        continue;
      }
      if (const int merged = host::net::MergeEntries(environment); merged < 0) {
        listing.status = ConvertRazErrorToNetConnectStatus(merged);
        listing.lastError = merged;
      }
      host::StoreScalar<int32_t>(record.data() + kRecordType, static_cast<int32_t>(getConnectionType(environment)));
      const host::net::NetPair& pair = environment.root->pairs.front();
      for (const ConfigEntry* device : devices) {
        if (device->systemName == pair.attachDevice) {
          WriteRecordName(record, kRecordDevice, device->userName);
          break;
        }
      }
      for (const ConfigEntry* interface : interfaces) {
        if (interface->systemName == pair.attachInterface) {
          WriteRecordName(record, kRecordInterface, interface->userName);
          break;
        }
      }
    }
    return listing;
  }

  /// The client counts its records from the first, so they go in list order, and the default is the first.
  int32_t ListForClient(const std::string& database, uint32_t target) {
    const Listing listing = rpcGetList(database, true);
    host::Bytes list(kListSize, 0);
    host::StoreScalar<uint32_t>(list.data() + kListCount, static_cast<uint32_t>(listing.indexes.size()));
    host::StoreScalar<uint32_t>(list.data() + kListDefault, 0);
    host::StoreScalar<int32_t>(list.data() + kListStatus, listing.status);
    for (size_t position = 0; position < listing.indexes.size(); ++position) {
      std::ranges::copy(listing.records[listing.indexes[position]],
                        list.begin() + kListRecords + position * kRecordSize);
    }
    // A database that could not be read lists nothing; a combination that failed to load or merge leaves its
    // failure in the status and the others listed.
    if (listing.unread) return listing.lastError;
    if (!SendToEe(target, list)) return host::net::kNoDatabase;
    return static_cast<int32_t>(listing.indexes.size());
  }

  static int32_t FillDataBlock(const std::string& database, const std::string& name, uint32_t target) {
    host::net::Combination combination;
    if (const int result = host::net::LoadCombination(host::net::DatabasePath(database), name, combination);
        result < 0) {
      return result;
    }
    host::Bytes block(quorra::kDataBlockSize);
    quorra::razNetcnfifDataInit(block);
    const bool pppoe = combination.interface.Number("pppoe") == 1;
    for (const quorra::DataField& field : quorra::kDataFields) {
      const ConfigEntry& entry = field.owner == quorra::FieldOwner::Pair     ? combination.combination
                                 : field.owner == quorra::FieldOwner::Device ? combination.device
                                                                             : combination.interface;
      if (field.width == quorra::FieldWidth::Text) {
        quorra::SetDataText(block, field, entry.Text(field.Key()));
      } else if (const auto value = entry.Number(field.Key())) {
        quorra::SetDataNumber(block, field, *value);
      }
    }
    // PPP over Ethernet is saved as an Ethernet interface with the pppoe flag; the stack expects a PPP interface.
    if (pppoe) quorra::SetDataNumber(block, *quorra::FindDataField("ifc_type"), quorra::kPpp);
    return SendToEe(target, block) ? 0 : host::net::kNoDatabase;
  }

  void Reset() {
    const auto status = mConnected >= 0 ? host::net::Interface(mConnected) : std::nullopt;
    const int state = status ? static_cast<int>(status->state) : -1;
    if (state != -1 && state != static_cast<int>(host::net::InterfaceState::Detached) &&
        state != static_cast<int>(host::net::InterfaceState::Failed)) {
      host::net::TakeAllDown();
      return;
    }
    mState = kIdle;
    mAccepted = false;
    mConfigured = 0;
    mConnected = -1;
  }

  static void LookUp(host::ByteSpan buffer, host::ByteView request) {
    const std::string name(host::ByteReader(request).FixedText(request.size()));
    host::net::Ipv4 address = 0;
    int result = host::net::kTimedOut;
    for (int attempt = 0; attempt <= kLookUpRetries && result == host::net::kTimedOut; ++attempt) {
      result = host::net::LookUp(name, address, kLookUpTime);
    }
    std::fill_n(buffer.begin(), quorra::kDnsReplySize, 0);
    if (result < 0) return;
    const std::string text = host::net::Ipv4Text(address);
    std::copy(text.begin(), text.end(), buffer.begin());
  }

  void EventHandlerFunction(int id, int event) {
    switch (event) {
      case static_cast<int>(InterfaceEvent::Attached):
        mConfigured = mAccepted ? 1 : 0;
        if (mAccepted) {
          mState = kAttached;
          mConnected = id;
        }
        break;
      case static_cast<int>(InterfaceEvent::Detached):
        mConfigured = 0;
        mConnected = -1;
        break;
      case static_cast<int>(InterfaceEvent::Started):
        mState = kStarted;
        break;
      case static_cast<int>(InterfaceEvent::Stopped):
        mState = kIdle;
        mAccepted = false;
        mConfigured = 0;
        mConnected = -1;
        break;
      case static_cast<int>(InterfaceEvent::Failed):
        mState = kFailedOther;
        mConnected = -1;
        break;
      case static_cast<int>(InterfaceEvent::Configured):
        mAccepted = true;
        break;
      case kConfigurationCleared:
        mAccepted = false;
        break;
      default:
        mState = kFailedOther;
        break;
    }
  }

  static constexpr int kConfigurationCleared = 7;

  int32_t mState = kIdle;
  int32_t mConfigured = 0;
  bool mAccepted = false;
  int mConnected = -1;
  int mHandler = 0;
  host::net::Environment mApply{kApplyArea};
  std::optional<host::RpcServer> mServer;
};

const host::ModuleRegistration<Velmar> kRegistration("velmar");

}  // namespace
}  // namespace velmar
