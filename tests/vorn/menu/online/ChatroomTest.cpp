// The lobby's chat rooms: the list with the current room first, joining a room, and creating one.

#include "tests/vorn/menu/ScreenTest.h"
#include "tests/vorn/menu/online/NetRoomMenus.h"
#include "vorn/menu/online/rooms/MetNetChatroomScreens.h"
#include "vorn/net/lobby/LobbyMsgs.h"

namespace test {
namespace {

// Passed as the value of the events that confirm a new room's name.
constexpr int kEnter = 10;

// Fixture for a lobby with three rooms, each given as id, name, people inside and capacity. The
// player is in "Alpha", which is second in the lobby's own list, so a panel that merely copied the
// list would show "Lobby" first.
class Chatrooms : public NetRoomMenus {
 protected:
  void SetUp() override {
    NetRoomMenus::SetUp();
    Net().rooms = {{1, "Lobby", 3, 32}, {2, "Alpha", 1, 32}, {3, "Beta", 0, 8}};
    Net().roomName = "Alpha";
  }
  void OpenRooms() {
    ASSERT_TRUE(Open("MetNetMainChatroomsScreen"));
    rooms = Screen<MetNetMainChatroomsScreen>("MetNetMainChatroomsScreen");
    Frame();
  }
  // Raising the version is what marks the list as changed, even if its contents are the same. The
  // list is taken by value, so a test can pass Net().rooms itself and have it published again.
  void PublishRooms(ChatroomList list) {
    Net().rooms = std::move(list);
    ++Net().roomsVersion;
    Frame();
  }

