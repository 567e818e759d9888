#include "konfigo/shell/menu/Edit.h"

#include "host/input/Pad.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Draw.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/input/Keyboard.h"
#include "konfigo/shell/input/MaskedEntry.h"
#include "konfigo/shell/input/Pad.h"
#include "konfigo/shell/menu/Menu.h"
#include "konfigo/shell/osk/Osk.h"

namespace konfigo {
namespace {

namespace pad = host::pad;

constexpr uint16_t kKeyTab = 9, kKeyEnter = 10;
constexpr int kBlinkFrames = 30;
constexpr size_t kMaxLineText = 511;
constexpr int kMaxOffset = 100;

bool Blank(char c) { return c == ' '; }

/// Positions a positional mask leaves free to stay blank.
bool MayStayBlank(char code) { return code == '*' || code == '0' || code == 'O'; }

int LeadingFixed(std::string_view mask) {
  int count = 0;
  while (static_cast<size_t>(count) < mask.size() && mask[static_cast<size_t>(count)] == '*') ++count;
  return count;
}

void CompleteDate(std::string& value) {
  value.resize(std::max<size_t>(value.size(), 10), ' ');
  const auto blank = [&](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
      if (Blank(value[i])) return true;
    }
    return false;
  };
  if (blank(0, 2)) value.replace(0, 2, "01");
  if (blank(3, 2)) value.replace(3, 2, "01");
  if (blank(6, 4)) value.replace(6, 4, "2001");
}

}  // namespace

TEdit::TEdit(std::string_view labelText, int px, int py, int fieldWidth)
    : width(fieldWidth), label(labelText), value("") {
  isEdit = true;
  SetPos(px, py);
  SetRGBA(64, 128, 128, 128);
  label.align = Align::Right;
  label.actions = {};
  value.actions = {};
  SetAction(Action::AnyKey, EditKeys);
}

void TEdit::SetFontSize(int size) { label.fontSize = value.fontSize = size; }

void TEdit::SetMask(std::string_view newMask, int length, int newWidth, std::string_view shown) {
  mask = std::string(newMask.substr(0, kMaxMaskLength));
  if (length >= 0) maxLength = length;
  if (newWidth >= 0) width = newWidth;
  if (!shown.empty()) value.SetText(shown);
}

void TEdit::SetTwoDigitMask() { SetMask("00", 2, -1, "  "); }
void TEdit::SetDateMask() { SetMask(kDateMask, 10, 160, "  /  /    "); }
void TEdit::SetGenderMask() { SetMask("G", 1, 20, " "); }
void TEdit::SetIpMask() { SetMask(kIpMask, 15, 235, "000.000.000.000"); }
void TEdit::SetPhoneOptionalAreaMask() { SetMask(kPhoneOptionalAreaMask, 13, 205, "(   )   -    "); }
void TEdit::SetPhoneMask() { SetMask(kPhoneMask, 13, 205, "(   )   -    "); }
void TEdit::SetAreaCodeMask() { SetMask("*999*", 4, 60, "(   )"); }
void TEdit::SetNMask() { SetMask("N", -1, -1, ""); }
void TEdit::SetStateMask() { SetMask("L", 3, 80, ""); }
void TEdit::SetLMask() { SetMask("L", -1, -1, ""); }
void TEdit::SetZipMask() { SetMask("", 6, 125, ""); }

void TEdit::BeginEdit() {
  editing = true;
  OskText& text = OskLine();
  text.line = Value().substr(0, kLineCapacity);
  text.masked = IsPositionalMask(mask);
  text.cursor = text.masked ? LeadingFixed(mask) : static_cast<int>(text.line.size());
}

bool TEdit::Validate() {
  if (!required) return false;
  std::string& text = Value();
  bool refuse = false;
  if (mask == kDateMask) {
    if (text == "  /  /    " || text.empty()) return false;
    CompleteDate(text);
    if (editing) OskLine().line = text;
  }
  if (IsPositionalMask(mask)) {
    if (text.empty()) return false;
    for (size_t i = 0; i < mask.size() && !refuse; ++i) {
      if (!MayStayBlank(mask[i]) && (i >= text.size() || Blank(text[i]))) refuse = true;
    }
  } else {
    refuse = text.find_first_not_of(' ') == std::string::npos;
  }
  if (refuse) MenuPlay(kSoundRefused);
  return refuse;
}

int TEdit::Input() {
  if (!focused) return 1;
  MenuState& menu = Menu();
  const bool pending = menu.advance || menu.retreat;
  if (!editing) {
    if (!pending) Dispatch();
    return 0;
  }
  menu.focused = this;
  OskText& text = OskLine();
  std::string line = Value();
  const int result = KbEditField(line, text.cursor, maxLength, mask);
  if (result) menu.advance = result;
  text.line = line.substr(0, kLineCapacity);
  OskInput();
  value.SetText(text.line);
  if (!(menu.advance || menu.retreat)) Dispatch();
  return 0;
}

