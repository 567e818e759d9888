#pragma once

// konfigo's numbered menu pages, 0 to 255, built once at start-up and switched with a 32-frame cross-fade. The runner
// feeds input to the current page once a frame and drives the overlays above it: help, pop-up, the exit confirmation,
// the exit-without-saving warning and the connection failure. Page 0 is never shown.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "konfigo/shell/menu/Edit.h"
#include "konfigo/shell/menu/Widgets.h"

namespace konfigo {

inline constexpr int kPageCount = 256;
inline constexpr int kTransitionFrames = 32;
inline constexpr int kMaxButtons = 8, kMaxEdits = 9, kMaxListBoxes = 1, kMaxGraphics = 12, kMaxStrings = 32;
inline constexpr size_t kMaxMenuText = 511, kMaxPopupText = 255;
inline constexpr int kOverlayStep = 8, kOverlayDim = 96;

enum MenuSound : int { kSoundConfirm = 0, kSoundMove = 2, kSoundBack = 3, kSoundRefused = 4 };

// Pages the shell knows by number.
inline constexpr int kPageSetupSplash = 1;
inline constexpr int kPageRegistrationSplash = 100;
inline constexpr int kPageCardFull = 240, kPageNoCard = 241, kPageUnformatted = 242, kPageFormatting = 243,
                     kPageFormatFailed = 244;
inline constexpr int kPageMainHelp = 245, kPageMainMenu = 255;
inline constexpr int kPageConnectionSequence = 206, kPageConnectionRetry = 205;

/// A page number (below 257) or a handler of the focused control.
using ContinueTarget = std::variant<int, std::function<void(TControl*)>>;

struct MenuPage {
  int backPage = 0;
  int columns = 0;  ///< non-zero once built
  int entryState2 = 0;
  ContinueTarget continueTarget = 0;
  int entryState = 0;
  TScreen* screen = nullptr;
  TPanel* panel = nullptr;
  TString* title = nullptr;
  TString* numberLabel = nullptr;
  TControl* rememberedFocus = nullptr;
  std::array<TInstruction*, 4> captions{};
  std::vector<TGraphic*> graphics;
  std::vector<TControl*> buttons;
  std::vector<TEdit*> edits;
  std::vector<TPagingListBox*> listBoxes;
  std::vector<TString*> strings;
  std::vector<TPanel*> helps, popups;
  int currentHelp = 0, currentPopup = 0;

  bool Built() const { return columns != 0; }
};

struct MenuOverlayState {
  int fadeAlpha = 255;
  int helpState = 0;
  int exitConfirmState = 0;
  int exitNoSaveState = 0;
  int transitionCopy = 0;
  int popupState = 0;
  int failureState = 0;
};

/// The texture numbers of the menu art, in the order they are loaded.
struct MenuArtTextures {
  int ispLogos = 0, logoBackground = 0, ispPitches = 0, uncheck = 0, check = 0, connecting = 0;
  int frame0 = 0, frame1 = 0, initial = 0, intro = 0;
  int select = 0, sparkle = 0, square = 0, start = 0, triangle = 0, cross = 0, circle = 0;
  int directionPad = 0, smallCross = 0, smallTriangle = 0, smallSelect = 0, smallSquare = 0, eject = 0;
  int dialFrame = 0, dialAnimation = 0, menuQuarters = 0, focusLines = 0;
  int mainLayers = 0;  ///< the three animated layers of the main menu: nothing assigns them
  int helpSlides = 0;  ///< the first help-slide picture: nothing assigns it
};

struct MenuState {
  std::array<MenuPage, kPageCount> pages;
  int current = 0;
  int building = 0;
  int pending = 0;
  int countdown = 0;
  int transitionLength = kTransitionFrames;
  int runFrames = 0, drawFrames = 0;
  TControl* focused = nullptr;
  int advance = 0, retreat = 0;
  bool deferredEnter = false;
  MenuOverlayState overlay;
  int labelMode = 2;
  std::array<bool, 4> popupHints{};  ///< EXIT, SELECT, BACK, NEXT
  std::string failureMessage;
  int statusMode = 0;
  int statusFrames = 0;
  TWipe* status = nullptr;
  TScreen* cubes = nullptr;
  MenuArtTextures art;
  struct {
    TInstruction *helpExit = nullptr, *helpMore = nullptr;
    std::array<TInstruction*, 4> popup{};
    TInstruction *confirmCancel = nullptr, *confirmExit = nullptr, *noSaveCancel = nullptr, *noSaveExit = nullptr;
    TString *confirmText = nullptr, *noSaveText = nullptr, *failureTitle = nullptr, *failureText = nullptr,
            *failureBack = nullptr, *failureRetry = nullptr;
  } shared;
};

MenuState& Menu();
MenuPage& MenuCurrentPage();
/// The page that the building calls act on.
MenuPage& MenuBuildingPage();
MenuPage& MenuPageNumber(int page);
const MenuArtTextures& MenuArt();
void MenuPlay(int sound);

// Building: each call acts on the page being built.
void MenuCreate(int page, std::string_view title, std::string_view caption1, std::string_view caption2,
                std::string_view caption3, std::string_view caption4);
void MenuCreateArt(int page, std::string_view title, std::string_view caption1, std::string_view caption2,
                   std::string_view caption3, std::string_view caption4, int picture);
TButton& MenuAddButton(std::string_view caption, int x, int y, Align align, int target, ActionHandler handler);
TEdit& MenuAddEdit(std::string_view label, int x, int y, int width, std::string_view key);
TGraphic& MenuAddGraphic(int texture, int x, int y, int r, int g, int b, int a);
TPagingListBox& MenuAddListBox(int x, int y, int width, int height, int flag, ActionHandler handler);
TString& MenuStr(std::string_view text, int x, int y, Align align);
TString& MenuHelp(int number, std::string_view text, int x, int y, Align align);
TString& MenuPopup(int number, std::string_view text, int x, int y, Align align);
void MenuSetNeighbours(TButton& control, int up, int down, int left, int right);

// Moving.
void MenuGoto(int page, bool clickSound, bool enter);
void MenuGotoTarget(TControl& button);
void MenuBack();
void MenuContinue(TControl* focused);
void MenuAdvance(int request);
void MenuRetreat();
void MenuFocusedStep(int direction);

// Overlays.
void MenuOpenHelp();
void MenuCloseHelp();
void MenuHelpPrev();
void MenuHelpNext();
void MenuOpenPopup();
void MenuClosePopup();
void MenuAskExit();

void MenuRun();
void MenuDraw();
bool MenuIsArtPage(int page);
void MenuSetLabels();
bool MenuInTransition();

// The fixed content: art, cube scene, main menu, help slides and card pages.
void MenuBuildAll(int width, int height);
/// The background scene of seven cubes, shown while the status mode is 1 to 3.
void MenuBuildCubes();
/// The glyph tokens, the overlays' shared widgets, the main menu, the card pages, the main help and its slides.
void MenuBuildMain();
void MenuStartSlides(TControl& button);
void MenuSetStatusAnim(int mode);
void MenuDrawCubes(int alpha);

}  // namespace konfigo
