/*
 * Decides whether a typed character may enter a field and where the cursor goes next.
 * KbFieldInsert first tests the character against the mask, then lets the date and address rules
 * refuse it or adjust neighbouring digits, and only then writes it. The rules return their
 * refusals before they change anything, so a refused key leaves the text as it was. Nothing is
 * stored between calls: text and cursor belong to the caller, who must pass the same mask each
 * time.
 */
#include "konfigo/shell/input/MaskedEntry.h"

#include <cctype>

#include "konfigo/shell/input/Keyboard.h"

namespace konfigo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// isalpha is undefined for negative values, hence the cast; what counts as a letter follows the C
// locale.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool InClass(std::string_view mask, char c) {
  if (mask == "L") return IsLetter(c) || c == ' ' || c == '-' || c == '.';
  if (mask == "N") return IsDigit(c) || c == '#' || c == '*' || c == ',';
  if (mask == "R") return c != ',' && c != '\\';
  if (mask == "H") return IsLetter(c) || IsDigit(c) || c == '-';
  return true;
}

// The character is passed by reference because 'G' turns a small m or f into its capital, and the
// capital is what gets stored.
bool Admits(char code, char& c, bool date) {
  switch (code) {
    case '#':
      return IsDigit(c) || c == '*' || c == '#' || c == ',';
    case '0':
      return IsDigit(c) || c == ' ';
    case '1':
      return c == '0' || c == '1';
    case '2':
      // In a date this is the first digit of the year, which cannot be 0; elsewhere, as in an
      // address group, 0 is allowed.
      return date ? c == '1' || c == '2' : c == '0' || c == '1' || c == '2';
    case '3':
      return c >= '0' && c <= '3';
    case '9':
      return IsDigit(c);
    case 'A':
      return IsLetter(c);
    case 'G':
      if (c == 'm' || c == 'f') c = static_cast<char>(std::toupper(c));
      return c == 'M' || c == 'F';
    case 'O':
      return c == '0' || c == '1' || c == ' ';
    case '*':
      return false;
    // Covers codes not listed above, and the 0x7F that KbFieldInsert passes for a position beyond
    // the mask.
    default:
      return true;
  }
}

/// A text with the template's blanks: reads past its end as blanks.
struct Positions {
  // A reference, so the rules can take Positions by value and still edit the caller's text.
  std::string& text;
  char At(size_t i) const { return i < text.size() ? text[i] : ' '; }
  void Set(size_t i, char c) {
    if (text.size() <= i) text.resize(i + 1, ' ');
    text[i] = c;
  }
};

/// A pair of year digits with a blank still counts.
bool DivisibleByFour(char tens, char units) {
  if (tens == ' ' || units == ' ') return true;
  return ((tens - '0') * 10 + (units - '0')) % 4 == 0;
}

bool ThirtyDayMonth(char tens, char units) {
  return (tens == '0' && (units == '4' || units == '6' || units == '9')) || (tens == '1' && units == '1');
}

/// False refuses.
bool DateRules(Positions text, int cursor, char c) {
  const bool february = text.At(0) == '0' && text.At(1) == '2';
  switch (cursor) {
    case 0:
      if (c == '0' && text.At(1) == ' ') text.Set(1, '1');
      // Typing 1 over the month 05 would give 15, so the units fall back to 0 and the month
      // becomes 10.
      if (c == '1' && text.At(1) >= '3') text.Set(1, '0');
      return true;
    case 1:
      if (text.At(0) == '1' && c >= '3') return false;
      if (text.At(0) == '0' && c == '0') return false;
      if (text.At(0) != '0' && c == '0') text.Set(0, '1');
      if (text.At(0) == ' ') text.Set(0, '0');
      // A new month can make the day impossible, and the day gives way: 31 becomes 30 in a
      // thirty-day month, and a day in the thirties becomes 28 in February.
      if (text.At(3) == '3' && text.At(4) == '1' && ThirtyDayMonth(text.At(0), c)) text.Set(4, '0');
      if (text.At(0) == '0' && c == '2' && text.At(3) == '3') {
        text.Set(3, '2');
        text.Set(4, '8');
      }
      return true;
    case 3:
      if (c == '3' && february) return false;
      if (c == '3' && text.At(4) >= '2') text.Set(4, '0');
      if (text.At(4) == ' ') text.Set(4, c == '0' ? '1' : '0');
      return true;
    case 4:
      // February 29 is refused only once both last year digits are known: with 23 the remainder is
      // 3, so the 9 is rejected.
      if (february && text.At(3) == '2' && c == '9' && text.At(8) != ' ' && text.At(9) != ' ' &&
          !DivisibleByFour(text.At(8), text.At(9))) {
        return false;
      }
      if (text.At(3) == '0' && c == '0') return false;
      if (text.At(3) == '3' && (c >= '2' || (c == '1' && ThirtyDayMonth(text.At(0), text.At(1))))) return false;
      if (text.At(3) == ' ') text.Set(3, c == '0' ? '1' : '0');
      return true;
    case 7:
      // Limits the year to 19xx or 20xx.
      if (text.At(6) == '1') return c == '9';
      if (text.At(6) == '2') return c == '0';
      return true;
    case 9:
      // The year's last digit can undo a February 29 entered earlier: completing 2023 moves the
      // day to 28.
      if (february && text.At(3) == '2' && text.At(4) == '9' && !DivisibleByFour(text.At(8), c)) text.Set(4, '8');
      return true;
    default:
      return true;
  }
}