// Descenders may reach past the underline, as far as the clip lets them.
constexpr int kBelowBaseline = 8;

ScreenRows TEdit::Rows(int iy) const {
  const int lineHeight =
      std::max(FontGetHeight(value.fontStyle, value.fontSize), FontGetHeight(label.fontStyle, label.fontSize));
  return {iy - lineHeight, iy + kBelowBaseline};
}

void TEdit::Draw(float px, float py) {
  const int ix = static_cast<int>(px), iy = static_cast<int>(py);
  label.focused = focused;
  label.alpha = 255;
  label.Draw(px, py);
  const int left = ix + valueOffset;
  const int style = value.fontStyle;
  const int a = Faded(255);
  const int lineHeight = FontGetHeight(style, value.fontSize);
  if (clip) {
    FontClip(left, iy - lineHeight, width, lineHeight + kBelowBaseline);
    const bool lit = focused;
    GfxRect(left, iy + 3, width, 1, lit ? hr : r, lit ? hg : g, lit ? hb : b, Faded(alpha));
  }
  FontSetRGBA(style, focused ? hr : value.r, focused ? hg : value.g, focused ? hb : value.b, a);
  FontSetSize(style, value.fontSize);
  const std::string& text = value.caption;
  const bool positional = IsPositionalMask(mask);
  const int cell = FontGetWidth("0", style);
  const bool blinkOn = (Menu().drawFrames / kBlinkFrames) % 2 == 1;
  const int cursor =
      MenuInTransition() ? (positional ? LeadingFixed(mask) : static_cast<int>(text.size())) : OskLine().cursor;
  if (positional) {
    FontDrawFixedStr(text, left, iy, style, cell);
    if (focused && editing && blinkOn)
      GfxRect(left + cursor * cell, iy - lineHeight + 4, cell, lineHeight, hr, hg, hb, a);
  } else if (!focused || !editing) {
    FontDrawStr(value.password ? std::string(text.size(), '*') : text, left, iy, style);
  } else {
    const size_t at = std::min(static_cast<size_t>(std::max(cursor, 0)), text.size());
    std::string before = text.substr(0, at), after = text.substr(at);
    if (value.password) before.assign(before.size(), '*'), after.assign(after.size(), '*');
    int start = left;
    const int beforeWidth = FontGetWidth(before, style);
    if (beforeWidth + cursorWidth > width) start = left + width - cursorWidth - beforeWidth;
    FontDrawStr(before, start, iy, style);
    FontDrawStr(after, start + beforeWidth + cursorWidth, iy, style);
    if (blinkOn) GfxRect(start + beforeWidth, iy - lineHeight + 4, cursorWidth, lineHeight, hr, hg, hb, a);
  }
  if (clip) FontResetClip();
}

TPagingListBox::TPagingListBox(int px, int py, int boxWidth, int boxHeight, int listFlag)
    : flag(listFlag), width(boxWidth), height(boxHeight), rows((boxHeight - 20) / 25) {
  SetPos(px, py);
  SetRGB(64, 128, 128);
}

void TPagingListBox::AddItem(std::string_view text) {
  if (lines.size() >= kMaxListLines) return;
  lines.emplace_back(text.substr(0, kMaxLineText));
}

void TPagingListBox::Clear() {
  lines.clear();
  top = cursor = offset = 0;
  marked = -1;
  target = 0;
}

void TPagingListBox::CursorUp(bool sound) {
  if (cursor <= top) return;
  --cursor;
  if (sound && mode != Mode::DisplayOnly) MenuPlay(kSoundMove);
}

void TPagingListBox::CursorDown(bool sound) {
  if (cursor + 1 >= Count() || cursor + 1 >= top + rows) return;
  ++cursor;
  if (sound && mode != Mode::DisplayOnly) MenuPlay(kSoundMove);
}

void TPagingListBox::PageUp() {
  if (top == 0) return MenuPlay(kSoundRefused);
  top = std::max(top - rows, 0);
  cursor = top;
  MenuPlay(kSoundBack);
}

void TPagingListBox::PageDown() {
  if (top + rows >= Count()) return MenuPlay(kSoundRefused);
  top += rows;
  cursor = std::min(top, Count() - 1);
  MenuPlay(kSoundConfirm);
}

void TPagingListBox::ScrollRight() {
  const int limit = width - 40;
  bool wide = false;
  for (int i = top; i < std::min(top + rows, Count()); ++i) {
    wide |= FontGetWidth(lines[static_cast<size_t>(i)], fontStyle, fontSize) > limit;
  }
  if (wide) offset = std::min(offset + 1, kMaxOffset);
}

