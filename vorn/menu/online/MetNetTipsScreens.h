#pragma once

#include "vorn/menu/framework/MetTipsPageScreen.h"

/// The tips pages of online play: six on network games and two on remixing online. Both chains start and end at the
/// welcome screen; each page names its neighbours and fills its texts, the paging and the screenshot are the base's.
class MetNetTipsScreen : public MetTipsPageScreen {
 public:
  enum class Family { Game, Remix };
  static constexpr int kGamePages = 6;
  static constexpr int kRemixPages = 2;

  /// Page 1 to 6 of the game tips or 1 to 2 of the remix tips.
  MetNetTipsScreen(MetRenderer* renderer, int loadZone, Family family, int page);

  Family GetFamily() const { return family; }

 private:
  Family family;
};

template <MetNetTipsScreen::Family kFamily, int kPage>
class MetNetTipsPage : public MetNetTipsScreen {
 public:
  MetNetTipsPage(MetRenderer* renderer, int loadZone) : MetNetTipsScreen(renderer, loadZone, kFamily, kPage) {}
  static MetScreen* Create(MetRenderer* renderer, int loadZone) { return new MetNetTipsPage(renderer, loadZone); }
};

using MetNetGameTips1Screen = MetNetTipsPage<MetNetTipsScreen::Family::Game, 1>;
using MetNetGameTips2Screen = MetNetTipsPage<MetNetTipsScreen::Family::Game, 2>;
using MetNetGameTips3Screen = MetNetTipsPage<MetNetTipsScreen::Family::Game, 3>;
using MetNetGameTips4Screen = MetNetTipsPage<MetNetTipsScreen::Family::Game, 4>;
using MetNetGameTips5Screen = MetNetTipsPage<MetNetTipsScreen::Family::Game, 5>;
using MetNetGameTips6Screen = MetNetTipsPage<MetNetTipsScreen::Family::Game, 6>;
using MetNetRemixTips1Screen = MetNetTipsPage<MetNetTipsScreen::Family::Remix, 1>;
using MetNetRemixTips2Screen = MetNetTipsPage<MetNetTipsScreen::Family::Remix, 2>;
