// The chat panels: the log fitted into six display lines, typing, the launch room's macros and colours, and the
// chat rooms of the lobby.

#include "tests/vorn/menu/online/NetRoomMenus.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/widgets/MetPanelHilighter.h"
#include "vorn/menu/online/rooms/MetNetChatScreens.h"
#include "vorn/menu/online/rooms/MetNetChatroomScreens.h"
#include "vorn/menu/online/rooms/MetNetLaunchRooms.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

// Sent as the value of a Key event to press Enter on the keyboard.
constexpr int kEnter = 10;

// Fixture for the chat panels. The tests fill a panel in two ways: they add entries to the fake
// chat's log and let a frame bring them to the display, or they call ClearLog and AddLine on the
// panel itself. Both end in the same name and message texts, one pair for each display line, and
// these are what the checks read back.
class Chat : public NetRoomMenus {
 protected:
  // The base set-up has to come first, because the parameters it leaves are read here, turned into
  // those of a net game and stored again.
  void SetUp() override {
    NetRoomMenus::SetUp();
    Game().SetGameParams(FirstNetGame(*Game().GetGameParams()));
  }
  // Shows the panel without focusing it, so a test that sends keys must focus it as well. The
  // further frame after it appears lets entries already in the log reach the texts before the
  // caller reads them.
  MetNetChatScreen* ShowLobbyChat() {
    Screen("MetLogoScreen")->ShowScreen("MetNetChatMainScreen");
    EXPECT_TRUE(FramesUntil([&] { return Shown("MetNetChatMainScreen"); }));
    Frame();
    return Screen<MetNetChatScreen>("MetNetChatMainScreen");
  }
  static std::string Text(Rnd::Text* text) { return text ? std::string(text->PreWrapText().View()) : "<none>"; }
  /// A message of words that wraps to two lines on the first display line, with a short name.
  static std::string TwoLines(const MetNetChatScreen& chat, const std::string& word) {
    const Rnd::Text* message = chat.MessageText(0);
    const std::string one = word + " ";
    const float lineWidth = message->WrapWidth();
    // Rounds down to the words that fit on one line, and the loop then writes half as many again:
    // if 10 fit, 15 are written, which is one full line and a half. At least 2 must fit, since 1 +
    // 1 / 2 is still 1 and would not wrap.
    const int perLine = static_cast<int>(lineWidth / message->TextWidth(one, static_cast<int>(one.size())));
    std::string text;
    for (int i = 0; i < perLine + perLine / 2; ++i) text += one;
    return text;
  }
};

TEST_F(Chat, TheLogIsFittedFromTheNewestEntryIntoSixLines) {
  FakeChat& log = Net().lobbyChat;
  log.log.Add("ann", -1, "hello");
  MetNetChatScreen* chat = ShowLobbyChat();
  EXPECT_EQ(log.maxLines, 6);
  EXPECT_EQ(Text(chat->NameText(0)), "ann: ");
  EXPECT_EQ(Text(chat->MessageText(0)), "hello");
  EXPECT_EQ(Text(chat->NameText(1)), "");
  // The message starts behind the name.
  EXPECT_GT(chat->MessageText(0)->LocalXfm().pos.x, chat->NameText(0)->LocalXfm().pos.x);

  log.log.Add("bob", -1, "one");
  log.log.Add("cy", -1, TwoLines(*chat, "alpha"));
  log.log.Add("di", -1, TwoLines(*chat, "bravo"));
  log.log.Add("ed", -1, TwoLines(*chat, "charlie"));
  // Nothing tells the panel about the new entries; it finds them in the log during the frame.
  Frame();
  // The line numbers below hold only if each sample takes exactly two lines, so the test stops
  // here when it does not.
  ASSERT_EQ(chat->MessageText(0)->NumLines(), 2) << "the sample text wraps once";
  EXPECT_EQ(Text(chat->NameText(0)), "cy: ");
  EXPECT_EQ(Text(chat->NameText(1)), "");
  EXPECT_EQ(Text(chat->NameText(2)), "di: ");
  EXPECT_EQ(Text(chat->NameText(4)), "ed: ");
  EXPECT_EQ(Text(chat->MessageText(5)), "");

  // An entry without a name starts where the line's name starts; the oldest that no longer fits goes.
  log.log.Add("", -1, "notice");
  Frame();
  EXPECT_EQ(Text(chat->NameText(0)), "di: ");
  EXPECT_EQ(Text(chat->MessageText(4)), "notice");
  EXPECT_FLOAT_EQ(chat->MessageText(4)->LocalXfm().pos.x, chat->NameText(4)->LocalXfm().pos.x);
  EXPECT_EQ(Text(chat->MessageText(5)), "");
}

