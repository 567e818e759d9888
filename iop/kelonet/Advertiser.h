#pragma once

// Service advertising among the consoles of one local network: each broadcasts small UDP packets that name a
// service and how to reach it, answers queries, and keeps a table of what it hears until it expires. One advertiser
// serves the whole module; every Construct shares it.

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "iop/kelonet/Sockets.h"

namespace kelonet {

inline constexpr uint16_t kAdvertisingPort = 9999;
inline constexpr size_t kAdvertisementSize = 224;
inline constexpr size_t kAdvertEntrySize = 260;
inline constexpr size_t kAdvertKindSize = 32, kAdvertNameSize = 32, kAdvertNoteSize = 32, kAdvertAddressSize = 120;

class Advertiser {
 public:
  struct Heard {
    uint32_t ident = 0;
    std::string kind, name, note, address;  ///< an empty name is a free entry
    uint32_t expiry = 0;
    host::net::Ipv4 sender = 0;
    host::net::Ipv4 local = 0;
    bool fromHere = false;
  };

  /// Null when memory or the socket fails.
  static std::unique_ptr<Advertiser> Make(SocketLayer& sockets, int entries);
  ~Advertiser();

  /// Interval 0 means 30 s; it is held to 2 to 250 s. -1 without a kind, -2 without a name.
  int Announce(std::string_view kind, std::string_view name, std::string_view note, std::string_view address,
               int interval);
  /// Withdraws the first own announcement that matches, withdrawn already or not; an empty value matches any. -1 when
  /// none did.
  int Cancel(std::string_view kind, std::string_view name);
  /// Lines "name TAB note TAB item" for the heard entries of `kind`, one per address item whose protocol `filter`
  /// names (an empty filter takes every one). The number of lines; -1 when `length` is below 5.
  int Query(std::string_view kind, std::string_view filter, std::string& text, int length, bool includeOwn);
  /// The sender of the first heard entry from another console that matches (empty matches any), with the local
  /// address that reaches it; `fallback` when there is none.
  host::net::Ipv4 Locate(std::string_view kind, std::string_view name, host::net::Ipv4* local,
                         host::net::Ipv4 fallback);
  /// Withdraws every own announcement, each with one last packet.
  void WithdrawAll();
  /// The heard table as whole 260-byte entries, as many as `buffer` holds, when it has changed since `changes`,
  /// which is brought up to date. The number of bytes written; 0 when nothing changed.
  int Snoop(uint32_t& changes, host::ByteSpan buffer);

  /// Advertising always goes over UDP, and never over IPX.
  int EnableUdp() { return 0; }
  int EnableIpx() { return 0; }
  int DisableUdp() { return -1; }
  int DisableIpx() { return -1; }

  const std::vector<Heard>& Table() const { return mTable; }

 private:
  struct Own {
    host::Bytes packet = host::Bytes(kAdvertisementSize);
    uint32_t nextSend = 0;  ///< 0 once withdrawn
    std::string kind, name;
    int interval = 30;
  };

  explicit Advertiser(SocketLayer& sockets) : mSockets(sockets) {}
  void Pass();
  void Broadcast(host::ByteView packet);
  void Hear(host::ByteView packet, const Sockaddr& source);

  SocketLayer& mSockets;
  Socket* mSocket = nullptr;
  NetCrit mLock;
  std::list<Own> mOwn;  ///< newest first
  std::vector<Heard> mTable;
  bool mQueryWanted = true;
  uint32_t mChanges = 1;
};

/// The module's one advertiser and how many hold it.
struct AdvertiserHolder {
  std::unique_ptr<Advertiser> advertiser;
  int users = 0;

  Advertiser* Construct(SocketLayer& sockets, int entries);
  void Destroy();
};

}  // namespace kelonet
