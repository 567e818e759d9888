// The pages that decide the kind of connection and fill the configuration record: hardware detection, the
// connection kind, the hardware list, the high-speed branch and the user ID and password shared by PPPoE and
// dial-up; and moving a record between the pages and the setting, both ways.

#include <cstdio>
#include <cstdlib>

#include "host/kernel/System.h"
#include "konfigo/setup/access/AolNames.h"
#include "konfigo/setup/wizard/Wizard.h"
#include "konfigo/shell/app/Main.h"

namespace konfigo {
namespace {

using namespace host::netcnf;

constexpr int kDetectMinimumFrames = 60;
constexpr int kHardwareButtons = 5;
/// The fields of the address page, in their order on it.
constexpr RecordText kAddressTexts[] = {kAddress, kNetmask, kGateway, kDns1, kDns2};
constexpr int kAddressFields = static_cast<int>(std::size(kAddressTexts));
constexpr size_t kCaptionLimit = 32;
constexpr int32_t kHighSpeedTypes = kTypeAdaptor | kTypeEthernet;
constexpr const char* kEmptyAddress = "000.000.000.000";
constexpr const char* kEmptyPhone = "(   )   -    ";
constexpr uint32_t kLargestNetmask = 0xFFFFFFFC;

constexpr std::string_view kNoHardwareText =
    "No hardware for this connection type\nfound.\n\nPress [T] button to go back and\ntry a different connection "
    "type.";
constexpr std::string_view kExitHelp = "Press the [T1] button to exit Help.";

enum Page4Button { kHighSpeedButton = 0, kDialUpButton = 1 };
enum Page6Button { kAutomaticButton = 0, kManualButton = 1 };
enum YesNo { kNoButton = 0, kYesButton = 1 };

/// The record to show on a back move: the tested setting, else the loaded one, else none.
const NetCnfData* SourceRecord() {
  if (Wizard().SpSettingTested) return &Wizard().tested_data;
  if (Wizard().SpSettingLoaded) return &NetManager().loaded_data;
  return nullptr;
}

std::string DeviceText(const NetHwEntry& entry) { return entry.vendor + "/" + entry.product; }

std::string ButtonCaption(const std::string& text) {
  return text.size() > kCaptionLimit ? text.substr(0, kCaptionLimit) + "..." : text;
}

/// Whether hardware entry `i` suits the chosen kind of connection.
bool Listed(const std::vector<NetHwEntry>& list, size_t i) {
  const NetHwEntry& entry = list[i];
  if (Wizard().SpConnKind != kConnDialUp) return (entry.type & kHighSpeedTypes) != 0;
  if ((entry.type & kTypeModem) == 0) return false;
  for (size_t j = 0; j < list.size(); ++j) {
    if (j != i && DeviceText(list[j]) == DeviceText(entry) && list[j].type != entry.type) return false;
  }
  return true;
}

void ChooseHardware(int entry) {
  NetCnfManager& m = NetManager();
  if (entry < 0 || entry >= static_cast<int>(m.hw_list.size())) return;
  NetSelectDevice(DeviceText(m.hw_list[static_cast<size_t>(entry)]), entry);
  MenuGoto(Wizard().SpConnKind == kConnDialUp ? sp::kModem : sp::kBroadband, true, true);
}

/// The broadband part of a record: the selected device and its kind.
void SetDevice(NetCnfData& data, bool copies) {
  const NetCnfManager& m = NetManager();
  data.Set(kVendor, copies ? m.dev_vendor_copy : m.dev_vendor);
  data.Set(kProduct, copies ? m.dev_product_copy : m.dev_product);
}

void SetFields(int page, std::initializer_list<std::string_view> texts) {
  int i = 0;
  for (std::string_view text : texts) SpEdit(page, i++).Value() = std::string(text);
}

void PadInto(TEdit& field, std::string_view source) {
  if (const std::string padded = SpIpPad(source); !padded.empty()) field.Value() = padded;
}

void FillAddresses(const NetCnfData& data) {
  for (int i = 0; i < kAddressFields; ++i) PadInto(SpEdit(sp::kIpAddress, i), data.Get(kAddressTexts[i]));
}

/// The focus of pages 6 and 30 for a record's kind.
void FocusAutomatic(const NetCnfData* data) {
  if (data && data->pppoe) {
    SpFocusButton(sp::kBroadband, kAutomaticButton);
    SpFocusButton(sp::kUserIdQuestion, kYesButton);
  } else if (!data || data->dhcp) {
    SpFocusButton(sp::kBroadband, kAutomaticButton);
    SpFocusButton(sp::kUserIdQuestion, kNoButton);
  } else {
    SpFocusButton(sp::kBroadband, kManualButton);
  }
}

int Group(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  return std::atoi(std::string(text.substr(at)).c_str());
}

/// The decimal number at `at`, up to its first non-digit (a group ends at its dot).
uint32_t Digits(std::string_view text, size_t at) {
  uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = value * 10 + (text[at] - '0');
  return value;
}

}  // namespace

// ---- Address texts

std::string SpIpNormalize(std::string_view source) {
  int parts[4] = {};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    parts[i] = Group(source, at);
    at = source.find('.', at);
    if (at == std::string_view::npos) break;
    ++at;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%i.%i.%i.%i", parts[0], parts[1], parts[2], parts[3]);
  return text;
}

std::string SpIpPad(std::string_view source) {
  if (source.empty()) return {};
  const std::string normal = SpIpNormalize(source);
  int parts[4] = {};
  std::sscanf(normal.c_str(), "%i.%i.%i.%i", &parts[0], &parts[1], &parts[2], &parts[3]);
  char text[32];
  std::snprintf(text, sizeof text, "%03i.%03i.%03i.%03i", parts[0], parts[1], parts[2], parts[3]);
  return text;
}

uint32_t SpIpToWord(std::string_view text) {
  // A group above 255 is taken as it stands: its high bits fall into the group before it.
  return Digits(text, 0) << 24 | Digits(text, 4) << 16 | Digits(text, 8) << 8 | Digits(text, 12);
}

bool SpIpSettingsValid(uint32_t address, uint32_t netmask, uint32_t router) {
  if (netmask == 0 || address == 0 || netmask > kLargestNetmask) return false;
  const uint32_t lowest = netmask & (~netmask + 1);
  if ((netmask | (lowest - 1)) != 0xFFFFFFFF) return false;
  return ((address ^ router) & netmask) == 0;
}

// ---- Page handlers

void SpHandlerDetect(MenuPage& page) {
  NetCnfManager& m = NetManager();
  if (page.entryState == 0) {
    NetHardwareListStart();
    page.entryState = 1;
    return;
  }
  ++page.entryState2;
  if (m.hw_state != HardwareListStep::kIdle || page.entryState2 <= kDetectMinimumFrames) return;
  if (m.hw_kind == HardwareKind::kUnknown) {
    MenuGoto(sp::kHardwareError, true, true);
    return;
  }
  host::Print("Net Device Found!!!\n");
  host::Print(m.hw_kind == HardwareKind::kUsbOnly ? "USB Device only\n" : "Network Adaptor\n");
  MenuGoto(sp::kCardRequired, true, true);
}

void SpPickConnectionType(TControl& button) {
  Wizard().SpConnKind = button.target == kConnHighSpeed ? kConnHighSpeed : kConnDialUp;
  MenuGoto(sp::kHardware, true, true);
}

void SpHandlerHardware(MenuPage& page) {
  NetCnfManager& m = NetManager();
  MenuPage& pick = SpPage(sp::kPickHardware);
  switch (page.entryState) {
    case 0:
      NetHardwareListStart();
      page.entryState = 1;
      break;
    case 1: {
      if (m.hw_state != HardwareListStep::kIdle) return;
      const NetCnfData* source = SourceRecord();
      const std::string reference =
          source ? std::string(source->Get(kVendor)) + "/" + std::string(source->Get(kProduct)) : std::string();
      int shown = 0;
      TControl* focus = nullptr;
      for (size_t i = 0; i < m.hw_list.size() && shown < kHardwareButtons; ++i) {
        if (!Listed(m.hw_list, i)) continue;
        TButton& button = SpButton(sp::kPickHardware, shown++);
        button.visible = 1;
        button.target = static_cast<int>(i) + 1;
        const std::string caption = ButtonCaption(DeviceText(m.hw_list[i]));
        button.SetText(caption);
        // The setting's device takes the focus by its caption, so a shortened caption leaves it on the first.
        if (!focus || (!reference.empty() && caption == reference)) focus = &button;
      }
      for (int i = shown; i < kHardwareButtons; ++i) {
        TButton& button = SpButton(sp::kPickHardware, i);
        button.SetText("");
        button.visible = 0;
        button.target = 0;
      }
      pick.captions[3]->visible = shown > 0;
      SpText(sp::kPickHardware, 0).SetText(shown > 0 ? "Choose the hardware for this setting." : kNoHardwareText);
      if (focus) pick.rememberedFocus = focus;
      page.entryState = shown > 0 ? 2 : 3;
      break;
    }
    case 2:
      ChooseHardware(SpButton(sp::kPickHardware, 0).target - 1);
      break;
    case 3:
      // Nothing of this kind is attached: say so, and let the user choose another kind.
      SpPage(sp::kPickHardware).backPage = sp::kConnectionType;
      MenuGoto(sp::kPickHardware, true, true);
      break;
    default:
      break;
  }
}

void SpPickHardware(TControl& button) { ChooseHardware(button.target - 1); }

void SpHandlerBroadband(MenuPage& page) {
  NetCnfManager& m = NetManager();
  NetIf& netIf = NetInterface();
  if (page.entryState > 1 || netIf.Busy()) return;
  if (page.entryState == 0) {
    netIf.GetMacAddress(m.net_ethernet_id);
    page.entryState = 1;
    return;
  }
  page.entryState = 2;
  if (netIf.Result() < 0) {
    host::Print("SpHandlerBroadband(): Error!");
    return;
  }
  const auto mac = netIf.MacAddress();
  char text[400];
  std::snprintf(text, sizeof text,
                "If you cannot connect, review the\nmanual of your network adaptor, contact\nyour ISP or call customer "
                "service.\n\nHardware MAC Address:\n%02X:%02X:%02X:%02X:%02X:%02X\n\n%s",
                mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], kExitHelp.data());
  if (Wizard().macHelp) Wizard().macHelp->SetText(text);
}

