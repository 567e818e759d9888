// Group 'gmut': sets up the link between two consoles for a game, directly or by a name that both advertise, and
// publishes, withdraws, finds and lists game advertisements.

#include "host/base/Format.h"
#include "host/kernel/System.h"
#include "iop/kelonet/Groups.h"
#include "iop/kelonet/Instances.h"
#include "iop/kelonet/protocol.h"

namespace kelonet {
namespace {

namespace net = host::net;

constexpr size_t kRecordSize = 168;
constexpr size_t kSlots = 4;
// A kind or peer text beyond its limit is cut without an error; kMaxText bounds what the handlers
// read from the caller.
constexpr size_t kMaxKind = 31, kMaxPeerText = 63, kMaxText = 4096;
constexpr int kPublishEntries = 16, kSearchEntries = 8;
constexpr const char* kSearchKind = "GmUtil";
constexpr const char* kReachableAt = "TCP:~1:1024\tUDP:~1:1024";
constexpr int kAdvertInterval = 30;
constexpr int kLinkPacket = 250, kLinkPackets = 32;
/// Display names of known consoles by hardware address.
constexpr const char* kDefaultTable = "02-00-7f-00-00-02:Console 2\n02-00-7f-00-00-03:Console 3\n";

// Connect starts a link or a search, and the caller then polls Complete until it hands back an
// open link. A link handle in mSlots belongs to this object, which destroys it on Reset, on a new
// Connect and on destruction. Each non-null advertiser pointer stands for one successful Construct
// that one Destroy must balance.
class GameUtil {
 public:
  explicit GameUtil(Services& services) : mServices(services) {}
  ~GameUtil() { Reset(); }

  // Links and advertisers go, but the table, kind, text, role and both addresses keep their
  // values.
  void Reset() {
    DropLinks();
    ReleaseAdvertisers();
  }

  // Starts the work and returns at once. The result is the role asked for, or 0 for a search, and
  // says nothing about whether a link came up; that comes from Complete.
  int Connect(int role, std::string_view text) {
    mText = std::string(text.substr(0, kMaxPeerText));
    mRole = role;
    host::Printf("GmUtil: connect %d %s\n", role, mText.c_str());
    // Complete searches only while every slot is empty, so a link left over from an earlier
    // Connect would block a new search.
    DropLinks();
    if (role == kFindByName) {
      // A search advertiser left from an earlier Connect is used again, which keeps Construct and
      // Destroy in balance.
      if (!mSearch) mSearch = mServices.advertiser.Construct(mServices.sockets, kSearchEntries);
      if (mSearch) mSearch->EnableUdp();
      if (mSearch) mSearch->Announce(kSearchKind, mText, "", kReachableAt, kAdvertInterval);
      return 0;
    }
    const uint32_t handle = mServices.links.MakeUdp(kLinkPacket, kLinkPackets, kLinkPackets);
    CommLink* link = mServices.links.Find(handle);
    if (!link) return role;
    mSlots[0] = {handle, std::nullopt, 0};
    if (role == kListen) {
      link->Listen(mText);
    } else {
      link->Connect(mText);
    }
    return role;
  }

