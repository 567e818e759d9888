#pragma once

// konfigo's side of the network configuration interface: two RPC channels (requests, and interface events), each
// with one 4096-byte buffer in main memory. Every call returns at once; the caller reads the answer in a later frame,
// once the channel is no longer busy, and never starts a second call on a busy channel. Request fields that a
// function does not write keep what earlier requests left in them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/memory/Memory.h"
#include "host/modules/netcnf/NetcnfProtocol.h"
#include "host/sif/Dma.h"
#include "host/sif/Rpc.h"

namespace konfigo {

inline constexpr int kEntryEnv = 0;
inline constexpr int kEntryIfc = 1;
inline constexpr int kEntryDev = 2;

inline constexpr int kKindCard = host::netcnf::kKindCard;
inline constexpr int kKindHardDisk = host::netcnf::kKindHardDisk;
inline constexpr int kKindHost = host::netcnf::kKindHost;

inline constexpr const char* kCardDatabase = "mc0:/RIRERUZI/RIRERUZI";
inline constexpr const char* kHardDiskDatabase = "pfs0:/etc/network/net.db";
inline constexpr const char* kHostDatabase = "host0:/usr/local/raz/conf/net/decode/net.db";

/// konfigo's configuration record, as it crosses to the module.
struct NetCnfData {
  static constexpr size_t kSize = host::netcnf::RecordLayout::kSize;
  using Text = std::array<char, host::netcnf::kTextSize>;

  std::array<Text, host::netcnf::RecordLayout::kTexts> texts{};
  int32_t dialing_type = 0;
  int32_t connection_type = 0;
  int32_t mode_word = 1;
  int32_t aux_word = -1;
  uint8_t dhcp = 0;
  uint8_t pppoe = 0;

  std::string_view Get(host::netcnf::RecordText which) const;
  /// Cut to 255 characters.
  void Set(host::netcnf::RecordText which, std::string_view text);

  void Encode(host::ByteSpan record) const;
  static NetCnfData Decode(host::ByteView record);
};

/// Empties the texts; dialing and connection type 0, mode word 1, aux word -1, both flags 0.
void NetDataClear(NetCnfData& data);
void NetDataCopy(NetCnfData& dst, const NetCnfData& src);
/// Copies into `temp` every text of `last` that is not empty, every word that is not 0 and every flag that is set.
void NetDataMerge(NetCnfData& temp, const NetCnfData& last);

/// A list entry of NetIfGetList.
struct NetCnfListEntry {
  int kind = 0;
  std::string sys_name;
  std::string usr_name;
};

/// A device of NetIfGetHardwareList.
struct NetHwEntry {
  int select_device = 0, id = 0, type = 0, mode = 0, flag = 0, p0 = 0, p1 = 0, p2 = 0;
  std::string vendor, product;
};

class NetIf {
 public:
  /// Binds the request and then the event channel, retrying while the module does not serve yet.
  void Bind();

  bool Busy() { return mRequest.Busy(); }
  bool EventBusy() { return mEvent.Busy(); }
  void ClearResult() { PutWord(0, 0); }
  int32_t Result() const { return Word(0); }
  int32_t Event() const;
  void ClearEvent();
  /// Word 28 of a failed list answer: the storage kind that failed.
  int32_t FailedKind() const { return Word(host::netcnf::field::kDeviceMask); }

  /// Sends `size` bytes, rounded up to whole units, into IOP memory.
  host::DmaId SendData(const NetCnfData& data, uint32_t iopAddress, size_t size = NetCnfData::kSize);
  /// True while the transfer is still under way.
  static bool DmaBusy(host::DmaId id) { return !host::DmaDone(id); }

  void GetCount(int type, uint32_t deviceMask);
  void GetList(host::EeAddress target, int max, int type, uint32_t deviceMask);
  void LoadEntry(host::EeAddress target, int type, std::string_view name, int kind);
  void AddEntry(uint32_t iopData, int type, std::string_view name, int kind);
  void DeleteEntry(int type, std::string_view name, int kind);
  /// Names and data are sent only when given; kind 0 sends an empty path.
  void SetConfiguration(int32_t word0, uint32_t iopData, std::string_view name, std::string_view newName,
                        int sourceKind, int targetKind);
  void Down();
  void AllocData(int32_t size);
  void FreeData(uint32_t iopData);
  void WaitEvent(int32_t word0);
  void GetHardwareCount(int32_t filter, uint32_t deviceMask);
  void GetHardwareList(host::EeAddress target, int max, int32_t filter, uint32_t deviceMask);
  void EditEntry(uint32_t iopData, int type, std::string_view oldName, std::string_view newName, int kind);
  void GetMacAddress(int32_t id);
  void DeleteAll(int kind);
  void GetAddresses(int32_t id);

  /// The six bytes that GetMacAddress answered.
  std::array<uint8_t, 6> MacAddress() const;
  /// Address, netmask, gateway and two name servers that GetAddresses answered; the first octet in the top byte.
  std::array<uint32_t, 5> Addresses() const;

  /// Reading the answer blocks that the module wrote to main memory.
  static std::vector<NetCnfListEntry> ReadList(host::EeAddress source, int count);
  static std::vector<NetHwEntry> ReadHardwareList(host::EeAddress source, int count);
  static NetCnfData ReadRecord(host::EeAddress source);

  /// The raw request buffer, for inspection.
  host::ByteView Buffer() const { return mBuffer.Span(); }

 private:
  int32_t Word(uint32_t offset) const;
  void PutWord(uint32_t offset, int32_t value);
  void PutText(uint32_t offset, std::string_view text);
  void PutPath(uint32_t offset, int kind);
  void PutSearchFields(uint32_t deviceMask, bool withDbWords = true);
  void Call(uint32_t function);

  host::RpcClient mRequest, mEvent;
  host::EeBuffer mBuffer{host::netcnf::kBufferSize};
  host::EeBuffer mEventBuffer{host::netcnf::kBufferSize};
};

/// The one interface of the program.
NetIf& NetInterface();

}  // namespace konfigo
