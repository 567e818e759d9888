#include <string>

#include "konfigo/setup/Setup.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/menu/CardCheck.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {
namespace {

constexpr int kSlideCount = 9;
constexpr int kFirstSlide = 254, kModemSlide = 247, kBroadbandSlide = 246, kSeventhSlide = 248;
constexpr int kTokenRise = -23, kDirectionPadRise = -19;

int Bmp(std::string_view name) { return TexLoadBMP("big0:art/" + std::string(name) + ".bmp"); }
int Gif(std::string_view name) { return TexLoadGIF("big0:art/" + std::string(name) + ".gif"); }

void LoadArt(MenuArtTextures& art) {
  art.ispLogos = Bmp("isplogos/prodigy");
  for (const char* logo : {"earthlink", "sympatico", "aol", "att", "manual_config"})
    Bmp(std::string("isplogos/") + logo);
  art.logoBackground = Bmp("isplogos/logo_background");
  art.ispPitches = Bmp("isplogos/prodigy_pitch1");
  Bmp("isplogos/prodigy_pitch2");
  for (const char* isp : {"earthlink", "sympatico", "aol", "att"}) {
    Bmp(std::string("isplogos/") + isp + "_pitch1");
    Bmp(std::string("isplogos/") + isp + "_pitch2");
  }
  art.uncheck = Bmp("uncheck");
  art.check = Bmp("check");
  art.connecting = Gif("connct");
  art.frame0 = Bmp("frame0");
  art.frame1 = Bmp("frame1");
  art.initial = Gif("initil");
  art.intro = Gif("intro");
  art.select = Gif("select");
  art.sparkle = Gif("sparkle");
  art.square = Bmp("square");
  art.start = Gif("start");
  art.triangle = Gif("tri");
  art.cross = Gif("x");
  art.circle = Bmp("circle");
  art.directionPad = Bmp("aol/d-pad_button04");
  art.smallCross = Bmp("smallx");
  art.smallTriangle = Bmp("smalltri");
  art.smallSelect = Bmp("smallselect");
  art.smallSquare = Bmp("smallsquare");
  art.eject = Bmp("eject");
  art.dialFrame = Bmp("aol/logo_and_frame_k");
  for (const char* frame :
       {"frame_1_off_k", "frame_1_on_k", "frame_2_off_k", "frame_2_on_k", "frame_3_off_k", "frame_3_on_k"}) {
    Bmp(std::string("aol/") + frame);
  }
  for (int i = 1; i <= 8; ++i) {
    const int texture = Bmp("aol/acessing_anim_k_0" + std::to_string(i));
    if (i == 1) art.dialAnimation = texture;
  }
  art.menuQuarters = Bmp("menu/menu0");
  for (int i = 1; i < 4; ++i) Bmp("menu/menu" + std::to_string(i));
  art.focusLines = Gif("menu/line/line01");
  Gif("menu/line/line02");
  Gif("menu/line/line03");
  // The slides' pictures are ours to choose; they follow the art.
  art.helpSlides = Bmp("slides/slide1");
  for (int i = 2; i <= kSlideCount; ++i) Bmp("slides/slide" + std::to_string(i));
}

void RegisterTokens(const MenuArtTextures& art) {
  const std::pair<const char*, int> kTokens[] = {
      {"[X0]", art.smallCross}, {"[S]", art.smallSquare}, {"[T]", art.smallTriangle}, {"[L0]", art.smallSelect},
      {"[X]", art.smallCross},  {"[L]", art.smallSelect}, {"[X2]", art.smallCross},   {"[T1]", art.smallTriangle},
      {"[E]", art.eject},       {"[C]", art.circle},      {"[D]", art.directionPad}};
  for (const auto& [token, texture] : kTokens) {
    FontAddSub(token, texture, 0, std::string_view(token) == "[D]" ? kDirectionPadRise : kTokenRise);
  }
}

}  // namespace

