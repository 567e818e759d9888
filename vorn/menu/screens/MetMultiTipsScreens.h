#pragma once

#include "vorn/menu/framework/MetTipsPageScreen.h"

/// The five pages on local multiplayer play: catching, scoring, powerups, the powerup list and the player colours.
/// They run from the player-count screen through page 5 and back to it; back on page 1 returns to it too.
class MetMultiTipsScreen : public MetTipsPageScreen {
 public:
  static constexpr int kPages = 5;

  /// Page 1 to 5.
  MetMultiTipsScreen(MetRenderer* renderer, int loadZone, int page);

  void OnExitDone() override;
};

template <int kPage>
class MetMultiTipsPage : public MetMultiTipsScreen {
 public:
  MetMultiTipsPage(MetRenderer* renderer, int loadZone) : MetMultiTipsScreen(renderer, loadZone, kPage) {}
  static MetScreen* Create(MetRenderer* renderer, int loadZone) { return new MetMultiTipsPage(renderer, loadZone); }
};

using MetMultiTips1Screen = MetMultiTipsPage<1>;
using MetMultiTips2Screen = MetMultiTipsPage<2>;
using MetMultiTips3Screen = MetMultiTipsPage<3>;
using MetMultiTips4Screen = MetMultiTipsPage<4>;
using MetMultiTips5Screen = MetMultiTipsPage<5>;
