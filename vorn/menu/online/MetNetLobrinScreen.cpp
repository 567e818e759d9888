/*
 * Takes the player into and out of the online service through a chain of message dialogs, each
 * known by a key. HandleEvent only starts the exit; OnExitDone then opens the first dialog, for
 * connecting or for disconnecting. Network messages arrive in OnMsg and mostly just hide the
 * dialog, and OnDialogDone picks the next step from the key and the answer. There, -1 is taken as
 * the end of the awaited work and 0 as the first button. The failing flag spans the steps of a
 * failed connect.
 */
#include "vorn/menu/online/MetNetLobrinScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/lobby/InternetConnectionManager.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/script/AlbumCache.h"

MET_REGISTER_SCREEN(MetNetLobrinScreen);

namespace {

constexpr const char* kServerScreen = "MetNetServerScreen";
constexpr const char* kExpansionScreen = "MetExpansionPakScreen";

constexpr const char* kConnect = "vornnet_connect";
constexpr const char* kCancel = "cancel_vornnet_request";
constexpr const char* kFailure = "vornnet_connect_failure";
constexpr const char* kFailureDns = "vornnet_connect_failure_dns";
constexpr const char* kFailureDns2 = "vornnet_connect_failure_dns_2";
constexpr const char* kAskInternet = "internet_disconnect";
constexpr const char* kInternetGoing = "internet_disconnecting";

// The play mode in which leaving the service also compares the album in use with the one in the
// settings.
constexpr int kNetworkPlay = 3;
/// The reason of a failed connect when the network check or the server's name lookup failed.
constexpr int kReasonNoInternet = 1;

constexpr int kTitle = 1064;
constexpr int kLegend = 178;
constexpr int kHelp = 1076;
constexpr int kEnter = 1049;
constexpr int kPressToConnect = 901;
constexpr int kFailed = 1033;
constexpr int kFailedNoInternet = 1034;
constexpr int kAskInternetText = 1045;
constexpr int kLeavingLobby = 1044;
constexpr int kLeavingInternet = 1046;

GameManager* Manager() { return TheApp().GetGameManager(); }

void LeaveLobby() {
  if (GameManager* manager = Manager()) manager->LeaveNetwork();
}

}  // namespace

MetNetLobrinScreen::MetNetLobrinScreen(MetRenderer* renderer, int loadZone)
    : MetQuietMovesScreen(renderer, loadZone, "nlbr", "metagame/_Net", "net_lobrin") {
  helpTexts.push_back(MetGetText(kHelp));
}

MetNetLobrinScreen::~MetNetLobrinScreen() = default;

MetScreen* MetNetLobrinScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetLobrinScreen(renderer, loadZone);
}

void MetNetLobrinScreen::LoadView() {
  MetScreen::LoadView();
  buttons = std::make_unique<MetButtonList>();
  buttons->AddButton("nlbr.but", MetGetText(kEnter));
  buttons->Select(0);
  MetUi::SetText(MetUi::FindText("nlbr_warning.txt"), MetGetText(MetNetText::kVornNet));
  MetUi::SetText(MetUi::FindText("nlbr_message.txt"), MetGetText(kPressToConnect));
}

void MetNetLobrinScreen::OnMsg(Message& message) {
  switch (message.TypeId()) {
    case MetNetLobbyDisconnectMsg::kTypeId:
      OnLobbyDisconnect();
      break;
    case InternetDisconnectAttemptMsg::kTypeId:
      OnInternetDisconnect();
      break;
    case LSConnectResultMsg::kTypeId: {
      const auto& result = *message.As<LSConnectResultMsg>();
      OnConnectResult(result.result, result.detail);
      break;
    }
    case LobbyConnectionLostMsg::kTypeId:
      OnConnectionLost();
      break;
    default:
      break;
  }
}

void MetNetLobrinScreen::Enter() {
  MetScreenTitleScreen::SetTitle(MetGetText(kTitle));
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  // A new visit starts with no failure pending, even if an earlier one ended in the middle of the
  // failure dialogs.
  failing = false;
  ShowScreen(MetName::kHelp);
  MetScreen::Enter();
}

void MetNetLobrinScreen::OnEnterDone() {
  if (!helpTexts.empty()) MetHelpScreen::ShowInfo(helpTexts.front(), renderer->GetClock());
}

// Neither branch connects or disconnects by itself. Both set the exit going, and its direction
// tells OnExitDone which dialog to open.
void MetNetLobrinScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Select:
      FocusScreen("");
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      LeaveTowards(kExitForward, {MetName::kTitle, MetName::kHelp});
      break;
    case MetMenuEventType::Back:
      LeaveBack({MetName::kHelp, MetName::kTitle});
      break;
    default:
      break;
  }
}

void MetNetLobrinScreen::OnExitDone() {
  if (exitDirection == kExitBack) {
    // No is listed first, so answer 0 means stay and 1 means disconnect.
    MetMsgScreen::Open(kAskInternet, MetGetText(MetNetText::kVornNet), MetGetText(kAskInternetText), 2,
                       {MetGetText(MetText::kNo), MetGetText(MetText::kYes)}, this);
    return;
  }
  // The notice goes up before the network manager is created, so that a connect result finds it
  // there to hide or replace. The requesting text is itself the format, so its table entry may
  // take no argument but the one string.
  MetMsgScreen::OpenNotice(kConnect, MetGetText(MetNetText::kConnecting),
                           MakeString(MetGetText(MetNetText::kRequesting).c_str(), "Lobby"), this);
  // Address and port are joined with a colon; without settings the endpoint is the bare colon.
  const GlobalSettings* settings = GlobalSettings::Get();
  const ZuStr endpoint =
      settings ? MakeString("%s:%s", settings->netIPAddress.c_str(), settings->netPort.c_str()) : ZuStr(":");
  if (GameManager* manager = Manager()) manager->CreateNetManager(endpoint);
}

