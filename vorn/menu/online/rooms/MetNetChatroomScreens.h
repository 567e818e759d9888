#pragma once

#include <vector>

#include "vorn/menu/framework/MetKBUserUtil.h"
#include "vorn/menu/online/MetNetLobbyList.h"
#include "vorn/net/lobby/LobbyMsgs.h"

namespace Rnd {
class View;
}

/// The lobby's chat rooms with their user counts, the current room first, beside the lobby main screen. The player
/// scrolls them, joins one, asks for a fresh list or goes on to create a room; chat typing still goes to the lobby
/// chat.
class MetNetMainChatroomsScreen : public MetNetLobbyList {
 public:
  static constexpr const char* kName = "MetNetMainChatroomsScreen";
  static constexpr const char* kSwitchKey = "switch_chat";
  enum Exit { kExitBack = 0, kExitCreate = 1, kExitJoin = 2 };

  MetNetMainChatroomsScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void OnMsg(Message& message) override;
  void Enter() override;
  void OnFocus() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void OnSelect(int) override {}
  void OnExitDone() override;
  void LoadView() override;

  bool SetItemText(int item, int column, Rnd::Text* text, int listId) override;
  bool SetItemMesh(int, int, Rnd::Mesh*, int) override { return true; }

  /// Copies the lobby's rooms, the current one first, keeping the selected room while the list has the focus.
  void RefreshRooms();
  void RebuildList() override { RefreshRooms(); }
  void GoBack() override;
  void OnChatroomChanged(const LSChangedChatroomResultMsg& message);

  const std::vector<ChatroomInfo>& Rooms() const { return rooms; }

 protected:
  const char* Name() const override { return kName; }
  int ItemCount() const override { return static_cast<int>(rooms.size()); }
  std::optional<int> ListVersion() const override;
  ScrollingList* Rows() const override { return roomList.get(); }
  int& ShownChangeCount() override { return roomsChangeCount; }
  /// Select joins the highlighted room and Square goes on to create one.
  void OnListEvent(const MetMenuEvent& event) override;

 private:
  int roomsChangeCount = 0;
  std::vector<ChatroomInfo> rooms;
  std::unique_ptr<ScrollingList> roomList;
  ZuStr chosenRoomName;
};

/// The entry of a new chat room's name, its confirmation, its creation through the lobby and the move into it.
class MetNetMainNewChatScreen : public MetQuietMovesScreen {
 public:
  static constexpr const char* kName = "MetNetMainNewChatScreen";
  static constexpr const char* kCheckKey = "create_chat_check";
  static constexpr const char* kFailKey = "create_chat_fail";
  static constexpr const char* kSuccessKey = "create_chat_success";
  static constexpr int kNameWidth = 180;
  enum Exit { kExitBack = 0, kExitCreate = 1 };

  MetNetMainNewChatScreen(MetRenderer* renderer, int loadZone);
  ~MetNetMainNewChatScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void OnMsg(Message& message) override;
  void Enter() override;
  void OnFocus() override;
  void OnKeyboardDone(const ZuStr& text) override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void Update(float now) override;
  void OnExitDone() override;
  void LoadView() override;

  void ConfirmCreate();

  const ZuStr& RoomName() const { return roomName; }

 private:
  void ReturnToLobby(const char* focus);

  Rnd::View* eqView = nullptr;
  ZuStr roomName;
  float nextBlinkTime = 0.0f;
  MetKBUserUtil entry{"nmnc"};
};
