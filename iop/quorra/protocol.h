#pragma once

// What the main processor can ask of quorra, the network interface control module, through its one service, and the
// configuration data block that it fills before an apply. Words are little-endian; texts are zero-terminated in
// fields of fixed width.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/base/Bytes.h"

namespace quorra {

inline constexpr uint32_t QUORRA_RPC = 0x75488909;
inline constexpr size_t kReceiveBufferSize = 320;

enum Function : uint32_t {
  /// Reply: word 0 = the module address of the configuration data block.
  QuorraGetEnvDataAddress = 0,
  /// Request: word 0 = the main-processor address for event records (0: none); the data block was written before.
  /// Reply: word 0 = the interface id, or a negative error.
  QuorraSetConfiguration = 1,
  /// Request: kCombinationRequestSize bytes, below. Reply: word 0 as for QuorraSetConfiguration.
  QuorraSetCombination = 2,
  /// Request: word 0 = the address for event records (0 stops them).
  QuorraWatchEvents = 3,
  /// Request: word 0 = the interface id.
  QuorraDownInterface = 4,
  /// Request: a host name. Reply: its address as dotted text, empty when it is not known.
  QuorraDNSLookup = 5,
  /// Reply: word 0 = 1 when an interface is up or running, else 0.
  QuorraNetCheck = 6,
  /// Stops the service and unloads the module.
  QuorraUnload = 0x1ffff,
};

// QuorraSetCombination's request.
inline constexpr size_t kCombinationRequestSize = 296;
inline constexpr size_t kCombinationEventAddress = 4;
inline constexpr size_t kCombinationDatabase = 8;
inline constexpr size_t kDatabaseNameSize = 256;
inline constexpr size_t kCombinationName = 264;
inline constexpr size_t kCombinationNameSize = 32;

inline constexpr size_t kDnsReplySize = 32;

/// Sent to the main processor after every interface event.
inline constexpr size_t kEventRecordSize = 272;
inline constexpr size_t kEventTarget = 0;    ///< u32: where the record goes
inline constexpr size_t kEventWatched = 4;   ///< i32: the interface followed, -1 any
inline constexpr size_t kEventNumber = 8;    ///< u32: 1 to 7
inline constexpr size_t kEventState = 12;    ///< i32: the interface's state after it
inline constexpr size_t kEventMessage = 16;  ///< char[256]
inline constexpr size_t kEventMessageSize = 256;

/// Results of an apply besides the stack's own.
enum Result : int {
  kNoSuitableInterface = -17,  ///< none attached and accepted the configuration within kApplyTime
  kNoMemory = -2,
  kBadAddress = -3,         ///< a name server text that is no address
  kNothingToAttach = -100,  ///< the data block lacks an attach name, or a record has no field set
};

// ---- The configuration data block

inline constexpr size_t kDataBlockSize = 4928;
inline constexpr size_t kTextFieldSize = 256;

enum class FieldWidth { Text, Int, Byte };
/// Which record of the configuration a field belongs to.
enum class FieldOwner { Pair, Interface, Device, Command };

struct DataField {
  const char* name;  ///< also the key of the saved entry, where `key` is empty
  size_t offset;
  FieldWidth width;
  FieldOwner owner;
  int unset;          ///< the value of a number that is not set
  const char* key{};  ///< the record's and the saved entry's key, when it differs from `name`
  const char* Key() const { return key ? key : name; }
};

/// Every field of the block, in its order.
inline constexpr DataField kDataFields[] = {
    {"attach_ifc", 0, FieldWidth::Text, FieldOwner::Pair, 0},
    {"attach_dev", 256, FieldWidth::Text, FieldOwner::Pair, 0},
    {"dhcp_host_name", 512, FieldWidth::Text, FieldOwner::Interface, 0},
    {"address", 768, FieldWidth::Text, FieldOwner::Interface, 0},
    {"netmask", 1024, FieldWidth::Text, FieldOwner::Interface, 0},
    {"gateway", 1280, FieldWidth::Text, FieldOwner::Command, 0},
    {"dns1_address", 1536, FieldWidth::Text, FieldOwner::Command, 0},
    {"dns2_address", 1792, FieldWidth::Text, FieldOwner::Command, 0},
    {"phone_numbers1", 2048, FieldWidth::Text, FieldOwner::Interface, 0},
    {"phone_numbers2", 2304, FieldWidth::Text, FieldOwner::Interface, 0},
    {"phone_numbers3", 2560, FieldWidth::Text, FieldOwner::Interface, 0},
    {"auth_name", 2816, FieldWidth::Text, FieldOwner::Interface, 0},
    {"auth_key", 3072, FieldWidth::Text, FieldOwner::Interface, 0},
    {"peer_name", 3328, FieldWidth::Text, FieldOwner::Interface, 0},
    {"vendor", 3584, FieldWidth::Text, FieldOwner::Device, 0},
    {"product", 3840, FieldWidth::Text, FieldOwner::Device, 0},
    {"chat_additional", 4096, FieldWidth::Text, FieldOwner::Device, 0},
    {"outside_number", 4352, FieldWidth::Text, FieldOwner::Device, 0},
    {"outside_delay", 4608, FieldWidth::Text, FieldOwner::Device, 0},
    {"ifc_type", 4864, FieldWidth::Int, FieldOwner::Interface, -1, "type"},
    {"mtu", 4868, FieldWidth::Int, FieldOwner::Interface, -1},
    {"ifc_idle_timeout", 4872, FieldWidth::Int, FieldOwner::Interface, -1, "idle_timeout"},
    {"dev_type", 4876, FieldWidth::Int, FieldOwner::Device, -1, "type"},
    {"phy_config", 4880, FieldWidth::Int, FieldOwner::Device, -1},
    {"dialing_type", 4884, FieldWidth::Int, FieldOwner::Device, -1},
    {"dev_idle_timeout", 4888, FieldWidth::Int, FieldOwner::Device, -1, "idle_timeout"},
    {"dhcp", 4896, FieldWidth::Byte, FieldOwner::Interface, 255},
    {"dns1_nego", 4897, FieldWidth::Byte, FieldOwner::Interface, 255},
    {"dns2_nego", 4898, FieldWidth::Byte, FieldOwner::Interface, 255},
    {"f_auth", 4899, FieldWidth::Byte, FieldOwner::Interface, 0},
    {"auth", 4900, FieldWidth::Byte, FieldOwner::Interface, 4},
    {"pppoe", 4901, FieldWidth::Byte, FieldOwner::Interface, 255},
    {"prc_nego", 4902, FieldWidth::Byte, FieldOwner::Interface, 255},
    {"acc_nego", 4903, FieldWidth::Byte, FieldOwner::Interface, 255},
    {"accm_nego", 4904, FieldWidth::Byte, FieldOwner::Interface, 255},
};

/// Interface types of the block and the saved entries.
enum InterfaceType : int { kEthernet = 1, kPpp = 2, kEthernetAlternative = 3 };

/// A fresh block: zeros but for the unset values of the numbers.
inline void razNetcnfifDataInit(host::ByteSpan block) {
  std::fill(block.begin(), block.end(), 0);
  for (const DataField& field : kDataFields) {
    if (field.width == FieldWidth::Int) host::StoreScalar<int32_t>(block.data() + field.offset, field.unset);
    if (field.width == FieldWidth::Byte) block[field.offset] = static_cast<uint8_t>(field.unset);
  }
}

/// A text field, up to its terminator or the end of its width.
inline std::string_view DataText(host::ByteView block, const DataField& field) {
  const std::string_view text = host::AsText(block.subspan(field.offset, kTextFieldSize));
  return text.substr(0, text.find('\0'));
}
inline int DataNumber(host::ByteView block, const DataField& field) {
  return field.width == FieldWidth::Int ? host::LoadScalar<int32_t>(block.data() + field.offset) : block[field.offset];
}

/// Cuts a text so that its terminator fits.
inline void SetDataText(host::ByteSpan block, const DataField& field, std::string_view text) {
  text = text.substr(0, kTextFieldSize - 1);
  std::fill_n(block.begin() + field.offset, kTextFieldSize, 0);
  std::copy(text.begin(), text.end(), block.begin() + field.offset);
}
inline void SetDataNumber(host::ByteSpan block, const DataField& field, int value) {
  if (field.width == FieldWidth::Int) host::StoreScalar<int32_t>(block.data() + field.offset, value);
  if (field.width == FieldWidth::Byte) block[field.offset] = static_cast<uint8_t>(value);
}

inline const DataField* FindDataField(std::string_view name) {
  for (const DataField& field : kDataFields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

}  // namespace quorra
