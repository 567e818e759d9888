/*
 * Advertises over one broadcast datagram socket. Announce and Cancel edit the list of own packets
 * under the lock and leave the sending to Pass, which Make runs once and the socket's callback
 * runs from then on. Pass reads what has arrived, clears withdrawn or expired entries, sends the
 * last packet of withdrawn announcements and then whatever is due. Hear files packets in a table
 * that keeps its size, and Query, Locate and Snoop read from it. Times are millisecond ticks
 * compared by signed difference, so they may wrap.
 */
#include "iop/kelonet/Advertiser.h"

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/kernel/System.h"

namespace kelonet {
namespace {

namespace net = host::net;

constexpr uint8_t kMagic[] = {0x67, 0x45, 0x41};
constexpr uint32_t kPassPeriod = 100;
constexpr int kDefaultInterval = 30, kMinInterval = 2, kMaxInterval = 250;
constexpr uint32_t kQueryAnswerTime = 1000;
constexpr int kMinQueryRoom = 5;
// After the magic come the interval in seconds, the ident and four text fields; the address at 104
// with its 120 bytes fills the 224 of a packet.
enum Offset : size_t { kInterval = 3, kIdent = 4, kKind = 8, kName = 40, kNote = 72, kAddress = 104 };

/// A field of a received packet, which need not hold its zero.
std::string Field(host::ByteView packet, size_t offset, size_t size) {
  const auto text = host::AsText(packet.subspan(offset, size));
  // Without a zero the text stops one byte short of the field, so a 32-byte field gives at most 31
  // characters.
  return std::string(text.substr(0, std::min(text.find('\0'), size - 1)));
}

// Cuts the text to the length that Field can read back, which lets Announce compare a stored
// address with a new one.
void SetField(host::ByteSpan packet, size_t offset, size_t size, std::string_view text) {
  host::ByteWriter(packet.subspan(offset, size)).FixedText(text.substr(0, size - 1), size);
}

bool Matches(std::string_view wanted, std::string_view value) { return wanted.empty() || wanted == value; }

}  // namespace

std::unique_ptr<Advertiser> Advertiser::Make(SocketLayer& sockets, int entries) {
  std::unique_ptr<Advertiser> advertiser(new Advertiser(sockets));
  // The table is never resized after this, so the count given here limits how many announcements
  // can be remembered.
  advertiser->mTable.resize(std::max(entries, 4));
  advertiser->mSocket = sockets.Open(SocketType::Datagram);
  if (!advertiser->mSocket) return nullptr;
  if (sockets.Bind(*advertiser->mSocket, Sockaddr::Inet(0, kAdvertisingPort)) < 0 ||
      advertiser->mSocket->endpoint < 0) {
    host::Printf("CommAdvt: cannot bind port %d\n", kAdvertisingPort);
    return nullptr;
  }
  // The callback keeps this plain pointer. Moving the unique_ptr does not move the object, and the
  // destructor closes the socket.
  Advertiser* raw = advertiser.get();
  sockets.SetCallback(*advertiser->mSocket, kCallOnReceive, kPassPeriod, [raw](Socket&) { raw->Pass(); });
  advertiser->Pass();
  return advertiser;
}

Advertiser::~Advertiser() {
  if (mSocket) mSockets.Close(mSocket);
}

void Advertiser::Broadcast(host::ByteView packet) {
  const Sockaddr everyone = Sockaddr::Inet(net::kLimitedBroadcast, kAdvertisingPort);
  mSockets.Sendto(*mSocket, packet, &everyone);
}

int Advertiser::Announce(std::string_view kind, std::string_view name, std::string_view note, std::string_view address,
                         int interval) {
  if (interval == 0) interval = kDefaultInterval;
  // The upper limit keeps the interval within the packet's single byte: 1 becomes 2, and 300
  // becomes 250.
  interval = std::clamp(interval, kMinInterval, kMaxInterval);
  if (kind.empty()) return -1;
  if (name.empty()) return -2;
  const std::string shortKind(kind.substr(0, kAdvertKindSize - 1)), shortName(name.substr(0, kAdvertNameSize - 1));
  mLock.Enter();
  // Announcing the same kind and name again adds no second entry. Only a changed address is taken
  // over, and it is sent at the next pass. A withdrawn entry is passed over, so announcing after
  // Cancel makes a new one with its own ident.
  for (Own& own : mOwn) {
    if (own.nextSend == 0 || own.kind != shortKind || own.name != shortName) continue;
    if (Field(own.packet, kAddress, kAdvertAddressSize) != address.substr(0, kAdvertAddressSize - 1)) {
      SetField(own.packet, kAddress, kAdvertAddressSize, address);
      // Setting the lowest bit keeps the time from being 0, which would mean withdrawn, at the
      // cost of at most 1 ms.
      own.nextSend = NetTick() | 1;
    }
    mLock.Leave();
    return 0;
  }
  Own own{.kind = shortKind, .name = shortName, .interval = interval};
  host::ByteWriter packet(own.packet);
  packet.Append(kMagic).U8(static_cast<uint8_t>(interval));
  // The creation tick lets receivers tell this announcement from an earlier one of the same kind
  // and name.
  host::StoreScalar(&own.packet[kIdent], NetTick(), std::endian::big);
  SetField(own.packet, kKind, kAdvertKindSize, shortKind);
  SetField(own.packet, kName, kAdvertNameSize, shortName);
  SetField(own.packet, kNote, kAdvertNoteSize, note);
  SetField(own.packet, kAddress, kAdvertAddressSize, address);
  own.nextSend = NetTick() | 1;
  mOwn.push_front(std::move(own));
  mLock.Leave();
  return 0;
}

int Advertiser::Cancel(std::string_view kind, std::string_view name) {
  mLock.Enter();
  // The first that matches, even one already withdrawn, whose last packet goes at the next pass.
  for (Own& own : mOwn) {
    if (Matches(kind, own.kind) && Matches(name, own.name)) {
      own.nextSend = 0;
      mLock.Leave();
      return 0;
    }
  }
  mLock.Leave();
  return -1;
}

void Advertiser::WithdrawAll() {
  for (Own& own : mOwn) {
    // An empty address is the sign of withdrawal: a receiver stores it, and its sweep in Pass then
    // clears the entry.
    SetField(own.packet, kAddress, kAdvertAddressSize, "");
    Broadcast(own.packet);
  }
  mOwn.clear();
}

void Advertiser::Hear(host::ByteView packet, const Sockaddr& source) {
  const uint32_t ident = host::LoadScalar<uint32_t>(&packet[kIdent], std::endian::big);
  const std::string kind = Field(packet, kKind, kAdvertKindSize), name = Field(packet, kName, kAdvertNameSize);
  Heard* entry = nullptr;
  for (Heard& heard : mTable) {
    // The ident must match as well, so the last packet of a withdrawn announcement cannot clear
    // its successor of the same name.
    if (!heard.name.empty() && heard.kind == kind && heard.name == name && heard.ident == ident) {
      entry = &heard;
      break;
    }
  }
  if (!entry) {
    const auto free = std::ranges::find_if(mTable, [](const Heard& heard) { return heard.name.empty(); });
    if (free == mTable.end()) return;  // a full table drops it
    *free = {.ident = ident, .kind = kind, .name = name};
    entry = &*free;
  }
  entry->address = Field(packet, kAddress, kAdvertAddressSize);
  entry->fromHere = source.address == net::OwnAddress() && source.port == kAdvertisingPort;
  // An interval of 30 gives 61 s, so an entry outlives the loss of one packet.
  entry->expiry = NetTick() + packet[kInterval] * 2000u + 1000u;
  entry->sender = source.address;
  entry->local = InterfaceAddress();
  // A plain renewal counts as a change too, because the expiry is part of what Snoop hands out.
  ++mChanges;
}

void Advertiser::Pass() {
  // When another call holds the lock, the work is left to a later pass.
  if (!mLock.Try()) return;
  if (mQueryWanted) {
    mQueryWanted = false;
    host::Bytes query(kAdvertisementSize);
    host::ByteWriter(query).Append(kMagic).U8(0);
    SetField(query, kKind, kAdvertKindSize, "?");
    Broadcast(query);
  }
  host::Bytes packet(kAdvertisementSize);
  Sockaddr source;
  for (int size; (size = mSockets.Recvfrom(*mSocket, packet, &source)) > 0;) {
    // A longer packet is read as its first 224 bytes; a short one's missing bytes read as zero, not as the bytes
    // of the packet before it.
    std::fill(packet.begin() + std::min<size_t>(size, packet.size()), packet.end(), uint8_t{0});
    const std::string kind = Field(packet, kKind, kAdvertKindSize);
    if (kind.empty()) break;
    if (!std::equal(std::begin(kMagic), std::end(kMagic), packet.begin())) continue;
    if (packet[kInterval] == 0 && kind == "?") {
      const uint32_t soon = NetTick() + kQueryAnswerTime;
      for (Own& own : mOwn) {
        // A query brings sends that are more than a second away forward to about one second from
        // now. Earlier ones keep their time, and withdrawn ones stay at 0.
        if (own.nextSend != 0 && static_cast<int32_t>(own.nextSend - soon) > 0) own.nextSend = soon | 1;
      }
    } else if (!Field(packet, kName, kAdvertNameSize).empty()) {
      Hear(packet, source);
    }
  }
  const uint32_t now = NetTick();
  for (Heard& heard : mTable) {
    if (heard.name.empty()) continue;
    if (heard.address.empty() || heard.expiry == 0 || static_cast<int32_t>(now - heard.expiry) > 0) {
      // The entry is emptied in place, so the others keep their positions in the table that Snoop
      // copies.
      heard = {};
      ++mChanges;
    }
  }
  // Withdrawn entries must go before the loop below, which would take their 0 for a send time.
  for (auto own = mOwn.begin(); own != mOwn.end();) {
    if (own->nextSend != 0) {
      ++own;
      continue;
    }
    SetField(own->packet, kAddress, kAdvertAddressSize, "");
    Broadcast(own->packet);
    own = mOwn.erase(own);
  }
  for (Own& own : mOwn) {
    if (static_cast<int32_t>(now - own.nextSend) < 0) continue;
    Broadcast(own.packet);
    // Counted from now rather than from the time that was due, so a late pass sends one packet and
    // not a burst.
    own.nextSend = (now + own.interval * 1000u) | 1;
  }
  mLock.Leave();
}

int Advertiser::Query(std::string_view kind, std::string_view filter, std::string& text, int length, bool includeOwn) {
  if (length < kMinQueryRoom) return -1;
  int lines = 0;
  for (const Heard& heard : mTable) {
    if (heard.name.empty() || heard.kind != kind || (heard.fromHere && !includeOwn)) continue;
    size_t start = 0;
    for (;;) {
      const size_t end = std::min(heard.address.find('\t', start), heard.address.size());
      std::string item = heard.address.substr(start, end - start);
      // An item is a three-letter protocol, a colon and at least one more character; others are
      // passed over.
      if (item.size() > 4 && item[3] == ':' &&
          (filter.empty() || filter.find(item.substr(0, 3)) != std::string::npos)) {
        const std::string sender = net::Ipv4Text(heard.sender);
        // "~1" stands for the sender's address, which is filled in here from the packet's source.
        // Anything from "~2" on is cut off.
        if (const size_t mark = item.find("~1"); mark != std::string::npos) item.replace(mark, 2, sender);
        if (const size_t cut = item.find("~2"); cut != std::string::npos) item.resize(cut);
        const std::string line = heard.name + "\t" + heard.note + "\t" + item + "\n";
        // Five bytes must remain after a line, enough for the "..." line and one byte more. With a
        // length of 40 and 20 characters so far, a line of 15 is added, but one of 16 ends the
        // list.
        if (length - static_cast<int>(text.size() + line.size()) < kMinQueryRoom) {
          text += "...\n";
          return lines;
        }
        text += line;
        ++lines;
      }
      if (end >= heard.address.size()) break;
      start = end + 1;
    }
  }
  return lines;
}

host::net::Ipv4 Advertiser::Locate(std::string_view kind, std::string_view name, host::net::Ipv4* local,
                                   host::net::Ipv4 fallback) {
  for (const Heard& heard : mTable) {
    // Announcements from this console are skipped, and `local` is written only when an entry is
    // found.
    if (heard.name.empty() || heard.fromHere || heard.sender == 0) continue;
    if (!Matches(kind, heard.kind) || !Matches(name, heard.name)) continue;
    if (local) *local = heard.local;
    return heard.sender;
  }
  return fallback;
}

int Advertiser::Snoop(uint32_t& changes, host::ByteSpan buffer) {
  enum EntryOffset : size_t {
    kEntryIdent = 4,
    kEntryKind = 8,
    kEntryExpiry = 224,
    kEntrySenderText = 228,
    kEntrySender = 244,
    kEntryLocal = 248,
    kEntryFromHere = 252,
  };
  constexpr size_t kSenderTextSize = 16;
  mLock.Enter();
  // The counter starts at 1, so a caller that begins with 0 gets the table at its first call.
  if (changes == mChanges) {
    mLock.Leave();
    return 0;
  }
  changes = mChanges;
  // Entries are copied by position, free ones included; a buffer too small for the table gets its
  // first entries.
  const size_t count = std::min(mTable.size(), buffer.size() / kAdvertEntrySize);
  for (size_t i = 0; i < count; ++i) {
    const Heard& heard = mTable[i];
    const host::ByteSpan bytes = buffer.subspan(i * kAdvertEntrySize, kAdvertEntrySize);
    host::ByteWriter entry(bytes);
    entry.Fill(kAdvertEntrySize);
    // The ident as its packet carried it.
    host::StoreScalar(&bytes[kEntryIdent], heard.ident, std::endian::big);
    entry.Seek(kEntryKind).FixedText(heard.kind, kAdvertKindSize).FixedText(heard.name, kAdvertNameSize);
    entry.FixedText(heard.note, kAdvertNoteSize).FixedText(heard.address, kAdvertAddressSize);
    entry.Seek(kEntryExpiry).U32(heard.expiry);
    entry.Seek(kEntrySenderText).FixedText(heard.name.empty() ? "" : net::Ipv4Text(heard.sender), kSenderTextSize);
    entry.Seek(kEntrySender).U32(heard.sender).Seek(kEntryLocal).U32(heard.local);
    entry.Seek(kEntryFromHere).U32(heard.fromHere ? 1 : 0);
  }
  mLock.Leave();
  return static_cast<int>(count * kAdvertEntrySize);
}

Advertiser* AdvertiserHolder::Construct(SocketLayer& sockets, int entries) {
  // The first Construct sets the table size for all users. When Make fails the count stays as it
  // was, and the next call tries again.
  if (!advertiser) advertiser = Advertiser::Make(sockets, entries);
  if (!advertiser) return nullptr;
  ++users;
  return advertiser.get();
}

void AdvertiserHolder::Destroy() {
  if (users == 0 || --users > 0) return;
  // The last packets need the socket, so they go before the advertiser is destroyed.
  advertiser->WithdrawAll();
  advertiser.reset();
}

}  // namespace kelonet
