// The connection test, where every branch of the wizard ends: bring the interface up with the setting, try a
// dial-up's secondary number when the primary fails, send the registration (or the minimal record once it has been
// sent) over the live connection, mark the card when a full registration went out, and take the interface down.

#include <array>

#include "host/card/Card.h"
#include "host/input/Pad.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/setup/registration/RpForm.h"
#include "konfigo/setup/registration/RpPages.h"
#include "konfigo/setup/registration/RpUpload.h"
#include "konfigo/setup/transport/Connections.h"
#include "konfigo/setup/transport/Transactions.h"
#include "konfigo/setup/wizard/Wizard.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/input/Keyboard.h"
#include "konfigo/shell/input/Pad.h"
#include "konfigo/shell/menu/CardCheck.h"

namespace konfigo {
namespace {

namespace card = host::card;
namespace pad = host::pad;
using host::netcnf::kPhone1;
using host::netcnf::kPhone2;

constexpr card::Slot kSlot1{0, 0};
constexpr std::string_view kDocumentPath = "/BAQZRT-52847SUD1/XML";
constexpr std::string_view kMarkerPath = "/BAQZRT-52847SUD1/BAQZRT-52847SUD1";
constexpr std::string_view kMarkerText = "Marrow Works Registered";
constexpr size_t kSentMarkerLength = 15;
constexpr int kDialCancelFrames = 900;
constexpr int kConnectFrames = 5400;
constexpr int kMaxAttempts = 2;
constexpr int kListEntries = 32;
constexpr int kBroadbandBackPage = sp::kBroadband;

constexpr std::string_view kNoCable = "Ethernet cable not connected to a network.";
constexpr std::string_view kDialingPrimary = "Dialing primary dial-up number...";
constexpr std::string_view kTryingSecondary =
    "Primary dial-up number failed to connect.\nAttempting secondary dial-up number...";

constexpr std::string_view kSentRegistration =
    "You are now connected for online console\ngaming, and your registration was sent\nto consumer services.\n\n"
    "Please do not remove the memory card\n(DZ2) while your ISP setting is being\nsaved.\n\nPress the [X] button to "
    "save.";
constexpr std::string_view kSentBounty =
    "You are now connected for online console\ngaming.\n\nPlease do not remove the memory card\n(DZ2) while your ISP "
    "setting is being\nsaved.\n\n\nPress the [X] button to save.";
constexpr std::string_view kRegistrationFailed =
    "You are online, but your registration\ncould not be sent to consumer services.\n\nPlease do not remove the "
    "memory card\n(DZ2) while your ISP setting is being\nsaved.\n\nPress the [X] button to save.";
constexpr std::string_view kBountyFailed =
    "You are online, but the connection to\nconsumer services could not be verified.\n\nPlease do not remove the "
    "memory card\n(DZ2) while your ISP setting is being\nsaved.\n\nPress the [X] button to save.";
constexpr std::string_view kSentHelp =
    "Removing the memory card (DZ2)\nwhile saving may result in data\ncorruption.\n\n\n\n\nPress the [T1] button to "
    "exit Help.";
constexpr std::string_view kFailedHelp =
    "If online games do not connect,\ncontact your ISP or call customer\nservice.\n\n\n\n\nPress the [T1] button "
    "to exit Help.";

enum Step : int {
  kReset = 0,
  kAskCard = 1,
  kCardAnswer = 2,
  kListDocument = 3,
  kDocumentAnswer = 4,
  kReadDocument = 5,
  kConnect = 6,
  kConnecting = 7,
  kSending = 8,
  kAddresses = 9,
  kDisconnect = 10,
  kOpenMarker = 11,
  kMarkerOpened = 12,
  kWriteMarker = 13,
  kMarkerWritten = 14,
  kCloseMarker = 15,
  kMarkerClosed = 16,
  kFinish = 17,
};

struct TestState {
  bool bountyOnly = true;
  int attempts = 0;
  bool connected = false;
  bool cancelled = false;
  bool deviceMissing = false;
  bool secondary = false;
  bool retryAllowed = false;
  bool addressesAsked = false;
  int marker = -1;
  card::Info info;
  std::array<card::DirectoryEntry, kListEntries> entries;
};

TestState& Test() { return host::Device<TestState>(); }

NetCnfData& Last() { return NetManager().last_data; }
bool DialUp() { return Last().connection_type == kDialUpConnection; }
TString& Progress() { return SpText(sp::kTest, 1); }
TInstruction* CancelHint() { return SpPage(sp::kTest).captions[2]; }

/// Triangle or Escape in this frame: the test reads them itself, once a frame.
bool CancelPressed() { return PadButtons(pad::kTriangle) || KbGetKey(0) == (kKeySpecial | kUsageEscape); }

void RestoreNumbers() {
  Last().Set(kPhone1, Wizard().SpPrimaryNumber);
  Last().Set(kPhone2, Wizard().SpSecondaryNumber);
}

void ShowSendResult() {
  const TestState& t = Test();
  const bool sent = NetPutStatus() == kPutSent;
  std::string_view body =
      sent ? (t.bountyOnly ? kSentBounty : kSentRegistration) : (t.bountyOnly ? kBountyFailed : kRegistrationFailed);
  SpText(sp::kSave, 0).SetText(body);
  if (TString* help = Wizard().saveHelp) help->SetText(sent ? kSentHelp : kFailedHelp);
}

/// Reads the saved document when the registration has not been sent yet.
void ReadDocument(size_t length) {
  TestState& t = Test();
  size_t marker = 0;
  if (!MCFileExists(kMarkerPath, &marker)) marker = 0;
  host::Printf("Directory file length = %d\n", static_cast<int>(marker));
  if (marker >= kSentMarkerLength) {
    t.bountyOnly = true;
    return;
  }
  if (length > kRpDocumentCapacity) return;
  host::Bytes bytes(length);
  if (!MCLoad(kDocumentPath, bytes)) return;
  RpDocument().text = std::string(host::AsText(bytes));
  t.bountyOnly = false;
}

void Finish(MenuPage&) {
  NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  const TestState& t = Test();
  if (m.connect_state != ConnectState::kIdle && m.connect_state != ConnectState::kFailed) return;
  if (t.deviceMissing) {
    MenuGoto(sp::kDeviceMissing, true, true);
  } else if (t.connected) {
    w.SpSettingTested = false;
    MenuGoto(sp::kSave, true, true);
    return;
  }
  NetDataCopy(w.tested_data, Last());
  w.SpSettingTested = true;
  if (!t.cancelled) {
    MenuGoto(sp::kTestFailed, true, true);
  } else if (DialUp()) {
    MenuGoto(w.SpAolTestFlow ? sp::kAolNumbers : sp::kAccess, true, true);
  } else {
    MenuGoto(Last().pppoe ? sp::kAccess : Last().dhcp ? sp::kDhcpHost : sp::kIpAddress, true, true);
  }
}

void StartAttempt(MenuPage& page) {
  TestState& t = Test();
  NetConnectStart(false);
  ++t.attempts;
  page.entryState2 = 0;
  t.retryAllowed = true;
  NetStartup();
  page.entryState = kConnecting;
}

void Connecting(MenuPage& page, bool cancel) {
  NetCnfManager& m = NetManager();
  TestState& t = Test();
  ++page.entryState2;
  if (m.connect_state == ConnectState::kNoDevice) {
    NetShutdown();
    t.cancelled = false;
    t.deviceMissing = true;
    page.entryState = kDisconnect;
    return;
  }
  if (DialUp() && !t.secondary) Progress().SetText(kDialingPrimary);
  if (m.connect_state == ConnectState::kStarted) {
    NetShutdown();
    if (t.bountyOnly) {
      host::Print("Sending Bounty Only\n");
      SpMakeBountyRecord();
    }
    NetPutStart();
    t.connected = true;
    t.cancelled = false;
    page.entryState = kSending;
    return;
  }
  const bool viaPpp = DialUp() || Last().pppoe;
  if ((m.connect_state == ConnectState::kFailed && viaPpp) || (!DialUp() && page.entryState2 > kConnectFrames)) {
    if (viaPpp) NetGetChapMessage();
    SpShowTestError();
    const std::string& message = NetChapState().NetChapMessage;
    if (viaPpp && (message == "AUTH Failed" || message == "DISCONNECT Auth")) t.retryAllowed = false;
    NetShutdown();
    t.cancelled = false;
    page.entryState = kDisconnect;
    return;
  }
  if (cancel && m.connect_state == ConnectState::kConnecting) {
    t.cancelled = true;
    NetShutdown();
    page.entryState = kDisconnect;
  }
}

void Disconnect(MenuPage& page) {
  WizardState& w = Wizard();
  TestState& t = Test();
  NetConnectStart(true);
  if (t.cancelled) {
    if (t.secondary) RestoreNumbers();
    page.entryState = kFinish;
  } else if (w.broadbandTest && !t.deviceMissing) {
    page.entryState = kOpenMarker;
  } else if (!t.connected && t.attempts < kMaxAttempts && !t.deviceMissing && !w.SpSecondaryNumber.empty() &&
             t.retryAllowed) {
    Last().Set(kPhone1, w.SpSecondaryNumber);
    Last().Set(kPhone2, w.SpPrimaryNumber);
    t.secondary = true;
    page.entryState2 = 0;
    Progress().SetText(kTryingSecondary);
    page.entryState = kConnect;
  } else {
    if (t.secondary) RestoreNumbers();
    page.entryState = kOpenMarker;
  }
}

}  // namespace

void SpEnterTest(int left) {
  WizardState& w = Wizard();
  if (left != sp::kTestFailed) w.SpAolTestFlow = false;
  if (left == sp::kAolNumbers) SpMakeAolRecord();
  if (DialUp()) Shell().musicEnabled = false;
  if (TInstruction* hint = CancelHint()) hint->visible = 1;
  Progress().SetText("");
  MenuSetStatusAnim(3);
}

void SpTest(MenuPage& page) {
  NetCnfManager& m = NetManager();
  TestState& t = Test();
  const bool cancel = CancelPressed();
  int result = 0;
  switch (page.entryState) {
    case kReset: {
      const card::Info info;
      t = TestState{};
      t.info = info;
      m.connect_state = ConnectState::kIdle;
      Card().port = 0;
      page.entryState = kAskCard;
      return;
    }
    case kAskCard:
      if (card::GetInfo(kSlot1, &t.info)) page.entryState = kCardAnswer;
      return;
    case kCardAnswer: {
      const auto answer = card::Poll();
      if (!answer) return;
      const bool usable = *answer >= card::kUnformatted && t.info.type == card::Type::Card && t.info.formatted;
      page.entryState = usable ? kListDocument : kConnect;
      return;
    }
    case kListDocument:
      if (card::List(kSlot1, kDocumentPath, false, t.entries)) page.entryState = kDocumentAnswer;
      return;
    case kDocumentAnswer: {
      const auto answer = card::Poll();
      if (!answer) return;
      page.entryState = *answer <= 0 ? kConnect : kReadDocument;
      return;
    }
    case kReadDocument:
      ReadDocument(t.entries[0].size);
      page.entryState2 = 0;
      page.entryState = kConnect;
      return;
    case kConnect:
      if (DialUp() && page.entryState2 < kDialCancelFrames) {
        ++page.entryState2;
        if (cancel) {
          t.cancelled = true;
          page.entryState = kFinish;
        }
        return;
      }
      // An interface that failed to go down would never come back to idle: the test fails instead of waiting.
      if (m.connect_state == ConnectState::kFailed && t.attempts > 0) {
        if (t.secondary) RestoreNumbers();
        page.entryState = kFinish;
        return;
      }
      if (m.connect_state != ConnectState::kIdle) return;
      StartAttempt(page);
      return;
    case kConnecting:
      Connecting(page, cancel);
      return;
    case kSending:
      if (!t.addressesAsked) {
        if (NetPutDone() != 1) return;
        if (TInstruction* hint = CancelHint()) hint->visible = 0;
        ShowSendResult();
        NetPutEnd();
        NetShutdown();
        if (m.net_ethernet_id < 0) {
          page.entryState = kDisconnect;
          return;
        }
        t.addressesAsked = true;
      }
      if (NetInterface().Busy()) return;
      NetQueryAddresses();
      page.entryState = kAddresses;
      return;
    case kAddresses:
      if (NetInterface().Busy()) return;
      if (Last().dhcp) {
        host::Print("DHCP\n");
        NetShowAddresses();
      }
      page.entryState = kDisconnect;
      return;
    case kDisconnect:
      Disconnect(page);
      return;
    case kOpenMarker:
      if (NetPutStatus() != kPutSent || !t.connected || t.bountyOnly) {
        page.entryState = kFinish;
        return;
      }
      if (card::Open(kSlot1, kMarkerPath, card::kRead | card::kWrite | card::kCreate)) page.entryState = kMarkerOpened;
      return;
    case kMarkerOpened: {
      const auto answer = card::Poll();
      if (!answer) return;
      if (*answer < 0) {
        host::Printf("SpTest() error: Case 12 - Can't open \"%s\" on MC, ret = %i\n", kMarkerPath.data(), *answer);
        page.entryState = kMarkerClosed;
        return;
      }
      t.marker = *answer;
      page.entryState = kWriteMarker;
      return;
    }
    case kWriteMarker:
      if (card::Write(t.marker, host::AsBytes(kMarkerText))) page.entryState = kMarkerWritten;
      return;
    case kMarkerWritten: {
      const auto answer = card::Poll();
      if (!answer) return;
      if (*answer < 0) host::Printf("SpTest() error: Case 14 ret=%d\n", *answer);
      page.entryState = kCloseMarker;
      return;
    }
    case kCloseMarker:
      if (card::Close(t.marker)) page.entryState = kMarkerClosed;
      return;
    case kMarkerClosed: {
      if (t.marker >= 0) {
        const auto answer = card::Poll();
        if (!answer) return;
        result = *answer;
        if (result < 0) host::Printf("SpTest() error: Case 16 ret=%d\n", result);
      }
      page.entryState = kFinish;
      return;
    }
    default:
      Finish(page);
      return;
  }
}

void SpShowTestError() {
  const NetCnfManager& m = NetManager();
  std::string text;
  if (DialUp()) {
    text = NetChapState().NetChapText;
  } else if (m.adaptor_flag == 1 && NetGetLinkStatus() == 0) {
    text = kNoCable;
  }
  SpText(sp::kTestFailed, 1).SetText(text.substr(0, kMaxMenuText));
  Progress().SetText("");
}

void SpMakeBountyRecord() {
  RpFormData data;
  data.version = RpGetForm().version;
  data.bounty = RpBounty{System().consoleId, "00:00:00:00:00:00", "00000", "0", Shell().version};
  RpDocument().text.clear();
  RpWriteDocument(RpDocument().text, data, false);
  RpPages().RpData = std::move(data);
}

void SpBuildTestPages() {
  SpMake({sp::kTest,
          "Testing Connection",
          {"", "", "CANCEL", ""},
          0,
          "Testing your connection.\n\nThis may take a minute or two.",
          ""});
  MenuStr("", 100, 260, Align::Left);
  // The test reads Triangle itself: it cancels only while a connection is being made, and never goes back.
  MenuBuildingPage().screen->SetAction(Action::Triangle, [](TControl&) {});
  SpOnFrame(sp::kTest, SpTest);

  SpMakeInfoPage(
      {sp::kComplete,
       "Process Complete",
       {"HELP", "", "", "OK"},
       0,
       "Your network setting is complete.\n\nPress the [X] button to continue.",
       "Your setting is saved on the memory\ncard (DZ2) in MEMORY CARD slot 1.\n\n\n\n\n\nPress the [T1] button to "
       "exit Help."},
      sp::kWelcome);

  Wizard().macHelp = SpMake(
      {sp::kTestFailed,
       "Test Failed",
       {"HELP", "MAIN MENU", "BACK", "RETEST"},
       kBroadbandBackPage,
       "Connection test failed. Press the\n[T] button to correct any information,\nor press the [X] button to retry "
       "the test.\n",
       "If you cannot connect, review the\nmanual of your network adaptor, contact\nyour ISP or call customer "
       "service.\n\n\n\n\nPress the [T1] button to exit Help."});
  MenuStr("", 100, 240, Align::Left);
  SpAddDefault(sp::kTest);

  SpMake({sp::kWelcome,
          "Welcome",
          {"HELP", "", "", "MAIN MENU"},
          0,
          "Your ISP setting is saved.\n\nYou can now play online. Press the\n[X] button to finish.",
          "The saved setting is used by every\ngame that plays online.\n\n\n\n\n\nPress the [T1] button to exit "
          "Help."});
  SpAddDefault(0, [](TControl&) { SpExitSetup(); });

  SpMakeInfoPage(
      {sp::kDeviceMissing,
       "Hardware Device Missing",
       {"HELP", "", "BACK", "RETEST"},
       sp::kHardware,
       "The network hardware of this setting\nis not attached.\n\nAttach it and press the [X] button to\nretest, "
       "or press the [T] button to\nchoose other hardware.",
       "The hardware must stay attached\nwhile the connection is tested.\n\n\n\n\n\nPress the [T1] button to exit "
       "Help."},
      sp::kTest);
}

}  // namespace konfigo
