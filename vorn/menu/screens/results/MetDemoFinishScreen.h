#pragma once

#include "vorn/menu/framework/MetFadeScreen.h"

/// The last screen of a run: a picture that fades in from black, waits for confirm, fades to black and ends the
/// program, which then hands over to the disc menu.
class MetDemoFinishScreen : public MetFadeScreen {
 public:
  static constexpr float kFadeTime = 960.0f;

  MetDemoFinishScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void LoadView() override;
  void OnFadeInDone() override { fadingIn = 0; }
  void OnFadeOutDone() override;

  bool IsFadingIn() const { return fadingIn != 0; }

 private:
  int fadingIn = 0;
};
