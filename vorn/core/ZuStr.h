#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

inline constexpr char kNullStr[] = "";

/// vorn's string: an owned, zero-terminated run of Windows-1252 bytes. It converts to `std::string_view`.
/// A position beyond the length (a negative one too) stops the program; a search that finds nothing answers -1.
class ZuStr {
 public:
  static constexpr int kNotFound = -1;

  ZuStr() = default;
  /// A copy ends at the first zero byte, as a comparison does.
  ZuStr(const ZuStr& other) : mText(other.c_str()) {}
  ZuStr(ZuStr&&) noexcept = default;
  ZuStr& operator=(const ZuStr& other) {
    if (this != &other) mText = other.c_str();
    return *this;
  }
  ZuStr& operator=(ZuStr&&) noexcept = default;
  /// Null gives the empty string.
  ZuStr(const char* text) : mText(text ? text : kNullStr) {}
  ZuStr(std::string text) : mText(std::move(text)) {}
  explicit ZuStr(std::string_view text) : mText(text) {}
  ZuStr(int count, char character);
  /// The part of `source` from `pos`; a `len` that passes the end takes the rest.
  ZuStr(const ZuStr& source, int pos, int len = -1);

  int Length() const { return static_cast<int>(mText.size()); }
  bool Empty() const { return mText.empty(); }
  const char* c_str() const { return mText.c_str(); }
  std::string_view View() const { return mText; }
  operator std::string_view() const { return mText; }
  auto begin() const { return mText.begin(); }
  auto end() const { return mText.end(); }
  auto begin() { return mText.begin(); }
  auto end() { return mText.end(); }
  /// Index `Length()` gives the terminator.
  char operator[](int i) const;

  int Find(char character, int pos = 0) const;
  int Find(const char* text) const;
  int RFind(char character) const;
  /// The last place of any character of `set`.
  int RFindAny(const char* set) const;
  /// Compares `len` characters at `pos` as strncmp does; a null text gives -1.
  int Compare(int pos, int len, const char* text) const;

  ZuStr& operator+=(const ZuStr& other);
  ZuStr& operator+=(char character);
  /// An empty string takes any position.
  void Insert(int pos, const ZuStr& other);
  void Insert(int pos, int count, char character) { Insert(pos, ZuStr(count, character)); }
  /// Becomes `length` zero bytes, and returns them for the caller to fill.
  char* Allocate(int length);
  void Clear() { mText.clear(); }
  void Truncate(int pos);
  void Erase(int pos, int len);
  /// Overwrites one character: `len` must be 1.
  void Replace(int pos, int len, char character);
  void Replace(int pos, int len, const ZuStr& other);

  /// Copies in which only the letters A to Z have changed case.
  ZuStr Lower() const;
  ZuStr Upper() const;

  void Print(std::ostream& out) const;

  /// Texts compare up to their first zero byte, which only a string that `Allocate` made and its caller left
  /// partly unfilled holds before its end. A null text equals nothing.
  bool operator==(const ZuStr& other) const { return std::strcmp(c_str(), other.c_str()) == 0; }
  bool operator==(const char* text) const { return text && std::strcmp(c_str(), text) == 0; }
  std::strong_ordering operator<=>(const ZuStr& other) const { return std::strcmp(c_str(), other.c_str()) <=> 0; }

  friend ZuStr operator+(ZuStr left, const ZuStr& right) { return std::move(left += right); }
  friend ZuStr operator+(ZuStr left, char right) { return std::move(left += right); }
  friend std::ostream& operator<<(std::ostream& out, const ZuStr& text) {
    text.Print(out);
    return out;
  }

 private:
  size_t Checked(int pos) const;

  std::string mText;
};

template <>
struct std::hash<ZuStr> {
  size_t operator()(const ZuStr& text) const { return std::hash<std::string_view>()(std::string_view(text.c_str())); }
};
