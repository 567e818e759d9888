/*
 * Types on the on-screen keyboard with pad events and USB key events, and checks its text,
 * selection and modifier and what it hands to the listener. Open files a request and waits for the
 * focus, Select walks the highlight to a key, and Press sends a pad event and waits until input is
 * back. Leaving with ENTER gives the text to the listener, leaving with Back gives nothing, and
 * both return the focus to it. The help screen is up as well, because refusals are explained in
 * its info line.
 */
#include <set>

#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

using testing::ElementsAre;
using Type = MetMenuEventType;

class Keyboard : public ScreenTest {
 protected:
  void SetUp() override {
    Boot();
    keyboard = MetKeyboardScreen::Get();
    help = Screen<MetHelpScreen>(MetHelpScreen::kName);
    ASSERT_NE(keyboard, nullptr);
    help->ShowScreen(MetHelpScreen::kName);
    ASSERT_TRUE(FramesUntil([&] { return Up(help); }));
  }
  // The default limit is the largest 32-bit int, in effect none. Pad -1 leaves the keyboard
  // without an owner, so the pad 1 that Press uses by default is heard.
  void Open(const ZuStr& text, int maxChars = 2147483647, int pad = -1) {
    MetKBRequest request(kListener, "NAME", text, pad, listener);
    request.maxChars = maxChars;
    // The character limits are the point here, not the width.
    request.maxWidth = 100000;
    request.prompt = "name your remix";
    MetKeyboardScreen::Open(request);
    ASSERT_TRUE(FramesUntil([&] { return Up(keyboard) && renderer->GetFocusScreen() == keyboard; }));
    // Drops the cues of the opening, so that tests see only the sounds of their own keys.
    sounds.Take();
  }
  /// A key pressed with the pad: its blink runs, and then input is back.
  void Press(Type type, int pad = 1) {
    Send(type, pad);
    // Input is off while the key blinks, and an event sent then would be lost. The second
    // condition ends the wait when the key has closed the keyboard.
    ASSERT_TRUE(FramesUntil([&] { return renderer->GetInputEnabled() || !Up(keyboard); }));
  }
  void TypeKeys(const std::string& characters) {
    // The cast keeps characters above 127 from turning into negative key codes where char is
    // signed.
    for (const char c : characters) Send(Type::Key, 1, static_cast<unsigned char>(c));
  }
  /// Moves the selection to a key of the current panel.
  void Select(std::string_view key) {
    // Goes right through a row, then one row down, and stops as soon as the key is highlighted.
    // Both loops are bounded, so a key that is not on the panel ends at the assertion below. The
    // moves make sounds of their own, which callers clear if they check the cues.
    for (int row = 0; row < MetKeyboardScreen::kRows && keyboard->HighlightedKey() != key; ++row) {
      for (int step = 0; step < MetKeyboardScreen::kColumns && keyboard->HighlightedKey() != key; ++step)
        Press(Type::Right);
      if (keyboard->HighlightedKey() != key) Press(Type::Down);
    }
    ASSERT_EQ(keyboard->HighlightedKey(), key);
  }
  // The info line is animated in, so the text must match and the animation be over.
  bool InfoIs(const char* text) {
    return FramesUntil([&] { return help->GetInfo() == text && !help->IsAnimatingInfo(); }, 600);
  }

  MetKeyboardScreen* keyboard = nullptr;
  MetHelpScreen* help = nullptr;
};