void TPagingListBox::ScrollLeft() { offset = std::max(offset - 1, 0); }

void TPagingListBox::MoveToTop(int line) {
  if (line <= 0 || line >= Count()) return;
  std::string moved = std::move(lines[static_cast<size_t>(line)]);
  lines.erase(lines.begin() + line);
  lines.insert(lines.begin(), std::move(moved));
}

int TPagingListBox::Input() {
  if (!focused) return 1;
  Menu().focused = this;
  const uint16_t key = KbGetKey(0);
  const auto low = static_cast<uint8_t>(key);
  const bool special = key & kKeySpecial;
  if (PadButtons(pad::kUp) || PadStickUp() || (special && low == kUsageUp)) CursorUp(true);
  if (PadButtons(pad::kDown) || PadStickDown() || (special && low == kUsageDown)) CursorDown(true);
  if (PadButtons(pad::kLeft) || PadButtons(pad::kL1) || (special && (low == kUsageLeft || low == kUsagePageUp))) {
    PageUp();
  }
  // Paging down goes by the low byte alone, so the characters 'N' and 'O' page as well.
  if (PadButtons(pad::kRight) || PadButtons(pad::kR1) || low == kUsagePageDown || low == kUsageRight) {
    PageDown();
  }
  target = cursor;
  if (PadButtons(pad::kCross) || key == kKeyEnter) Run(Action::Cross);
  if (PadButtons(pad::kSquare) || key == ' ') Run(Action::Square);
  if (PadButtons(pad::kSelect) || (special && low == kUsageF1)) Run(Action::Select);
  // A press of left or right pages; letting it go, or holding the stick over, scrolls the lines sideways by one.
  const bool rightHeld = PadButtonsDown(pad::kRight) != 0, leftHeld = PadButtonsDown(pad::kLeft) != 0;
  if ((heldRight && !rightHeld) || PadStickRightNow() || (special && low == kUsageRight)) ScrollRight();
  if ((heldLeft && !leftHeld) || PadStickLeftNow() || (special && low == kUsageLeft)) ScrollLeft();
  heldRight = rightHeld, heldLeft = leftHeld;
  return 0;
}

void TPagingListBox::Draw(float px, float py) {
  const int ix = static_cast<int>(px), iy = static_cast<int>(py);
  const int a = Faded(alpha);
  if (mode == Mode::Framed) {
    GfxRect(ix, iy, width, height, 16, 16, 64, a);
    GfxFrameRect(ix, iy, width, height, 64, 128, 128, a);
    GfxRect(ix + width - 20, iy + 4, 16, height - 8, 32, 48, 96, a);
  }
  if (rows <= 0) return;
  for (int i = 0; i < rows && top + i < Count(); ++i) {
    const int line = top + i;
    int cr = r, cg = g, cb = b;
    if (line == marked && line == cursor) {
      cr = 128, cg = 64, cb = 64;
    } else if (line == marked) {
      cr = cg = cb = 64;
    } else if (line == cursor && mode != Mode::DisplayOnly) {
      cr = hr, cg = hg, cb = hb;
    }
    FontSetRGBA(fontStyle, cr, cg, cb, a);
    FontSetSize(fontStyle, fontSize);
    FontSetTab(tab);
    const std::string& text = lines[static_cast<size_t>(line)];
    const std::string shown = static_cast<size_t>(offset) < text.size() ? text.substr(static_cast<size_t>(offset)) : "";
    if (mode == Mode::Framed) {
      FontDrawStr(shown, ix + 40, iy + 30 + 26 * i, fontStyle);
    } else {
      FontDrawStr(shown, ix, iy + i * FontGetHeight(fontStyle), fontStyle);
    }
  }
}

void EditKeys(TControl& control) {
  const uint16_t key = KbGetKey(0);
  MenuState& menu = Menu();
  // Enter on any other control reaches its cross action through the control's own key dispatch, once.
  if (!control.isEdit) return;
  auto& edit = static_cast<TEdit&>(control);
  if (key & kKeySpecial) {
    const auto usage = static_cast<uint8_t>(key);
    if ((usage == kUsageUp || usage == kUsageDown) && !edit.Validate()) {
      edit.editing = false;
      MoveFocus(edit, usage == kUsageDown);
    }
    return;
  }
  if (key == kKeyEnter) menu.advance = 2;
  if (key == kKeyTab) {
    if (KbGetMkey(0) & kShiftKeys) {
      menu.retreat = 1;
    } else {
      menu.advance = 1;
    }
  }
}

}  // namespace konfigo