TEST_F(Chat, AnEntryStartsBehindItsNameAndOneThatWrapsEmptiesTheLineBelow) {
  MetNetChatScreen* chat = ShowLobbyChat();
  chat->ClearLog();
  chat->AddLine("cy", TwoLines(*chat, "alpha"), -1);
  chat->AddLine("di", "short", -1);
  chat->AddLine("", "notice", -1);
  EXPECT_EQ(Text(chat->NameText(0)), "cy: ");
  ASSERT_EQ(chat->MessageText(0)->NumLines(), 2) << "the sample text wraps once";
  EXPECT_GT(chat->MessageText(0)->LocalXfm().pos.x, chat->NameText(0)->LocalXfm().pos.x);
  EXPECT_EQ(Text(chat->NameText(1)), "");
  EXPECT_EQ(Text(chat->MessageText(1)), "");
  EXPECT_EQ(Text(chat->NameText(2)), "di: ");
  EXPECT_EQ(Text(chat->MessageText(2)), "short");
  // Without a name the text starts where the line's name starts.
  EXPECT_EQ(Text(chat->NameText(3)), "");
  EXPECT_EQ(Text(chat->MessageText(3)), "notice");
  EXPECT_FLOAT_EQ(chat->MessageText(3)->LocalXfm().pos.x, chat->NameText(3)->LocalXfm().pos.x);
}

TEST_F(Chat, ATypedLineWrapsAsItWillInTheLogUnderTheLocalName) {
  // The entry is measured with the local name and ": " before it, even a name that is empty.
  for (const char* name : {"annabel", ""}) {
    // Emptying the list first leaves the persona added below as the only one, so the second pass
    // is not measured with "annabel".
    Game().ClearPersonas();
    MetPersonaData persona;
    persona.SetUsername(name);
    Game().AddPersona(persona);
    MetNetChatScreen* chat = ShowLobbyChat();
    const Rnd::Text* first = chat->NameText(0);
    const std::string prefix = std::string(name) + ": ";
    // The expected width is what the name's wrap width leaves after the prefix, cut to a whole
    // number. For the empty name the prefix is still ": ", so the entry is narrower than the full
    // line.
    EXPECT_EQ(chat->EntryWidth(),
              static_cast<int>(first->WrapWidth() - first->TextWidth(prefix, static_cast<int>(prefix.size()))))
        << name;
  }
}

// Both players have the same name, so only the number given with the line can tell them apart: 5
// belongs to the player in place 1. No player has the number 3, so the stranger's line gets the
// default colours.
TEST_F(Chat, ALaunchRoomLineTakesTheColourOfThePlayerWhoWroteIt) {
  Net().SetPlayer(0, "twin", 2, 0);
  Net().SetPlayer(1, "twin", 2, 5);
  ASSERT_TRUE(Open("MetNetLaunchHostScreen"));
  auto* chat = Screen<MetNetChatScreen>("MetNetChatLaunchScreen");
  chat->ClearLog();
  chat->AddLine("twin", "from the second", 5);
  chat->AddLine("stranger", "who?", 3);
  MetRgba purple;
  // The colour goes by the player's place, 1, and not by the number 5 that identified the writer.
  MetGetPlayerColor(purple, 1);
  EXPECT_FLOAT_EQ(chat->NameText(0)->Color().x, purple.r);
  EXPECT_FLOAT_EQ(chat->NameText(0)->Color().z, purple.b);
  EXPECT_FLOAT_EQ(chat->NameText(1)->Color().x, 0.2f);
  EXPECT_FLOAT_EQ(chat->MessageText(1)->Color().x, 0.6f);
}

