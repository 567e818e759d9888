// The live interface: the devices found, the one chosen for the setting, bringing the interface up and down with
// the current setting, the adaptor's MAC address, and the addresses that the interface obtained.

#include <algorithm>
#include <cstdio>
#include <span>

#include "host/kernel/System.h"
#include "konfigo/setup/netcnf/NetCnfManager.h"
#include "konfigo/shell/menu/Edit.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {
namespace {

using host::netcnf::kTypeAdaptor;
using host::netcnf::kTypeEthernet;

constexpr int kAddressPage = 5;
constexpr size_t kDeviceTextSize = 64;
constexpr const char* kNoMac = "00:00:00:00:00:00";

enum Phase : int {
  kIdle = 0,
  kCheckAdaptor = 1,
  kCheckAttached = 2,
  kReserve = 3,
  kReserved = 4,
  kSend = 5,
  kConfigure = 6,
  kConfigured = 7,
  kAskMac = 8,
  kReadMac = 9,
  kDown = 100,
  kDownAnswer = 101,
};

NetIf& If() { return NetInterface(); }

std::string DeviceName(const NetHwEntry& entry) { return entry.vendor + "/" + entry.product; }

void ConnectPhase(NetCnfManager& m) {
  host::Printf("connect() phase = %i\n", m.phase);
  switch (m.phase) {
    case kCheckAdaptor:
      if (m.adaptor_flag == 1) {
        m.phase = kReserve;
        return;
      }
      NetHardwareListStart();
      break;
    case kCheckAttached: {
      if (m.hw_state != HardwareListStep::kIdle) return;
      bool attached = false;
      // A count of none leaves an older list behind, of which no device is listed now.
      const size_t count = std::min(m.hw_list.size(), static_cast<size_t>(std::max(m.hw_count, 0)));
      const auto listed = std::span(m.hw_list).first(count);
      for (const NetHwEntry& entry : listed) {
        const std::string name = DeviceName(entry);
        host::Printf("hw = %s, dev_usr_name = %s\n", name.c_str(), m.dev_usr_name.c_str());
        if (name == m.dev_usr_name) {
          attached = true;
          break;
        }
      }
      if (!attached) {
        host::Printf("Device no attached\n");
        m.connect_state = ConnectState::kNoDevice;
        m.phase = kIdle;
        return;
      }
      host::Printf("Device attached\n");
      break;
    }
    case kReserve:
      m.net_connect = 1;
      if (m.first_connect == 0) {
        m.phase = kSend;
        return;
      }
      If().ClearResult();
      If().AllocData(NetCnfData::kSize);
      break;
    case kReserved:
      m.connect_iop_buffer = static_cast<uint32_t>(If().Result());
      if (m.connect_iop_buffer == 0) {
        m.connect_state = ConnectState::kFailed;
        m.phase = kIdle;
        return;
      }
      // Only a buffer that exists may be reused by the next connect.
      m.first_connect = 0;
      break;
    case kSend:
      m.connect_dma_id = If().SendData(m.last_data, m.connect_iop_buffer);
      break;
    case kConfigure:
      if (NetIf::DmaBusy(m.connect_dma_id)) return;
      If().ClearResult();
      If().SetConfiguration(0, m.connect_iop_buffer, "", "", 0, 0);
      break;
    case kConfigured:
      if (If().Result() < 0) {
        m.connect_state = ConnectState::kFailed;
        m.phase = kIdle;
        return;
      }
      break;
    case kAskMac:
      m.mac_text = kNoMac;
      if (m.net_ethernet_id < 0) {
        m.phase = kIdle;
        return;
      }
      If().GetMacAddress(m.net_ethernet_id);
      break;
    case kReadMac: {
      m.phase = kIdle;
      if (If().Result() < 0) return;
      m.mac_address = If().MacAddress();
      char text[32];
      std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m.mac_address[0], m.mac_address[1],
                    m.mac_address[2], m.mac_address[3], m.mac_address[4], m.mac_address[5]);
      m.mac_text = text;
      host::Printf("MAC Address[%i]: %s\n", m.net_ethernet_id, text);
      return;
    }
    case kDown:
      If().ClearResult();
      If().Down();
      break;
    case kDownAnswer:
      m.phase = kIdle;
      if (If().Result() >= 0) {
        m.connect_state = ConnectState::kIdle;
        m.net_connect = 0;
      } else {
        m.connect_state = ConnectState::kFailed;
      }
      return;
    default:
      return;
  }
  ++m.phase;
}

}  // namespace

void NetHardwareListStart() {
  NetManager().hw_state = HardwareListStep::kCount;
  NetManager().hw_kind = HardwareKind::kUnknown;
}

