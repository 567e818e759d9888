#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"

class MetButtonList;

/// The two tutorials: the game tutorial (level "tutorial", a game) and the remix tutorial ("tutorialrmx", a remix).
/// Either runs as a solo game on a pre-made character drawn at random, through the game loading screen. Back returns
/// to the main menu.
class MetTutorialScreen : public MetScreen {
 public:
  enum Button { kGameTutorial = 0, kRemixTutorial = 1 };

  MetTutorialScreen(MetRenderer* renderer, int loadZone);
  ~MetTutorialScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;
  void LoadView() override;

  MetButtonList& Buttons() { return *buttons; }

 private:
  void StartTutorial();

  std::unique_ptr<MetButtonList> buttons;
};
