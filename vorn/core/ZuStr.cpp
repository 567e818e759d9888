/*
 * Implements the string on top of `std::string`, converting between its unsigned positions and the
 * int ones that callers use. `Checked` guards the position of an edit or a partial copy, so that a
 * bad one ends in `Fatal` and not in an exception. Counts need no such check, since one that is
 * too large just means the rest of the text.
 */
#include "vorn/core/ZuStr.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <source_location>

#include "vorn/core/Console.h"

namespace {

void Require(bool holds, const char* condition, std::source_location where = std::source_location::current()) {
  if (!holds) Fatal("assertion \"%s\" failed: file \"%s\", line %d\n", condition, "ZuStr", int(where.line()));
}

int ToIndex(size_t position) { return position == std::string::npos ? ZuStr::kNotFound : static_cast<int>(position); }

/// A negative count stands for a very large one.
size_t ToCount(int count) { return static_cast<unsigned>(count); }

ZuStr ShiftLetters(ZuStr text, char fromA, char toA) {
  for (char& c : text) {
    // 'z' - 'a' is 25, so from 'A' the range ends at 'Z', and 'C' becomes 'a' + 2, which is 'c'.
    // Accented Windows-1252 bytes fall outside the range and stay as they are.
    if (c >= fromA && c <= fromA + ('z' - 'a')) c = static_cast<char>(c - fromA + toA);
  }
  return text;
}

}  // namespace

ZuStr::ZuStr(int count, char character) : mText(std::max(count, 0), character) {}

ZuStr::ZuStr(const ZuStr& source, int pos, int len) : mText(source.mText, source.Checked(pos), ToCount(len)) {}

size_t ZuStr::Checked(int pos) const {
  // A negative position fails the same test, as -1 turns into 4294967295. The length itself
  // passes: it is the place just after the last character.
  Require(ToCount(pos) <= mText.size(), "pos <= mLen");
  return pos;
}

char ZuStr::operator[](int i) const {
  Require(ToCount(i) <= mText.size(), "i <= mLen");
  return c_str()[i];
}

// The terminator is never found, and neither is a zero byte that a caller left inside the text.
int ZuStr::Find(char character, int pos) const {
  return character == '\0' ? kNotFound : ToIndex(mText.find(character, ToCount(pos)));
}

int ZuStr::Find(const char* text) const { return text ? ToIndex(mText.find(text)) : kNotFound; }

int ZuStr::RFind(char character) const { return ToIndex(mText.rfind(character)); }

int ZuStr::RFindAny(const char* set) const { return set ? ToIndex(mText.find_last_of(set)) : kNotFound; }

int ZuStr::Compare(int pos, int len, const char* text) const {
  // A `len` of -1 becomes so large a count that the comparison runs until the texts differ or end.
  return text ? std::strncmp(c_str() + Checked(pos), text, ToCount(len)) : -1;
}

ZuStr& ZuStr::operator+=(const ZuStr& other) {
  mText += other.mText;
  return *this;
}

ZuStr& ZuStr::operator+=(char character) {
  mText += character;
  return *this;
}

void ZuStr::Insert(int pos, const ZuStr& other) { mText.insert(Empty() ? 0 : Checked(pos), other.mText); }

char* ZuStr::Allocate(int length) { return mText.assign(std::max(length, 0), '\0').data(); }

// `Checked` refuses a position past the end, so the resize never lengthens the text.
void ZuStr::Truncate(int pos) { mText.resize(Checked(pos)); }

void ZuStr::Erase(int pos, int len) { mText.erase(Checked(pos), ToCount(len)); }

void ZuStr::Replace(int pos, int len, char character) {
  Require(len == 1, "len == 1");
  Require(!Empty(), "mStr != kNullStr");
  // At the length itself nothing is written, which leaves the terminator alone.
  if (Checked(pos) < mText.size()) mText[pos] = character;
}

void ZuStr::Replace(int pos, int len, const ZuStr& other) { mText.replace(Checked(pos), ToCount(len), other.mText); }

ZuStr ZuStr::Lower() const { return ShiftLetters(*this, 'A', 'a'); }

ZuStr ZuStr::Upper() const { return ShiftLetters(*this, 'a', 'A'); }

void ZuStr::Print(std::ostream& out) const { out << c_str(); }