  // Returns 0 until a link is open. The winning link stays in its slot, so later calls return the
  // same handle while it is open, and the handle dies with the next Connect or Reset.
  uint32_t Complete() {
    // Once Connect below has filled a slot, this test stops further lookups.
    if (mSearch && std::ranges::all_of(mSlots, [](const Slot& slot) { return slot.link == 0; })) {
      net::Ipv4 own = 0;
      const net::Ipv4 peer = mSearch->Locate(kSearchKind, mText, &own, 0);
      if (peer != 0) {
        host::Printf("GmUtil: located peer=%08x, host=%08x\n", peer, own);
        // Connect overwrites mText, so the name is held in a copy while the new text is built from
        // it.
        const std::string name = mText;
        // Both consoles compare the same two addresses, so they settle on opposite roles without
        // talking: the higher address listens. With own 7 and peer 5 this side listens as host 7;
        // the other side sees peer 7 above its own 5 and joins 7.
        if (peer <= own) {
          mHost = own;
          mPeer = peer;
          Connect(kListen, name);
        } else {
          mHost = peer;
          mPeer = own;
          Connect(kJoin, net::Ipv4Text(peer) + name);
        }
        mRole = peer > own ? kJoin : kListen;
      }
    }
    // The clock comes from the link in the first slot if there is one, so openTick and now are
    // measured alike.
    const CommLink* first = mServices.links.Find(mSlots[0].link);
    const uint32_t now = first ? first->Tick() : NetTick();
    for (Slot& slot : mSlots) {
      CommLink* link = mServices.links.Find(slot.link);
      if (!link || link->Status() != kLinkOpen) continue;
      // Set once per slot, so the wait runs from the first sighting and not from the latest poll.
      if (!slot.openTick) slot.openTick = now;
      // The signed difference stays right when the tick wraps. Opened at 0xFFFFFFF0 with a wait of
      // 0x20, the link is due at 0x10; at tick 0x08 the difference is -8, so it still waits.
      // Connect sets a wait of 0, which lets a link through on the call that first sees it open.
      if (static_cast<int32_t>(now - (*slot.openTick + slot.wait)) < 0) continue;
      host::Print("GmUtil: connection complete\n");
      for (Slot& other : mSlots) {
        if (&other != &slot && other.link) {
          mServices.links.Destroy(other.link);
          other = {};
        }
      }
      // This ends a published advertisement as well as the search, so a console with a running
      // link is no longer advertised by this utility.
      ReleaseAdvertisers();
      return slot.link;
    }
    return 0;
  }

  // During a search both role selectors give 0, since the role is settled only when a peer is
  // found. The addresses are set by that same step, and a direct Connect leaves them as they were.
  // An address with its top bit set comes out negative.
  int32_t Status(uint32_t selector) const {
    switch (selector) {
      case kRoleHost:
        return mRole == kListen ? 1 : 0;
      case kRoleJoin:
        return mRole == kJoin ? 1 : 0;
      case kHostIp:
        return static_cast<int32_t>(mHost);
      case kPeerIp:
        return static_cast<int32_t>(mPeer);
      default:
        return 0;
    }
  }

  // An empty text still replaces the built-in table, after which the hardware address serves as
  // the name.
  void SetTable(std::string text) { mTable = std::move(text); }

  int Advert(std::string_view kind, std::string name) {
    if (!Publisher()) return -1;
    if (name.empty()) name = DefaultName();
    // Kept for later: Locate searches this kind, and Query falls back to it when given none.
    mKind = std::string(kind.substr(0, kMaxKind));
    return mPublish->Announce(mKind, name, "", kReachableAt, kAdvertInterval);
  }

  // Does nothing without a publisher, so repeated calls cannot destroy more than was constructed.
  void Withdraw() {
    if (!mPublish) return;
    mPublish = nullptr;
    mServices.advertiser.Destroy();
  }

  net::Ipv4 Locate(std::string_view name) {
    if (!Publisher()) return 0;
    return mPublish->Locate(mKind, name, nullptr, 0);
  }

  // Like Locate, this constructs the publishing advertiser if needed, even when nothing was
  // announced; Withdraw releases it.
  int Query(std::string_view kind, std::string& text, int length) {
    if (!Publisher()) return 0;
    return mPublish->Query(kind.empty() ? std::string_view(mKind) : kind, "", text, length, false);
  }

 private:
  struct Slot {
    uint32_t link = 0;
    std::optional<uint32_t> openTick;  ///< when first seen open
    uint32_t wait = 0;
  };

  Advertiser* Publisher() {
    if (!mPublish) mPublish = mServices.advertiser.Construct(mServices.sockets, kPublishEntries);
    return mPublish;
  }