void MenuBuildCubes() {
  // A little nearer than the plane where a unit is a pixel, so that the resting cubes stand in the top right corner,
  // above the page's texts and fields, and leave and enter the screen beyond its edges.
  constexpr float kCubeDepth = -32;
  MenuState& menu = Menu();
  struct CubeRow {
    float x, y;
    int axis, period;
    Rgb colour;
    float size, speed;
  };
  constexpr CubeRow kCubes[] = {
      {260, 230, 0, 300, {51, 51, 153}, 60, 0.8f},   {340, 250, 1, 600, {102, 0, 204}, 40, 0.7f},
      {230, 220, 0, 900, {51, 0, 153}, 40, 0.6f},    {360, 200, 0, 1200, {51, 0, 204}, 40, 0.5f},
      {310, 210, 0, 1500, {51, 204, 255}, 30, 0.4f}, {280, 200, 1, 1800, {51, 153, 153}, 20, 0.3f},
      {310, 270, 1, 2100, {51, 0, 153}, 20, 0.2f}};
  menu.cubes = &Make<TScreen>(kScreenWidth, kScreenHeight);
  for (auto row = std::rbegin(kCubes); row != std::rend(kCubes); ++row) {
    auto& cube = Make<TCube>(std::array<float, 4>{row->x, row->y, kCubeDepth, 1}, row->axis, row->period, row->colour.r,
                             row->colour.g, row->colour.b, 32, row->size, row->speed, 0.25f);
    AddChild(*menu.cubes, cube);
  }
}

namespace {

void BuildSharedWidgets(MenuState& menu) {
  const MenuArtTextures& art = menu.art;
  auto& shared = menu.shared;
  shared.helpExit = &Make<TInstruction>(440, 290, art.triangle, "EXIT");
  shared.helpMore = &Make<TInstruction>(120, 290, art.directionPad, "MORE TEXT");
  shared.popup = {
      &Make<TInstruction>(120, 320, art.select, "EXIT"), &Make<TInstruction>(215, 320, art.square, "SELECT"),
      &Make<TInstruction>(340, 320, art.triangle, "BACK"), &Make<TInstruction>(440, 320, art.cross, "NEXT")};
  shared.confirmCancel = &Make<TInstruction>(190, 260, art.triangle, "CANCEL");
  shared.confirmExit = &Make<TInstruction>(340, 260, art.cross, "EXIT");
  shared.noSaveCancel = &Make<TInstruction>(200, 320, art.triangle, "CANCEL");
  shared.noSaveExit = &Make<TInstruction>(370, 320, art.cross, "EXIT");
  const auto text = [](std::string_view value, int x, int y, bool substitute) {
    auto& string = Make<TString>(value, x, y, Align::Left);
    string.substitute = substitute;
    return &string;
  };
  shared.confirmText = text("Do you really want to exit?\n\nPress the [X] button to exit.", 140, 130, true);
  shared.noSaveText = text(
      "You are about to exit without saving.\nAll current network configuration\nchanges will be lost if you "
      "exit.\n\nPress the [X] button to return to the\nMain Menu and lose changes.",
      130, 130, true);
  shared.failureTitle = text("Connection Failure", 120, 130, false);
  shared.failureText = text("", 120, 160, false);
  shared.failureText->wrap = 520;
  shared.failureBack = text("[T] BACK", 120, 300, true);
  shared.failureRetry = text("[X] TRY AGAIN", 360, 300, true);
}

void BuildMainMenu() {
  MenuCreate(kPageMainMenu, "Main Menu", "", "", "", "SELECT");
  MenuAddButton("Setup", 594, 151, Align::Right, kPageSetupSplash, MenuGotoTarget);
  MenuAddButton("Help", 594, 261, Align::Right, kPageMainHelp, MenuGotoTarget);
  MenuAddButton("Chat", 594, 356, Align::Right, 0, [](TControl&) { OnChat(); }).visible = 0;
}

void BuildMainHelp() {
  MenuCreate(kPageMainHelp, "Main Help Menu", "HELP", "MAIN MENU", "BACK", "OK");
  MenuPage& page = MenuBuildingPage();
  page.columns = 2;
  page.backPage = kPageMainMenu;
  MenuStr("Main Menu Help: Pick an Option.", 100, 100, Align::Left);
  MenuAddButton("How to setup your network adaptor\n   for broadband", 100, 160, Align::Left, 1, MenuStartSlides);
  MenuAddButton("How to setup your network adaptor\n   for modem", 100, 220, Align::Left, 2, MenuStartSlides);
  MenuAddButton("Test your network setting", 100, 280, Align::Left, 3, [](TControl&) { OnTestNetwork(); }).visible = 0;
  MenuHelp(0, "Here, you can do a variety of things.\n\nPress the [L] button to exit Help.", 40, 60, Align::Left);
}

void BuildSlides(const MenuArtTextures& art) {
  for (int k = 0; k < kSlideCount; ++k) {
    const int page = kFirstSlide - k;
    std::string title = "Help Slide " + std::to_string(k + 1);
    if (page == kModemSlide) title = "Help Slide 8 (Modem)";
    if (page == kBroadbandSlide) title = "Help Slide 8 (Broadband)";
    MenuCreate(page, title, "", "MAIN MENU", "BACK", "");
    MenuPage& record = MenuBuildingPage();
    record.screen->SetAction(Action::Start, [](TControl&) { MenuAskExit(); });
    record.screen->SetAction(Action::Triangle, [](TControl&) { MenuBack(); });
    record.backPage = page == kFirstSlide ? kPageMainHelp : page <= kModemSlide ? kSeventhSlide : page + 1;
    const int next = page <= kModemSlide ? kPageMainMenu : page - 1;
    MenuAddGraphic(art.helpSlides + k, 0, 0, 128, 128, 128, 255).SetSize(kScreenWidth, kScreenHeight);
    record.graphics.back()->stretch = true;
    MenuAddButton("", 0, 0, Align::Right, next, MenuGotoTarget);
  }
}

}  // namespace

