#pragma once

#include "vorn/menu/framework/MetFadeScreen.h"

namespace Rnd {
class Text;
}

/// The strip above the current menu that shows its title. Screens set the title from their Enter; the bar shows
/// itself.
class MetScreenTitleScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetScreenTitleScreen";
  static constexpr const char* kTextName = "fst_title.txt";

  MetScreenTitleScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Shows the registered bar with this title.
  static void SetTitle(const ZuStr& text);
  /// Changes the title of a bar that is shown, without a show.
  static void UpdateTitle(const ZuStr& text);

  void ShowTitle(const ZuStr& text);
  void SetTitleText(const ZuStr& text);
  const ZuStr& GetTitle() const { return title; }

  void Enter() override;
  void Leave() override;
  void OnEnterDone() override {}
  void OnExitDone() override {}
  void LoadView() override;

 private:
  Rnd::Text* text = nullptr;
  ZuStr title;
};

/// The game's logo above the menus, with its endlessly running wave. Showing it touches its view alone.
class MetTopLogoScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetTopLogoScreen";

  MetTopLogoScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Update(float now) override;
  void LoadView() override;

 private:
  Rnd::View* waveView = nullptr;
};

/// The publisher's presentation, the first screen after the start-up card check: 480 units of black, a fade-in of
/// 360 while every other screen is created, a wait until the shared assets are in, a fade-out, the intro movie (once
/// a run) and then the start of the menus, which open on the title screen. It ignores input.
class MetKeloScreen : public MetFadeScreen {
 public:
  static constexpr const char* kName = "MetKeloScreen";
  static constexpr float kBlackTime = 480.0f;
  static constexpr float kFadeTime = 360.0f;

  MetKeloScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnSelect(int) override {}
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void OnExitDone() override;
  void LoadView() override;
  void OnFadeInDone() override;
  void OnFadeOutDone() override;

  void StartMenusAfterIntro();

  /// Tests only: the intro plays again and the fade-out is delayed again.
  static void ResetRunFlags();

 private:
  bool SharedAssetsLoaded();

  float fadeInDue = 0.0f;
  float fadeOutDue = 0.0f;
  bool showOnFadeIn = false;
};
