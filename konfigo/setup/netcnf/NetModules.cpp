// Loading the network modules, the interface events, the per-frame pump of the configuration tasks, and the upload
// server file on memory card 2.

#include <array>
#include <string>
#include <vector>

#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/setup/netcnf/NetCnfManager.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/menu/CardCheck.h"

namespace konfigo {
namespace {

constexpr int kMainThreadPriority = 127;
constexpr int kServerCardPort = 1;
constexpr std::string_view kServerFile = "/KONFIGO/IP.TXT";
constexpr size_t kServerTextCapacity = 1048;
constexpr size_t kLongestAddressText = 22;
constexpr int32_t kNoEvent = -1;

enum Event : int { kAttach = 1, kDetach, kStart, kStop, kError, kConf, kNoConf };

struct ModuleLoad {
  const char* name;
  std::vector<std::string> disc, host;
  bool halt = true;
};

std::vector<ModuleLoad> Modules() {
  return {
      {"inet.irx", {}, {}},
      {"netcnf.irx",
       {"icon=cdrom0:\\KONFIGO\\CONF\\SYS_NET.ICO;1", "iconsys=cdrom0:\\KONFIGO\\CONF\\ICON.SYS;1",
        "-no_check_capacity"},
       {"icon=host0:~/conf/SYS_NET.ICO", "iconsys=host0:~/conf/icon.sys", "-no_check_capacity"}},
      {"inetctl.irx", {"-no_auto", "-verbose"}, {"-no_auto", "-verbose"}},
      {"ppp.irx", {}, {}},
      {"pppoe.irx", {}, {}},
      {"usbd.irx", {}, {}},
      {"usbmload.irx",
       {"conffile=cdrom0:\\KONFIGO\\CONF\\USBMLD2.CNF;1", "debug=0"},
       {"conffile=host0:usr/local/raz/conf/usb/usbdrvho2.cnf", "debug=0"}},
      {"ifnetcnf.irx", {}, {}},
      {"msifrpc.irx", {}, {}},
      {"libnet.irx", {}, {}},
      {"dev9.irx", {}, {}},
  };
}

void HandleEvent(NetCnfManager& m, int event) {
  switch (event) {
    case kAttach:
      host::Printf("IEV_Attach\n");
      break;
    case kDetach:
      host::Printf("IEV_Detach\n");
      break;
    case kStart:
      host::Printf("IEV_Start: stopped = %i, net_connect = %i\n", m.stopped, m.net_connect);
      m.connect_state = ConnectState::kStarted;
      if (m.net_connect) m.stopped = 0;
      break;
    case kStop:
      host::Printf("IEV_Stop\n");
      m.stopped = 1;
      m.connect_state = ConnectState::kIdle;
      break;
    case kError:
      host::Printf("IEV_Error\n");
      if (m.connect_state != ConnectState::kIdle) m.connect_state = ConnectState::kFailed;
      break;
    case kConf:
      host::Printf("IEV_Conf\n");
      break;
    case kNoConf:
      host::Printf("IEV_NoConf\n");
      break;
    default:
      break;
  }
}

}  // namespace

void NetModulesStart() {
  NetCnfManager& m = NetManager();
  m.first_connect = 1;
  m.env_kind = m.ifc_kind = m.dev_kind = kKindCard;
  m.stopped = 0;
  m.save_step = 0;
  m.hw_state = HardwareListStep::kIdle;
  m.net_connect = 0;

  const bool fromDisc = System().discMode;
  for (const ModuleLoad& module : Modules()) {
    QivLoadModule(module.name, fromDisc ? module.disc : module.host, module.halt);
  }
  if (QivLoadModule("smap.irx") >= 0) {
    QivLoadModule("spduart.irx", fromDisc
                                     ? std::vector<std::string>{"dial=cdrom0:\\KONFIGO\\CONF\\DIAL_SPD.CNF;1", "-nogci"}
                                     : std::vector<std::string>{"dial=host0:~/conf/dial_spd.cnf", "-nogci"});
  }
  QivLoadModule("poweroff.irx", {}, true);

  NetInterface().Bind();
  // The transport's sockets need no RPC library of their own here: they call the host's network directly.
  host::SetPriority(host::CurrentThread(), kMainThreadPriority);
}

void NetPollEvents() {
  NetCnfManager& m = NetManager();
  NetIf& net = NetInterface();
  HandleEvent(m, m.pending_event);
  m.pending_event = kNoEvent;

  if (!net.Busy()) NetRunTasks();

  if (net.EventBusy()) return;
  if (net.Event() == kNoEvent) {
    net.WaitEvent(kNoEvent);
    return;
  }
  m.pending_event = net.Event();
  net.ClearEvent();
}

void NetLoadServerFile() {
  NetCnfManager& m = NetManager();
  Card().port = kServerCardPort;
  Card().slot = 0;
  host::Printf("checking memory card 2 for server file  filename = %s\n", std::string(kServerFile).c_str());
  size_t size = 0;
  if (!MCFileExists(kServerFile, &size)) {
    host::Printf("no server found on memory card 2, using default values\n");
    m.server_file_loaded = 0;
    m.server_address = 0;
    m.server_port = 0;
  } else {
    host::Printf("server file found on memory card 2\n");
    // The text buffer bounds what is read, whatever size the card reports.
    std::array<uint8_t, kServerTextCapacity> buffer{};
    size = std::min(size, buffer.size() - 1);
    if (MCLoad(kServerFile, std::span(buffer).first(size))) {
      host::Printf("server file loaded from memory card 2\n");
      m.server_file_loaded = 1;
      const std::string text(reinterpret_cast<const char*>(buffer.data()),
                             strnlen(reinterpret_cast<const char*>(buffer.data()), size));
      if (text.size() >= kLongestAddressText) {
        host::Printf("IP Loaded is too large to be an IP address.  %d character string\n",
                     static_cast<int>(text.size()));
      }
      host::Printf("str = %s\n", text.c_str());
      NetParseServerText(text, m.server_address, m.server_port);
    }
  }
  Card().port = 0;
  Card().slot = 0;
}

}  // namespace konfigo
