#pragma once

// The two controls that carry form data: a labelled text field with an optional input mask, and a list of up to 255
// lines with a cursor, paging and horizontal scrolling.

#include <string>
#include <string_view>
#include <vector>

#include "konfigo/shell/menu/Widgets.h"

namespace konfigo {

inline constexpr size_t kMaxKeyLength = 31;
inline constexpr size_t kMaxMaskLength = 15;
inline constexpr size_t kMaxListLines = 255;

class TEdit : public TControl {
 public:
  TEdit(std::string_view labelText, int x, int y, int width);
  void Draw(float x, float y) override;
  int Input() override;
  /// The rows that the label, the text, its cursor and the underline take when drawn at `y`.
  ScreenRows Rows(int y) const;
  /// Copies the value into the shared line and places the cursor.
  void BeginEdit();
  /// True refuses, with the refusal sound. A date is completed first.
  bool Validate();
  std::string& Value() { return value.caption; }
  void SetFontSize(int size);

  void SetTwoDigitMask();
  void SetDateMask();
  void SetGenderMask();
  void SetIpMask();
  void SetPhoneOptionalAreaMask();
  void SetPhoneMask();
  void SetAreaCodeMask();
  void SetNMask();
  void SetStateMask();
  void SetLMask();
  void SetZipMask();

  bool editing = false;
  bool required = true;
  bool clip = true;
  std::string key;
  std::string mask;
  int cursorWidth = 10;
  int maxLength = 63;
  int width;
  int valueOffset = 10;
  TButton label;
  TButton value;

 private:
  void SetMask(std::string_view newMask, int length, int newWidth, std::string_view shown);
};

class TPagingListBox : public TControl {
 public:
  enum class Mode { Framed = 0, Plain = 1, DisplayOnly = 2 };

  TPagingListBox(int x, int y, int width, int height, int flag);
  void Draw(float x, float y) override;
  int Input() override;
  /// Ignored once the list is full; a line keeps at most 511 characters.
  void AddItem(std::string_view text);
  void SetMarked(int line) { marked = line; }
  void Clear();
  void CursorUp(bool sound);
  void CursorDown(bool sound);
  void PageUp();
  void PageDown();
  void ScrollRight();
  void ScrollLeft();
  void MoveToTop(int line);
  int Count() const { return static_cast<int>(lines.size()); }
  const std::string& Line(int line) const { return lines.at(static_cast<size_t>(line)); }

  int fontSize = 24, fontStyle = 0;
  int flag;
  int width, height;
  int cursor = 0, top = 0;
  int rows;
  int offset = 0;
  int marked = -1;
  Mode mode = Mode::Framed;
  int tab = 0;

 private:
  std::vector<std::string> lines;
  bool heldRight = false, heldLeft = false;  ///< as the last input pass saw the direction pad
};

/// The anyKey action of buttons and fields: arrows leave a field whose entry is accepted; Enter and Tab advance.
void EditKeys(TControl& control);

}  // namespace konfigo