TEST_F(Chat, ALineTypedOnTheKeyboardIsSentOnceAndAnEmptyOneNever) {
  ShowLobbyChat();
  Screen("MetLogoScreen")->FocusScreen("MetNetChatMainScreen");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetChatMainScreen"); }));
  // This first Enter comes while the entry is empty. The check after the second one expects a
  // single sent line, so it also proves that this one sent nothing.
  Send(MetMenuEventType::Key, kEnter);
  TypeText("hi there");
  Send(MetMenuEventType::Key, kEnter);
  EXPECT_EQ(Net().lobbyChat.sent, std::vector<std::string>{"hi there"});
  auto* chat = Screen<MetNetChatScreen>("MetNetChatMainScreen");
  EXPECT_EQ(chat->EntryText(), "");
  EXPECT_EQ(chat->LastEntered(), "hi there");
  // LastEntered still holds "hi there" at this point, but Enter sends the entry text, which is
  // empty, and not the last line again.
  Send(MetMenuEventType::Key, kEnter);
  EXPECT_EQ(Net().lobbyChat.sent.size(), 1u);
}

TEST_F(Chat, TheLaunchRoomChatPicksMacrosAndSendsThem) {
  Net().host = true;
  ASSERT_TRUE(Open("MetNetLaunchHostScreen"));
  auto* chat = Screen<MetNetChatLaunchScreen>("MetNetChatLaunchScreen");
  const std::vector<ZuStr>& macros = MetKeyboardScreen::GetMacroTable();
  ASSERT_EQ(macros.size(), 12u);
  // The index wraps at both ends of the twelve macros: left from the first gives 11, shown as F12,
  // and right from there returns to F1. Each pick replaces the entry text instead of adding to it.
  Send(MetMenuEventType::Stick2Left);
  EXPECT_EQ(chat->MacroIndex(), 11);
  EXPECT_EQ(TextOf("ncc_F12.txt"), "F12");
  EXPECT_EQ(chat->EntryText(), macros[11]);
  Send(MetMenuEventType::Stick2Right);
  EXPECT_EQ(TextOf("ncc_F12.txt"), "F1");
  // The function keys count up from 401, so 405 picks index 4 and 407 further down picks index 6.
  // 413 would be index 12, one past the table, and leaves the entry as it was.
  Send(MetMenuEventType::Key, 405);
  EXPECT_EQ(chat->MacroIndex(), 4);
  EXPECT_EQ(chat->EntryText(), macros[4]);
  Send(MetMenuEventType::Key, 413);
  EXPECT_EQ(chat->EntryText(), macros[4]);
  Send(MetMenuEventType::R3);
  EXPECT_EQ(Net().gameChat.sent, std::vector<std::string>{std::string(macros[4].View())});
  EXPECT_EQ(chat->EntryText(), "");
  // The first R3 emptied the entry, so a second one has nothing to send.
  Send(MetMenuEventType::R3);
  EXPECT_EQ(Net().gameChat.sent.size(), 1u);
  // Back empties the entry line.
  Send(MetMenuEventType::Key, 'q');
  Send(MetMenuEventType::Back);
  EXPECT_EQ(chat->EntryText(), "");
  // Macros that the settings brought from the memory card are the ones picked.
  GlobalSettings::Get()->chatMacros[6] = "see you in the lobby";
  Send(MetMenuEventType::Key, 407);
  EXPECT_EQ(chat->EntryText(), "see you in the lobby");
}

TEST_F(Chat, TheLaunchClosesAnOpenKeyboardBeforeTheRoomHearsOfIt) {
  Net().host = true;
  ASSERT_TRUE(Open("MetNetLaunchHostScreen"));
  Send(MetMenuEventType::Circle);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetKeyboardScreen"); }));
  auto* chat = Screen<MetNetChatScreen>("MetNetChatLaunchScreen");
  EXPECT_EQ(chat->GetEntryState(), MetNetChatScreen::kKeyboardOpen);
  // Delivered while the keyboard still covers the room. Both must be on their way out afterwards;
  // the keyboard may already be gone, so either state is accepted for it.
  Deliver(MetStartNetLaunchMsg());
  EXPECT_TRUE(Screen("MetKeyboardScreen")->IsLeaving() || !Shown("MetKeyboardScreen"));
  EXPECT_TRUE(Screen("MetNetLaunchHostScreen")->IsLeaving());
}

}  // namespace
}  // namespace test