void SpCheckIpSettings(TControl*) {
  std::array<std::string_view, kAddressFields> texts;
  for (int i = 0; i < kAddressFields; ++i) texts[static_cast<size_t>(i)] = SpEdit(sp::kIpAddress, i).Value();
  // The name servers are not examined.
  const bool valid = SpIpSettingsValid(SpIpToWord(texts[0]), SpIpToWord(texts[1]), SpIpToWord(texts[2]));
  MenuGoto(valid ? sp::kTest : sp::kIpError, true, true);
}

void SpCheckPassword(TControl*) { SpCheckPasswords(sp::kAccess, sp::kTest); }

// ---- Records and pages

namespace {

/// A fixed-address setting from the address page. A secondary DNS address alone is taken as the primary one.
void CommitAddresses(NetCnfManager& m) {
  NetCnfData& last = m.last_data;
  NetDataClear(last);
  last.connection_type = m.net_type;
  last.dialing_type = -1;
  SetDevice(last, false);
  for (int i = 0; i < kAddressFields; ++i) {
    last.Set(kAddressTexts[i], SpIpNormalize(SpEdit(sp::kIpAddress, i).Value()));
  }
  if (last.Get(kDns1) == "0.0.0.0" && last.Get(kDns2) != "0.0.0.0") {
    last.Set(kDns1, std::string(last.Get(kDns2)));
    last.Set(kDns2, "0.0.0.0");
  }
}

}  // namespace

