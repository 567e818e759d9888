/*
 * Edits a text by key codes and shows it in a text object with a cursor glyph. ApplyKeyCode
 * filters the code, asks Fits whether a character has room, changes mText and calls Refresh, which
 * decides how much is visible. mText keeps the full text while mShown can shrink to its tail.
 * LoadObjects has to run before a text is set or typed, since those paths use the three objects
 * unchecked.
 */
#include "vorn/menu/framework/MetKBUserUtil.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/MetMenuInput.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/render/objects/text/Text.h"

namespace {

enum KeyCode { kBackspace = 8, kEnter = 10, kFirstPrintable = 32, kLastPrintable = 126 };

constexpr float kNoWidthLimit = -1;
constexpr int kNoCharLimit = -1;

Rnd::Text* FindText(const char* format, const ZuStr& prefix) {
  const char* name = MakeString(format, prefix.c_str());
  Rnd::Text* text = Rnd::Text::Find(name);
  if (!text) Fatal("the text field has no %s\n", name);
  return text;
}

}  // namespace

void MetKBUserUtil::LoadObjects() {
  mCursor = 0;
  mTextObj = FindText("%s_newtext.txt", mPrefix);
  mCursorObj = FindText("%s_cursor.txt", mPrefix);
  mLastCursorObj = FindText("%s_lastcursor.txt", mPrefix);
  mCursorObj->SetShowing(false);
  mLastCursorObj->SetShowing(false);
  // Read before PlaceCursor moves the glyph: character positions are added to this origin.
  mCursorBase = mCursorObj->LocalXfm().pos;
  mLastCursorBase = mLastCursorObj->LocalXfm().pos;
}

void MetKBUserUtil::SetText(const ZuStr& text, int multiLine, int maxLines, int maxWidth, int maxChars) {
  mLastCursorObj->SetShowing(false);
  mText = text;
  mMultiLine = multiLine;
  mMaxLines = maxLines;
  mMaxWidth = static_cast<float>(maxWidth);
  mMaxChars = maxChars;
  mShown = text;
  UpdateCursor(text);
}

void MetKBUserUtil::UpdateCursor(const ZuStr& text) {
  // A text set from outside is shown whole, however long: only typing scrolls the field.
  mText = text;
  mTextObj->SetText(mText);
  mCursor = text.Length();
  PlaceCursor(mCursorBase + mTextObj->CharPos(mCursor));
}

void MetKBUserUtil::PlaceCursor(const Vector3& position) {
  Transform xfm = mCursorObj->LocalXfm();
  xfm.pos = position;
  mCursorObj->SetLocalXfm(xfm);
}

bool MetKBUserUtil::ApplyKey(const MetMenuEvent& event) { return ApplyKeyCode(event.data); }

bool MetKBUserUtil::ApplyKeyCode(int code) {
  if (code == kEnter) return true;
  if (code == kBackspace) {
    if (mCursor > 0) {
      // The decrement comes first, so the character before the cursor goes and the cursor takes
      // its place.
      mText.Erase(--mCursor, 1);
      Refresh();
    }
    return false;
  }
  if (code < kFirstPrintable || code > kLastPrintable) return false;
  const char character = static_cast<char>(code);
  if (!Fits(character)) {
    PlaySound("SND_MET_VM_DELETE");
    return false;
  }
  mText.Insert(mCursor++, ZuStr(1, character));
  Refresh();
  return false;
}

bool MetKBUserUtil::Fits(char character) {
  if (mMaxChars != kNoCharLimit && mText.Length() >= mMaxChars) return false;
  if (mMultiLine) {
    // The longer text is tried in the real text object to count its wrapped lines; the old text
    // and the unwrapped mode are put back before returning.
    ZuStr longer = mText;
    longer.Insert(mCursor, ZuStr(1, character));
    const ZuStr before = mTextObj->PreWrapText();
    mTextObj->SetWordWrap(true);
    mTextObj->SetWrapWidth(mMaxWidth);
    mTextObj->SetText(longer);
    const bool fits = mTextObj->NumLines() <= mMaxLines;
    mTextObj->SetWordWrap(false);
    mTextObj->SetText(before);
    return fits;
  }
  if (mMaxWidth == kNoWidthLimit) return true;
  // The limit applies to the whole text, not to the visible tail. EndOf may swap the object's
  // text, so mShown is put back afterwards.
  const float end = EndOf(mText);
  if (mShown != mText) mTextObj->SetText(mShown);
  const char one[] = {character, 0};
  // The sum is cut to a whole number: with a limit of 100 and an end at 92.5, a character 7.4 wide
  // fits (99) and one 7.5 wide does not (100).
  return static_cast<int>(end + mTextObj->TextWidth(one, 1)) < mMaxWidth;
}

float MetKBUserUtil::EndOf(const ZuStr& text) {
  // The object is left holding this text, so a caller that wants another one visible has to set it
  // again.
  if (mTextObj->PreWrapText() != text) mTextObj->SetText(text);
  return mTextObj->CharPos(text.Length()).x;
}

Vector3 MetKBUserUtil::CursorPos() const { return mTextObj ? mTextObj->CharPos(mCursor) : Vector3{}; }

void MetKBUserUtil::Refresh() {
  mShown = mText;
  mTextObj->SetText(mText);
  Vector3 cursor = mCursorBase + mTextObj->CharPos(mCursor);
  if (cursor.x > mLastCursorBase.x) {
    // Drop characters from the front until the end of what is left is inside the field; nothing at all always is.
    while (!mShown.Empty() && mCursorBase.x + EndOf(mShown) >= mLastCursorBase.x) mShown.Erase(0, 1);
    mTextObj->SetText(mShown);
    cursor = mLastCursorBase;
  }
  PlaceCursor(cursor);
}

void MetKBUserUtil::BlinkCursor() { mCursorObj->SetShowing(!mCursorObj->Showing()); }