  /// The console's display name from the table, or its hardware address as text.
  std::string DefaultName() const {
    std::array<uint8_t, 6> hardware{};
    // The last interface that reports a status wins; with none the address stays all zeros.
    for (const int id : net::Interfaces()) {
      if (const auto status = net::Interface(id)) hardware = status->hardwareAddress;
    }
    // Lower-case hex with two digits a byte. The comparison below is exact, so table entries must
    // be written the same way.
    const std::string address = host::Format("%02x-%02x-%02x-%02x-%02x-%02x", hardware[0], hardware[1], hardware[2],
                                             hardware[3], hardware[4], hardware[5]);
    const std::string_view table = mTable ? std::string_view(*mTable) : std::string_view(kDefaultTable);
    for (size_t start = 0; start < table.size();) {
      // A last line without a newline gives npos, which min turns into the table's end.
      const size_t end = std::min(table.find('\n', start), table.size());
      const std::string_view line = table.substr(start, end - start);
      if (line.starts_with(address) && line.size() > address.size() && line[address.size()] == ':') {
        std::string_view name = line.substr(address.size() + 1);
        // The name stops at the first control character, so a carriage return before the newline
        // does not become part of it.
        const auto stop = std::ranges::find_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        return std::string(name.begin(), stop);
      }
      start = end + 1;
    }
    return address;
  }

  // Clearing the whole slot also forgets openTick, or a new link would inherit the old one's
  // opening time.
  void DropLinks() {
    for (Slot& slot : mSlots) {
      if (slot.link) mServices.links.Destroy(slot.link);
      slot = {};
    }
  }

  void ReleaseAdvertisers() {
    if (mSearch) {
      mSearch = nullptr;
      mServices.advertiser.Destroy();
    }
    Withdraw();
  }

  Services& mServices;
  std::optional<std::string> mTable;
  std::string mKind;
  std::string mText;
  Advertiser* mPublish = nullptr;
  Advertiser* mSearch = nullptr;
  int mRole = kListen;  ///< a new utility's record is all zeros
  net::Ipv4 mHost = 0, mPeer = 0;
  std::array<Slot, kSlots> mSlots{};
};

// Turns calls from the RPC table into GameUtil calls by looking up the handle. The registered
// handlers hold a pointer to this group, so it must outlive their registration.
class GameUtilGroup : public Group {
 public:
  uint32_t Code() const override { return kGameUtil; }

  void Register(Services& services) override {
    mServices = &services;
    Rpc& rpc = services.rpc;
    AddMember(rpc, kGameUtil, kCreate, this, &GameUtilGroup::Create);
    AddMember(rpc, kGameUtil, kDestroy, this, &GameUtilGroup::Destroy);
    AddMember(rpc, kGameUtil, kGameUtilReset, this, &GameUtilGroup::Reset);
    AddMember(rpc, kGameUtil, kConnect, this, &GameUtilGroup::Connect);
    AddMember(rpc, kGameUtil, kGameUtilComplete, this, &GameUtilGroup::Complete);
    AddMember(rpc, kGameUtil, kStatus, this, &GameUtilGroup::Status);
    AddMember(rpc, kGameUtil, kGameUtilTable, this, &GameUtilGroup::Table);
    AddMember(rpc, kGameUtil, kGameUtilAdvert, this, &GameUtilGroup::Advert);
    AddMember(rpc, kGameUtil, kGameUtilWithdraw, this, &GameUtilGroup::Withdraw);
    AddMember(rpc, kGameUtil, kGameUtilLocate, this, &GameUtilGroup::Locate);
    AddMember(rpc, kGameUtil, kGameUtilQuery, this, &GameUtilGroup::Query);
  }