void SpCommitPage(int left, int entered) {
  WizardState& w = Wizard();
  NetCnfManager& m = NetManager();
  NetCnfData& last = m.last_data;
  switch (left) {
    case sp::kIpAddress:
      CommitAddresses(m);
      break;
    case sp::kBroadband:
      w.broadbandTest = true;
      break;
    case sp::kDhcpHost:
      NetDataClear(last);
      NetDataClear(m.temp_data);
      last.dhcp = 1;
      last.connection_type = m.net_type;
      last.dialing_type = -1;
      SetDevice(last, false);
      break;
    case sp::kDhcpHostName:
      last.Set(kHostname, SpEdit(sp::kDhcpHostName, 0).Value());
      break;
    case sp::kConfigList:
      SpPage(sp::kConnectionType).backPage = sp::kAccessData;
      break;
    case sp::kConfigName:
      SpPage(sp::kConnectionType).backPage = sp::kHaveIsp;
      break;
    case sp::kCallerNumber:
      w.testBackPage = sp::kCallerNumber;
      break;
    case sp::kLegal:
      SpFocusButton(sp::kDeleteOther, 0);
      break;
    case sp::kPopNumbers:
      w.SpPrimaryNumber = SpEdit(sp::kPopNumbers, 0).Value().substr(0, kNumberTextLength);
      w.SpSecondaryNumber = SpEdit(sp::kPopNumbers, 1).Value().substr(0, kNumberTextLength);
      w.testBackPage = sp::kPopNumbers;
      break;
    case sp::kDialOptions:
      w.SpDialPrefix = SpEdit(sp::kDialOptions, 0).Value().substr(0, kNumberTextLength);
      break;
    case sp::kAccess:
      last.Set(kAuthName, SpEdit(sp::kAccess, 0).Value());
      last.Set(kAuthKey, SpEdit(sp::kAccess, 1).Value());
      break;
    case sp::kModem:
      w.broadbandTest = false;
      break;
    case sp::kAccessData:
      w.SpSettingTested = false;
      NetDataClear(w.tested_data);
      NetDataClear(m.loaded_data);
      break;
    case sp::kAolNumbers:
      w.testBackPage = sp::kAolNumbers;
      break;
    case sp::kSaving:
    case sp::kGettingPops:
      Shell().musicEnabled = true;
      break;
    case sp::kTest:
      if (last.connection_type == kDialUpConnection) Shell().musicEnabled = true;
      break;
    default:
      break;
  }
  (void)entered;
}

