#pragma once

// What the menu's screens share: the menu font, the sprites, the two backgrounds and the selections.

#include <array>
#include <memory>
#include <string_view>

#include "kioska/gfx/Gs.h"
#include "kioska/gfx/Sprite.h"

namespace kioska {

class txFont;

inline constexpr int kMainChoices = 3;
inline constexpr int kLogos = 6;

struct MainChoice {
  std::string_view sprite;
  int x, y;
};
inline constexpr std::array<MainChoice, kMainChoices> kMainChoiceTable = {{
    {"isp", 197, 157},
    {"demos", 387, 176},
    {"help", 9, 176},
}};

/// The demos page's logos, in selection order; each names its sprite and its application.
inline constexpr std::array<std::string_view, kLogos> kLogoTable = {"vornatica", "tidewalk", "gloamcat",
                                                                    "zephyr",    "brovik",   "mossmarch"};

struct ArcPoint {
  int x, y;
};
/// Where logo `i` lies on the demos page's arc.
ArcPoint LogoArcPoint(int i);

struct MenuData {
  txFont* font = nullptr;
  std::unique_ptr<Sprite> loading, loadingArrow, trayOpen;
  std::array<std::unique_ptr<Sprite>, kMainChoices> choices;
  std::array<std::unique_ptr<Sprite>, kLogos> logos;
  std::unique_ptr<Sprite> demosTitle, nav, offBall, onBall, titleHilite, ballHilite;
  std::array<ArcPoint, kLogos> arc{};
  BgImage mainBg, demoBg;

  int mainSelection = 0;
  int demosSelection = 0;
  int testSelection = 0;

  void MakeTrayOpen();
  void MakeChoices();
  void MakeLogos();
  void MakeDemoSprites();
  void LayOutDemos();
};

MenuData& Menu();
void ResetMenu();

/// A sprite of the resource manager's texture of that name; one that draws nothing when there is none.
std::unique_ptr<Sprite> MakeSprite(std::string_view name, int x = 0, int y = 0);

}  // namespace kioska
