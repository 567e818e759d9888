/*
 * Applies on-screen keyboard keys to the line being edited, to the focused menu field and to the
 * menu's movement. OskKeyInput takes one key, lets TableSwap put the chosen table line in place of
 * the edited one when table mode is on, and offers the key to TypeKey and then to ControlKey. The
 * word lookup and the suggestions work on the same shared line through the same swap. OskRelaxKeys
 * lets pressed keys return to rest step by step over later calls.
 */
#include "konfigo/setup/OskKeyInput.h"

#include "host/kernel/Device.h"
#include "konfigo/shell/input/MaskedEntry.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {
namespace {

constexpr size_t kLineLimit = 254;
// A symbol adds four characters, "<S>" and the key, so a line of at most 250 grows to 254 at the
// most.
constexpr size_t kSymbolLimit = 251;
constexpr float kPressedDown = 0.5f, kPressedIn = 1.0f;
// A tenth of the press for each call, in both directions of travel, so a key is back after about
// ten calls.
constexpr float kRelaxDown = 0.05f, kRelaxIn = 0.1f;
/// The keys that type a character of their own: space to tilde.
constexpr int kFirstPrintable = ' ', kLastPrintable = '~';

/// In table mode a routine works on the chosen table line, and puts the line being edited back afterwards.
class TableSwap {
 public:
  // The mode is read once and kept, so the destructor undoes exactly what the constructor did even
  // if the mode changes in between.
  TableSwap() : mActive(OskGetMode() == 1) {
    if (!mActive) return;
    OskText& text = OskLine();
    OskEntryState& entry = OskEntry();
    mSavedLine = text.line;
    mSavedCursor = text.cursor;
    text.line = entry.osk_table[static_cast<size_t>(entry.osk_table_index)];
    text.cursor = entry.osk_table_cursor;
  }
  ~TableSwap() {
    if (!mActive) return;
    OskText& text = OskLine();
    OskEntryState& entry = OskEntry();
    // Uses the index as it stands now. If TypeKey has picked another table line meanwhile, the
    // text it loaded goes back to that line and not to the earlier one.
    entry.osk_table[static_cast<size_t>(entry.osk_table_index)] = text.line;
    entry.osk_table_cursor = text.cursor;
    text.line = mSavedLine;
    text.cursor = mSavedCursor;
    for (int i = 0; i < kTableLines; ++i)
      entry.osk_table_used[static_cast<size_t>(i)] = !entry.osk_table[static_cast<size_t>(i)].empty();
  }
  bool Active() const { return mActive; }

 private:
  bool mActive;
  std::string mSavedLine;
  int mSavedCursor = 0;
};

// The isEdit flag is checked before the cast, since static_cast itself verifies nothing; callers
// get null when no edit has the focus.
TEdit* FocusedEdit() {
  TControl* focused = Menu().focused;
  return focused && focused->isEdit ? static_cast<TEdit*>(focused) : nullptr;
}

void InsertText(std::string_view text) {
  OskText& line = OskLine();
  // The position is held to the line's end, because std::string::insert throws for one beyond it.
  line.line.insert(std::min(static_cast<size_t>(line.cursor), line.line.size()), text);
  line.cursor += static_cast<int>(text.size());
}

/// A character or table key: a symbol after the symbol key, a table line to edit, or a character for the field.
void TypeKey(int key, const TableSwap& swap, TEdit* edit) {
  OskText& text = OskLine();
  OskEntryState& entry = OskEntry();
  const bool printable = key >= kFirstPrintable && key <= kLastPrintable;
  const bool tableKey = key >= kKeyF1 && key <= kKeyF10;
  if (text.line.size() < kLineLimit && (printable || tableKey)) {
    bool symbol = false;
    if (entry.osk_charset == kSymbolCharset) {
      symbol = true;
      // The character set goes back to the previous one only when the symbol fitted; otherwise the
      // symbol key stays in effect.
      if (text.line.size() < kSymbolLimit) {
        InsertText(std::string("<S>") + static_cast<char>(key));
        entry.osk_charset = entry.osk_prev_charset;
      }
    } else if (tableKey) {
      if (swap.Active()) {
        entry.osk_table_index = key - kKeyF1;
        // The line left behind needs no saving here, as the swap of each earlier key press already
        // wrote its edits back.
        text.line = entry.osk_table[static_cast<size_t>(entry.osk_table_index)];
        entry.osk_picked_line = text.line;
        entry.osk_picked_index = entry.osk_table_index;
        entry.osk_table_cursor = text.cursor = 0;
      }
    } else if (edit) {
      // An answer of 1 moves the focus on, just as the down key does in ControlKey.
      if (KbFieldInsert(text.line, text.cursor, edit->mask, edit->maxLength, static_cast<char>(key)) == 1) {
        Menu().advance = 1;
      }
    } else if (text.line.size() < kLineCapacity) {
      InsertText(std::string(1, static_cast<char>(key)));
    }
    // A symbol's "<S>" text stays in the line and is not copied to the focused field by this key
    // press.
    if (!symbol && edit) edit->value.SetText(text.line);
  }
}

/// The keys that move between fields, delete or enter.
void ControlKey(int key, const TableSwap& swap, TEdit* edit) {
  OskText& text = OskLine();
  OskEntryState& entry = OskEntry();
  MenuState& menu = Menu();
  switch (key) {
    case kKeyUp:
      menu.retreat = 1;
      break;
    case kKeyDown:
      menu.advance = 1;
      break;
    case kKeyBack:
      if (edit) {
        KbFieldBackspace(text.line, text.cursor, edit->mask);
        edit->value.SetText(text.line);
      }
      break;
    // In table mode Enter becomes a character of the line, which OskCurrentWord treats as the end
    // of a word; otherwise it asks the menu to advance with 2, where the down key uses 1.
    case kKeyEnterCode:
      if (!swap.Active()) {
        menu.advance = 2;
        if (entry.osk_enter_mode == 1) entry.osk_enter_seen = true;
      } else if (text.line.size() < kLineLimit) {
        InsertText(std::string(1, static_cast<char>(kKeyEnterCode)));
      }
      break;
    case kKeyCursorLeft:
      MenuFocusedStep(0);
      break;
    case kKeyCursorRight:
      MenuFocusedStep(1);
      break;
    default:
      break;
  }
}

}  // namespace