 private:
  int32_t Create(uint32_t, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    return static_cast<int32_t>(mUtils.Add(std::make_unique<GameUtil>(*mServices), kRecordSize));
  }
  int32_t Destroy(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    return mUtils.Remove(handle) ? 0 : -1;
  }
  int32_t Reset(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    GameUtil* util = mUtils.Find(handle);
    if (!util) return -1;
    util->Reset();
    return 0;
  }
  int32_t Connect(uint32_t handle, uint32_t role, uint32_t text, uint32_t, host::ByteSpan, uint32_t&) {
    GameUtil* util = mUtils.Find(handle);
    // The role arrives unsigned and is read as signed, so that both bounds of the range check
    // work.
    const int32_t wanted = static_cast<int32_t>(role);
    if (!util || wanted < kFindByName || wanted > kJoin) return -1;
    return util->Connect(wanted, TextAt(text, kMaxText));
  }
  int32_t Complete(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    // An unknown handle gives 0, the same answer as a link that is not open yet.
    GameUtil* util = mUtils.Find(handle);
    return util ? static_cast<int32_t>(util->Complete()) : 0;
  }
  int32_t Status(uint32_t handle, uint32_t selector, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    GameUtil* util = mUtils.Find(handle);
    return util ? util->Status(selector) : 0;
  }
  int32_t Table(uint32_t handle, uint32_t, uint32_t text, uint32_t, host::ByteSpan, uint32_t&) {
    GameUtil* util = mUtils.Find(handle);
    if (!util) return -1;
    util->SetTable(TextAt(text, kMaxText));
    return 0;
  }
  int32_t Advert(uint32_t handle, uint32_t, uint32_t text, uint32_t, host::ByteSpan, uint32_t&) {
    GameUtil* util = mUtils.Find(handle);
    if (!util) return -1;
    const std::string argument = TextAt(text, kMaxText);
    // The text is the kind, a tab and the name: "race\tAnna" gives kind "race" and name "Anna".
    // Without a tab the whole text is the kind, and the empty name makes Advert choose the
    // default.
    const size_t tab = argument.find('\t');
    util->Advert(argument.substr(0, tab), tab == std::string::npos ? "" : argument.substr(tab + 1));
    return 0;
  }
  int32_t Withdraw(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    GameUtil* util = mUtils.Find(handle);
    if (!util) return -1;
    util->Withdraw();
    return 0;
  }
  int32_t Locate(uint32_t handle, uint32_t, uint32_t text, uint32_t length, host::ByteSpan, uint32_t&) {
    GameUtil* util = mUtils.Find(handle);
    if (!util) return 0;
    // A length of zero or less, read as signed, means an empty name; a larger one is capped at
    // kMaxText.
    const std::string name =
        static_cast<int32_t>(length) <= 0 ? "" : TextAt(text, std::min<uint32_t>(length, kMaxText));
    return static_cast<int32_t>(util->Locate(name));
  }
  int32_t Query(uint32_t handle, uint32_t, uint32_t text, uint32_t length, host::ByteSpan output, uint32_t& written) {
    GameUtil* util = mUtils.Find(handle);
    if (!util) return 0;
    const std::string kind =
        static_cast<int32_t>(length) <= 0 ? "" : TextAt(text, std::min<uint32_t>(length, kMaxText));
    std::string lines;
    const int count = util->Query(kind, lines, static_cast<int>(output.size()));
    // The strict comparison leaves room for the closing zero. Ten characters need eleven bytes,
    // and written becomes 11. A list that does not fit is not copied, but its count is still
    // returned.
    if (count >= 0 && lines.size() < output.size()) {
      std::ranges::copy(lines, output.begin());
      output[lines.size()] = 0;
      written = static_cast<uint32_t>(lines.size() + 1);
    }
    return count;
  }

  Services* mServices = nullptr;
  Instances<GameUtil> mUtils;
};

}  // namespace

std::unique_ptr<Group> MakeGameUtilGroup() { return std::make_unique<GameUtilGroup>(); }

}  // namespace kelonet
