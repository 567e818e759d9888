#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "vorn/menu/framework/MetKBUserUtil.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/render/core/math/Vector.h"

class ChatServer;

namespace Rnd {
class Object;
class Text;
}  // namespace Rnd

/// A chat panel of the online menus: the newest entries of a chat log fitted into a fixed number of display lines
/// with word wrap, and an entry line typed on a USB keyboard or through the on-screen keyboard. A completed line goes
/// to the chat server, which adds it to the log; the panel lays the log out again whenever the log changes.
///
/// Every message the panel receives goes on to its owner screen, so that the screen behind the chat keeps hearing
/// lobby and game results while the panel has the focus.
class MetNetChatScreen : public MetScreen {
 public:
  enum EntryState { kNotFocused = 0, kTyping = 1, kKeyboardOpen = 2 };

  /// `lineCount` is at least 2.
  MetNetChatScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder, const ZuStr& panel,
                   int lineCount, int lineSpacing);
  ~MetNetChatScreen() override;

  void SetOwner(MetScreen* owner) { ownerScreen = owner; }
  /// For a screen that is a chat panel; any other is left alone.
  static void SetOwnerOf(MetScreen* screen, MetScreen* owner);
  /// Empties every display line; the next update lays the log out again.
  void ClearLog();
  static void ClearLogOf(MetScreen* screen);

  void OnMsg(Message& message) override;
  void Enter() override;
  void OnFocus() override;
  void Leave() override;
  void OnKeyboardDone(const ZuStr& text) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void Update(float now) override;
  void OnExitDone() override;
  void LoadView() override;

  /// Hides the on-screen keyboard when it is open, then hands the message to the owner.
  virtual void ForwardMsgClosingKeyboard(Message& message);
  virtual void ForwardMsg(Message& message);
  /// Writes one log entry at the current display line and moves on by the lines its text takes.
  virtual void AddLine(const ZuStr& name, const ZuStr& text, int sender);

  ChatServer* GetChatServer() const { return chatServer; }
  MetScreen* GetOwner() const { return ownerScreen; }
  int GetEntryState() const { return entryState; }
  const ZuStr& LastEntered() const { return lastEntered; }
  ZuStr EntryText() const { return entry.GetText(); }
  /// How wide a typed line may grow before it wraps.
  float EntryWidth() const { return entry.GetMaxWidth(); }
  int LineCount() const { return lineCount; }
  /// The name and message texts of a display line.
  Rnd::Text* NameText(int line) const;
  Rnd::Text* MessageText(int line) const;

 protected:
  /// Sends a line that is not empty; the entry line is emptied.
  void SendEntry(const ZuStr& text);
  bool HasLine(int line) const { return line >= 0 && line < static_cast<int>(displayLines.size()); }

  ChatServer* chatServer = nullptr;
  int lineCount;
  int lineSpacing;
  float nextBlinkTime = 0.0f;
  MetScreen* ownerScreen = nullptr;
  std::vector<std::pair<Rnd::Text*, Rnd::Text*>> displayLines;
  int currentLine = 0;
  MetKBUserUtil entry;
  int entryState = kNotFocused;
  ZuStr lastEntered;
  std::vector<Vector3> linePositions;
  int shownChangeCount = 0;

 private:
  std::vector<std::unique_ptr<Rnd::Object>> clones;
};

/// The lobby's chat of the current chat room, beside the lobby screens. Its owner is the lobby main screen.
class MetNetChatMainScreen : public MetNetChatScreen {
 public:
  static constexpr const char* kName = "MetNetChatMainScreen";

  MetNetChatMainScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);
  /// Hands a lobby screen's typing and its chat button to the lobby chat, which comes back to `returnScreen`.
  static void Forward(const MetMenuEvent& event, const char* returnScreen);

  void Enter() override;
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
};

/// The launch room's chat of the network game: each line's name in its writer's colour, and twelve chat macros,
/// picked with the right stick or the function keys and then edited or sent.
class MetNetChatLaunchScreen : public MetNetChatScreen {
 public:
  static constexpr const char* kName = "MetNetChatLaunchScreen";
  static constexpr int kFirstMacroKey = 401;

  MetNetChatLaunchScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void LoadView() override;
  void AddLine(const ZuStr& name, const ZuStr& text, int sender) override;

  int MacroIndex() const { return macroIndex; }

 private:
  void ShowMacroLabel();
  void PickMacro();

  int macroIndex = 0;
  int macroCount = 0;
  Rnd::Text* macroLabel = nullptr;
};