void NetHardwareListStep() {
  NetCnfManager& m = NetManager();
  switch (m.hw_state) {
    case HardwareListStep::kCount:
      m.hw_count = 0;
      If().ClearResult();
      m.device_mask = 0;
      If().GetHardwareCount(m.hw_filter, m.device_mask);
      m.hw_state = HardwareListStep::kList;
      break;
    case HardwareListStep::kList:
      m.hw_count = If().Result();
      if (m.hw_count <= 0) {
        m.device_mask = kDefaultDeviceMask;
        m.hw_state = HardwareListStep::kIdle;
        break;
      }
      m.hw_buffer = host::EeBuffer();
      m.hw_buffer = host::EeBuffer(static_cast<size_t>(m.hw_count) * host::netcnf::HardwareEntryLayout::kSize);
      if (!m.hw_buffer) {
        m.hw_list.clear();
        m.hw_count = 0;
        m.device_mask = kDefaultDeviceMask;
        m.hw_state = HardwareListStep::kIdle;
        break;
      }
      If().GetHardwareList(m.hw_buffer.Start(), m.hw_count, m.hw_filter, m.device_mask);
      m.hw_state = HardwareListStep::kRead;
      break;
    default: {
      m.hw_state = HardwareListStep::kIdle;
      m.device_mask = kDefaultDeviceMask;
      const int answer = std::min(If().Result(), m.hw_count);
      m.hw_count = If().Result();
      if (answer <= 0) {
        m.hw_list.clear();
        m.hw_buffer = host::EeBuffer();
        break;
      }
      m.hw_count = answer;
      m.hw_list = NetIf::ReadHardwareList(m.hw_buffer.Start(), answer);
      m.hw_kind = HardwareKind::kUsbOnly;
      for (const NetHwEntry& entry : m.hw_list) {
        if (entry.type & kTypeAdaptor) m.hw_kind = HardwareKind::kAdaptor;
      }
      host::Printf("\n");
      for (const NetHwEntry& e : m.hw_list) {
        host::Printf("select_device = %i\n", e.select_device);
        host::Printf("id            = %i\n", e.id);
        host::Printf("type          = %i\n", e.type);
        host::Printf("mode          = %i\n", e.mode);
        host::Printf("flag          = %i\n", e.flag);
        host::Printf("p0            = %i\n", e.p0);
        host::Printf("p1            = %i\n", e.p1);
        host::Printf("p2            = %i\n", e.p2);
        host::Printf("vendor        = %s\n", e.vendor.c_str());
        host::Printf("product       = %s\n", e.product.c_str());
        host::Printf("\n");
      }
      break;
    }
  }
}

void NetSelectDevice(std::string_view name, int n) {
  NetCnfManager& m = NetManager();
  m.dev_usr_name = m.dev_old_name = std::string(name.substr(0, host::netcnf::kTextSize - 1));
  host::Printf("DEV Name: %s\n", m.dev_usr_name.c_str());
  m.net_ethernet_id = -1;
  m.adaptor_flag = 0;
  if (n < 0 || n >= static_cast<int>(m.hw_list.size())) return;
  const NetHwEntry& entry = m.hw_list[n];
  if (entry.type & kTypeAdaptor) {
    m.adaptor_flag = 1;
    m.net_type = 3;
    m.net_ethernet_id = entry.id;
  }
  if (m.net_ethernet_id == -1) {
    if (entry.type & kTypeEthernet) m.net_ethernet_id = entry.id;
    m.net_type = 1;
  }
  m.net_modem_id = entry.id;
  host::Printf("net_modem_id = %d\n", m.net_modem_id);
  if (entry.product.find("Network Adaptor") != std::string::npos) {
    host::Printf("Network Adaptor\n");
    m.adaptor_flag = 1;
  }
  m.dev_vendor = entry.vendor.substr(0, kDeviceTextSize - 1);
  m.dev_product = entry.product.substr(0, kDeviceTextSize - 1);
  m.dev_vendor_copy = m.dev_vendor;
  m.dev_product_copy = m.dev_product;
  host::Printf("net_ethernet_id = %d\n", m.net_ethernet_id);
  host::Printf("net_type = %d\n", m.net_type);
}

void NetConnectStart(bool down) {
  NetManager().connect_state = ConnectState::kConnecting;
  NetManager().phase = down ? kDown : kCheckAdaptor;
}

void NetConnectStep() {
  NetCnfManager& m = NetManager();
  if (m.phase != kIdle) ConnectPhase(m);
}

void NetQueryAddresses() {
  if (NetManager().net_ethernet_id >= 0) If().GetAddresses(NetManager().net_ethernet_id);
}

std::array<std::string, 5> NetAddressTexts() {
  std::array<std::string, 5> texts;
  const auto values = If().Addresses();
  for (size_t i = 0; i < texts.size(); ++i) {
    char text[20];
    std::snprintf(text, sizeof text, "%03u.%03u.%03u.%03u", values[i] >> 24, (values[i] >> 16) & 0xFF,
                  (values[i] >> 8) & 0xFF, values[i] & 0xFF);
    texts[i] = text;
  }
  return texts;
}

void NetShowAddresses() {
  const auto texts = NetAddressTexts();
  MenuPage& page = MenuPageNumber(kAddressPage);
  for (size_t i = 0; i < texts.size() && i < page.edits.size(); ++i) page.edits[i]->Value() = texts[i];
  const char* labels[] = {"IP:      %s\n", "Netmask: %s\n", "Gateway: %s\n", "DNS 1:   %s\n", "DNS 2:   %s\n"};
  for (size_t i = 0; i < texts.size(); ++i) host::Printf(labels[i], texts[i].c_str());
}

}  // namespace konfigo