TEST_F(Keyboard, OpensOnEnterAndHandsOverTheTextWithoutItsTrailingSpaces) {
  Open(" ab  ");
  EXPECT_STREQ(keyboard->HighlightedKey(), "ENTER");
  EXPECT_EQ(keyboard->GetModifier(), MetKeyboardScreen::kNoModifier);
  // The cursor starts behind the last of the five characters, trailing spaces included.
  EXPECT_EQ(keyboard->GetCursor(), 5);
  EXPECT_TRUE(Rnd::View::Find("keypanel_regular.view")->Rnd::Drawable::Showing());
  Send(Type::Select);
  // ENTER's blink ends before the exit does, and the keyboard takes the focus back as after any key.
  ASSERT_TRUE(FramesUntil([&] { return renderer->GetInputEnabled() || !renderer->IsVisible(keyboard); }));
  EXPECT_TRUE(keyboard->IsLeaving());
  EXPECT_EQ(renderer->GetFocusScreen(), keyboard);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(keyboard); }));
  // Only the spaces at the end are cut; the leading one is part of the text.
  EXPECT_THAT(listener->typed, ElementsAre(" ab"));
  EXPECT_EQ(listener->reshown, 1);
  EXPECT_EQ(renderer->GetFocusScreen(), listener);
}

TEST_F(Keyboard, BackHandsOverNothing) {
  Open("abc");
  TypeKeys("d");
  Send(Type::Back);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(keyboard); }));
  // Nothing is handed over, not even the text the keyboard was opened with. The listener is still
  // shown again.
  EXPECT_TRUE(listener->typed.empty());
  EXPECT_EQ(listener->reshown, 1);
  EXPECT_EQ(renderer->GetFocusScreen(), listener);
}

TEST_F(Keyboard, RefusesTheCharacterPastTheLimitWithTheErrorCue) {
  // One below the limit: the first "a" makes 32 and is taken, the second would make 33 and is
  // refused.
  Open(std::string(31, 'x').c_str(), 32);
  Select("a");
  sounds.Take();
  Press(Type::Select);
  EXPECT_EQ(keyboard->GetText().Length(), 32);
  EXPECT_THAT(sounds.Take(), ElementsAre(EffectListener::kKey1));
  Press(Type::Select);
  EXPECT_EQ(keyboard->GetText().Length(), 32);
  EXPECT_THAT(sounds.Take(), ElementsAre(EffectListener::kError));
  EXPECT_TRUE(InfoIs("text limit reached"));
  // Backspace still works, on the shortcut button too.
  Press(Type::L2);
  EXPECT_EQ(keyboard->GetText().Length(), 31);
}

TEST_F(Keyboard, TabNeedsRoomForThreeSpaces) {
  // 30 and three spaces would make 33, over the limit of 32, and no part of the tab is typed. 29
  // and three make exactly 32, which fits.
  Open(std::string(30, 'x').c_str(), 32);
  Select("TAB");
  Press(Type::Select);
  EXPECT_EQ(keyboard->GetText().Length(), 30);
  // Opening again while the keyboard is up replaces the text and the limit.
  Open(std::string(29, 'x').c_str(), 32);
  Select("TAB");
  Press(Type::Select);
  EXPECT_EQ(keyboard->GetText(), ZuStr(std::string(29, 'x') + "   "));
}

TEST_F(Keyboard, MovesCrossWideKeysWrapAndNeverReachTheMacroRow) {
  Open("");
  // From ENTER (row 3) right: across its three cells to the first cell of the row, CAPS.
  Press(Type::Right);
  EXPECT_STREQ(keyboard->HighlightedKey(), "CAPS");
  Press(Type::Up);
  Press(Type::Up);
  EXPECT_EQ(keyboard->GetRow(), 1);
  // Up from row 1 wraps to row 5 and Down from there returns to row 1, so row 0 with the macro
  // keys is skipped both ways.
  Press(Type::Up);
  EXPECT_EQ(keyboard->GetRow(), 5);
  EXPECT_STREQ(keyboard->HighlightedKey(), "SPACE");
  Press(Type::Down);
  EXPECT_EQ(keyboard->GetRow(), 1);
  EXPECT_EQ(Rnd::Button::Find("key_F1.but")->GetState(), Rnd::Button::kDisabled);
}