bool Over55(char tens, char units) {
  if (!IsDigit(tens) || !IsDigit(units)) return false;
  return (tens - '0') * 10 + (units - '0') > 55;
}

// Keeps each group at 255 or below. Groups start every four positions, so cursor 9 gives place 1
// in the group starting at 8. A 2 typed before 99 lowers the rest to 55, while a later digit that
// would exceed the limit is refused.
bool IpRules(Positions text, int cursor, char c) {
  const int p = cursor % 4, g = cursor - p;
  if (p == 0 && c == '2' && Over55(text.At(g + 1), text.At(g + 2))) {
    text.Set(g + 1, '5');
    text.Set(g + 2, '5');
  }
  if (p == 1 && text.At(g) == '2' && Over55(c, text.At(g + 2))) return false;
  if (p == 2 && text.At(g) == '2' && Over55(text.At(g + 1), c)) return false;
  return true;
}

// Returns the same 0 as an accepted key, so a caller cannot tell a refusal from the result.
int Refuse() {
  KbBeep();
  return 0;
}

}  // namespace

// The four class letters are names, not position codes; any other non-empty mask is positional,
// even one of a single character such as "9".
bool IsPositionalMask(std::string_view mask) {
  return !(mask.empty() || mask == "L" || mask == "N" || mask == "R" || mask == "H");
}

int KbFieldInsert(std::string& text, int& cursor, std::string_view mask, int maxLength, char character) {
  const bool positional = IsPositionalMask(mask);
  const auto at = static_cast<size_t>(cursor);
  if (positional) {
    if (cursor >= maxLength) return Refuse();
    const char code = at < mask.size() ? mask[at] : '\x7F';
    if (!Admits(code, character, mask == kDateMask)) return Refuse();
  } else if (!InClass(mask, character)) {
    return Refuse();
  }
  // A two-digit field does not take a second zero after a first, so 07 can be typed but 00 cannot.
  if (mask == "00" && cursor == 1 && character == '0' && !text.empty() && text[0] == '0') return Refuse();
  if (mask == kDateMask && !DateRules({text}, cursor, character)) return Refuse();
  if (mask == kIpMask && !IpRules({text}, cursor, character)) return Refuse();

  if (positional) {
    Positions{text}.Set(at, character);
    return KbCursorRight(text, cursor, mask, maxLength);
  }
  if (static_cast<int>(text.size()) >= maxLength) return Refuse();
  text.insert(std::min(at, text.size()), 1, character);
  ++cursor;
  return 0;
}

void KbFieldBackspace(std::string& text, int& cursor, std::string_view mask) {
  if (!IsPositionalMask(mask)) {
    if (cursor <= 0) return static_cast<void>(Refuse());
    text.erase(static_cast<size_t>(cursor) - 1, 1);
    --cursor;
    return;
  }
  if (cursor == 0 && (text.empty() || text[0] == ' ')) return static_cast<void>(Refuse());
  // Position 0 of this mask is fixed, so 1 is the leftmost place the cursor can step back to. If
  // it is already blank, there is nothing left to remove.
  if (mask == kPhoneOptionalAreaMask && cursor == 1 && Positions{text}.At(1) == ' ') return static_cast<void>(Refuse());
  KbCursorLeft(text, cursor, mask);
  // At or past the end of the text there is nothing to cut: the text never grows here.
  if (static_cast<size_t>(cursor) < text.size()) {
    // An address digit becomes 0 rather than a blank, which keeps the group numeric.
    text[static_cast<size_t>(cursor)] = mask == kIpMask ? '0' : ' ';
  }
}

void KbFieldDelete(std::string& text, int& cursor, std::string_view mask) {
  const auto at = static_cast<size_t>(cursor);
  if (IsPositionalMask(mask)) {
    if (at < mask.size() && mask[at] == '*') return static_cast<void>(Refuse());
    // Blanks the position in place; closing the gap would push later characters out of step with
    // the mask.
    if (at < text.size()) text[at] = ' ';
    return;
  }
  if (at >= text.size()) return static_cast<void>(Refuse());
  text.erase(at, 1);
}

void KbCursorLeft(const std::string&, int& cursor, std::string_view mask) {
  if (!IsPositionalMask(mask)) {
    if (cursor > 0) --cursor;
    return;
  }
  // Steps over fixed characters: in a date, cursor 3 goes to 1. If only fixed ones lie to the
  // left, the cursor stays put.
  for (int p = cursor - 1; p >= 0; --p) {
    if (static_cast<size_t>(p) >= mask.size() || mask[static_cast<size_t>(p)] != '*') {
      cursor = p;
      return;
    }
  }
}

int KbCursorRight(const std::string& text, int& cursor, std::string_view mask, int maxLength) {
  if (!IsPositionalMask(mask)) {
    if (static_cast<size_t>(cursor) < text.size()) ++cursor;
    return 0;
  }
  int p = cursor + 1;
  while (static_cast<size_t>(p) < mask.size() && mask[static_cast<size_t>(p)] == '*') ++p;
  // The cursor may rest on maxLength itself, one past the last position. With a date of length 10,
  // typing at 9 moves it to 10, where KbFieldInsert refuses the next key.
  if (p > maxLength) return 1;
  cursor = p;
  return 0;
}

}  // namespace konfigo
