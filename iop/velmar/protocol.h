#pragma once

// What the main processor can ask of velmar, the network configuration module, through its one service. Words are
// little-endian; texts are zero-terminated in fields of fixed width. Functions 0, 1 and 2 take the layout of the
// main processor's client; the others are velmar's own.

#include <cstddef>
#include <cstdint>

namespace velmar {

inline constexpr uint32_t VELMAR_RPC = 0x75499128;
inline constexpr size_t kReceiveBufferSize = 2048;

enum Function : uint32_t {
  /// Request kClientRequestSize: word 1 = the entry kind (0 combinations, 1 interfaces, 2 devices), the database
  /// name at kClientDatabase. Reply: word 0 = the count, or a negative error of the database.
  VelmarGetCount = 0,
  /// Request kClientRequestSize: word 1 = the main-processor address of a kListSize-byte list, the database name at
  /// kClientDatabase. The list gets the combinations; reply word 0 = how many, or a negative error.
  VelmarGetCombinationList = 1,
  /// Request kEnvRequestSize: word 1 = the main-processor address of a configuration data block, the database name
  /// at kClientDatabase, the combination name at kEnvCombination. The block gets the combination; reply word 0 = 0,
  /// or a negative error.
  VelmarGetEnvData = 2,
  /// Reply: word 0 = the stack state.
  rpcGetStackState = 3,
  /// Reply: word 0 = 1 while an interface is attached with an accepted configuration.
  rpcIsStackConfigured = 4,
  rpcActivateStack = 5,
  rpcForceNetReset = 6,
  /// Request: word 0 = automatic mode.
  rpcSetNetCnfAutoMode = 7,
  /// Request: the database name, its terminator, the combination name.
  rpcLoadSetCnf = 8,
  rpcSetConfig = 9,
  /// Request: a host name. Reply: its address as dotted text, empty when it is not known.
  rpcDNSLookup = 10,
  /// Stops the service and unloads the module.
  rpcStop = 11,
  /// The same, as the main processor's client asks for it.
  VelmarUnload = 0x1ffff,
};

// The client's requests.
inline constexpr size_t kClientRequestSize = 264;
inline constexpr size_t kClientArgument = 4;
inline constexpr size_t kClientDatabase = 8;
inline constexpr size_t kDatabaseNameSize = 256;
inline constexpr size_t kEnvRequestSize = 296;
inline constexpr size_t kEnvCombination = 264;
inline constexpr size_t kCombinationNameSize = 32;

// The combination list: word 0 the count, word 1 the default's position, word 2 the listing's status (2 when every
// step succeeded, else the failure status of the last step that failed), then the records in list order.
inline constexpr size_t kListCount = 0;
inline constexpr size_t kListDefault = 4;
inline constexpr size_t kListStatus = 8;
inline constexpr int32_t kListedAll = 2;
inline constexpr size_t kListRecords = 48;
inline constexpr size_t kMaxCombinations = 10;
inline constexpr size_t kRecordSize = 104;
inline constexpr size_t kListSize = kListRecords + kMaxCombinations * kRecordSize;

// A combination record.
inline constexpr size_t kRecordStatus = 0;      ///< u32: the entry's status
inline constexpr size_t kRecordType = 4;        ///< i32: ConnectionType
inline constexpr size_t kRecordName = 8;        ///< char[32]
inline constexpr size_t kRecordDevice = 40;     ///< char[32]: the device's user name
inline constexpr size_t kRecordInterface = 72;  ///< char[32]: the interface's user name
inline constexpr size_t kRecordNameSize = 32;

enum class ConnectionType : int32_t { Invalid = 0, EthernetStatic = 1, EthernetDhcp = 2, EthernetPppoe = 3, Modem = 4 };
inline constexpr const char* kConnectionTypeDescs[] = {"invalid",         "Ethernet, static IP", "Ethernet, DHCP",
                                                       "Ethernet, PPPoE", "Modem, PPP",          "Modem, AOL PPP"};

enum StackState : int32_t {
  kIdle = 3,
  kLoaded = 5,
  kAttached = 7,
  kActivating = 8,
  kStarted = 9,
  kFailedOther = 108,  ///< 101 to 108 are failures
};

}  // namespace velmar
