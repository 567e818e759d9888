#pragma once

// The requests of the network configuration interface, the module "ifnetcnf": the saved settings of the network
// configuration database, the devices found and the interface's events. Every call sends and receives one 4096-byte
// buffer; fields are little-endian and texts are NUL-terminated within 256 bytes. Answers go to the result word,
// and lists and loaded records go by DMA to the main processor's address that the request names.
//
// A setting is a device, an interface and the combination that attaches them, written or deleted by three calls. So
// that a card pulled in between holds the whole setting or none of it, a device or interface that kAddEntry,
// kEditEntry or kDeleteEntry changes is held by the module, which lists, loads and changes it as if it were saved,
// until a combination is added, edited or deleted in the same database: then all of it is stored in one step. A
// failed call, kDeleteAll, or a change in another database drops what is held.

#include <cstdint>

namespace host::netcnf {

inline constexpr uint32_t kRequestService = 0x11;
inline constexpr uint32_t kEventService = 0x12;
inline constexpr uint32_t kBufferSize = 4096;
inline constexpr uint32_t kTextSize = 256;

enum Function : uint32_t {
  kGetCount = 0,
  kGetList = 1,
  kLoadEntry = 2,
  kAddEntry = 3,
  kDeleteEntry = 4,
  kSetConfiguration = 5,
  kDown = 7,
  kAllocData = 8,
  kFreeData = 9,
  kWaitEvent = 10,  ///< on the event service
  kGetHardwareCount = 11,
  kGetHardwareList = 12,
  kEditEntry = 13,
  kGetMacAddress = 14,
  kDeleteAll = 16,
  kGetAddresses = 0x80,
};

/// Byte offsets in the request buffer.
namespace field {
inline constexpr uint32_t kResult = 0;
inline constexpr uint32_t kIopData = 4;
inline constexpr uint32_t kEeAddress = 8;
inline constexpr uint32_t kMaxCount = 12;
inline constexpr uint32_t kEntryType = 16;
inline constexpr uint32_t kMacAddress = 20;
inline constexpr uint32_t kDeviceMask = 28;  ///< in a failed list answer: the storage kind that failed
inline constexpr uint32_t kDbWord = 32;
inline constexpr uint32_t kUserName = 304;
inline constexpr uint32_t kNewName = 560;
inline constexpr uint32_t kPath1 = 816;
inline constexpr uint32_t kPath2 = 1072;
inline constexpr uint32_t kPath3 = 1328;
/// The interface addresses that kGetAddresses answers: address, netmask, gateway, two name servers.
inline constexpr uint32_t kAddresses[5] = {8, 24, 40, 56, 72};
}  // namespace field

/// Which databases a search reads.
enum DeviceMask : uint32_t { kMaskCard = 0x1, kMaskHardDisk = 0x4, kMaskHost = 0x8 };
enum StorageKind : int { kKindNone = 0, kKindCard = 1, kKindHardDisk = 3, kKindHost = 4 };

enum Answer : int {
  kFailed = -12,
  kDamagedDatabase = -14,
  kOtherConsole = -15,  ///< the database belongs to another console
  kNoRoom = -16,
};

/// A list entry of kGetList.
struct ListEntryLayout {
  static constexpr uint32_t kSize = 528;
  static constexpr uint32_t kKind = 0, kSystemName = 16, kUserName = 272;
};

/// A device of kGetHardwareList: eight words, then vendor and product.
struct HardwareEntryLayout {
  static constexpr uint32_t kSize = 544;
  static constexpr uint32_t kSelect = 0, kId = 4, kType = 8, kMode = 12, kFlag = 16, kVendor = 32, kProduct = 288;
};

enum DeviceType : int32_t { kTypeEthernet = 0x10, kTypeModem = 0x40, kTypeAdaptor = 0x80 };

/// The configuration record that crosses by DMA: seventeen texts, four words and two flag bytes.
struct RecordLayout {
  static constexpr uint32_t kSize = 4384;
  static constexpr int kTexts = 17;
  static constexpr uint32_t kDialingType = 4352, kConnectionType = 4356, kModeWord = 4360, kAuxWord = 4364;
  static constexpr uint32_t kDhcp = 4380, kPppoe = 4381;
};

/// The texts of the record in their order.
enum RecordText : int {
  kAttachIfc,
  kAttachDev,
  kAddress,
  kNetmask,
  kGateway,
  kDns1,
  kDns2,
  kPhone1,
  kPhone2,
  kSpareText1,
  kAuthName,
  kAuthKey,
  kVendor,
  kProduct,
  kChatAdditions,
  kOutsideNumber,
  kHostname,
};

/// connection_type values of the record: an adaptor's Ethernet, dial-up.
enum ConnectionType : int32_t { kConnectionEthernet = 1, kConnectionDialUp = 2, kConnectionAdaptor = 3 };

}  // namespace host::netcnf
