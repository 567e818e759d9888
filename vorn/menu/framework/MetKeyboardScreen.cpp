/*
 * Runs an on-screen keyboard that edits one text for a caller and hands the result back when it
 * closes. Open stores the request and shows the screen; LoadView finds the parts, and Enter resets
 * cursor, panel and highlight. Pad events move the highlight or go through Press, whose blink
 * applies the key, while typed USB keys reach Apply directly. Apply edits the text at the cursor,
 * PlaceCursor redraws it, and OnExitDone reports an accepted text. The limits and the last info
 * text are file-wide state, not members.
 */
#include "vorn/menu/framework/MetKeyboardScreen.h"

#include <algorithm>
#include <limits>

#include "vorn/core/Console.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetKeyboardScreen);

namespace {

// A function is handed over instead of the table, so the lookup of the macro texts can wait until
// it is called.
[[maybe_unused]] const bool kMacrosInstalled = [] {
  SetChatMacroDefaults([]() -> const std::vector<ZuStr>& { return MetKeyboardScreen::GetMacroTable(); });
  return true;
}();

}  // namespace

namespace {

constexpr int kFirstMacroText = 343;
// Rows and columns count from 0; this is the first of ENTER's three cells in each grid.
constexpr int kEnterRow = 3;
constexpr int kEnterColumn = 13;
// The cell of "g" on the regular panel, which holds until Enter moves the highlight to ENTER.
constexpr int kLoadRow = 3;
constexpr int kLoadColumn = 6;

/// USB key codes beside the printable characters.
enum UsbKey { kUsbBackspace = 8, kUsbTab = 9, kUsbEnter = 10, kUsbDelete = 311, kUsbLeft = 320, kUsbRight = 321 };

constexpr const char* kTabKey = "TAB";
constexpr const char* kBackspaceKey = "BACKSPACE";
constexpr const char* kCapsKey = "CAPS";
constexpr const char* kEnterKey = "ENTER";
constexpr const char* kShiftKey = "SHIFT";
// The right-hand key needs a name of its own: Move treats equal names as one key and would
// otherwise step over the left SHIFT when it wraps around the row.
constexpr const char* kShift2Key = "SHIFT2";
constexpr const char* kSpaceKey = "SPACE";
constexpr const char* kLeftKey = "arr_l";
constexpr const char* kRightKey = "arr_r";
constexpr const char* kDeleteKey = "DELETE";

using Row = std::array<const char*, MetKeyboardScreen::kColumns>;

// A name repeated in neighbouring cells is one wide key. Each row has to fill all its columns,
// because a shorter list would leave null names at its end.
constexpr Row kMacroRow = {"F1", "F1", "F2", "F3", "F4",  "F5",  "F5",  "F6",
                           "F7", "F8", "F9", "F9", "F10", "F11", "F12", "F12"};
constexpr Row kBottomRow = {kSpaceKey, kSpaceKey, kSpaceKey, kSpaceKey, kSpaceKey, kSpaceKey,  kSpaceKey,  kSpaceKey,
                            kSpaceKey, kSpaceKey, kSpaceKey, kLeftKey,  kRightKey, kDeleteKey, kDeleteKey, kDeleteKey};

constexpr MetKeyboardScreen::Grid kRegularGrid = {{
    kMacroRow,
    {"`", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", kBackspaceKey, kBackspaceKey, kBackspaceKey},
    {kTabKey, kTabKey, kTabKey, "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]", "\\"},
    {kCapsKey, kCapsKey, "a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'", kEnterKey, kEnterKey, kEnterKey},
    {kShiftKey, kShiftKey, kShiftKey, "z", "x", "c", "v", "b", "n", "m", ",", ".", "/", kShift2Key, kShift2Key,
     kShift2Key},
    kBottomRow,
}};

constexpr MetKeyboardScreen::Grid kShiftGrid = {{
    kMacroRow,
    {"~", "!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "_", "+", kBackspaceKey, kBackspaceKey, kBackspaceKey},
    {kTabKey, kTabKey, kTabKey, "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "{", "}", "|"},
    {kCapsKey, kCapsKey, "A", "S", "D", "F", "G", "H", "J", "K", "L", ":", "\"", kEnterKey, kEnterKey, kEnterKey},
    {kShiftKey, kShiftKey, kShiftKey, "Z", "X", "C", "V", "B", "N", "M", "<", ">", "?", kShift2Key, kShift2Key,
     kShift2Key},
    kBottomRow,
}};

// Only the letters differ from the regular grid; digits and punctuation stay unshifted.
constexpr MetKeyboardScreen::Grid kCapsGrid = {{
    kMacroRow,
    kRegularGrid[1],
    {kTabKey, kTabKey, kTabKey, "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "\\"},
    {kCapsKey, kCapsKey, "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", kEnterKey, kEnterKey, kEnterKey},
    {kShiftKey, kShiftKey, kShiftKey, "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", kShift2Key, kShift2Key,
     kShift2Key},
    kBottomRow,
}};

// Open overwrites both limits, so these values count only until the first request.
int gMaxWidth = 550;
int gMaxChars = std::numeric_limits<int>::max();
/// The info text last passed on, so that each is shown once.
ZuStr gLastInfo;

// The length check keeps the letter "F" out, and looking at the first digit alone also admits
// "F10" to "F12".
bool IsMacroKey(std::string_view key) { return key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9'; }

Rnd::Button* KeyButton(std::string_view key) { return Rnd::Button::Find(MetKeyboardScreen::ButtonName(key)); }

void SetKeyState(std::string_view key, int state) {
  if (Rnd::Button* button = KeyButton(key)) button->SetState(state);
}

/// The key that a typed USB key code stands for; empty for a code the keyboard does not know.
std::string TypedKey(int code) {
  // Space is printable too, but Apply and the button names know it as "SPACE". Other characters
  // stand for themselves, so code 65 gives "A" whichever panel is showing.
  if (code >= ' ' && code <= '~') return code == ' ' ? kSpaceKey : std::string(1, static_cast<char>(code));
  switch (code) {
    case kUsbBackspace:
      return kBackspaceKey;
    case kUsbTab:
      return kTabKey;
    case kUsbEnter:
      return kEnterKey;
    case kUsbDelete:
      return kDeleteKey;
    case kUsbLeft:
      return kLeftKey;
    case kUsbRight:
      return kRightKey;
    default:
      return "";
  }
}

template <class T>
T* FindPart(const char* name) {
  T* object = Rnd::Manager::Find<T>(name);
  if (!object) Fatal("the keyboard has no %s\n", name);
  return object;
}

}  // namespace

MetKeyboardScreen::MetKeyboardScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "kb", "metagame/Shared", "keyboard") {
  inputEnabled = 0;
  GetMacroTable();
}

MetScreen* MetKeyboardScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetKeyboardScreen(renderer, loadZone);
}

MetKeyboardScreen* MetKeyboardScreen::Get() { return dynamic_cast<MetKeyboardScreen*>(FindScreen(kName)); }

const MetKeyboardScreen::Grid& MetKeyboardScreen::Rows(Modifier panel) {
  return panel == kShift ? kShiftGrid : panel == kCapsLock ? kCapsGrid : kRegularGrid;
}

ZuStr MetKeyboardScreen::ButtonName(std::string_view key) {
  // A letter has one button for each case: "q" gives "key_q_low.but" and "Q" gives
  // "key_Q_cap.but". Digits, signs and longer names go in unchanged, as in "key_ENTER.but".
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'A' && c <= 'Z') return MakeString("key_%c_cap.but", c);
    if (c >= 'a' && c <= 'z') return MakeString("key_%c_low.but", c);
  }
  return ZuStr("key_") + ZuStr(key) + ".but";
}

int MetKeyboardScreen::MaxWidth() { return gMaxWidth; }
int MetKeyboardScreen::MaxChars() { return gMaxChars; }

std::vector<ZuStr>& MetKeyboardScreen::GetMacroTable() {
  static std::vector<ZuStr> macros;
  // The texts are looked up on the first call, or again if the size has changed. Callers get the
  // table itself, so their changes to its entries persist.
  if (macros.size() != kMacros) {
    macros.resize(kMacros);
    for (int i = 0; i < kMacros; ++i) macros[i] = MetGetText(kFirstMacroText + i);
  }
  return macros;
}

void MetKeyboardScreen::Open(const MetKBRequest& request) {
  MetKeyboardScreen* keyboard = Get();
  if (!keyboard) return;
  // The request is stored before the screen is shown, because LoadView and Enter read these
  // fields.
  keyboard->text = request.text;
  keyboard->title = request.title;
  keyboard->caller = request.caller;
  keyboard->ownerPad = request.ownerPad;
  keyboard->prompt = request.prompt;
  keyboard->returnScreen = request.returnScreen;
  gMaxWidth = request.maxWidth;
  gMaxChars = request.maxChars;
  MetScreen* opener = FindScreen(request.returnScreen);
  // If the return screen cannot be found, the keyboard opens itself.
  if (!opener) opener = keyboard;
  opener->ShowScreen(kName);
  opener->FocusScreen(kName);
}

void MetKeyboardScreen::ShowInfoText(const ZuStr& info) {
  // Dropping a repeat lets the key handling ask for the prompt after each edit without restarting
  // the help strip's animation.
  if (info == gLastInfo) return;
  gLastInfo = info;
  if (MetRenderer* menus = MetRenderer::Get()) MetHelpScreen::ShowInfo(info, menus->GetClock());
}

void MetKeyboardScreen::SetupMacroKeys() {
  // The flag and the disabled look belong together: with the flag set, Move passes over these keys
  // and RestoreButton leaves their state alone.
  macrosOff = 1;
  for (int i = 1; i <= kMacros; ++i) SetKeyState(MakeString("F%d", i), Rnd::Button::kDisabled);
}

void MetKeyboardScreen::LoadView() {
  MetScreen::LoadView();
  cursorText = FindPart<Rnd::Text>("cursor.txt");
  textLine = FindPart<Rnd::Text>("text entry window.txt");
  titleLine = FindPart<Rnd::Text>("title bar.txt");
  macroDisplay = FindPart<Rnd::Text>("macro_display.txt");
  regularPanel = FindPart<Rnd::View>("keypanel_regular.view");
  shiftPanel = FindPart<Rnd::View>("keypanel_shift.view");
  capsPanel = FindPart<Rnd::View>("keypanel_caps.view");
  cursorBase = cursorText->LocalXfm().pos;
  macroBase = macroDisplay->LocalXfm().pos;
  textLine->SetText(text);
  // The qualified calls run Drawable's own SetShowing and bypass any override in View.
  regularPanel->Rnd::Drawable::SetShowing(true);
  shiftPanel->Rnd::Drawable::SetShowing(false);
  capsPanel->Rnd::Drawable::SetShowing(false);
  currentPanel = regularPanel;
  rows = &Rows(kNoModifier);
  row = kLoadRow;
  column = kLoadColumn;
  SetupMacroKeys();
}

void MetKeyboardScreen::Enter() {
  // Kept and written back at the end, so that entering the keyboard leaves the renderer's value as
  // it was.
  const int entered = renderer->GetScreenEntered();
  titleLine->SetText(title);
  textLine->SetShowing(true);
  cursor = text.Length();
  PlaceCursor();
  exitDirection = kCancelled;
  // The cell is chosen before the toggles, since each of them ends by highlighting the key there.
  row = kEnterRow;
  column = kEnterColumn;
  // Back to the regular panel with nothing latched, by two presses of SHIFT; from a latched shift they would
  // leave it latched, so they start as if it were not.
  if (modifier == kShift) modifier = kNoModifier;
  // From caps lock the first press changes to shift and the second to no modifier, so that latch
  // is cleared as well.
  ToggleShift();
  ToggleShift();
  // Any value but 0 lets the cursor blink; Update toggles it once the clock is more than
  // kCursorBlink past this time.
  cursorBlinkTime = 1.0f;
  MetScreen::Enter();
  // The enter has shown every key panel: only the current one stays.
  for (Rnd::View* panel : {regularPanel, shiftPanel, capsPanel})
    panel->Rnd::Drawable::SetShowing(panel == currentPanel);
  renderer->SetScreenEntered(entered);
}

void MetKeyboardScreen::Leave() {
  // This also replaces the remembered info text. Otherwise an unchanged prompt would be dropped as
  // a repeat at the next opening.
  ShowInfoText(MetGetText(MetText::kKeyboardBlank));
  MetScreen::Leave();
}

void MetKeyboardScreen::OnMsg(Message& message) {
  if (caller) caller->Receive(message);
}

void MetKeyboardScreen::OnSelect(int pad) {
  if (Accepts(pad)) PlaySound("SND_MET_KEY1");
}

void MetKeyboardScreen::OnUpDown(int pad) {
  if (Accepts(pad)) PlaySound("SND_MET_KEY2");
}

void MetKeyboardScreen::OnLeft(int pad) { OnUpDown(pad); }

void MetKeyboardScreen::OnRight(int pad) { OnUpDown(pad); }

void MetKeyboardScreen::OnEnterDone() { ShowInfoText(prompt); }

void MetKeyboardScreen::HandleEvent(const MetMenuEvent& event) {
  // Typed keys are taken whatever pad the event names; other events need a pad that Accepts
  // admits.
  if (event.type != MetMenuEventType::Key && !Accepts(event.pad)) return;
  // A key left over from an earlier press must not be applied again by a later StartBlink.
  pendingKey.Clear();
  switch (event.type) {
    case MetMenuEventType::Up:
      OnSelect(ownerPad);
      Move(-1, 0);
      break;
    case MetMenuEventType::Down:
      OnSelect(ownerPad);
      Move(1, 0);
      break;
    case MetMenuEventType::Left:
      OnSelect(ownerPad);
      Move(0, -1);
      break;
    case MetMenuEventType::Right:
      OnSelect(ownerPad);
      Move(0, 1);
      break;
    case MetMenuEventType::Select:
      Press(HighlightedKey());
      break;
    case MetMenuEventType::Back:
      cursorBlinkTime = 0.0f;
      LeaveTowards(kCancelled, {});
      break;
    case MetMenuEventType::Circle:
      Press(kEnterKey);
      break;
    case MetMenuEventType::Square:
      Press(kSpaceKey);
      break;
    case MetMenuEventType::L1:
      Press(kLeftKey);
      break;
    case MetMenuEventType::L2:
      Press(kBackspaceKey);
      break;
    case MetMenuEventType::R1:
      Press(kRightKey);
      break;
    case MetMenuEventType::L3:
      ToggleShift();
      break;
    case MetMenuEventType::R3:
      ToggleCaps();
      break;
    case MetMenuEventType::Key:
      // Typed keys act at once and make no sound.
      if (const std::string key = TypedKey(event.data); !key.empty()) {
        Apply(key);
        PlaceCursor();
      }
      break;
    default:
      break;
  }
}

void MetKeyboardScreen::Press(const char* key) {
  // Set before StartBlink, which applies whatever key it finds here.
  pendingKey = key;
  Rnd::Button* button = KeyButton(key);
  if (!button) {
    // Without a button there is no blink to wait for.
    StartBlink(nullptr, 1, renderer->GetClock(), kKeyBlinkPeriod);
    pendingKey.Clear();
    return;
  }
  StartBlink(button, 1, renderer->GetClock(), kKeyBlinkPeriod);
  // Focus is given up while the button blinks; OnBlinkDone takes it back.
  FocusScreen("");
}

void MetKeyboardScreen::StartBlink(Rnd::Button* button, int count, float start, float period) {
  cursorText->SetShowing(false);
  cursorBlinkTime = 1.0f;
  if (!pendingKey.Empty()) {
    // The key takes effect as the blink starts, not when it ends. Cue::None makes no sound here
    // because the shift and caps toggles play their own.
    cue = Apply(pendingKey);
    PlaceCursor();
    if (cue == Cue::Accepted) PlaySound("SND_MET_KEY1");
    if (cue == Cue::Refused) OnError();
    cue = Cue::Played;
  }
  MetScreen::StartBlink(button, count, start, period);
}

void MetKeyboardScreen::OnBlinkDone(Rnd::Button*) {
  // With no pending key, the blink did not come from a key press and there is nothing to restore.
  if (pendingKey.Empty()) return;
  // The pressed key need not be the highlighted one, as Circle presses ENTER from anywhere. Both
  // are restored and the highlight comes last, so it wins when they are the same button.
  RestoreButton(pendingKey);
  RestoreButton(HighlightedKey());
  Highlight();
  pendingKey.Clear();
  FocusScreen(kName);
}

void MetKeyboardScreen::Update(float now) {
  if (cursorBlinkTime != 0.0f && cursorBlinkTime + kCursorBlink < now) {
    cursorText->SetShowing(!cursorText->Showing());
    cursorBlinkTime = now + kCursorBlink;
  }
}

void MetKeyboardScreen::OnExitDone() {
  cursorBlinkTime = 0.0f;
  RestoreButton(HighlightedKey());
  if (exitDirection != kCancelled) {
    // Trailing spaces are cut from a copy: "ab  " is reported as "ab", and a text of spaces alone
    // as an empty one. Leading spaces stay.
    ZuStr accepted = text;
    while (!accepted.Empty() && accepted[accepted.Length() - 1] == ' ') accepted.Truncate(accepted.Length() - 1);
    if (caller) caller->OnKeyboardDone(accepted);
  }
  // The caller has received the text by now, so its screen can already show the new value.
  if (MetScreen* back = FindScreen(returnScreen)) back->Reshow();
  FocusScreen(returnScreen);
  modifier = kNoModifier;
}

// Measures what textLine holds, so PlaceCursor has to draw each edit before the next key is
// tested.
float MetKeyboardScreen::TextEndX() const { return textLine->CharPos(text.Length()).x; }

MetKeyboardScreen::Cue MetKeyboardScreen::Insert(const ZuStr& characters, bool fits) {
  // A refusal leaves text and cursor alone and shows the limit message, until a later edit or
  // cursor move brings the prompt back.
  if (!fits) {
    ShowInfoText(MetGetText(MetText::kTextLimitReached));
    return Cue::Refused;
  }
  text.Insert(cursor, characters);
  cursor += characters.Length();
  ShowInfoText(prompt);
  return Cue::Accepted;
}

MetKeyboardScreen::Cue MetKeyboardScreen::Apply(std::string_view key) {
  const int x = static_cast<int>(TextEndX());
  if (key.size() == 1 || key == kSpaceKey) {
    const ZuStr character = key == kSpaceKey ? ZuStr(" ") : ZuStr(key);
    const float width = textLine->TextWidth(character, 1);
    // The limit concerns the whole text, wherever the cursor stands. With a limit of 550 and an
    // end at 540.7, x is 540: a character 9.5 wide fits (549.5), one 10 wide does not.
    return Insert(character, x + width < gMaxWidth && text.Length() < gMaxChars);
  }
  if (key == kTabKey) {
    const ZuStr spaces(3, ' ');
    const float width = textLine->TextWidth(spaces, 3);
    // Adding 2 leaves room for all three spaces: with a limit of 20 characters, a length of 17
    // passes (19 < 20) and becomes 20, while 18 is refused. A tab goes in whole or not at all.
    return Insert(spaces, x + width < gMaxWidth && text.Length() + 2 < gMaxChars);
  }
  if (key == kBackspaceKey) {
    if (cursor == 0) return Cue::Refused;
    // The cursor steps back first, so the character before it is erased; DELETE erases the one at
    // the cursor and leaves the cursor in place.
    text.Erase(--cursor, 1);
    ShowInfoText(prompt);
    return Cue::Accepted;
  }
  if (key == kDeleteKey) {
    if (cursor >= text.Length()) return Cue::Refused;
    text.Erase(cursor, 1);
    ShowInfoText(prompt);
    return Cue::Accepted;
  }
  if (key == kLeftKey || key == kRightKey) {
    const int old = cursor;
    // At either end the clamp leaves the cursor where it was, and the key counts as refused.
    cursor = std::clamp(cursor + (key == kLeftKey ? -1 : 1), 0, text.Length());
    ShowInfoText(prompt);
    return cursor != old ? Cue::Accepted : Cue::Refused;
  }
  if (key == kEnterKey) {
    // The caller gets the text later, in OnExitDone, and only because the direction is not
    // kCancelled.
    LeaveTowards(kAccepted, {});
    return Cue::Accepted;
  }
  if (key == kShiftKey || key == kShift2Key) {
    ToggleShift();
    return Cue::None;
  }
  if (key == kCapsKey) {
    ToggleCaps();
    return Cue::None;
  }
  // Macro keys end up here and change nothing.
  return Cue::None;
}

void MetKeyboardScreen::PlaceCursor() {
  // The new text has to be set before CharPos can measure the cursor's place in it.
  textLine->SetText(text);
  textLine->SetShowing(true);
  cursorText->SetLocalPos(cursorBase + textLine->CharPos(cursor));
}

bool MetKeyboardScreen::IsLatched(std::string_view key) const {
  if (key == kCapsKey) return modifier == kCapsLock;
  if (key == kShiftKey || key == kShift2Key) return modifier == kShift;
  return false;
}

void MetKeyboardScreen::RestoreButton(std::string_view key) {
  // Restoring a macro key to plain would undo its disabled look.
  if (IsMacroKey(key) && macrosOff) return;
  // A latched SHIFT or CAPS goes back to marked, so it still shows its state when the highlight
  // moves on.
  SetKeyState(key, IsLatched(key) ? Rnd::Button::kMarked : Rnd::Button::kPlain);
  macroDisplay->SetText("");
  macroDisplay->SetLocalPos(macroBase);
}

void MetKeyboardScreen::Highlight() { SetKeyState(HighlightedKey(), Rnd::Button::kHighlighted); }

void MetKeyboardScreen::Move(int rowStep, int columnStep) {
  const std::string_view left = HighlightedKey();
  RestoreButton(left);
  // The bound ends the search even if no other key qualifies. Normally it stops at the first cell
  // with a different name: right from ENTER at column 13 passes 14 and 15 and wraps to CAPS at 0.
  for (int steps = 0; steps < kRows * kColumns; ++steps) {
    // Adding the count before the remainder keeps a step back from going negative: from row 0 of
    // 6, (0 - 1 + 6) % 6 is 5.
    row = (row + rowStep + kRows) % kRows;
    column = (column + columnStep + kColumns) % kColumns;
    const std::string_view here = HighlightedKey();
    if (here == left) continue;
    // Going up from the digits thus lands on the bottom row. Sideways moves need no test, as they
    // stay in their row.
    if (rowStep != 0 && macrosOff && IsMacroKey(here)) continue;
    break;
  }
  Highlight();
}

void MetKeyboardScreen::SwitchPanel(Modifier newModifier) {
  // Visible panel, modifier and grid change together here, so that the highlighted cell is looked
  // up in the grid on screen. The callers handle the highlight.
  Rnd::View* next = newModifier == kShift ? shiftPanel : newModifier == kCapsLock ? capsPanel : regularPanel;
  if (currentPanel && currentPanel != next) currentPanel->Rnd::Drawable::SetShowing(false);
  next->Rnd::Drawable::SetShowing(true);
  currentPanel = next;
  modifier = newModifier;
  rows = &Rows(newModifier);
}

void MetKeyboardScreen::ToggleShift() {
  // The old key is restored before the switch, because the same cell names another button
  // afterwards: "a" becomes "A". The closing Highlight then marks the new one.
  RestoreButton(HighlightedKey());
  ShowInfoText(prompt);
  if (modifier == kShift) {
    SwitchPanel(kNoModifier);
    SetKeyState(kShiftKey, Rnd::Button::kPlain);
    SetKeyState(kShift2Key, Rnd::Button::kPlain);
  } else {
    SwitchPanel(kShift);
    // Shift replaces caps lock, since modifier holds a single value; the CAPS button must lose its
    // mark too.
    SetKeyState(kCapsKey, Rnd::Button::kPlain);
    SetKeyState(kShiftKey, Rnd::Button::kMarked);
    SetKeyState(kShift2Key, Rnd::Button::kMarked);
  }
  PlaySound("SND_MET_KEY1");
  Highlight();
}

void MetKeyboardScreen::ToggleCaps() {
  // As in ToggleShift, this has to happen while the old grid is still current.
  RestoreButton(HighlightedKey());
  ShowInfoText(prompt);
  if (modifier == kCapsLock) {
    SwitchPanel(kNoModifier);
    SetKeyState(kCapsKey, Rnd::Button::kPlain);
  } else {
    SwitchPanel(kCapsLock);
    SetKeyState(kCapsKey, Rnd::Button::kMarked);
    // Both shift keys are cleared, since caps lock may have replaced a latched shift.
    SetKeyState(kShiftKey, Rnd::Button::kPlain);
    SetKeyState(kShift2Key, Rnd::Button::kPlain);
  }
  PlaySound("SND_MET_KEY1");
  Highlight();
}
