#pragma once

#include <cstdint>

#include "vorn/menu/framework/MetFadeScreen.h"

namespace Rnd {
class Text;
}

/// The last screen before every game that the menus start. It shows "LOADING" and a word for the kind of game, fades
/// the menu music, waits 2.1 s of system time, has the play view load the level and arena, fades to black and hands
/// the start to the game manager. It takes no input.
class MetLoadGameScreen : public MetFadeScreen {
 public:
  static constexpr int64_t kWaitNs = 2'100'000'000;
  static constexpr int kMusicFadeMs = 2000;
  static constexpr float kBlackFade = 360.0f;

  MetLoadGameScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnSelect(int) override {}
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void OnEnterDone() override;
  void LoadView() override;
  /// Burns the names of the coming game's players into the name-texture slots.
  virtual void PrepareNameTextures();
  void OnFadeOutDone() override;

  /// With 1 the next start is the playback of a recorded game.
  void SetPlaybackMode(int on) { playback = on; }
  int GetPlaybackMode() const { return playback; }

 private:
  void SetTexts();
  void CopyNetPlayers();
  void StartFade(float now);

  Rnd::Text* eventText = nullptr;
  int loading = 0;
  int waiting = 0;
  int playback = 0;
  int64_t waitEnd = 0;
};
