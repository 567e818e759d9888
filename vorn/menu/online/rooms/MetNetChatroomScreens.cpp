/*
 * Lets the player join a listed chat room or create one of his own. Both screens leave first and
 * act in OnExitDone, according to exitDirection; the request to the lobby runs behind a message
 * box without buttons, and the lobby's answer, arriving in OnMsg, replaces that box with a result.
 * The box's key then tells the new-room screen where to go on. Both screens change the current
 * room through EnteredRoom, after the lobby has confirmed the join.
 */
#include "vorn/menu/online/rooms/MetNetChatroomScreens.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/MetNetMainScreen.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/online/rooms/MetNetChatScreens.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetNetMainChatroomsScreen);
MET_REGISTER_SCREEN(MetNetMainNewChatScreen);

namespace {

constexpr int kRoomsHead = 930;
constexpr int kVornsHead = 933;
constexpr int kRoomsHelp = 1127;
constexpr MetNetLobbyList::Layout kRoomsLayout = {.panelMesh = "nmcr_gamelist_pan.mesh",
                                                  .upArrow = "nmcr_arr_up_panlob.mesh",
                                                  .downArrow = "nmcr_arr_down_panlob.mesh",
                                                  .visibleRows = 8,
                                                  .legend = 1116};
constexpr int kSwitching = 1117;
constexpr int kSwitched = 1118;
constexpr int kSwitchFailed = 1119;
constexpr int kAskCreate = 1120;
constexpr int kCreating = 1121;
constexpr int kCreated = 1122;
constexpr int kCreateFailed = 1123;
constexpr int kNameTaken = 1124;
constexpr int kNameRefused = 1125;
constexpr int kNameCaption = 939;
constexpr int kNameInstruction = 936;
constexpr int kNameHelp = 1110;
constexpr int kAcceptLegend = 178;
constexpr int kKeyboardTitle = 935;
// The index of Yes among the button texts of the question, where No comes first.
constexpr int kAnswerYes = 1;
constexpr float kCursorBlink = 240.0f;
constexpr int kNameColumn = 0;
constexpr int kCountColumn = 1;

// May be null, so the callers test it before use.
NetManager* Net() { return TheApp().GetNetManager(); }

ZuStr CurrentRoom() {
  NetManager* net = Net();
  return net ? net->GetChatroomName() : ZuStr();
}

// Shared by both screens and shown under kSwitchKey in either case, which is why the new-room
// screen handles that key too. CurrentRoom still names the old room here, as EnteredRoom runs on
// success alone.
void SwitchFailed(const ZuStr& chosen, MetScreen* listener) {
  MetMsgScreen::OpenOrUpdate(MetNetMainChatroomsScreen::kSwitchKey, MetGetText(MetText::kError),
                             MetUi::FormatText(kSwitchFailed, chosen.c_str(), CurrentRoom().c_str()), 1,
                             {MetGetText(MetText::kContinue)}, listener);
}

/// The room is joined: its name is the current one and the lobby chat starts afresh.
void EnteredRoom(const ZuStr& name) {
  if (NetManager* net = Net()) net->SetChatroomName(name);
  MetNetChatScreen::ClearLogOf(MetScreen::FindScreen(MetNetName::kLobbyChat));
}

}  // namespace

// The chat room list

MetNetMainChatroomsScreen::MetNetMainChatroomsScreen(MetRenderer* renderer, int loadZone)
    : MetNetLobbyList(renderer, loadZone, "nmcr", "net_main_chatrooms", kRoomsLayout) {}

MetScreen* MetNetMainChatroomsScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetMainChatroomsScreen(renderer, loadZone);
}

void MetNetMainChatroomsScreen::LoadView() {
  MetNetLobbyList::LoadView();
  MetUi::SetText(MetUi::FindText("nmcr_room_header.txt"), MetGetText(kRoomsHead));
  MetUi::SetText(MetUi::FindText("nmcr_vorns_header.txt"), MetGetText(kVornsHead));
  roomList = MakeRows();
  helpTexts = {MetGetText(kRoomsHelp)};
}

