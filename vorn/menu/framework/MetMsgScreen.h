#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"

class MetButtonList;

namespace Rnd {
class Text;
class View;
}  // namespace Rnd

/// The menus' one modal dialogue box: a heading, a message and no, one or two buttons. A screen opens it with a key
/// and itself as listener; the box takes the focus, and once it has closed tells the listener the key and the answer
/// through `OnDialogDone`: the chosen button (0 or 1), 0 for a notice dismissed with back, or -1 when it closed
/// without a choice. Only the last opener is told.
///
/// A box without buttons is a progress notice that its opener closes with `HideScreen`; it then stays another 480
/// units, so that it can be read. A notice opened with `OpenNotice` is dismissed with back. Messages pass through the
/// box to the listener, so the screen beneath keeps hearing them.
class MetMsgScreen : public MetScreenMultiSoundBank {
 public:
  static constexpr const char* kName = "MetMsgScreen";
  static constexpr float kProgressLinger = 480.0f;
  static constexpr int kAnyPad = -1;
  static constexpr int kNoAnswer = -1;

  MetMsgScreen(MetRenderer* renderer, int loadZone);
  ~MetMsgScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// An empty list of labels keeps the labels of the previous dialogue.
  static void Open(const ZuStr& key, const ZuStr& heading, const ZuStr& message, int buttonCount,
                   const std::vector<ZuStr>& labels, MetScreen* listener);
  static void OpenNotice(const ZuStr& key, const ZuStr& heading, const ZuStr& message, MetScreen* listener);
  /// A box with one button a label, the labels given by their text numbers.
  static void Ask(const ZuStr& key, const ZuStr& heading, const ZuStr& message, std::initializer_list<int> labels,
                  MetScreen* listener);
  /// A notice answered with its one button, "OK", for no listener: once it has closed, the focus goes back to the
  /// screen given, which hears nothing of the box.
  static void Alert(const ZuStr& key, const ZuStr& heading, const ZuStr& message, MetScreen* focusAfter);
  /// A progress notice, without buttons.
  static void OpenProgress(const ZuStr& key, const ZuStr& heading, const ZuStr& message, MetScreen* listener);
  /// On a box that is shown, lays it out again in place, without an exit and an enter.
  static void OpenOrUpdate(const ZuStr& key, const ZuStr& heading, const ZuStr& message, int buttonCount,
                           const std::vector<ZuStr>& labels, MetScreen* listener);
  static void AskOrUpdate(const ZuStr& key, const ZuStr& heading, const ZuStr& message,
                          std::initializer_list<int> labels, MetScreen* listener);
  /// Lets only that controller answer, until the next open. Null when the box is not registered.
  static MetMsgScreen* SetOwnerPad(int pad);
  static MetMsgScreen* Get();

  void SetKey(const ZuStr& newKey) { key = newKey; }
  void SetHeading(const ZuStr& text) { heading = text; }
  void SetMessage(const ZuStr& text) { message = text; }
  void SetButtonCount(int count) { buttonCount = count; }
  void SetListener(MetScreen* screen) { listener = screen; }
  void SetPad(int pad) { ownerPad = pad; }
  void SetNotice(bool on) { notice = on ? 1 : 0; }
  /// Hands a message to the listener, when there is one.
  void TellListener(Message& message) {
    if (listener) listener->Receive(message);
  }
  bool IsShown() const { return shown != 0; }
  const ZuStr& GetKey() const { return key; }
  const ZuStr& GetMessage() const { return message; }
  int GetAnswer() const { return answer; }
  float GetCloseAt() const { return closeAt; }
  /// The size view that the layout chose, or null before the first layout.
  Rnd::View* GetSizeView() const { return sizeView; }
  MetButtonList* GetActiveList() const { return activeList; }

  void OnMsg(Message& message) override;
  void Enter() override;
  void Leave() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int pad) override;
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int pad) override;
  void OnRight(int pad) override;
  void Update(float now) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

 private:
  void Store(const ZuStr& key, const ZuStr& heading, const ZuStr& message, int buttonCount,
             const std::vector<ZuStr>& labels, MetScreen* listener);
  void ShowAndFocus();
  void Layout();
  bool Accepts(int pad) const { return ownerPad == kAnyPad || pad == ownerPad; }

  std::unique_ptr<MetButtonList> oneButtonList;
  std::unique_ptr<MetButtonList> twoButtonList;
  MetButtonList* activeList = nullptr;
  Rnd::View* buttonsView = nullptr;
  Rnd::Text* messageText = nullptr;
  Rnd::Text* headingText = nullptr;
  Rnd::View* sizeView = nullptr;
  std::vector<ZuStr> labels;
  ZuStr key;
  MetScreen* listener = nullptr;
  MetScreen* focusAfter = nullptr;
  int buttonCount = 0;
  ZuStr message;
  ZuStr heading;
  float closeAt = 0.0f;
  int answer = kNoAnswer;
  int shown = 0;
  int ownerPad = kAnyPad;
  int notice = 0;
};
