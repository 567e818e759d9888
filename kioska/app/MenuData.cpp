/*
 * Holds the one record that the menu's screens share and fills it with sprites looked up by name
 * in the resource manager, whose pictures must be loaded before the Make functions run. Menu()
 * builds the record on first use, and again on a call after ResetMenu.
 */
#include "kioska/app/MenuData.h"

#include "host/kernel/System.h"
#include "kioska/res/ResMan.h"

namespace kioska {
namespace {

std::unique_ptr<MenuData> gMenu;

}  // namespace

// A parabola lying on its side, symmetric about y 224 as t runs from -2.5 to 2.5: logo 0 gives x
// 96 + 56 and y 224 - 125, so (152, 99), and logo 5 gives (152, 349).
ArcPoint LogoArcPoint(int i) {
  const float t = i - 2.5f;
  return {96 + static_cast<int>(9 * t * t), 224 + static_cast<int>(50 * t)};
}

MenuData& Menu() {
  if (!gMenu) gMenu = std::make_unique<MenuData>();
  return *gMenu;
}

void ResetMenu() { gMenu.reset(); }

std::unique_ptr<Sprite> MakeSprite(std::string_view name, int x, int y) {
  MapRes* texture = TheResMan() ? TheResMan()->GetMap(name) : nullptr;
  if (!texture) host::Printf("Error: no picture named %.*s\n", static_cast<int>(name.size()), name.data());
  return std::make_unique<Sprite>(texture, x, y);
}

void MenuData::MakeTrayOpen() { trayOpen = MakeSprite("trayopen"); }

void MenuData::MakeChoices() {
  for (int i = 0; i < kMainChoices; ++i) {
    choices[i] = MakeSprite(kMainChoiceTable[i].sprite, kMainChoiceTable[i].x, kMainChoiceTable[i].y);
  }
}

void MenuData::MakeLogos() {
  for (int i = 0; i < kLogos; ++i) logos[i] = MakeSprite(kLogoTable[i]);
}

void MenuData::MakeDemoSprites() {
  demosTitle = MakeSprite("demos title");
  nav = MakeSprite("nav");
  offBall = MakeSprite("off ball");
  onBall = MakeSprite("on ball");
  titleHilite = MakeSprite("title hilite");
  ballHilite = MakeSprite("ball hilite");
}

// MakeDemoSprites must have run before this, since the title and nav sprites are used unchecked.
void MenuData::LayOutDemos() {
  constexpr int kTitleY = 42;
  constexpr int kNavY = 377;
  const int centre = GsScreenWidth() / 2;
  demosTitle->SetLoc(centre - demosTitle->Width() / 2, kTitleY);
  nav->SetLoc(centre - nav->Width() / 2, kNavY);
  for (int i = 0; i < kLogos; ++i) arc[i] = LogoArcPoint(i);
}

}  // namespace kioska