// False means there is no such row or no text to fill. The count column reads, for example, "3/16"
// for 3 members and a limit of 16.
bool MetNetMainChatroomsScreen::SetItemText(int item, int column, Rnd::Text* text, int) {
  if (item < 0 || item >= static_cast<int>(rooms.size()) || !text) return false;
  const ChatroomInfo& room = rooms[static_cast<size_t>(item)];
  if (column == kNameColumn) text->SetText(room.name);
  if (column == kCountColumn) text->SetText(MakeString("%d/%d", room.memberCount, room.sizeLimit));
  return true;
}

// Rebuilds the rows with the current room first and the others in the order of the net manager's
// list. While the list has the focus, the highlight follows the room by its id rather than by its
// row: if the highlighted room moves from row 2 to row 1, so does the highlight. A room that is
// gone, or a list without focus, gives row 0.
void MetNetMainChatroomsScreen::RefreshRooms() {
  NetManager* net = Net();
  if (!net || !roomList) return;
  const int kept = KeptItem();
  // Read before rooms is cleared, since the kept item is an index into the old list.
  const int keptId = kept >= 0 ? rooms[static_cast<size_t>(kept)].roomId : -1;
  rooms.clear();
  const ZuStr& current = net->GetChatroomName();
  for (const ChatroomInfo& room : net->GetChatroomList()) {
    if (room.name == current) {
      rooms.insert(rooms.begin(), room);
    } else {
      rooms.push_back(room);
    }
  }
  int row = 0;
  if (focusState == kFocused) {
    for (size_t i = 0; i < rooms.size(); ++i) {
      if (rooms[i].roomId == keptId) {
        row = static_cast<int>(i);
        break;
      }
    }
  }
  ShowRows(static_cast<int>(rooms.size()), row);
}

void MetNetMainChatroomsScreen::Enter() {
  exitDirection = kExitBack;
  // Runs before focusState is set to kShown. After a visit the state is kLeft, so the list opens
  // at row 0, with the current room there if it is listed.
  RefreshRooms();
  if (roomList) roomList->SetActive(false);
  // Stays on until OnExitDone turns it off.
  if (NetManager* net = Net()) net->SetChatroomListAutoRefresh(true);
  focusState = kShown;
  MetNetLobbyList::Enter();
}

void MetNetMainChatroomsScreen::OnFocus() {
  MetNetMainScreen::SetSubScreen(kName);
  MetNetLobbyList::OnFocus();
}

std::optional<int> MetNetMainChatroomsScreen::ListVersion() const {
  const NetManager* net = Net();
  return net ? std::optional<int>(net->GetChatroomListVersion()) : std::nullopt;
}

void MetNetMainChatroomsScreen::GoBack() {
  MetNetLobbyList::GoBack();
  // Set after the base call so that it has the last word: OnExitDone then opens neither the
  // new-room screen nor a join, whatever was chosen before.
  exitDirection = kExitBack;
}

void MetNetMainChatroomsScreen::OnListEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Select:
      // An empty list has nothing to join, so the screen stays as it is.
      if (rooms.empty()) break;
      MetScreen::OnSelect(event.pad);
      FocusScreen("");
      LeaveTowards(kExitJoin, {MetName::kTitle, MetName::kHelp, MetNetName::kLobby});
      break;
    case MetMenuEventType::Square:
      FocusScreen("");
      LeaveTowards(kExitCreate, {});
      // Names no further screens to leave, unlike the join above: title, help and lobby stay up
      // beside the new-room screen.
      break;
    default:
      break;
  }
}

void MetNetMainChatroomsScreen::OnExitDone() {
  focusState = kLeft;
  // Comes before the net event check, so the refresh ends even when nothing else is done here.
  if (NetManager* net = Net()) net->SetChatroomListAutoRefresh(false);
  if (renderer->HasNetEvent()) return;
  if (exitDirection == kExitCreate) {
    MetNetMainScreen::SetSubScreen(MetNetName::kNewChatroom);
    MetUi::ShowAndFocus(*this, {MetNetName::kNewChatroom});
  } else if (exitDirection == kExitJoin) {
    const int selected = Selected();
    if (selected < 0 || selected >= static_cast<int>(rooms.size())) return;
    const ChatroomInfo& room = rooms[static_cast<size_t>(selected)];
    // Kept as a member because the result handler takes nothing but a code from the lobby's
    // answer; the texts and EnteredRoom need the name then.
    chosenRoomName = room.name;
    // The wait has no button and back does not end it: only the lobby's answer replaces it.
    MetMsgScreen::Open(kSwitchKey, MetGetText(MetNetText::kVornNet),
                       MetUi::FormatText(kSwitching, chosenRoomName.c_str()), 0, {}, this);
    // Asked for after the box is open, so that the answer finds the box to update.
    if (NetManager* net = Net()) net->JoinChatroom(room.roomId);
  }
}