void SpEnterRecordPage(int left, int entered) {
  WizardState& w = Wizard();
  NetCnfManager& m = NetManager();
  NetCnfData& last = m.last_data;
  SpFocus(entered, SpEdit(entered, 0));
  if (left == sp::kTest) return;
  SpPage(entered).backPage = left;
  NetDataClear(last);
  NetDataClear(m.temp_data);
  if (left == sp::kPppoe) {
    last.pppoe = 1;
    last.connection_type = m.net_type;
    last.dialing_type = -1;
    SetDevice(last, false);
    return;
  }
  last.aux_word = 10;
  last.connection_type = kDialUpConnection;
  SetDevice(last, true);
  last.Set(kPhone1, w.SpPrimaryNumber);
  last.Set(kPhone2, w.SpSecondaryNumber);
  if (left == sp::kAdvancedDialing) w.SpDialPrefix.clear();
  last.Set(kOutsideNumber, w.SpDialPrefix);
}

void SpFill2() {
  NetCnfManager& m = NetManager();
  if (m.cnf_on_card != 2) return;
  const NetCnfData& data = m.loaded_data;
  host::Print("SpFill2() Start\n");
  FillAddresses(data);
  SetFields(sp::kPopNumbers, {data.Get(kPhone1), data.Get(kPhone2)});
  SetFields(sp::kDialOptions, {data.Get(kOutsideNumber)});
  SetFields(sp::kAccess, {data.Get(kAuthName), data.Get(kAuthKey), data.Get(kAuthKey)});
  SetFields(sp::kCallerNumber, {kEmptyPhone});
  const std::string hostname(data.Get(kHostname));
  host::Printf("hostname = \"%s\" %d \n", hostname.c_str(), static_cast<int>(hostname.size()));
  SetFields(sp::kDhcpHostName, {hostname});
  SpFocusButton(sp::kDhcpHost, hostname.empty() ? kNoButton : kYesButton);
  host::Printf("pppoe = %d, dhcp = %d\n", data.pppoe, data.dhcp);
  FocusAutomatic(&data);
  SpFocusButton(sp::kConnectionType, data.Get(kPhone1).empty() ? kHighSpeedButton : kDialUpButton);
  SpFocusButton(sp::kAdvancedDialing, data.Get(kOutsideNumber).empty() ? kNoButton : kYesButton);
  for (int page :
       {sp::kUnformatted, sp::kDeleteSure, sp::kOwnIsp, sp::kOverwrite, sp::kAreaPrimary, sp::kAreaSecondary}) {
    SpFocusButton(page, 0);
  }
  m.cnf_on_card = 3;
  host::Print("SpFill2() End\n");
}

