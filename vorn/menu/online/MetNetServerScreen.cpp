/*
 * Leads the player from the location search through the list to the log-in, or out through a
 * disconnect. Most phases are a message box opened under a key of its own, and OnDialogDone picks
 * the next step from the key of the box that closed. The network's answers arrive in OnMsg, which
 * fills locations, starts the log-in or hides the box so that the sequence moves on.
 * currentLocation is the picked row, or -1 while none is picked.
 */
#include "vorn/menu/online/MetNetServerScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/lobby/InternetConnectionManager.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetNetServerScreen);

namespace {

constexpr const char* kConnectScreen = "MetNetLobrinScreen";
constexpr const char* kWelcomeScreen = "MetNetWelcomeScreen";

constexpr const char* kGetLocations = "net_get_locations";
constexpr const char* kNoLocations = "no_locations";
constexpr const char* kAskDisconnect = "vornnet_disconnect";
constexpr const char* kLoginFailure = "vornnet_connect_failure";
constexpr const char* kDisconnecting = "vornnet_disconnecting";
// OnDialogDone has no branch for this key: the box ends in one of its last two branches, told
// apart by whether there was an answer.
constexpr const char* kPicking = "net_connect1";

constexpr int kHelp = 1079;
constexpr int kServersHead = 909;
constexpr int kSearching = 908;
constexpr int kTitle = 1063;
constexpr int kLegend = 1114;
constexpr int kAskDisconnectText = 1043;
constexpr int kDisconnectingText = 1044;
constexpr int kUnavailable = 1047;
constexpr int kNameRefused = 1029;
constexpr int kLoginFailed = 1028;

/// The log-in results of the lobby.
constexpr int kLoggedIn = 0;
constexpr int kNameFiltered = 1;

constexpr int kRowSpacing = 25;
constexpr int kVisibleRows = 12;

// Kept in exitDirection from the key press until OnExitDone reads it.
enum Leave { kBack = 0, kPick = 1 };

NetManager* Net() { return TheApp().GetNetManager(); }

}  // namespace

MetNetServerScreen::MetNetServerScreen(MetRenderer* renderer, int loadZone)
    : MetQuietMovesScreen(renderer, loadZone, "sss", "metagame/_Net", "serversel") {
  helpTexts.push_back(MetGetText(kHelp));
}

MetNetServerScreen::~MetNetServerScreen() = default;

MetScreen* MetNetServerScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetServerScreen(renderer, loadZone);
}

void MetNetServerScreen::LoadView() {
  MetScreen::LoadView();
  MetUi::SetText(MetUi::FindText("sss_server_pan.txt"), MetGetText(kServersHead));
  Rnd::View* row = Rnd::View::Find("sss_line.view");
  // The list is built around this row view, and ShowList and HandleEvent use the list without a
  // null test, so a missing row ends here.
  if (!row) Fatal("%s has no row sss_line.view\n", GetPanel().c_str());
  list = std::make_unique<ScrollingList>(this, kRowSpacing, kVisibleRows, row, Rnd::Mesh::Find("sss_hilite.mesh"),
                                         Rnd::Mesh::Find("sss_up.mesh"), Rnd::Mesh::Find("sss_down.mesh"), 0);
}

bool MetNetServerScreen::SetItemText(int item, int, Rnd::Text* text, int) {
  const bool exists = item >= 0 && item < std::ssize(locations);
  MetUi::SetText(text, exists ? locations[item].name : ZuStr());
  return exists;
}

void MetNetServerScreen::OnMsg(Message& message) {
  switch (message.TypeId()) {
    case MetNetLobbyDisconnectMsg::kTypeId:
    case InternetDisconnectAttemptMsg::kTypeId:
      // Hiding the box is what carries on: OnDialogDone then runs for the box that was open. For
      // the disconnecting box that leads to the connect screen.
      HideScreen(MetName::kMsg);
      break;
    case LobbyLocationListResultMsg::kTypeId: {
      const auto& location = *message.As<LobbyLocationListResultMsg>();
      // Each message carries one location. They are kept in order of arrival, and a list row is an
      // index into this vector.
      locations.push_back({location.id, location.name});
      break;
    }
    case LobbyLocationListEndMsg::kTypeId:
      // The search box is not closed here but by Update, once the linger time has passed.
      closeTime = renderer->GetClock() + kListLinger;
      break;
    case LobbyPickLocationResultMsg::kTypeId:
      // The log-in follows whatever the pick answered.
      if (NetManager* net = Net()) net->Login();
      break;
    case LSCreateUserResultMsg::kTypeId:
      OnLoginResult(message.As<LSCreateUserResultMsg>()->code);
      break;
    default:
      break;
  }
}

void MetNetServerScreen::Enter() {
  MetMsgScreen::Open(kGetLocations, MetGetText(MetNetText::kVornNet), MetGetText(kSearching), 0, {}, this);
  // The old results and any pending close time are dropped before the new request, so that its
  // answers start from an empty list and an old timer cannot close the new box.
  locations.clear();
  closeTime = 0.0f;
  if (NetManager* net = Net()) net->RequestLocations();
  currentLocation = -1;
}

void MetNetServerScreen::Update(float now) {
  // A closeTime of 0 means that no close is pending. If the list ends at clock 1000, closeTime is
  // 1200: an update at 1199 still returns here, and one at 1200 hides the box.
  if (closeTime == 0.0f || now < closeTime) return;
  // Reset first, so that the box is hidden once and not on every later update.
  closeTime = 0.0f;
  HideScreen(MetName::kMsg);
}

