// Group 'netw': the saved configurations, bringing the network up and down, and the state of the connection.

#include "host/base/ByteWriter.h"
#include "host/disc/Drive.h"
#include "host/kernel/System.h"
#include "host/net/ConfigDatabase.h"
#include "iop/kelonet/Groups.h"
#include "iop/kelonet/Instances.h"
#include "iop/kelonet/protocol.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

// Longer texts are cut to these lengths, except that a combination with a name over kMaxListedName
// is left out of the list.
constexpr size_t kMaxHostName = 67;
constexpr size_t kMaxPathText = 255;
constexpr size_t kMaxEntryText = 127;
constexpr size_t kMaxListedName = 48;
constexpr size_t kMaxCopiedName = 61;
// A database with more entries than this of one listed type gives an empty list, not a shortened
// one.
constexpr int kMaxEntriesOfAType = 8;
/// Three lists of 8 entries of 520 bytes, and a loading environment.
constexpr size_t kListWorkMemory = 18736;
constexpr uint32_t kNoInterfaceTime = 5000;
constexpr int kHostLookupLimit = 30000;
/// What the platform's interface control gives back for a configuration that does not suit the interface.
constexpr int kBadInterfaceCode = -15;

// Flipping bit 0x20 swaps the case of an ASCII letter, so "BUSY" is found in "Line busy". It pairs
// some other characters as well, such as '@' and '`'.
bool FindSubstring(std::string_view text, std::string_view pattern) {
  const auto same = [](char a, char b) { return a == b || (a ^ 0x20) == b; };
  return std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), same) != text.end();
}

