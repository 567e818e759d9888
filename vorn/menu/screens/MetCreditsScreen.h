#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"

class MetCredits;

namespace Rnd {
class TransAnim;
}

/// Plays the credits: the credits group moves along its animation on the menu clock while the credits list shows the
/// entries on screen. It returns to the options menu a little after the animation has run out, or on back.
class MetCreditsScreen : public MetScreen {
 public:
  /// How long the last frame of the scroll stays on screen before the screen leaves.
  static constexpr float kLinger = 100.0f;

  MetCreditsScreen(MetRenderer* renderer, int loadZone);
  ~MetCreditsScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Starts at once, without an enter animation, from the first entry.
  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void OnExitDone() override;
  void LoadView() override;

  float EndFrame() const { return endFrame; }
  MetCredits* Credits() const { return credits.get(); }

 private:
  std::unique_ptr<MetCredits> credits;
  Rnd::TransAnim* scroll = nullptr;
  float startTime = 0.0f;
  float endFrame = 0.0f;
};