void MetNetMainChatroomsScreen::OnChatroomChanged(const LSChangedChatroomResultMsg& message) {
  // Here 0 means the change failed, the opposite of the code in LSCreateChatroomResultMsg.
  if (message.code == 0) {
    SwitchFailed(chosenRoomName, this);
    return;
  }
  MetMsgScreen::OpenOrUpdate(kSwitchKey, MetGetText(MetNetText::kVornNet),
                             MetUi::FormatText(kSwitched, chosenRoomName.c_str()), 1, {MetGetText(MetText::kContinue)},
                             this);
  EnteredRoom(chosenRoomName);
}

void MetNetMainChatroomsScreen::OnMsg(Message& message) {
  if (auto* changed = message.As<LSChangedChatroomResultMsg>()) OnChatroomChanged(*changed);
}

// Success and failure end alike: the screens hidden for the join come back and the list takes the
// focus.
void MetNetMainChatroomsScreen::OnDialogDone(const ZuStr&, int) {
  ShowScreen(MetName::kHelp);
  ShowScreen(MetNetName::kLobby);
  FocusScreen(kName);
}

// A new chat room

MetNetMainNewChatScreen::MetNetMainNewChatScreen(MetRenderer* renderer, int loadZone)
    : MetQuietMovesScreen(renderer, loadZone, "nmnc", "metagame/_Net", "net_main_newchat") {}

MetNetMainNewChatScreen::~MetNetMainNewChatScreen() = default;

MetScreen* MetNetMainNewChatScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetMainNewChatScreen(renderer, loadZone);
}

void MetNetMainNewChatScreen::LoadView() {
  MetScreen::LoadView();
  entry.LoadObjects();
  MetUi::SetText(MetUi::FindText("nmnc_chat_name.txt"), MetGetText(kNameCaption));
  MetUi::SetText(MetUi::FindText("nmnc_instruct.txt"), MetGetText(kNameInstruction));
  eqView = Rnd::Manager::Find<Rnd::View>("nmnc_eq.view");
  helpTexts = {MetGetText(kNameHelp)};
}

// roomName holds the name to be created and `entry` the text on display; both start empty on each
// visit.
void MetNetMainNewChatScreen::Enter() {
  MetScreen::Enter();
  roomName = "";
  entry.SetText("", 0, 1, kNameWidth, -1);
}

// A non-zero time starts the cursor blinking again after OnExitDone or the on-screen keyboard has
// stopped it.
void MetNetMainNewChatScreen::OnFocus() {
  nextBlinkTime = 1.0f;
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock());
  MetHelpScreen::SetLegend(MetGetText(kAcceptLegend));
}

void MetNetMainNewChatScreen::Update(float now) {
  if (eqView) eqView->SetFrame(now);
  if (nextBlinkTime != 0.0f && nextBlinkTime + kCursorBlink < now) {
    entry.BlinkCursor();
    nextBlinkTime = now + kCursorBlink;
  }
}

void MetNetMainNewChatScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Back:
      LeaveTowards(kExitBack, {});
      break;
    case MetMenuEventType::Select:
      if (!roomName.Empty()) ConfirmCreate();
      break;
    case MetMenuEventType::Circle: {
      // Stops the cursor while the keyboard is up; OnKeyboardDone starts it again.
      nextBlinkTime = 0.0f;
      MetKBRequest request(kName, MetGetText(kKeyboardTitle), entry.GetText(), -1, this);
      request.prompt = MetGetText(MetText::kKeyboardBlank);
      MetKeyboardScreen::Open(request);
      break;
    }
    case MetMenuEventType::Key: {
      const bool enter = entry.ApplyKey(event);
      // Copied after every key, so Select can confirm a name without Enter having been pressed.
      roomName = entry.GetText();
      if (enter && !roomName.Empty()) {
        // Empties the display alone; roomName keeps the name for the request that follows.
        entry.UpdateCursor("");
        ConfirmCreate();
      }
      break;
    }
    default:
      break;
  }
}