OskEntryState& OskEntry() { return host::Device<OskEntryState>(); }

int OskKeyInput(int, int key, OskKey* record) {
  if (key == 0) return 0;
  // Must live until the function returns: its destructor stores the table line after both key
  // routines have changed it.
  const TableSwap swap;
  TEdit* edit = FocusedEdit();
  if (record) {
    // Set from the rest position and not added to the current one, so repeated presses do not push
    // the key further.
    record->y = record->restY + kPressedDown;
    record->z = record->restZ + kPressedIn;
  }
  TypeKey(key, swap, edit);
  ControlKey(key, swap, edit);
  return 0;
}

// Gives a word only while the cursor stands at the end of the line. "say hel" finds the space at 3
// and returns "hel"; "say " starts at 4, the line's length, and returns an empty string.
std::string OskCurrentWord() {
  const TableSwap swap;
  const OskText& text = OskLine();
  if (text.line.empty() || static_cast<size_t>(text.cursor) != text.line.size()) return {};
  size_t start = 0;
  for (size_t i = text.line.size(); i-- > 1;) {
    if (text.line[i] == ' ' || static_cast<unsigned char>(text.line[i]) == kKeyEnterCode) {
      start = i + 1;
      break;
    }
  }
  return text.line.substr(start, kLineCapacity);
}

int OskSuggest(const char* text, int accept) {
  OskEntryState& entry = OskEntry();
  if (accept == 1) {
    const TableSwap swap;
    OskText& line = OskLine();
    // The strict limit leaves room for the space added below: together the two texts reach at most
    // 253 characters, and 254 with it.
    if (static_cast<size_t>(line.cursor) == line.line.size() &&
        entry.osk_suggestion.size() + line.line.size() < kLineLimit) {
      if (!entry.osk_suggestion.empty() && entry.osk_suggest_space) entry.osk_suggestion += ' ';
      line.line += entry.osk_suggestion;
      line.cursor = static_cast<int>(line.line.size());
    }
    // The suggestion is used up even when it did not fit or the cursor stood elsewhere.
    entry.osk_suggestion.clear();
    return 0;
  }
  std::string copy = text ? std::string(text).substr(0, kLineCapacity) : std::string();
  // The last character of the text is dropped, so "hello " is kept as "hello". A null or empty
  // text clears the suggestion.
  if (!copy.empty()) copy.pop_back();
  entry.osk_suggestion = copy;
  return 0;
}

void OskRelaxKeys() {
  for (OskKey& key : OskCurrentLayout().keys) {
    // z alone decides when a key is at rest. The other branch then sets both coordinates exactly,
    // which removes the rounding left by the small steps.
    if (key.z > key.restZ) {
      key.y -= kRelaxDown;
      key.z -= kRelaxIn;
    } else {
      key.y = key.restY;
      key.z = key.restZ;
    }
  }
}

// The key is not looked at, so the shift is the same for each: an offset of 3 takes 48 from the
// vertex's second coordinate.
int OskShiftDown(const OskKey*, std::array<int, 2>& vertex) {
  vertex[1] -= 16 * Osk().offset;
  return 0;
}

}  // namespace konfigo