// OnDialogDone calls this only when at least one location came in, so row 0 exists.
void MetNetServerScreen::ShowList() {
  list->SetCount(static_cast<int>(locations.size()));
  list->SetSelected(0);
  list->Refresh();
  MetScreenTitleScreen::SetTitle(MetGetText(kTitle));
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  ShowScreen(MetName::kHelp);
  ShowScreen(MetName::kRightGizmo);
  // The base class is called by name because this class's own Enter would start another search.
  MetScreen::Enter();
  list->AfterPanelShown();
}

void MetNetServerScreen::OnEnterDone() {
  if (!helpTexts.empty()) MetHelpScreen::ShowInfo(helpTexts.front(), renderer->GetClock());
}

void MetNetServerScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Up:
      // At the first row nothing happens, not even OnUpDown; Down does the same at the last row.
      if (list->GetSelected() > 0) {
        MetScreen::OnUpDown(event.pad);
        list->ScrollUp();
      }
      break;
    case MetMenuEventType::Down:
      // std::ssize is signed, so an empty list gives -1 here instead of a huge unsigned number.
      // With 3 locations, row 2 is the last and goes no further.
      if (list->GetSelected() < std::ssize(locations) - 1) {
        MetScreen::OnUpDown(event.pad);
        list->ScrollDown();
      }
      break;
    case MetMenuEventType::Select:
    case MetMenuEventType::Back:
      if (event.type == MetMenuEventType::Select) FocusScreen("");
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      // Must be set before Leave, because OnExitDone decides by it between the disconnect question
      // and the pick.
      exitDirection = event.type == MetMenuEventType::Select ? kPick : kBack;
      HideScreen(MetName::kTitle);
      HideScreen(MetName::kHelp);
      HideScreen(MetName::kRightGizmo);
      Leave();
      break;
    default:
      break;
  }
}

// Gives an empty name before LoadView has made the list, or when the selection lies outside the
// locations.
ZuStr MetNetServerScreen::SelectedName() const {
  const int selected = list ? list->GetSelected() : -1;
  return selected >= 0 && selected < std::ssize(locations) ? locations[selected].name : ZuStr();
}

void MetNetServerScreen::OnExitDone() {
  if (renderer->HasNetEvent()) return;
  if (exitDirection == kBack) {
    MetMsgScreen::Open(kAskDisconnect, MetGetText(MetNetText::kVornNet), MetGetText(kAskDisconnectText), 2,
                       {MetGetText(MetText::kNo), MetGetText(MetText::kYes)}, this);
    return;
  }
  currentLocation = list->GetSelected();
  MetMsgScreen::Open(kPicking, MetGetText(MetNetText::kConnecting),
                     MetUi::FormatText(MetNetText::kRequesting, SelectedName().c_str()), 0, {}, this);
  if (currentLocation < 0 || currentLocation >= std::ssize(locations)) return;
  // The answer comes back through OnMsg, which then logs in; the result of that log-in reaches
  // OnLoginResult.
  if (NetManager* net = Net()) net->PickLocation(locations[currentLocation].id);
}

void MetNetServerScreen::OnLoginResult(int result) {
  if (result == kLoggedIn) {
    // Success only closes the picking box. It has no buttons, so it ends without an answer, and
    // OnDialogDone goes on to the welcome screen.
    HideScreen(MetName::kMsg);
    return;
  }
  // A filtered name has a fixed text; every other failure code gets the text that names the
  // location.
  const ZuStr body =
      result == kNameFiltered ? MetGetText(kNameRefused) : MetUi::FormatText(kLoginFailed, SelectedName().c_str());
  MetMsgScreen::OpenOrUpdate(kLoginFailure, MetGetText(MetText::kError), body, 1, {MetGetText(MetText::kOk)}, this);
}

// The box has no button. It stays until a disconnect message reaches OnMsg, and closing it opens
// the connect screen from OnDialogDone.
void MetNetServerScreen::Disconnect() {
  if (GameManager* manager = TheApp().GetGameManager()) manager->LeaveNetwork();
  MetMsgScreen::Open(kDisconnecting, MetGetText(MetNetText::kVornNet), MetGetText(kDisconnectingText), 0, {}, this);
}

void MetNetServerScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (renderer->HasNetEvent()) return;
  if (key == kGetLocations) {
    if (!locations.empty()) {
      ShowList();
      return;
    }
    MetMsgScreen::Open(kNoLocations, MetGetText(MetText::kError), MetGetText(kUnavailable), 1,
                       {MetGetText(MetText::kContinue)}, this);
  } else if (key == kNoLocations) {
    currentLocation = -1;
    Disconnect();
  } else if (key == kAskDisconnect) {
    // Answers count in the order the buttons were given, No then Yes, so 0 stays with the list and
    // anything else disconnects.
    if (answer == 0) {
      MetUi::ShowAndFocus(*this, {kName});
      return;
    }
    currentLocation = -1;
    Disconnect();
  } else if (key == kLoginFailure) {
    Disconnect();
  } else if (key == kDisconnecting) {
    renderer->RemoveScreen(this);
    MetUi::ShowAndFocus(*this, {kConnectScreen});
  } else if (answer == MetMsgScreen::kNoAnswer) {
    renderer->RemoveScreen(this);
    // Written before the welcome screen is shown, so the name is already there when that screen
    // starts.
    if (MetSharedState* shared = MetSharedState::Get()) shared->nextScreen = kName;
    MetUi::ShowAndFocus(*this, {kWelcomeScreen});
  } else {
    renderer->RemoveScreen(this);
    MetUi::ShowAndFocus(*this, {kName});
  }
}