// Only leaves the screen and hides the ones around it. The question itself is asked in OnExitDone,
// when the exit has finished.
void MetNetMainNewChatScreen::ConfirmCreate() {
  LeaveTowards(kExitCreate, {});
  HideScreen(MetName::kTitle);
  HideScreen(MetName::kHelp);
  HideScreen(MetNetName::kLobby);
}

void MetNetMainNewChatScreen::OnKeyboardDone(const ZuStr& text) {
  if (renderer->HasNetEvent()) return;
  roomName = text;
  entry.UpdateCursor(text);
  nextBlinkTime = 1.0f;
}

void MetNetMainNewChatScreen::OnExitDone() {
  nextBlinkTime = 0.0f;
  if (renderer->HasNetEvent()) return;
  // Back, or anything else that is not a creation, leads to the room list.
  if (exitDirection != kExitCreate) {
    MetUi::ShowAndFocus(*this, {MetNetName::kChatrooms});
    return;
  }
  MetMsgScreen::Open(kCheckKey, MetGetText(MetText::kConfirm), MetGetText(kAskCreate), 2,
                     {MetGetText(MetText::kNo), MetGetText(MetText::kYes)}, this);
}

void MetNetMainNewChatScreen::ReturnToLobby(const char* focus) {
  ShowScreen(MetName::kHelp);
  ShowScreen(MetNetName::kLobby);
  FocusScreen(focus);
}

// kCheckKey serves both the question and the wait that follows a Yes. A No or a refused name
// returns to this screen for another try, while a finished creation or a failed join goes to the
// lobby with the room list as its sub-screen.
void MetNetMainNewChatScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key == kCheckKey && answer == kAnswerYes) {
    MetMsgScreen::Open(kCheckKey, MetGetText(MetNetText::kVornNet), MetGetText(kCreating), 0, {}, this);
    if (NetManager* net = Net()) net->CreateChatroom(roomName);
  } else if (key == kCheckKey || key == kFailKey) {
    ReturnToLobby(kName);
  } else if (key == kSuccessKey || key == MetNetMainChatroomsScreen::kSwitchKey) {
    // After a failed join of the new room the player is back in the lobby, in the room he was in.
    MetNetMainScreen::SetSubScreen(MetNetName::kChatrooms);
    ReturnToLobby(MetNetName::kLobby);
  }
}

// Creating takes two answers: the first gives the new room's id, which is used to join it, and the
// second reports the join. The waiting box stays up in between.
void MetNetMainNewChatScreen::OnMsg(Message& message) {
  if (auto* created = message.As<LSCreateChatroomResultMsg>()) {
    // 0 is success here; 1 is a name already taken, 2 a refused name, and other codes get the
    // general failure text.
    if (created->code == 0) {
      if (NetManager* net = Net()) net->JoinChatroom(created->roomId);
      return;
    }
    const ZuStr text = created->code == 1   ? MetUi::FormatText(kNameTaken, roomName.c_str())
                       : created->code == 2 ? MetGetText(kNameRefused)
                                            : MetGetText(kCreateFailed);
    MetMsgScreen::OpenOrUpdate(kFailKey, MetGetText(MetText::kError), text, 1, {MetGetText(MetText::kContinue)}, this);
  } else if (auto* changed = message.As<LSChangedChatroomResultMsg>()) {
    // For the join the sense is reversed, and 0 is the failure.
    if (changed->code == 0) {
      SwitchFailed(roomName, this);
      return;
    }
    MetMsgScreen::OpenOrUpdate(kSuccessKey, MetGetText(MetNetText::kVornNet), MetGetText(kCreated), 1,
                               {MetGetText(MetText::kContinue)}, this);
    EnteredRoom(roomName);
  }
}