void MenuBuildMain() {
  MenuState& menu = Menu();
  RegisterTokens(menu.art);
  BuildSharedWidgets(menu);
  BuildMainMenu();
  MCBuildPages();
  BuildMainHelp();
  BuildSlides(menu.art);
}

void MenuBuildAll(int width, int height) {
  static_cast<void>(width);
  static_cast<void>(height);
  MenuState& menu = Menu();
  menu.statusMode = 0;
  menu.current = menu.building = 0;
  menu.countdown = 0;
  menu.transitionLength = kTransitionFrames;
  LoadArt(menu.art);
  menu.status = &Make<TWipe>(529, 46, menu.art.connecting, menu.art.sparkle);
  menu.status->step = 4;
  MenuBuildCubes();
  MenuBuildMain();
  RpCreatePages();
  SpCreateMenus();
}

void MenuStartSlides(TControl& button) {
  TControl* last = MenuPageNumber(kSeventhSlide).buttons.front();
  last->target = button.target == 1 ? kBroadbandSlide : kModemSlide;
  MenuGoto(kFirstSlide, true, true);
}

void MenuSetStatusAnim(int mode) {
  MenuState& menu = Menu();
  menu.statusMode = mode;
  menu.drawFrames = 0;
  const MenuArtTextures& art = menu.art;
  if (mode == 1) menu.status->picture = art.intro;
  if (mode == 2) menu.status->picture = art.initial;
  if (mode == 3) menu.status->picture = art.connecting;
  menu.status->Restart();
}

void MenuDrawCubes(int alpha) {
  MenuState& menu = Menu();
  if (menu.statusMode < 1 || menu.statusMode > 3 || !menu.cubes) return;
  menu.overlay.fadeAlpha = alpha;
  DrawTree(*menu.cubes, 320, 224);
  menu.overlay.fadeAlpha = 255;
}

}  // namespace konfigo
