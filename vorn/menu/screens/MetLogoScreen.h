#pragma once

#include <cstdint>
#include <vector>

#include "vorn/menu/framework/MetFadeScreen.h"

namespace Rnd {
class Text;
class View;
}  // namespace Rnd

/// The title screen: the logo with its wave, "Press the START button to begin", how back returns here and the legal
/// lines. Start or cross goes on to the main menu; back fades to black and ends the program through the end-of-demo
/// screen. When nobody touches a controller for the scripts' idle time, and the scripts switch the attract mode on,
/// the demo game plays through the loading screen.
class MetLogoScreen : public MetFadeScreen {
 public:
  static constexpr float kQuitFade = 360.0f;

  MetLogoScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int) override {}
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void IdleUpdate(float now) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  /// The screen's view is "vorn_logo.view"; the panel's other objects belong to the top logo.
  void LoadView() override;
  void OnFadeOutDone() override;

  bool IsAttractDue() const { return attractDue != 0; }

 private:
  void ShowTexts(bool show);

  Rnd::Text* startText = nullptr;
  Rnd::View* wave = nullptr;
  std::vector<Rnd::Text*> legalTexts;
  std::vector<Rnd::Text*> backTexts;
  int attractOn = 0;
  int idleSeconds = 0;
  int attractDue = 0;
  int64_t lastActivity = -1;
};
