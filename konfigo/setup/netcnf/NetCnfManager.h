#pragma once

// konfigo's one record of what it knows of the network configuration database: the three lists of saved entries,
// the names of the setting being edited, the records loaded and written, and the small tasks that talk to the
// configuration interface. Each task is a state machine that a start operation sets going and NetPollEvents advances
// one step a frame while the interface is idle; the wizard polls the state until it reaches its final value. Only one
// task may run at a time.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/memory/Memory.h"
#include "konfigo/setup/netcnf/NetIf.h"

namespace konfigo {

/// The default device mask: the memory card and the development host.
inline constexpr uint32_t kDefaultDeviceMask = host::netcnf::kMaskCard | host::netcnf::kMaskHost;

enum SaveError : int { kSaveNoSpace = -2, kSaveOther = -3, kSaveModuleFailed = -4 };
inline constexpr int kSaveDone = -2;
inline constexpr int kTaskFailed = -1;
inline constexpr int kDeleteAllDone = -2;

/// How far a connection has got. The connect task runs while it is kConnecting; the interface's events move it on.
enum class ConnectState : int { kNoDevice = -2, kFailed = -1, kIdle = 0, kConnecting = 1, kStarted = 2 };

/// The step of the hardware listing; kIdle once the list is in.
enum class HardwareListStep : int { kIdle = 0, kCount = 10, kList = 11, kRead = 12 };

/// What the last hardware listing found: kUnknown while it runs.
enum class HardwareKind : int { kUnknown = 0, kAdaptor = 1, kUsbOnly = 2 };

struct NetCnfManager {
  // Registration server, from the server file.
  int server_file_loaded = 0;
  uint32_t server_address = 0;
  int server_port = 0;

  int env_kind = kKindCard, ifc_kind = kKindCard, dev_kind = kKindCard;
  std::string env_usr_name, ifc_usr_name, dev_usr_name, ifc_old_name, dev_old_name;
  int new_combination = 0;

  std::vector<NetCnfListEntry> env_list, ifc_list, dev_list;
  int env_menu_max = 0, ifc_menu_max = 0, dev_menu_max = 0;
  uint32_t device_mask = kDefaultDeviceMask;
  int list_error_kind = 0;

  NetCnfData last_data, temp_data, temp_data2, loaded_data;

  int viewer_init = 0;
  int save_step = 0;
  int save_error = 0;
  int card_check_state = 0, card_check_result = 0;
  int env_test_max = 0;
  int delete_flag = 0;
  int net_dev_delete_flag = 0, net_ifc_delete_flag = 0, net_env_delete_flag = 0;
  int delete_index = 0;
  int attach_scan_state = 0, attach_scan_index = 0;
  /// The device that each listed combination attaches, in list order: at least four slots, empty where no
  /// combination is.
  std::vector<std::string> attach_dev_list;
  std::string current_dev;
  int devtodel = 0;
  int load_env_state = 0;
  uint32_t save_iop_buffer = 0;
  host::DmaId save_dma_id = host::DmaId::None;

  // Connection and hardware state.
  ConnectState connect_state = ConnectState::kIdle;
  int cnf_on_card = 0;  ///< 1 a database is on the card, 2 a combination is loaded, 3 the wizard took it
  int first_connect = 1;
  int stopped = 0;
  int net_connect = 0;
  int pending_event = 0;
  HardwareListStep hw_state = HardwareListStep::kIdle;
  HardwareKind hw_kind = HardwareKind::kUnknown;
  std::vector<NetHwEntry> hw_list;
  int hw_count = 0;
  int hw_filter = 0;
  int net_type = 1;  ///< 3 for a network adaptor, else 1
  int net_ethernet_id = -1;
  int net_modem_id = 0;
  int adaptor_flag = 0;
  std::string dev_vendor, dev_product, dev_vendor_copy, dev_product_copy;
  int phase = 0;  ///< 1-9 connecting, 100-101 disconnecting
  uint32_t connect_iop_buffer = 0;
  host::DmaId connect_dma_id = host::DmaId::None;
  std::array<uint8_t, 6> mac_address{};
  std::string mac_text = "00:00:00:00:00:00";

  // Where the module writes list answers.
  host::EeBuffer list_buffer;
  host::EeBuffer hw_buffer;
  host::EeBuffer record_buffer{NetCnfData::kSize};
};

NetCnfManager& NetManager();

void NetListUpdateStart();
void NetSaveStart();
int NetSaveState();
void NetCardCheckStart();
void Net_Delete_All();
void NetDeleteDevStart(int index);
void NetDeleteIfcStart(int index);
void NetDeleteEnvStart(int index);
int NetDeleteDevState();
int NetDeleteIfcState();
int NetDeleteEnvState();
void NetAttachScanStart();
int NetAttachScanState();
/// How many slots of the attach scan hold `current_dev`.
int NetCountDevUsers();
void NetLoadEnvStart();
int NetLoadEnvState();
void NetSetEnvName(std::string_view name);
void NetSetIfcName(std::string_view name);

/// Translates between a user name and a file name through a list: whichever of the two matches an entry of `kind`
/// fills the other. The index, or -1.
int NetTranslateName(std::string& fileName, std::string& userName, const std::vector<NetCnfListEntry>& list, int kind);
/// Whether a listed entry of `env_kind` has that user name.
bool Check4Exist(std::string_view name, const std::vector<NetCnfListEntry>& list);

/// Parses "a.b.c.d:port"; a missing part counts 0.
void NetParseServerText(std::string_view text, uint32_t& address, int& port);

void NetHardwareListStart();
/// Takes entry `n` of the hardware list as the device of the setting, under the DEV user name `name`.
void NetSelectDevice(std::string_view name, int n);
/// Brings the interface up with `last_data`, or with `down` takes it down.
void NetConnectStart(bool down);
/// Asks for the addresses that the interface obtained, when there is an Ethernet device.
void NetQueryAddresses();
/// The answer's address, netmask, gateway and two name servers as "%03u.%03u.%03u.%03u".
std::array<std::string, 5> NetAddressTexts();
/// Writes them into the fields of the address page, and logs them.
void NetShowAddresses();

/// The tasks' steps in their fixed order, run by NetPollEvents while the interface is idle.
void NetRunTasks();
void NetConnectStep();
void NetHardwareListStep();

}  // namespace konfigo