// Closing the dialog is all that is needed here, because its key decides what follows. The same
// message can therefore finish a cancelled request or either kind of failed connect.
void MetNetLobrinScreen::OnLobbyDisconnect() { HideScreen(MetName::kMsg); }

void MetNetLobrinScreen::OnInternetDisconnect() { HideScreen(MetName::kMsg); }

// A nonzero result hides the connect notice, and the end of that notice leads to the server
// screen. A result of 0 splits on the reason: reason 1 waits for Continue before the lobby is
// left, while other reasons leave it at once under a notice without buttons.
void MetNetLobrinScreen::OnConnectResult(int result, int reason) {
  if (result) {
    HideScreen(MetName::kMsg);
    return;
  }
  renderer->SetScreenEntered(0);
  renderer->ClearNetEvents();
  failing = true;
  if (reason == kReasonNoInternet) {
    MetMsgScreen::OpenOrUpdate(kFailureDns, MetGetText(MetText::kError), MetGetText(kFailedNoInternet), 1,
                               {MetGetText(MetText::kContinue)}, this);
    return;
  }
  MetMsgScreen::OpenOrUpdate(kFailure, MetGetText(MetText::kError), MetGetText(kFailed), 0, {}, this);
  LeaveLobby();
}

void MetNetLobrinScreen::OnConnectionLost() {
  // Losing the connection is expected while a failed connect is being cleaned up, so the events
  // are dropped then and left alone at other times.
  if (failing) renderer->ClearNetEvents();
}

void MetNetLobrinScreen::ReturnHere() {
  ShowScreen(MetName::kHelp);
  ShowScreen(kName);
  FocusScreen(kName);
}

void MetNetLobrinScreen::DisconnectInternet() {
  if (InternetConnectionManager* internet = InternetConnectionManager::Instance()) internet->Disconnect();
  MetMsgScreen::Open(kInternetGoing, MetGetText(MetNetText::kVornNet), MetGetText(kLeavingInternet), 0, {}, this);
}

void MetNetLobrinScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key == kConnect) {
    // Here -1 means connected: the result closed the notice, not the player. Another answer
    // cancels the request, so the lobby is left and a second notice covers the wait.
    if (answer == -1) {
      if (MetSharedState* shared = MetSharedState::Get()) shared->nextScreen = kName;
      MetUi::ShowAndFocus(*this, {kServerScreen});
      return;
    }
    LeaveLobby();
    MetMsgScreen::OpenOrUpdate(kCancel, MetGetText(MetText::kError), MetGetText(kLeavingLobby), 0, {}, this);
  } else if (key == kCancel) {
    // This key is opened twice. The first notice has no button and ends with -1; it then comes
    // back with a single Continue button, whose answer 0 passes this test and reaches ReturnHere.
    if (answer == -1) {
      MetMsgScreen::OpenOrUpdate(kCancel, MetGetText(MetText::kError), MetGetText(kLeavingLobby), 1,
                                 {MetGetText(MetText::kContinue)}, this);
      return;
    }
    ReturnHere();
  } else if (key == kFailure) {
    if (answer == -1) {
      // The failure ends here and not at the Continue press: events gathered while the lobby went
      // down are cleared, and failing is reset, before the button is offered.
      renderer->ClearNetEvents();
      failing = false;
      MetMsgScreen::OpenOrUpdate(kFailure, MetGetText(MetText::kError), MetGetText(kFailed), 1,
                                 {MetGetText(MetText::kContinue)}, this);
      return;
    }
    ReturnHere();
  } else if (key == kFailureDns) {
    // Without internet the steps run in a fixed order: Continue, leave the lobby, wait under the
    // second notice, and only then take the internet connection down.
    LeaveLobby();
    MetMsgScreen::OpenOrUpdate(kFailureDns2, MetGetText(MetText::kError), MetGetText(kLeavingLobby), 0, {}, this);
  } else if (key == kFailureDns2) {
    renderer->ClearNetEvents();
    failing = false;
    DisconnectInternet();
  } else if (key == kAskInternet) {
    if (answer == 0) {
      ReturnHere();
      return;
    }
    DisconnectInternet();
  } else if (key == kInternetGoing) {
    // In play mode 3, with album 1 in the settings and AlbumNum() giving 2, the expansion screen
    // opens and this screen's name is left in nextScreen. If the numbers match, or the manager or
    // the settings are null, the main menu opens.
    const GameManager* manager = Manager();
    const GlobalSettings* settings = GlobalSettings::Get();
    if (manager && manager->GetPlayMode() == kNetworkPlay && settings &&
        AlbumCache::AlbumNum() != settings->albumNumber) {
      HideScreen(MetName::kHelp);
      if (MetSharedState* shared = MetSharedState::Get()) shared->nextScreen = kName;
      MetUi::ShowAndFocus(*this, {kExpansionScreen});
      return;
    }
    for (const char* name : {MetName::kLeftGizmoSmall, MetName::kTopLogo, MetName::kHelp, MetName::kMain})
      ShowScreen(name);
    FocusScreen(MetName::kMain);
  }
}