TEST_F(Keyboard, ShiftLatchesAndCapsGivesWayToIt) {
  Open("");
  Send(Type::L3);
  EXPECT_EQ(keyboard->GetModifier(), MetKeyboardScreen::kShift);
  Select("Q");
  Press(Type::Select);
  EXPECT_EQ(keyboard->GetText(), "Q");
  // Shift is a latch: typing a character does not release it.
  EXPECT_EQ(keyboard->GetModifier(), MetKeyboardScreen::kShift);
  EXPECT_EQ(Rnd::Button::Find("key_SHIFT.but")->GetState(), Rnd::Button::kMarked);

  Send(Type::R3);
  EXPECT_EQ(keyboard->GetModifier(), MetKeyboardScreen::kCapsLock);
  EXPECT_TRUE(Rnd::View::Find("keypanel_caps.view")->Rnd::Drawable::Showing());
  EXPECT_FALSE(Rnd::View::Find("keypanel_shift.view")->Rnd::Drawable::Showing());
  // Shift pressed during caps lock switches to shift instead of combining the two, and the CAPS
  // button loses its mark.
  Send(Type::L3);
  EXPECT_EQ(keyboard->GetModifier(), MetKeyboardScreen::kShift);
  EXPECT_EQ(Rnd::Button::Find("key_CAPS.but")->GetState(), Rnd::Button::kPlain);
}

TEST_F(Keyboard, AnOwnedKeyboardHearsOnlyItsPadButEveryUsbKey) {
  Open("", 2147483647, 2);
  // These come from pad 1 while pad 2 owns the keyboard, so they must not type anything.
  Send(Type::Select, 1);
  Send(Type::Square, 1);
  FramesFor(50);
  EXPECT_EQ(keyboard->GetText(), "");
  TypeKeys("hi");
  // This key code moves the cursor one place left: after "hi" it stands between the letters, so
  // "!" gives "h!i".
  Send(Type::Key, 1, 320);
  TypeKeys("!");
  EXPECT_EQ(keyboard->GetText(), "h!i");
  // Characters from the USB keyboard are typed without a key cue.
  EXPECT_TRUE(sounds.Take().empty());
  // This code closes the keyboard and hands the text over, as ENTER on the panel does.
  Send(Type::Key, 1, 10);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(keyboard); }));
  EXPECT_THAT(listener->typed, ElementsAre("h!i"));
}

TEST_F(Keyboard, HasAButtonForEveryKeyOfItsThreePanels) {
  // A set, because panels share keys such as ENTER; a shared button counts once among the 116.
  std::set<std::string> names;
  for (const auto panel : {MetKeyboardScreen::kNoModifier, MetKeyboardScreen::kShift, MetKeyboardScreen::kCapsLock}) {
    for (const auto& row : MetKeyboardScreen::Rows(panel)) {
      for (const char* key : row) {
        names.insert(std::string(MetKeyboardScreen::ButtonName(key).View()));
        EXPECT_NE(Rnd::Button::Find(MetKeyboardScreen::ButtonName(key)), nullptr) << key;
      }
    }
  }
  EXPECT_EQ(names.size(), 116u);
  // Characters that are easily lost in escaping or formatting must reach the button names
  // unchanged.
  EXPECT_TRUE(names.contains("key_\\.but") && names.contains("key_\".but") && names.contains("key_%.but"));
}

TEST_F(Keyboard, OwnsTheChatMacrosThatTheSettingsStartWith) {
  const std::vector<ZuStr>& macros = MetKeyboardScreen::GetMacroTable();
  // Ends the test on a wrong size, since the lines below index the first and the twelfth macro.
  ASSERT_EQ(macros.size(), 12u);
  EXPECT_EQ(macros[0], "Wanna play a game?");
  EXPECT_EQ(macros[11], "Harder.");
  ASSERT_NE(GlobalSettings::Get(), nullptr);
  // The settings must start with the same twelve texts in the same order.
  EXPECT_EQ(GlobalSettings::Get()->chatMacros, macros);
}

}  // namespace
}  // namespace test