  MetNetMainChatroomsScreen* rooms = nullptr;
};

// The panel shows Alpha, Lobby, Beta, and two steps down select Beta. The selection is tied to the
// room's id, so it stays on Beta when the list is reordered, and it falls back to the first row
// once Beta is gone.
TEST_F(Chatrooms, TheCurrentRoomComesFirstAndTheSelectionFollowsItsRoom) {
  OpenRooms();
  EXPECT_TRUE(Net().roomPolling);
  EXPECT_EQ(TextOf("v_00_nmcr_name.txt"), "Alpha");
  EXPECT_EQ(TextOf("v_00_nmcr_count.txt"), "1/32");
  EXPECT_EQ(TextOf("v_02_nmcr_count.txt"), "0/8");
  Send(MetMenuEventType::Down);
  Send(MetMenuEventType::Down);
  ASSERT_EQ(rooms->Selected(), 2);
  PublishRooms({{3, "Beta", 2, 8}, {2, "Alpha", 1, 32}, {1, "Lobby", 3, 32}});
  // Compares the id and not the row, because Beta may move to another row when the lobby sends a
  // new order.
  EXPECT_EQ(rooms->Rooms()[static_cast<size_t>(rooms->Selected())].roomId, 3);
  PublishRooms({{2, "Alpha", 1, 32}, {1, "Lobby", 3, 32}});
  EXPECT_EQ(rooms->Selected(), 0);
  // Refresh asks the lobby and blinks the panel until the list changes.
  Send(MetMenuEventType::L1);
  EXPECT_EQ(Net().refreshes, 1);
  EXPECT_TRUE(rooms->IsBlinking());
  // The same rooms under a new version are enough to end the blinking.
  PublishRooms(Net().rooms);
  EXPECT_FALSE(rooms->IsBlinking());
}

TEST_F(Chatrooms, OnlyAMoveOfTheHighlightSounds) {
  OpenRooms();
  // Created after the panel has opened, so the sounds of opening it are not counted.
  HeardEffects sounds;
  for (const MetMenuEventType type : {MetMenuEventType::Up, MetMenuEventType::Left, MetMenuEventType::Right})
    Send(type);
  EXPECT_TRUE(sounds.Take().empty()) << "up on the first room, left and right";
  // With three rooms, two steps reach the last one and each makes a sound; the third step has
  // nowhere to go and stays silent.
  Send(MetMenuEventType::Down);
  Send(MetMenuEventType::Down);
  EXPECT_THAT(sounds.Take(), testing::ElementsAre(HeardEffects::kHigh, HeardEffects::kHigh));
  Send(MetMenuEventType::Down);
  EXPECT_TRUE(sounds.Take().empty()) << "down on the last room";
  PublishRooms({});
  Send(MetMenuEventType::Down);
  EXPECT_TRUE(sounds.Take().empty()) << "down in an empty list";
}

TEST_F(Chatrooms, JoiningARoomSaysHowItWent) {
  for (const int joined : {1, 0}) {
    // The pass with a successful join leaves the player in "Lobby", so the room is put back for
    // the refused one.
    Net().roomName = "Alpha";
    Net().joined.clear();
    OpenRooms();
    // Alpha is on the first row, so one step down selects Lobby, whose id is 1.
    Send(MetMenuEventType::Down);
    Send(MetMenuEventType::Select);
    ASSERT_TRUE(BoxOpens("switch_chat"));
    EXPECT_EQ(BoxText(), "Attempting to switch to chatroom Lobby.");
    // Only the lobby's answer ends the wait.
    Tap(MetJoy::kTriangle);
    Frames(30);
    ASSERT_TRUE(BoxUp("switch_chat"));
    // The request went out once, and the list is no longer polled while the answer is awaited.
    EXPECT_EQ(Net().joined, std::vector<int>{1});
    EXPECT_FALSE(Net().roomPolling);
    Deliver(LSChangedChatroomResultMsg(joined));
    EXPECT_EQ(BoxText(), joined ? "You have joined chatroom Lobby successfully."
                                : "You were unable to join chatroom Lobby. You will remain in chatroom Alpha.");
    EXPECT_EQ(Net().roomName, joined ? "Lobby" : "Alpha");
    Tap(MetJoy::kCross);
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainChatroomsScreen"); })) << joined;
    // Leaves the panel so that the next pass can open it afresh.
    Send(MetMenuEventType::Back);
    Frames(30);
  }
}

TEST_F(Chatrooms, ANewRoomIsConfirmedCreatedAndJoinedOrTheRefusalExplained) {
  struct Case {
    int code;
    const char* text;
    const char* next;
  };
  // The successful case has to be last: the refusals return to the name entry, where the next pass
  // types again, while success leaves for the lobby.
  const Case cases[] = {
      {1, "Chatroom Zed already exists.  Please try a different name.", "MetNetMainNewChatScreen"},
      {2, "This chatroom name is not allowed online.  Please try a different name.", "MetNetMainNewChatScreen"},
      {3, "Unable to create new chatroom.", "MetNetMainNewChatScreen"},
      {0, "New chatroom was created successfully!", "MetNetMainScreen"},
  };
  OpenRooms();
  Send(MetMenuEventType::Square);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainNewChatScreen"); }));
  auto* newChat = Screen<MetNetMainNewChatScreen>("MetNetMainNewChatScreen");
  // An empty name cannot be confirmed.
  Send(MetMenuEventType::Select);
  Frames(30);
  ASSERT_TRUE(Focused("MetNetMainNewChatScreen"));
  for (const Case& c : cases) {
    TypeText("Zed");
    Net().created.clear();
    Net().joined.clear();
    // The first case confirms the name with Enter and the others with Select, so both ways are
    // covered.
    Send(c.code == 1 ? MetMenuEventType::Key : MetMenuEventType::Select, kEnter);
    ASSERT_TRUE(BoxOpens("create_chat_check")) << c.code;
    Tap(MetJoy::kRight);
    Tap(MetJoy::kCross);
    // The question and the wait use the same box, so its name alone would match before the answer
    // is taken; the text shows that the request is under way.
    ASSERT_TRUE(FramesUntil([&] { return BoxUp("create_chat_check") && BoxText() == "Creating new chatroom."; }));
    EXPECT_EQ(Net().created, std::vector<std::string>{"Zed"});
    Deliver(LSCreateChatroomResultMsg(c.code, c.code == 0 ? 9 : -1));
    // Creating a room does not enter it. The id from the lobby's answer, 9, is used to join, and
    // the success text appears only after that second answer. A refusal carries -1 and no join
    // follows.
    if (c.code == 0) {
      EXPECT_EQ(Net().joined, std::vector<int>{9});
      Deliver(LSChangedChatroomResultMsg(1));
    }
    EXPECT_EQ(BoxText(), c.text);
    Tap(MetJoy::kCross);
    ASSERT_TRUE(FramesUntil([&] { return Focused(c.next); })) << c.code;
    if (c.code == 0) continue;
    // The lobby shows the entry again, and it starts empty: the name is typed afresh.
    EXPECT_EQ(newChat->RoomName(), "") << c.code;
    // An empty name cannot be confirmed, so staying on this screen shows that the refused name is
    // really gone.
    Send(MetMenuEventType::Select);
    Frames(30);
    EXPECT_TRUE(Focused("MetNetMainNewChatScreen")) << c.code;
  }
  EXPECT_EQ(Net().roomName, "Zed");
}

// The room is created but joining it fails. The outcome then appears in the box for switching
// rooms, names the room the player stays in, and closing it leads to the lobby and not back to the
// name entry.
TEST_F(Chatrooms, AFailedJoinOfTheNewRoomReturnsToTheLobby) {
  OpenRooms();
  Send(MetMenuEventType::Square);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainNewChatScreen"); }));
  TypeText("Zed");
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(BoxOpens("create_chat_check"));
  Tap(MetJoy::kRight);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return BoxUp("create_chat_check") && BoxText() == "Creating new chatroom."; }));
  Tap(MetJoy::kTriangle);
  Frames(30);
  ASSERT_TRUE(BoxUp("create_chat_check")) << "back does not end the wait for the lobby";
  Deliver(LSCreateChatroomResultMsg(0, 9));
  Deliver(LSChangedChatroomResultMsg(0));
  ASSERT_TRUE(BoxOpens("switch_chat"));
  EXPECT_EQ(BoxText(), "You were unable to join chatroom Zed. You will remain in chatroom Alpha.");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  EXPECT_EQ(Net().roomName, "Alpha");
}

}  // namespace
}  // namespace test
