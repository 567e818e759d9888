#pragma once

#include "vorn/menu/screens/MetButtonMenuScreen.h"

/// The two tutorials: the game tutorial (level "tutorial", a game) and the remix tutorial ("tutorialrmx", a remix).
/// Either runs as a solo game on a pre-made character drawn at random, through the game loading screen. Back returns
/// to the main menu.
class MetTutorialScreen : public MetButtonMenuScreen {
 public:
  enum Button { kGameTutorial = 0, kRemixTutorial = 1 };

  MetTutorialScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;
  void LoadView() override;

 private:
  void StartTutorial();
};