/// The decimal digits of a name read as one number, in a 32-bit word that wraps as the processor's does.
int32_t DigitsOf(std::string_view name) {
  // Digits join across other characters: "a1b2" gives 12, and a name without digits gives 0. A
  // value from 2147483648 up comes back negative, which the list treats like 0.
  uint32_t number = 0;
  for (const char c : name) {
    if (c >= '0' && c <= '9') number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  return static_cast<int32_t>(number);
}

// Startup loads a configuration and applies it, interface events then move mStarted and mActive,
// and the client polls Status to see how far things are. The host name given at creation is looked
// up only when the host address is asked for while the network is started.
class NetworkGroup : public Group {
 public:
  ~NetworkGroup() override {
    // The handler captures this, so it must be gone before the object is.
    if (mHandler) net::RemoveEventHandler(mHandler);
  }

  uint32_t Code() const override { return kNetwork; }

  void Register(Services& services) override {
    // Kept for later lookups, so the services must outlive the group; Kelonet clears its groups
    // before it lets go of the sockets.
    mServices = &services;
    Rpc& rpc = services.rpc;
    AddMember(rpc, kNetwork, kCreate, this, &NetworkGroup::RpcNetworkCreate);
    AddMember(rpc, kNetwork, kDestroy, this, &NetworkGroup::RpcNetworkDestroy);
    AddMember(rpc, kNetwork, kNetworkStartup, this, &NetworkGroup::RpcNetworkStartup);
    AddMember(rpc, kNetwork, kNetworkShutdown, this, &NetworkGroup::RpcNetworkShutdown);
    AddMember(rpc, kNetwork, kStatus, this, &NetworkGroup::RpcNetworkStatus);
    AddMember(rpc, kNetwork, kNetworkList, this, &NetworkGroup::RpcNetworkList);
  }

 private:
  int32_t RpcNetworkCreate(uint32_t, uint32_t, uint32_t name, uint32_t, host::ByteSpan, uint32_t&) {
    // A new name does not disturb a lookup already running or an answer already held; Startup
    // clears the answer.
    mHostName = TextAt(name, kMaxHostName);
    return 0;
  }

  // Nothing is undone here: the event handler and the connection state stay as they are.
  int32_t RpcNetworkDestroy(uint32_t, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) { return 0; }

  // Gives the number of entries written and sets length to their bytes. The early returns of 0
  // leave length untouched.
  int32_t RpcNetworkList(uint32_t, uint32_t, uint32_t path, uint32_t, host::ByteSpan output, uint32_t& length) {
    const std::string database = TextAt(path, kMaxPathText);
    net::ConfigDatabase entries{database};
    if (net::ConfigDatabase::Load(database, entries) < 0) return 0;
    for (const auto type : {net::EntryType::Combination, net::EntryType::Interface, net::EntryType::Device}) {
      if (entries.Count(type) > kMaxEntriesOfAType) return 0;
    }
    // Nothing reads or writes this block; it is held until the return, and the list is empty when
    // there is no room for it.
    const host::IopBuffer work(kListWorkMemory, host::HeapEnd::High);
    if (!work) return 0;
    int kept = 0;
    bool failed = false;
    const size_t room = output.size() / kListEntrySize;
    for (const net::ConfigEntry* combination : entries.List(net::EntryType::Combination)) {
      if (static_cast<size_t>(kept) >= room) break;
      if (combination->status <= 0 || combination->systemName.size() > kMaxListedName ||
          combination->userName.size() > kMaxListedName) {
        continue;
      }
      // The slot is at kept, which moves on only for a complete entry, so the next combination
      // overwrites a rejected one.
      const host::ByteSpan entry = output.subspan(kept * kListEntrySize, kListEntrySize);
      std::ranges::fill(entry, 0);
      const int32_t number = DigitsOf(combination->userName);
      const std::string text = database + combination->systemName + "#" + combination->userName;
      host::ByteWriter writer(entry);
      writer.I32(number);
      writer.Seek(kListText).FixedText(text.substr(0, kMaxEntryText), kListEntrySize - kListText);
      std::string device, interface;
      // A user name without a positive number is never kept, so its device and interface are not
      // looked for.
      if (number > 0) {
        net::Combination loaded;
        // The loaded data is not used, only the result, and a failure alone does not reject the
        // entry.
        if (net::LoadCombination(database, combination->userName, loaded) < 0) failed = true;
        if (const auto* found = entries.FindBySystemName(net::EntryType::Device, combination->Text("attach_dev"))) {
          device = found->userName.substr(0, kMaxCopiedName);
        }
        if (const auto* found = entries.FindBySystemName(net::EntryType::Interface, combination->Text("attach_ifc"))) {
          interface = found->userName.substr(0, kMaxCopiedName);
        }
      }
      writer.Seek(kListDevice).FixedText(device, kListNameSize);
      writer.Seek(kListInterface).FixedText(interface, kListNameSize);
      if (number > 0 && !device.empty() && !interface.empty()) ++kept;
    }
    length = static_cast<uint32_t>(kept * kListEntrySize);
    // A failed load shows as -1 only when no entry was kept; otherwise the count hides it.
    return kept == 0 && failed ? -1 : kept;
  }

  // The result is also left in mConfig, from which GetConnectState explains why no interface is
  // active. The state is reset before Configure, so that events it brings about are not wiped out
  // afterwards.
  int32_t RpcNetworkStartup(uint32_t, uint32_t, uint32_t argument, uint32_t, host::ByteSpan, uint32_t&) {
    mStarted = false;
    mActive = 0;
    mConfig = 0;
    mElapsed = Rpc::Elapsed();
    // A lookup still pending goes on; the next 'host' status takes its answer.
    mHostAddress = kHostUnknown;
    if (!mHandler)
      mHandler = net::AddEventHandler([this](int id, net::InterfaceEvent event) { EventHandler(id, event); });

    const std::string text = TextAt(argument, kMaxPathText);
    // The first '#' parts the database path from the user name, as in "path#name". Without one,
    // the answer is -1 and no interface is touched.
    const size_t hash = text.find('#');
    if (hash == std::string::npos) return mConfig = -1;
    net::Combination combination;
    if (const int result = net::LoadCombination(text.substr(0, hash), text.substr(hash + 1), combination); result < 0) {
      return mConfig = result;
    }
    net::Configuration configuration = combination.ToConfiguration();
    // An interface that is neither a modem's nor PPP over Ethernet takes its kind from the device.
    if (!combination.DialUp() && combination.interface.Number("pppoe") != 1) {
      // A device without a type keeps the kind that ToConfiguration chose.
      if (const auto deviceType = combination.device.Number("type")) {
        configuration.kind = static_cast<net::InterfaceKind>(*deviceType);
      }
    }
    // A modem shares its bus with the drive, which must be quiet meanwhile.
    std::optional<host::disc::Callback> discCallback;
    if (combination.DialUp() && host::disc::GetType() != host::disc::Type::None) {
      while (host::disc::Busy()) host::Delay(20ms);
      host::Delay(50ms);
      discCallback = host::disc::SetCallback({});
    }
    const int result = net::Configure(configuration);
    // Set only if the drive was quieted above. This runs before the result is returned, so the
    // callback comes back even when Configure fails.
    if (discCallback) {
      host::disc::WaitIdle();
      host::Delay(25ms);
      host::disc::SetCallback(std::move(*discCallback));
    }
    return mConfig = result;
  }

  int32_t RpcNetworkShutdown(uint32_t, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    host::Print("Network shutdown\n");
    // Takes down every interface, and leaves mStarted and mActive for the Stopped event to clear.
    net::TakeAllDown();
    return 0;
  }

  int32_t RpcNetworkStatus(uint32_t, uint32_t selector, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    switch (selector) {
      case kOnline:
        return mStarted ? 1 : 0;
      case kConnection:
        return static_cast<int32_t>(GetConnectState());
      case kHostAddress:
        // This query does work: it starts the lookup and collects its answer, so the client has to
        // keep asking.
        return static_cast<int32_t>(HostAddress());
      default:
        return 0;
    }
  }

  // One interface is followed, the latest to be configured or started. Configured alone leaves
  // mStarted as it was, which lets GetConnectState report the steps before going online.
  void EventHandler(int id, net::InterfaceEvent event) {
    switch (event) {
      case net::InterfaceEvent::Started:
        mStarted = true;
        mActive = id;
        break;
      case net::InterfaceEvent::Stopped:
        mStarted = false;
        mActive = 0;
        break;
      case net::InterfaceEvent::Configured:
        mActive = id;
        break;
      default:
        break;
    }
  }

  // The order of the tests decides the answer: no interface first, then online, failure, a name
  // not found, and last the progress for the interface's kind.
  uint32_t GetConnectState() const {
    if (mActive == 0) {
      // This code is negative too, so it must be tested before the general case.
      if (mConfig == kBadInterfaceCode) return kStateBadInterface;
      if (mConfig < 0) return kStateBadConfiguration;
      // Counted from Startup: with mElapsed 1000, the state is still waiting at 6000 and no device
      // at 6001.
      return Rpc::Elapsed() - mElapsed <= kNoInterfaceTime ? kStateWaiting : kStateNoDevice;
    }
    const auto status = net::Interface(mActive);
    if (!status) return kStateNoState;
    if (mStarted) return kStateOnline;
    if (status->state == net::InterfaceState::Failed) {
      const std::string& text = status->statusText;
      // The modem's message is tested before the interface's kind, so a known cause wins over the
      // general failure states.
      if (FindSubstring(text, "NO DIALTONE") || FindSubstring(text, "LINE IN USE")) return kStateNoDialTone;
      if (FindSubstring(text, "BUSY")) return kStateBusy;
      return status->kind == net::InterfaceKind::DialUp ? kStateNoConnection : kStateFailed;
    }
    // Lookups run only while started, so this is an earlier answer that outlasted a stop; Startup
    // clears it.
    if (mHostAddress == kHostNotFound) return kStateNoName;
    if (status->kind == net::InterfaceKind::Ethernet) {
      if (!status->linkUp) return kStateNoLink;
      if (status->flags & net::kDhcp) return kStateDhcp;
      if (status->flags & net::kPpp) return kStatePpp;
      return kStateEthernet;
    }
    if (status->kind != net::InterfaceKind::DialUp) return kStateOtherKind;
    const struct {
      const char* text;
      uint32_t state;
    } steps[] = {{"Dialing", kStateDialing}, {"LCP", kStateLcp}, {"Auth", kStateAuthenticating}, {"IPCP", kStateIpcp}};
    // The first match in table order wins, whatever the case of its letters; a text with none of
    // them gives kStateModem.
    for (const auto& step : steps) {
      if (FindSubstring(status->statusText, step.text)) return step.state;
    }
    return kStateModem;
  }

  // Polled, and never waits: one call starts the lookup and a later one may find it done. The
  // answer, including not found or unnamed, is then kept until the next Startup, so a failed
  // lookup is not repeated by asking again.
  uint32_t HostAddress() {
    if (!mStarted) return kHostUnknown;
    if (mHostAddress == kHostUnknown && !mLookup) {
      // Only a message; the lookup is started all the same.
      if (net::NameServers().empty()) host::Print("Network Status: DNS address not set!\n");
      if (mHostName.empty()) {
        mHostAddress = kHostUnnamed;
      } else {
        mLookup = mServices->sockets.StartLookup(mHostName, kHostLookupLimit);
      }
    }
    if (mLookup && mLookup->Done() != Lookup::Pending) {
      // Address 0 from a finished lookup means failure. It must be read before the reset destroys
      // the lookup.
      mHostAddress = mLookup->address != 0 ? mLookup->address : kHostNotFound;
      mLookup.reset();
    }
    return mHostAddress;
  }

  Services* mServices = nullptr;
  int mHandler = 0;
  bool mStarted = false;
  // The id of the interface followed, or 0 for none.
  int mActive = 0;
  // The last Startup's result; negative means that it failed.
  int mConfig = 0;
  uint32_t mElapsed = 0;
  uint32_t mHostAddress = kHostUnknown;
  std::unique_ptr<Lookup> mLookup;
  std::string mHostName;
};

}  // namespace

std::unique_ptr<Group> MakeNetworkGroup() { return std::make_unique<NetworkGroup>(); }

}  // namespace kelonet
