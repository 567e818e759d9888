#pragma once

#include "vorn/core/ZuStr.h"
#include "vorn/render/core/math/Vector.h"

struct MetMenuEvent;

namespace Rnd {
class Text;
}

/// An editable line in three texts of its owner's panel, "<prefix>_newtext.txt" with the text,
/// "<prefix>_cursor.txt" with the cursor glyph and "<prefix>_lastcursor.txt", which marks the right end of the field
/// and is never shown. A USB keyboard types into it directly. A line that runs past the end shows only its tail.
class MetKBUserUtil {
 public:
  MetKBUserUtil() = default;
  explicit MetKBUserUtil(const ZuStr& prefix) : mPrefix(prefix) {}
  virtual ~MetKBUserUtil() = default;

  /// Once the owner's panel has loaded. The three texts must exist.
  void LoadObjects();
  /// `multiLine` 0 limits one line by `maxWidth`; otherwise the text wraps at `maxWidth` into at most `maxLines`.
  /// A `maxWidth` or `maxChars` of -1 sets no limit.
  void SetText(const ZuStr& text, int multiLine, int maxLines, int maxWidth, int maxChars);
  /// Shows the text with the cursor at its end.
  void UpdateCursor(const ZuStr& text);
  /// Applies one key of a USB keyboard; true for Enter, which changes nothing. A refused character plays
  /// "SND_MET_VM_DELETE".
  bool ApplyKey(const MetMenuEvent& event);
  bool ApplyKeyCode(int code);
  /// The owner calls it on the keyboard's blink period.
  void BlinkCursor();

  ZuStr GetText() const { return mText; }
  float GetMaxWidth() const { return mMaxWidth; }
  const ZuStr& GetShown() const { return mShown; }
  Vector3 CursorPos() const;

 private:
  bool Fits(char character);
  /// Shows the text, and its tail when the cursor would pass the end of the field.
  void Refresh();
  void PlaceCursor(const Vector3& position);
  float EndOf(const ZuStr& text);

  ZuStr mPrefix;
  ZuStr mText;
  Rnd::Text* mTextObj = nullptr;
  Rnd::Text* mCursorObj = nullptr;
  Rnd::Text* mLastCursorObj = nullptr;
  int mCursor = 0;
  Vector3 mCursorBase;
  Vector3 mLastCursorBase;
  int mMultiLine = 0;
  ZuStr mShown;
  float mMaxWidth = -1;
  int mMaxLines = 1;
  int mMaxChars = -1;
};
