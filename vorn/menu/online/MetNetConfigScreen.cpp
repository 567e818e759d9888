/*
 * Lets the player step through the stored network combinations and connect with one of them.
 * Entering reads the count and the default from the connection manager; confirming leaves the
 * screen, and the connection starts only when the exit is done. Load, connect and disconnect
 * results arrive as messages that close the current box or turn it into an error box. The key and
 * answer of the closed box then choose the next step, so a failed connection leads through a new
 * load of the combinations back to this screen.
 */
#include "vorn/menu/online/MetNetConfigScreen.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/lobby/InternetConnectionManager.h"

MET_REGISTER_SCREEN(MetNetConfigScreen);

namespace {

constexpr const char* kConnectScreen = "MetNetLobrinScreen";

// OnDialogDone tests the other four keys by name; this one falls through to its last two branches.
constexpr const char* kConnecting = "net_connect2";
constexpr const char* kConnectFailure = "net_connect_failure";
constexpr const char* kLoadCombos = "net_load_combos";
constexpr const char* kNoCombos = "combo_load_failure";
constexpr const char* kDisconnecting = "net_disconnecting";

constexpr int kHelp = 1078;
constexpr int kNetworkHead = 904;
constexpr int kConfigHead = 905;
constexpr int kHardwareHead = 906;
constexpr int kConnectionHead = 907;
constexpr int kTitle = 1062;
constexpr int kLegend = 178;
constexpr int kConnectingText = 1025;
constexpr int kLoadingText = 1024;
constexpr int kNoCombosText = 1031;
constexpr int kDisconnectingText = 1046;

// Given to LeaveTowards and read back as exitDirection in OnExitDone, where any value but kBack
// connects.
enum Leave { kBack = 0, kConnect = 2 };

// May be null; the screen then works with no combinations and blank values.
InternetConnectionManager* Internet() { return InternetConnectionManager::Instance(); }

}  // namespace

MetNetConfigScreen::MetNetConfigScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "ncfg", "metagame/_Net", "net_config") {
  helpTexts.push_back(MetGetText(kHelp));
}

MetScreen* MetNetConfigScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetConfigScreen(renderer, loadZone);
}

void MetNetConfigScreen::LoadView() {
  MetScreen::LoadView();
  configText = MetUi::FindText("ncfg_config_val.txt");
  hardwareText = MetUi::FindText("ncfg_hard_val.txt");
  connectionText = MetUi::FindText("ncfg_conn_val.txt");
  MetUi::SetText(MetUi::FindText("ncfg_netpan.txt"), MetGetText(kNetworkHead));
  MetUi::SetText(MetUi::FindText("ncfg_config_head.txt"), MetGetText(kConfigHead));
  MetUi::SetText(MetUi::FindText("ncfg_hard_head.txt"), MetGetText(kHardwareHead));
  MetUi::SetText(MetUi::FindText("ncfg_conn_head.txt"), MetGetText(kConnectionHead));
}

// The cast drops every message that is not about the connection, and the type id then picks the
// handler. The handlers share the base type because they need only its success flag, code and
// text.
void MetNetConfigScreen::OnMsg(Message& message) {
  const auto* internet = dynamic_cast<const InternetMsg*>(&message);
  if (!internet) return;
  switch (message.TypeId()) {
    case InternetCombinationLoadMsg::kTypeId:
      OnCombinationsLoaded(*internet);
      break;
    case InternetConnectAttemptMsg::kTypeId:
      OnConnectAttempt(*internet);
      break;
    case InternetDisconnectAttemptMsg::kTypeId:
      OnInternetDisconnect(*internet);
      break;
    default:
      break;
  }
}

void MetNetConfigScreen::Enter() {
  InternetConnectionManager* internet = Internet();
  // Without a manager the count is 0 and the selection -1, and Left and Right change nothing.
  count = internet ? internet->GetNumCombinations() : 0;
  selected = internet ? internet->GetDefaultCombination() : -1;
  MetScreenTitleScreen::SetTitle(MetGetText(kTitle));
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  ShowConfiguration(selected);
  ShowScreen(MetName::kHelp);
  MetScreen::Enter();
}

void MetNetConfigScreen::ShowConfiguration(int index) {
  // The strings start empty, so without a manager the three fields are blanked and do not keep old
  // values.
  ZuStr name, hardware, connection;
  if (InternetConnectionManager* internet = Internet()) internet->GetCombination(index, name, hardware, connection);
  MetUi::SetText(configText, name);
  MetUi::SetText(hardwareText, hardware);
  MetUi::SetText(connectionText, connection);
}

void MetNetConfigScreen::OnEnterDone() {
  if (!helpTexts.empty()) MetHelpScreen::ShowInfo(helpTexts.front(), renderer->GetClock());
}

void MetNetConfigScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Left:
    case MetMenuEventType::Right:
      // The test also keeps the remainder below from dividing by zero when there are no
      // combinations.
      if (count >= 2) {
        // Left adds count - 1 in place of subtracting 1, which keeps the sum from going negative
        // at the first entry. With 3 combinations, Left from 0 gives (0 + 2) % 3 = 2, and Right
        // from 2 gives (2 + 1) % 3 = 0.
        const int step = event.type == MetMenuEventType::Left ? count - 1 : 1;
        selected = (selected + step) % count;
      }
      ShowConfiguration(selected);
      break;
    case MetMenuEventType::Select:
      FocusScreen("");
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      LeaveTowards(kConnect, {MetName::kTitle, MetName::kLeftGizmo, MetName::kHelp});
      break;
    case MetMenuEventType::Back:
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      LeaveTowards(kBack, {MetName::kTitle});
      break;
    default:
      break;
  }
}

void MetNetConfigScreen::OnExitDone() {
  if (exitDirection == kBack) {
    ShowScreen(MetName::kLeftGizmo);
    MetUi::ShowAndFocus(*this, {MetName::kLoadVorn});
    return;
  }
  // The notice opens before Connect so that the result has a box to close or to turn into an
  // error.
  MetMsgScreen::OpenNotice(kConnecting, MetGetText(MetNetText::kConnecting), MetGetText(kConnectingText), this);
  if (InternetConnectionManager* internet = Internet()) {
    // The choice is handed over first, so that Connect runs with it.
    internet->SelectCombination(selected);
    internet->Connect();
  }
}

void MetNetConfigScreen::OnConnectAttempt(const InternetMsg& message) {
  if (message.succeeded) {
    HideScreen(MetName::kMsg);
    return;
  }
  // The message's own text wins; the error code is turned into a text only when there is none.
  const ZuStr body = message.text.Empty() ? MetNetConnectErrorText(message.code) : message.text;
  MetMsgScreen::OpenOrUpdate(kConnectFailure, MetGetText(MetText::kError), body, 1, {MetGetText(MetText::kContinue)},
                             this);
}

// Closes the box whether or not the disconnect succeeded; OnDialogDone then reads the combinations
// again.
void MetNetConfigScreen::OnInternetDisconnect(const InternetMsg&) { HideScreen(MetName::kMsg); }

void MetNetConfigScreen::ReadAgain() {
  const GlobalSettings* settings = GlobalSettings::Get();
  // The slot label falls back to "1" when there are no settings or no card states.
  const ZuStr slot = settings && !settings->cardStates.empty() ? settings->cardStates.front().slotLabel : ZuStr("1");
  MetMsgScreen::Open(kLoadCombos, MetGetText(MetText::kLoading), MetUi::FormatText(kLoadingText, slot.c_str()), 0, {},
                     this);
  // The loading box is already open here, so OnCombinationsLoaded can close it or change it.
  if (GameManager* manager = TheApp().GetGameManager()) manager->LoadNetConfig();
}

void MetNetConfigScreen::OnCombinationsLoaded(const InternetMsg& message) {
  InternetConnectionManager* internet = Internet();
  if (message.succeeded) {
    count = internet ? internet->GetNumCombinations() : 0;
    // A load that succeeds but finds nothing falls through to the error box with a text of its
    // own. A count above 0 also proves that `internet` is not null for the next line.
    if (count > 0) {
      selected = internet->GetDefaultCombination();
      HideScreen(MetName::kMsg);
      return;
    }
  }
  const ZuStr body = message.succeeded ? MetGetText(kNoCombosText) : MetNetConnectErrorText(message.code);
  MetMsgScreen::OpenOrUpdate(kNoCombos, MetGetText(MetText::kError), body, 1, {MetGetText(MetText::kContinue)}, this);
}

// After a failed connection or a disconnect the combinations are loaded again, and a closed
// loading box brings this screen back. When no combinations could be had, the player returns to
// the main screen.
void MetNetConfigScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key == kConnectFailure || key == kDisconnecting) {
    ReadAgain();
  } else if (key == kNoCombos) {
    for (const char* name : {MetName::kHelp, MetName::kLeftGizmoSmall, MetName::kTopLogo, MetName::kMain})
      ShowScreen(name);
    FocusScreen(MetName::kMain);
  } else if (key == kLoadCombos) {
    // Reached after a successful load; a failed one has changed the box's key to kNoCombos.
    MetUi::ShowAndFocus(*this, {kName});
  } else if (answer == MetMsgScreen::kNoAnswer) {
    // The connecting notice closed without an answer, as OnConnectAttempt does by hiding it on
    // success, so the next screen opens.
    ShowScreen(MetName::kHelp);
    MetUi::ShowAndFocus(*this, {kConnectScreen});
  } else {
    // An answer to the connecting notice means the player gave up. The new box stays until the
    // disconnect message arrives, and its key then leads to ReadAgain.
    if (InternetConnectionManager* internet = Internet()) internet->Disconnect();
    MetMsgScreen::Open(kDisconnecting, MetGetText(MetNetText::kVornNet), MetGetText(kDisconnectingText), 0, {}, this);
  }
}