void SpClear() {
  WizardState& w = Wizard();
  host::Print("SpClear() Start\n");
  w.SpDialPrefix.clear();
  w.SpSecondaryNumber.clear();
  w.SpPrimaryNumber.clear();
  for (int i = 0; i < kAddressFields; ++i) SpEdit(sp::kIpAddress, i).Value() = kEmptyAddress;
  SetFields(sp::kPopNumbers, {"", ""});
  SetFields(sp::kDialOptions, {""});
  SetFields(sp::kAccess, {"", "", ""});
  SetFields(sp::kDhcpHostName, {""});
  SetFields(sp::kCallerNumber, {kEmptyPhone});
  SpClearAol();
  SpFocusButton(sp::kDhcpHost, kNoButton);
  SpFocusButton(sp::kBroadband, kAutomaticButton);
  SpFocusButton(sp::kConnectionType, kHighSpeedButton);
  SpFocusButton(sp::kAdvancedDialing, kNoButton);
  SpFocusButton(sp::kAreaPrimary, 0);
  SpFocusButton(sp::kAreaSecondary, 0);
  host::Print("SpClear() End\n");
}

void SpRefillPage(int page) {
  const NetCnfData* source = SourceRecord();
  switch (page) {
    case sp::kConnectionType:
      SpFocusButton(page, source && !source->Get(kPhone1).empty() ? kDialUpButton : kHighSpeedButton);
      break;
    case sp::kIpAddress:
      for (int i = 0; i < kAddressFields; ++i) SpEdit(page, i).Value() = kEmptyAddress;
      if (source) FillAddresses(*source);
      break;
    case sp::kBroadband:
      FocusAutomatic(source);
      break;
    case sp::kDhcpHost:
      SpFocusButton(page, SpEdit(sp::kDhcpHostName, 0).Value().empty() ? kNoButton : kYesButton);
      break;
    case sp::kAdvancedDialing:
      SpFocusButton(page, source && !source->Get(kOutsideNumber).empty() ? kYesButton : kNoButton);
      break;
    case sp::kCallerNumber:
      SetFields(page, {kEmptyPhone});
      break;
    case sp::kPopNumbers:
      SetFields(page, {"", ""});
      if (source) SetFields(page, {source->Get(kPhone1), source->Get(kPhone2)});
      break;
    case sp::kDialOptions:
      SetFields(page, {""});
      if (source) SetFields(page, {source->Get(kOutsideNumber)});
      break;
    case sp::kAccess:
      SetFields(page, {"", "", ""});
      if (source && AolCheckProfileName(source->Get(kAuthName)) != kAolNameValid) {
        SetFields(page, {source->Get(kAuthName), source->Get(kAuthKey), source->Get(kAuthKey)});
      }
      break;
    case sp::kAreaPrimary:
    case sp::kAreaSecondary:
      SpFocusButton(page, 0);
      break;
    default:
      break;
  }
}

