#pragma once

#include "vorn/menu/screens/MetButtonMenuScreen.h"

class MetButtonList;

/// GAME or REMIX: the game kind of what comes next. It follows the avatar choice of solo play and the character
/// choice of local play, and leads to the skill choice or to the remix screens.
class MetModeScreen : public MetButtonMenuScreen {
 public:
  enum Button { kGame = 0, kRemix = 1 };

  MetModeScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;
};

/// EASY, NORMAL or EXPERT: the difficulty of the next game. It leads to the song choice.
class MetGameSkillScreen : public MetButtonMenuScreen {
 public:
  MetGameSkillScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;
  void LoadView() override;
};
