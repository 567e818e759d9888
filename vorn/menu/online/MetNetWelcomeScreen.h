#pragma once

#include "vorn/menu/screens/MetButtonMenuScreen.h"

namespace Rnd {
class Text;
}

/// The first screen after the log-in: the lobby's latest news and three ways on, to the chat room and to the two
/// chains of online tips, which come back here. Back asks whether to leave the lobby service and then returns to the
/// connect screen.
class MetNetWelcomeScreen : public MetButtonMenuScreen {
 public:
  static constexpr const char* kName = "MetNetWelcomeScreen";
  enum Button { kChatroom = 0, kGameTips = 1, kRemixTips = 2 };

  MetNetWelcomeScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void OnMsg(Message& message) override;
  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;
  void LoadView() override;

  const ZuStr& GetNews() const { return news; }

 private:
  void ShowWelcome();

  Rnd::Text* newsText = nullptr;
  ZuStr news;
};