// ---- The pages

void SpBuildConnectionPages() {
  SpMakeInfoPage(
      {sp::kSplash,
       "Splash Screen For Setup",
       {"HELP", "MAIN MENU", "", "CONTINUE"},
       0,
       "Welcome to the Network Setup.\n\nIt finds your network adaptor, sets up\nyour connection to the Internet, "
       "tests it\nand saves it on a memory card (DZ2).\n\nPress the [X] button to continue.",
       "The setup needs a network adaptor\nconnected to the console and a memory\ncard (DZ2) in MEMORY CARD slot "
       "1.\n\n\n\n\nPress the [T1] button to exit Help."},
      sp::kDetect);

  SpMake(
      {sp::kDetect, "Hardware Detection", {"", "", "", ""}, 0, "Looking for network hardware.\n\nPlease wait...", ""});
  SpOnFrame(sp::kDetect, SpHandlerDetect);

  SpMake({sp::kHardwareError,
          "Hardware Error",
          {"HELP", "MAIN MENU", "", "HELP VIDEO"},
          0,
          "No network adaptor was found.\n\nSwitch the console off, connect the\nnetwork adaptor, and start the "
          "setup\nagain.\n\nPress the [X] button to watch how\nthe adaptor is connected.",
          "The network adaptor must be fitted\nbefore the console is switched on.\n\n\n\n\n\nPress the [T1] button to "
          "exit Help."});
  SpAddDefault(0, [](TControl&) { OnHelpVideo(); });

  SpMakeChoicePage(
      {sp::kConnectionType,
       "Connection Type",
       {"HELP", "MAIN MENU", "BACK", "OK"},
       sp::kAccessData,
       "How do you connect to the Internet?",
       "Choose High Speed for a cable or DSL\nmodem on the network adaptor, or\nDial-up for a telephone line "
       "on\nthe adaptor's modem.\n\n\n\nPress the [T1] button to exit Help."},
      220,
      {{"High Speed Connection (Cable or DSL)", kConnHighSpeed, SpPickConnectionType},
       {"Dial-up Connection (Modem)", kConnDialUp, SpPickConnectionType}});

  SpMake({sp::kIpAddress,
          "IP Address",
          {"HELP", "MAIN MENU", "BACK", ""},
          sp::kBroadband,
          "Enter the addresses that your ISP gave you.",
          "Each address is four numbers from\n0 to 255. Your ISP tells you which\naddresses to use.\n\n\n\n\nPress "
          "the [T1] button to exit Help."});
  MenuBuildingPage().screen->keyboardLayout = 2;
  const char* addressLabels[] = {
      "IP Address:", "Netmask:", "Default Router Address:", "Primary DNS Address:", "Secondary DNS Address:"};
  const char* addressKeys[] = {"address", "netmask", "gateway", "dns1", "dns2"};
  for (int i = 0; i < kAddressFields; ++i) {
    SpAddField(addressLabels[i], 150 + 26 * i, 0, addressKeys[i]).SetIpMask();
  }
  MenuBuildingPage().continueTarget = SpCheckIpSettings;

  SpMakeChoicePage(
      {sp::kBroadband,
       "Broadband Setup",
       {"HELP", "MAIN MENU", "BACK", "OK"},
       sp::kConnectionType,
       "Does your ISP give out addresses\nautomatically, or did it give you\naddresses to enter?",
       "Most cable and DSL services set the\naddresses automatically. Choose\nManual Settings only when your "
       "ISP\ngave you an IP address.\n\n\n\nPress the [T1] button to exit Help."},
      250, {{"Automatic Settings", sp::kUserIdQuestion}, {"Manual Settings", sp::kIpAddress}});
  SpOnFrame(sp::kBroadband, SpHandlerBroadband);

  SpMakeChoicePage(
      {sp::kDhcpHost,
       "DHCP Host",
       {"HELP", "MAIN MENU", "BACK", "OK"},
       sp::kUserIdQuestion,
       "Did your ISP give you a host name\nfor your connection?",
       "Some cable services ask for a host\nname. Choose NO when you were not\ngiven one.\n\n\n\n\nPress the "
       "[T1] button to exit Help."},
      240, {{"NO", sp::kTest}, {"YES", sp::kDhcpHostName}});

  SpMakeFieldPage({sp::kDhcpHostName,
                   "DHCP Host 2",
                   {"HELP", "MAIN MENU", "BACK", ""},
                   sp::kDhcpHost,
                   "Enter the host name that your ISP\ngave you.",
                   "A host name holds letters, digits\nand hyphens.\n\n\n\n\n\nPress the [T1] button to exit Help."},
                  1, sp::kTest);
  SpAddField("DHCP Host Name:", 230, 0, "hostname").mask = "H";

  SpMakeChoicePage(
      {sp::kUserIdQuestion,
       "User ID/Password?",
       {"HELP", "MAIN MENU", "BACK", "OK"},
       sp::kBroadband,
       "Did your ISP give you a user ID and\npassword for your connection?",
       "A DSL service that logs in with a user\nID and password uses PPPoE. Choose\nYES for such a service.\n\n\n\n"
       "\nPress the [T1] button to exit Help."},
      240, {{"NO", sp::kDhcpHost}, {"YES", sp::kPppoe}});

  SpMake({sp::kIpError,
          "IP Error",
          {"HELP", "MAIN MENU", "BACK", ""},
          sp::kIpAddress,
          "The IP Address, Netmask, or Default\nRouter Address is invalid.",
          "The IP Address and Netmask must\nbe non-zero.\n\nThe Default Router Address must\nbe on the same subnet "
          "as the IP\nAddress.\n\nPress the [T1] button to exit Help."});

  SpMake({sp::kPickHardware,
          "Pick Hardware",
          {"HELP", "MAIN MENU", "BACK", "OK"},
          sp::kConnectionType,
          "",
          "Choose the network hardware that\nthis setting uses.\n\n\n\n\n\nPress the [T1] button to exit Help."});
  for (int i = 0; i < kHardwareButtons; ++i) SpAddButton("", 200 + 35 * i, 0, SpPickHardware).visible = 0;

  SpMakeFieldPage({sp::kAccess,
                   "Set Access Parameters",
                   {"HELP", "MAIN MENU", "BACK", ""},
                   0,
                   "Enter the user ID and password that\nyour ISP gave you.",
                   "Type the user ID and the password\nexactly as your ISP gave them, and\nthe password once more to "
                   "verify it.\n\n\n\n\nPress the [T1] button to exit Help."},
                  1, SpCheckPassword);
  SpAddField("User ID:", 184, 0, "userid");
  SpAddField("Password:", 212, 0, "password").value.password = true;
  SpAddField("Verify Password:", 240, 0, "verify").value.password = true;

  SpMake({sp::kPasswordError,
          "Password Error",
          {"", "", "BACK", ""},
          0,
          "The two passwords that you typed\ndo not match.\n\nPress the [T] button to type them again.",
          ""});

  SpMakeInfoPage(
      {sp::kPppoe,
       "PPPoE Description",
       {"HELP", "MAIN MENU", "BACK", "CONTINUE"},
       sp::kUserIdQuestion,
       "Your connection logs in with PPPoE.\n\nOn the next page, enter the user ID\nand password that your ISP "
       "gave you.\n\nPress the [X] button to continue.",
       "PPPoE is how many DSL services\nlog in. Your ISP gave you the user\nID and password.\n\n\n\n\nPress the "
       "[T1] button to exit Help."},
      sp::kAccess);

  SpMake({sp::kHardware, "Config Handler ", {"", "", "", ""}, 0, "Looking for network hardware...", ""});
  SpOnFrame(sp::kHardware, SpHandlerHardware);
}

}  // namespace konfigo
