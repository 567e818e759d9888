#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/render/core/math/Vector.h"

namespace Rnd {
class Text;
}

/// What a screen asks of the on-screen keyboard. The limits stay in force until the next open.
struct MetKBRequest {
  MetKBRequest(const ZuStr& returnScreen, const ZuStr& title, const ZuStr& text, int ownerPad, MetScreen* caller)
      : returnScreen(returnScreen), title(title), text(text), caller(caller), ownerPad(ownerPad) {}

  ZuStr returnScreen;  ///< gets the focus back when the keyboard closes
  ZuStr title;
  ZuStr text;          ///< the cursor starts at its end
  MetScreen* caller;   ///< hears OnKeyboardDone and every message that reaches the keyboard
  int maxWidth = 550;  ///< in the text line's units; the text must stay below it
  int maxChars = 2147483647;
  ZuStr prompt;  ///< the help overlay's info line while typing
  int ownerPad;  ///< the only controller the keyboard listens to; -1 for all
};

/// The menus' text entry: a grid of on-screen keys in three panels (regular, shift, caps lock) over six rows of 16
/// cells, a text line with a blinking cursor, a title and a prompt. `Open` hands it the focus; ENTER hands the text,
/// without its trailing spaces, to the caller's OnKeyboardDone once the keyboard has left, and back hands nothing.
/// Either way the return screen gets Reshow and the focus. A USB keyboard types into it too.
///
/// A pressed key blinks while input is off and acts as the blink starts. The macro keys of the top row are disabled
/// and the cursor never goes there. The keyboard also owns the twelve chat macros that the global settings keep.
class MetKeyboardScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetKeyboardScreen";
  static constexpr int kRows = 6;
  static constexpr int kColumns = 16;
  static constexpr int kMacros = 12;
  static constexpr float kCursorBlink = 240.0f;
  static constexpr float kKeyBlinkPeriod = 5.0f;

  enum Modifier { kNoModifier = 0, kShift = 1, kCapsLock = 2 };
  enum Outcome { kCancelled = 0, kAccepted = 2 };
  using Grid = std::array<std::array<const char*, kColumns>, kRows>;

  MetKeyboardScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  static void Open(const MetKBRequest& request);
  /// Entry i is the text of key F(i+1); a table of another size is reset to the defaults of the text table.
  static std::vector<ZuStr>& GetMacroTable();
  static MetKeyboardScreen* Get();
  /// The key grid of a panel.
  static const Grid& Rows(Modifier panel);
  /// The button of a key name: "key_NAME.but", and for one letter "key_c_low.but" or "key_C_cap.but".
  static ZuStr ButtonName(std::string_view key);
  static int MaxWidth();
  static int MaxChars();

  /// Disables the twelve macro keys.
  void SetupMacroKeys();

  void SetText(const ZuStr& newText) { text = newText; }
  void SetTitle(const ZuStr& newTitle) { title = newTitle; }
  void SetPrompt(const ZuStr& newPrompt) { prompt = newPrompt; }
  void SetReturnScreen(const ZuStr& name) { returnScreen = name; }
  void SetCaller(MetScreen* screen) { caller = screen; }
  void SetOwnerPad(int pad) { ownerPad = pad; }
  void AppendText(const ZuStr& more) { text += more; }
  /// An index past the end appends.
  void InsertText(int index, const ZuStr& more) { text.Insert(std::min(index, text.Length()), more); }
  void InsertChar(int index, char character) { InsertText(index, ZuStr(1, character)); }
  void EraseChar(int index) {
    if (index >= 0 && index < text.Length()) text.Erase(index, 1);
  }
  const ZuStr& GetText() const { return text; }
  int GetCursor() const { return cursor; }
  int GetRow() const { return row; }
  int GetColumn() const { return column; }
  Modifier GetModifier() const { return modifier; }
  /// The key under the selection.
  const char* HighlightedKey() const { return (*rows)[row][column]; }
  float TextEndX() const;

  void OnMsg(Message& message) override;
  void Enter() override;
  void Leave() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int pad) override;
  void OnUpDown(int pad) override;
  void OnLeft(int pad) override;
  void OnRight(int pad) override;
  void Update(float now) override;
  void StartBlink(Rnd::Button* button, int count, float start, float period) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

 private:
  /// The sound of the next key blink.
  enum class Cue { Accepted = 3, Refused = 4, None = 5, Played = 6 };

  void Press(const char* key);
  /// Applies a key; the cue says how it went.
  Cue Apply(std::string_view key);
  Cue Insert(const ZuStr& characters, bool fits);
  void Move(int rowStep, int columnStep);
  void ToggleShift();
  void ToggleCaps();
  void SwitchPanel(Modifier newModifier);
  void PlaceCursor();
  void RestoreButton(std::string_view key);
  void Highlight();
  bool Accepts(int pad) const { return ownerPad == -1 || pad == ownerPad; }
  bool IsLatched(std::string_view key) const;
  static void ShowInfoText(const ZuStr& info);

  Rnd::View* regularPanel = nullptr;
  Rnd::View* shiftPanel = nullptr;
  Rnd::View* capsPanel = nullptr;
  Rnd::Text* cursorText = nullptr;
  Rnd::Text* textLine = nullptr;
  Rnd::Text* titleLine = nullptr;
  Rnd::Text* macroDisplay = nullptr;
  ZuStr returnScreen;
  ZuStr text;
  ZuStr title;
  ZuStr prompt;
  ZuStr pendingKey;
  int cursor = 0;
  Vector3 cursorBase;
  Vector3 macroBase;
  /// The cursor's last toggle plus its period; 0 while it does not blink.
  float cursorBlinkTime = 0.0f;
  MetScreen* caller = nullptr;
  const Grid* rows = &Rows(kNoModifier);
  Rnd::View* currentPanel = nullptr;
  int row = 3;
  int column = 6;
  Modifier modifier = kNoModifier;
  int macrosOff = 0;
  int ownerPad = -1;
  Cue cue = Cue::None;
};
