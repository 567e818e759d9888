/*
 * Builds the numbered menu pages, moves between them, and draws them together with the overlays
 * that lie above them. The building calls act on the page chosen by the latest MenuCreate or
 * MenuCreateArt, so one of those has to run first. MenuRun advances the shared MenuState: while a
 * transition counts down the pages get no input, and afterwards either one open overlay or the
 * current page's screen does. Handlers attached to screens and panels change that state through
 * calls such as MenuGoto or MenuAskExit, and MenuDraw turns it into the page, the cross-fade and
 * the overlays.
 */
#include "konfigo/shell/menu/Menu.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "host/input/Pad.h"
#include "host/kernel/Device.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/input/Keyboard.h"
#include "konfigo/shell/input/MaskedEntry.h"
#include "konfigo/shell/input/Pad.h"
#include "konfigo/shell/osk/Osk.h"
#include "konfigo/shell/sound/SoundClient.h"

namespace konfigo {
namespace {

namespace pad = host::pad;

// MenuCreate leaves these pages without captions, and together with the main menu they form the
// range that MenuIsArtPage accepts.
constexpr int kFirstSlidePage = 246, kLastSlidePage = 254;
constexpr int kCaptionY = 365;
constexpr int kLegalWarningPage = 103;
/// The two pages that report a missing network adaptor: their fourth caption stands further left.
constexpr int kHardwareErrorPage = 3, kNoAdaptorPage = 107;
// Compared for equality with drawFrames, so the sparkle is started at one counter value and not
// again on each later frame.
constexpr int kSparkleFrame = 79;
constexpr int kFirstNumpadPage = 199, kLastNumpadPage = 225;
constexpr uint16_t kKeyEscape = kKeySpecial | kUsageEscape;
constexpr uint16_t kKeyEnter = 10;

bool CrossOrEnter() { return PadButtons(pad::kCross) || KbGetKey(0) == kKeyEnter; }
bool TriangleOrEscape() { return PadButtons(pad::kTriangle) || KbGetKey(0) == kKeyEscape; }

// The index is not checked here; it is whatever number CreateBase stored last.
MenuPage& Building() { return Menu().pages[static_cast<size_t>(Menu().building)]; }

void Add(TComponent& widget) { AddChild(*Building().panel, widget); }

TInstruction& Caption(int x, int glyph, std::string_view text) {
  auto& caption = Make<TInstruction>(x, kCaptionY, glyph, text);
  Add(caption);
  return caption;
}

/// The fourth caption of the main menu ends at x = 584.
void RightAlignedCaption(MenuPage& page, std::string_view text) {
  FontSetSize(0, 20);
  const Texture& glyph = TexGet(MenuArt().cross);
  const int textHeight = FontGetHeight(0, 20);
  const int x = 584 - glyph.width - FontGetWidth("SELECT", 0, 20);
  // Places text centred on the glyph so that its bottom edge lies at 420. With a glyph 32 high and
  // text 20 high, y is 420 - (20 + 6) = 394; the centred text then runs from 400 to 420.
  const int y = 420 - (textHeight + (glyph.height - textHeight) / 2);
  auto& caption = Make<TInstruction>(x, y, MenuArt().cross, text);
  Add(caption);
  page.captions[3] = &caption;
}

// Selects the page for all later building calls and gives it an empty screen, a panel, a title and
// a number label. The order matters: Add finds its parent through menu.building and page.panel, so
// both must be set before the title is added.
void CreateBase(int number, std::string_view title) {
  MenuState& menu = Menu();
  menu.building = number;
  MenuPage& page = menu.pages[static_cast<size_t>(number)];
  // Drops the pointers and lists of an earlier build of the same number, so button indexes and the
  // limits on widgets start again from zero.
  page = {};
  // A non-zero value is what Built() tests. MenuRun withholds input from a page without it, and
  // MenuSetLabels skips such a page.
  page.columns = 1;
  page.screen = &Make<TScreen>(kScreenWidth, kScreenHeight);
  page.panel = &Make<TPanel>(0, 0, kScreenWidth, kScreenHeight);
  AddChild(*page.screen, *page.panel);
  page.title = &Make<TString>(title, 40, 40, Align::Left);
  Add(*page.title);
  page.numberLabel = &Make<TString>("#" + std::to_string(number), 600, 40, Align::Right);
  page.numberLabel->SetRGB(192, 192, 192);
  Add(*page.numberLabel);
}

// An empty text leaves out the caption and also the action that belongs to it. Start and Triangle
// are wired here, while the Select action comes from MenuHelp and Cross from the widgets' own
// handlers.
void AddCaptions(int number, std::string_view c1, std::string_view c2, std::string_view c3, std::string_view c4,
                 bool art) {
  MenuPage& page = Building();
  const MenuArtTextures& glyphs = MenuArt();
  if (!c1.empty()) page.captions[0] = &Caption(60, glyphs.select, c1);
  if (!c2.empty()) {
    page.captions[1] = &Caption(170, glyphs.start, c2);
    page.screen->SetAction(Action::Start, [](TControl&) { MenuAskExit(); });
  }
  if (!c3.empty()) {
    // Page 103 built by MenuCreate shows a circle, and the condition below then leaves Triangle
    // without an action. The same number built by MenuCreateArt would get the triangle and the way
    // back.
    const bool circle = !art && number == kLegalWarningPage;
    page.captions[2] = &Caption(340, circle ? glyphs.circle : glyphs.triangle, c3);
    if (art || number != kLegalWarningPage) page.screen->SetAction(Action::Triangle, [](TControl&) { MenuBack(); });
  }
  if (!c4.empty()) {
    if (number == kPageMainMenu) return RightAlignedCaption(page, c4);
    // The default is 460, page 103 uses 490, and pages 3 and 107 use 430 unless they are art
    // pages.
    int x = 460;
    if (number == kLegalWarningPage) x = 490;
    if (!art && (number == kHardwareErrorPage || number == kNoAdaptorPage)) x = 430;
    page.captions[3] = &Caption(x, glyphs.cross, c4);
  }
}

// Called before the new widget is stored, so the limit itself can be reached: with a limit of 8,
// the eighth button sees a count of 7 and passes, and the ninth sees 8 and halts.
void Limit(size_t count, size_t limit, const char* what) {
  if (count >= limit) {
    ShellHalt(std::string("Menu error: page ") + std::to_string(Menu().building) + " holds too many " + what + "\n");
  }
}

// Returns the panel with this number, or appends a new one when the number equals the current
// count. With two panels, 0 and 1 return existing ones, 2 creates the third, and 3 halts because
// it would leave a gap. The panel is not added to the page's own panel; RunPage and DrawOverlays
// reach it through the chain.
TPanel& ChainedPanel(std::vector<TPanel*>& chain, int number, const char* caller, const char* kind, int height) {
  if (number > static_cast<int>(chain.size()) || number < 0) {
    ShellHalt(std::string(caller) + "() error: illegal " + kind + " number for menu " +
              std::to_string(Menu().building) + ".\n");
  }
  if (number < static_cast<int>(chain.size())) return *chain[static_cast<size_t>(number)];
  auto& panel = Make<TPanel>(80, 50, 482, height);
  panel.index = number;
  chain.push_back(&panel);
  return panel;
}

// Tells whether no later sibling could take the focus, which is when MenuAdvance may leave the
// page. Hidden, disabled and unselectable siblings do not count, and a control without a parent
// counts as last.
bool IsLastSelectable(TControl& control) {
  if (!control.parent) return true;
  // The siblings may form a ring, so the walk ends either at null or on coming round to the first
  // child.
  for (TComponent* c = control.nextSibling; c && c != control.parent->firstChild; c = c->nextSibling) {
    // The cast relies on selectable being set just for components that are TControl objects.
    if (c->selectable && c->visible && !static_cast<TControl*>(c)->disabled) return false;
  }
  return true;
}

// The isEdit flag is tested before the cast because the pointer may refer to some other kind of
// control. An edit field that has focus but is not being edited also gives null.
TEdit* EditBeingEdited(TControl* control) {
  if (!control || !control->isEdit) return nullptr;
  auto* edit = static_cast<TEdit*>(control);
  return edit->editing ? edit : nullptr;
}

// The counter is both the open flag and the alpha of the dimming. An overlay opens at 8, gains 8
// on each run and stays at 96, which it reaches after eleven runs; zero means closed.
void GrowOverlay(int& state) { state = std::min(state + kOverlayStep, kOverlayDim); }

// Gives one frame of input to a single receiver. The order of the branches is the priority: help,
// pop-up, exit confirmation, exit without saving, connection failure, and last the page itself,
// which is therefore frozen while an overlay is open.
void RunPage(MenuState& menu, MenuPage& page) {
  MenuOverlayState& overlay = menu.overlay;
  if (overlay.helpState) {
    GrowOverlay(overlay.helpState);
    if (!page.helps.empty()) {
      // The first panel takes the input for whichever help page is showing. That works because
      // MenuHelp puts the same handlers on each panel and they change page.currentHelp, not the
      // panel. Pop-ups differ: there the panel being shown takes the input.
      page.helps.front()->Update();
      page.helps.front()->Input();
    }
  } else if (overlay.popupState) {
    GrowOverlay(overlay.popupState);
    if (!page.popups.empty()) {
      TPanel& popup = *page.popups[static_cast<size_t>(page.currentPopup)];
      popup.Update();
      popup.Input();
    }
  } else if (overlay.exitConfirmState) {
    GrowOverlay(overlay.exitConfirmState);
    if (CrossOrEnter()) {
      MenuPlay(kSoundConfirm);
      // The result is left in a flag and nothing exits here. Cancelling closes the box without
      // clearing the flag, so if both buttons are seen in one frame the exit stays confirmed.
      Shell().exitConfirmed = true;
      overlay.exitConfirmState = 0;
    }
    if (TriangleOrEscape()) {
      MenuPlay(kSoundBack);
      overlay.exitConfirmState = 0;
    }
  } else if (overlay.exitNoSaveState) {
    GrowOverlay(overlay.exitNoSaveState);
    if (CrossOrEnter()) {
      Shell().exitConfirmed = true;
      overlay.exitNoSaveState = 0;
    }
    if (TriangleOrEscape()) overlay.exitNoSaveState = 0;
  } else if (overlay.failureState) {
    GrowOverlay(overlay.failureState);
    if (CrossOrEnter()) {
      // The state is cleared before the move so that the page reached does not start under this
      // box. Cross leads to page 206 and Triangle to page 205.
      overlay.failureState = 0;
      MenuGoto(kPageConnectionSequence, true, true);
    } else if (TriangleOrEscape()) {
      overlay.failureState = 0;
      MenuGoto(kPageConnectionRetry, true, true);
    }
  } else {
    // Requests are cleared before the widgets run and read after they have finished. A request
    // thus lasts one frame, and the focus moves once the walk through the widget tree is over.
    menu.advance = menu.retreat = 0;
    page.screen->Update();
    page.screen->Input();
    if (menu.advance) MenuAdvance(menu.advance);
    if (menu.retreat) MenuRetreat();
    // The return hooks belong to the page returned to, once its transition has ended.
    if (menu.deferredEnter && !menu.countdown) {
      menu.deferredEnter = false;
      SpPageShown();
      SpPageShownForms();
    }
  }
}

void DimScreen(int alpha) { GfxRect(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0, alpha); }

// The strip at the top takes 15 of the height and the body the rest: a box 220 high at y = 80 has
// its body from y = 95, 205 high.
void TitledBox(int x, int y, int width, int height) {
  GfxRect(x, y, width, 15, 74, 14, 14, 255);
  GfxRect(x, y + 15, width, height - 15, 16, 16, 64, 255);
  GfxFrameRect(x, y, width, height, 64, 128, 128, 255);
}

// Uses the same counters as RunPage but tests them independently, so each open overlay is drawn,
// later ones above earlier ones. Each counter is passed on as the alpha of the dimming.
void DrawOverlays(MenuState& menu) {
  const MenuOverlayState& overlay = menu.overlay;
  auto& shared = menu.shared;
  menu.overlay.fadeAlpha = 255;
  // MenuCurrentPage falls back to the page being built while current is 0, so current is tested
  // first to keep that page's help and pop-ups off the screen.
  MenuPage* page = menu.current ? &MenuCurrentPage() : nullptr;
  if (overlay.helpState && page && !page->helps.empty()) {
    DimScreen(overlay.helpState);
    GfxRect(80, 50, 482, 280, 10, 10, 40, 255);
    GfxFrameRect(80, 50, 482, 280, 64, 128, 128, 255);
    DrawTree(*page->helps[static_cast<size_t>(page->currentHelp)], 0, 0);
    if (page->helps.size() > 1) {
      FontSetRGBA(0, 64, 128, 128, 255);
      FontSetSize(0, 24);
      // currentHelp counts from zero, so the first of three help pages reads "Page 1 of 3".
      const std::string text =
          "Page " + std::to_string(page->currentHelp + 1) + " of " + std::to_string(page->helps.size());
      FontDrawStr(text, 390, 110 - FontGetHeight(0), 0);
      DrawTree(*shared.helpMore, 0, 0);
    }
    DrawTree(*shared.helpExit, 0, 0);
  }
  if (overlay.popupState && page && !page->popups.empty()) {
    DimScreen(overlay.popupState);
    GfxRect(80, 50, 482, 310, 10, 10, 40, 255);
    GfxFrameRect(80, 50, 482, 310, 64, 128, 128, 255);
    DrawTree(*page->popups[static_cast<size_t>(page->currentPopup)], 0, 0);
    // popupHints and shared.popup run in parallel: each flag switches the instruction with the
    // same index.
    for (size_t i = 0; i < shared.popup.size(); ++i) {
      if (menu.popupHints[i]) DrawTree(*shared.popup[i], 0, 0);
    }
  }
  if (overlay.exitConfirmState) {
    DimScreen(overlay.exitConfirmState);
    TitledBox(110, 80, 412, 220);
    DrawTree(*shared.confirmCancel, 0, 0);
    DrawTree(*shared.confirmExit, 0, 0);
    DrawTree(*shared.confirmText, 0, 0);
  }
  if (overlay.exitNoSaveState) {
    DimScreen(overlay.exitNoSaveState);
    TitledBox(100, 80, 442, 280);
    DrawTree(*shared.noSaveCancel, 0, 0);
    DrawTree(*shared.noSaveExit, 0, 0);
    DrawTree(*shared.noSaveText, 0, 0);
  }
  if (overlay.failureState) {
    DimScreen(overlay.failureState);
    TitledBox(80, 80, 480, 240);
    shared.failureText->SetText(menu.failureMessage);
    for (TString* text : {shared.failureTitle, shared.failureText, shared.failureBack, shared.failureRetry}) {
      DrawTree(*text, 0, 0);
    }
  }
}

// Draws when the main menu is the current page or the one being faded in. Here a is the strength
// of the page being left and b that of the page arriving, both from 0 to 255.
void DrawMainMenuBackground(MenuState& menu, int a, int b) {
  const bool current = menu.current == kPageMainMenu;
  if (!current && !(menu.countdown && menu.pending == kPageMainMenu)) return;
  const MenuArtTextures& art = menu.art;
  // Scales the fade to the range 0 to 128, so a full 255 becomes 128 and 127 becomes 63.
  const int alpha = current ? a * 128 / 255 : b * 128 / 255;
  // The third layer runs half a cycle ahead of the other two.
  const int frames = GfxAnimationFrames(art.mainLayers);
  const int frame = frames > 0 ? menu.runFrames % frames : menu.runFrames;
  const int ahead = frames > 0 ? (menu.runFrames + frames / 2) % frames : menu.runFrames;
  GfxDrawAnimatedTexture(art.mainLayers, frame, 126, 218, 128, 128, 128, alpha, 0);
  GfxDrawAnimatedTexture(art.mainLayers, frame, 37, 32, 128, 128, 128, alpha, 0);
  GfxDrawAnimatedTexture(art.mainLayers, ahead, 270, 310, 128, 128, 128, alpha, 0);
  // The four pictures have consecutive texture numbers, and this table must follow their order:
  // top left, bottom left, top right, bottom right.
  const int quarters[4][2] = {{0, 0}, {0, 256}, {512, 0}, {512, 256}};
  for (int i = 0; i < 4; ++i) {
    GfxDrawTexture(art.menuQuarters + i, quarters[i][0], quarters[i][1], 255, 255, 255, alpha, 0);
  }
  // During the fade in, MenuCurrentPage is still the page being left, and its buttons have nothing
  // to do with these lines.
  if (!current) return;
  const MenuPage& page = MenuCurrentPage();
  const int lines[3][2] = {{222, 145}, {299, 255}, {422, 349}};
  // The line textures are matched to buttons by position, so the first three buttons must be added
  // in the order of the lines. The size test covers a page with fewer.
  for (int i = 0; i < 3 && static_cast<size_t>(i) < page.buttons.size(); ++i) {
    if (page.buttons[static_cast<size_t>(i)]->focused) {
      TexUse(art.focusLines + i, 0, 1);
      GfxDrawTexture(art.focusLines + i, lines[i][0], lines[i][1], 128, 128, 128, 255, 1);
    }
  }
}

// Draws the cubes, the frame and the status widget, which belong to pages outside the art range.
// Between two such pages they stay at full strength; they fade when one side of the transition is
// an art page, and are skipped when both are.
void DrawFrameArt(MenuState& menu, int a, int b) {
  const bool currentArt = MenuIsArtPage(menu.current);
  // Without a transition there is no pending page to consider, so the current page stands for both
  // sides.
  const bool pendingArt = menu.countdown ? MenuIsArtPage(menu.pending) : currentArt;
  if (currentArt && pendingArt) return;
  int frameAlpha = 128, statusAlpha = 255;
  // Halfway through a 32-frame transition to an art page, a is 127, which gives the frame 63 and
  // the status 127.
  if (menu.countdown && !currentArt && pendingArt) frameAlpha = a * 128 / 255, statusAlpha = a;
  if (menu.countdown && currentArt && !pendingArt) frameAlpha = b * 128 / 255, statusAlpha = b;
  MenuDrawCubes(statusAlpha);
  if (menu.drawFrames == kSparkleFrame && menu.status) menu.status->StartSparkle();
  GfxDrawTexture(menu.art.frame0, 0, 0, 255, 255, 255, frameAlpha, 0);
  GfxDrawTexture(menu.art.frame1, 512, 0, 255, 255, 255, frameAlpha, 0);
  if (menu.status) {
    // DrawTree takes no alpha argument; the strength is passed through this shared field, which is
    // why it is put back to 255 afterwards.
    menu.overlay.fadeAlpha = statusAlpha;
    DrawTree(*menu.status, 0, 0);
    menu.overlay.fadeAlpha = 255;
  }
}

}  // namespace

MenuState& Menu() { return host::Device<MenuState>(); }
// Until the first transition has finished, current is 0 and the page being built is returned
// instead.
MenuPage& MenuCurrentPage() {
  MenuState& menu = Menu();
  return menu.pages[static_cast<size_t>(menu.current ? menu.current : menu.building)];
}
MenuPage& MenuBuildingPage() { return Building(); }
// The checked at() throws std::out_of_range for numbers outside 0 to 255; a negative number
// becomes a huge index and is caught as well.
MenuPage& MenuPageNumber(int page) { return Menu().pages.at(static_cast<size_t>(page)); }
const MenuArtTextures& MenuArt() { return Menu().art; }
void MenuPlay(int sound) { SndPlay(0, sound, 100); }
bool MenuInTransition() { return Menu().countdown != 0; }

void MenuCreate(int page, std::string_view title, std::string_view caption1, std::string_view caption2,
                std::string_view caption3, std::string_view caption4) {
  CreateBase(page, title);
  // Captions passed for a slide page are ignored, and with them the Start and Triangle actions
  // that AddCaptions would install.
  if (page >= kFirstSlidePage && page <= kLastSlidePage) return;
  AddCaptions(page, caption1, caption2, caption3, caption4, false);
}

// The background takes three of the page's twelve graphics, so nine are left for the caller. After
// each MenuAddGraphic, graphics.back() is the picture just added.
void MenuCreateArt(int page, std::string_view title, std::string_view caption1, std::string_view caption2,
                   std::string_view caption3, std::string_view caption4, int picture) {
  CreateBase(page, title);
  const MenuArtTextures& art = MenuArt();
  MenuAddGraphic(art.logoBackground, 0, 0, 0, 0, 0, 255).SetSize(kScreenWidth, kScreenHeight);
  Building().graphics.back()->stretch = true;
  MenuAddGraphic(picture, 0, 0, 128, 128, 128, 255).SetSize(kScreenWidth, kScreenHeight);
  Building().graphics.back()->stretch = true;
  MenuAddGraphic(picture, 512, 0, 128, 128, 128, 255);
  AddCaptions(page, caption1, caption2, caption3, caption4, true);
}

// The target is merely stored here; a handler such as MenuGotoTarget reads it. The index is taken
// before the button is appended and so equals its position in page.buttons. An empty handler
// leaves Cross unassigned.
TButton& MenuAddButton(std::string_view caption, int x, int y, Align align, int target, ActionHandler handler) {
  MenuPage& page = Building();
  Limit(page.buttons.size(), kMaxButtons, "buttons");
  auto& button = Make<TButton>(caption);
  button.SetPos(x, y);
  button.align = align;
  button.target = target;
  button.index = static_cast<int>(page.buttons.size());
  if (handler) button.SetAction(Action::Cross, std::move(handler));
  Add(button);
  page.buttons.push_back(&button);
  return button;
}

TEdit& MenuAddEdit(std::string_view label, int x, int y, int width, std::string_view key) {
  MenuPage& page = Building();
  Limit(page.edits.size(), kMaxEdits, "edit fields");
  auto& edit = Make<TEdit>(label, x, y, width);
  // A longer key is cut to kMaxKeyLength without an error, so two keys that differ only beyond
  // that length would end up equal. The copy lets the caller's text go away after the call.
  edit.key = std::string(key.substr(0, kMaxKeyLength));
  Add(edit);
  page.edits.push_back(&edit);
  return edit;
}

TGraphic& MenuAddGraphic(int texture, int x, int y, int r, int g, int b, int a) {
  MenuPage& page = Building();
  Limit(page.graphics.size(), kMaxGraphics, "graphics");
  auto& graphic = Make<TGraphic>(texture, x, y);
  graphic.SetRGBA(r, g, b, a);
  Add(graphic);
  page.graphics.push_back(&graphic);
  return graphic;
}

TPagingListBox& MenuAddListBox(int x, int y, int width, int height, int flag, ActionHandler handler) {
  MenuPage& page = Building();
  // The limit is one list a page, so a second call for the same page halts.
  Limit(page.listBoxes.size(), kMaxListBoxes, "lists");
  auto& list = Make<TPagingListBox>(x, y, width, height, flag);
  if (handler) list.SetAction(Action::Cross, std::move(handler));
  Add(list);
  page.listBoxes.push_back(&list);
  return list;
}

// Accepts up to 511 characters; a text of 512 is reported as 1 too long. The message takes the
// page number from its label, so the page must have been created.
TString& MenuStr(std::string_view text, int x, int y, Align align) {
  MenuPage& page = Building();
  if (text.size() > kMaxMenuText) {
    ShellHalt("MenuStr() error " + page.numberLabel->text + ": string is " +
              std::to_string(text.size() - kMaxMenuText) + " character(s) longer than 511.\n");
  }
  Limit(page.strings.size(), kMaxStrings, "strings");
  auto& string = Make<TString>(text, x, y, align);
  Add(string);
  page.strings.push_back(&string);
  return string;
}

// Adds one text to help page number, creating that page when it is the next in line. Several calls
// with the same number put several texts on one help page.
TString& MenuHelp(int number, std::string_view text, int x, int y, Align align) {
  MenuPage& page = Building();
  if (text.size() > kMaxMenuText) {
    ShellHalt("MenuHelp() error: string is " + std::to_string(text.size() - kMaxMenuText) +
              " longer than 511 "
              "characters.\n");
  }
  // Must be read before ChainedPanel, which fills the list. Select on the page's screen is wired
  // along with the first help text, so a page without help gets no such action here.
  const bool first = page.helps.empty();
  TPanel& panel = ChainedPanel(page.helps, number, "MenuHelp", "help", 280);
  if (first) {
    panel.SetAction(Action::Left, [](TControl&) { MenuHelpPrev(); });
    page.screen->SetAction(Action::Select, [](TControl&) { MenuOpenHelp(); });
  }
  for (const Action action : {Action::Left, Action::L1, Action::PageUpKey, Action::LeftArrow}) {
    panel.SetAction(action, [](TControl&) { MenuHelpPrev(); });
  }
  for (const Action action : {Action::Right, Action::R1, Action::PageDownKey, Action::RightArrow}) {
    panel.SetAction(action, [](TControl&) { MenuHelpNext(); });
  }
  panel.SetAction(Action::Triangle, [](TControl&) { MenuCloseHelp(); });
  auto& string = Make<TString>(text, x, y, align);
  string.SetRGB(100, 100, 30);
  string.substitute = true;
  AddChild(panel, string);
  return string;
}

// Works like MenuHelp with a shorter limit of 255 characters, but wires no action that opens the
// pop-up; something has to call MenuOpenPopup. Select on the panel closes it again.
TString& MenuPopup(int number, std::string_view text, int x, int y, Align align) {
  MenuPage& page = Building();
  if (text.size() > kMaxPopupText) {
    ShellHalt("MenuPopup() error: string is " + std::to_string(text.size() - kMaxPopupText) +
              " longer than 255 characters.\n");
  }
  TPanel& panel = ChainedPanel(page.popups, number, "MenuPopup", "popup", 310);
  panel.SetAction(Action::Select, [](TControl&) { MenuClosePopup(); });
  auto& string = Make<TString>(text, x, y, align);
  string.SetRGB(100, 100, 30);
  string.substitute = true;
  AddChild(panel, string);
  return string;
}

void MenuSetNeighbours(TButton& control, int up, int down, int left, int right) {
  control.neighbours = {up, down, left, right};
}

// Starts the cross-fade to a page; the switch itself happens in MenuRun when the countdown ends.
// With enter set, the focus of the page being left is remembered and the entry hooks run at once.
// Without it, as when going back, RunPage calls the return hooks after the transition.
void MenuGoto(int page, bool clickSound, bool enter) {
  MenuState& menu = Menu();
  // Refused requests are dropped silently, without a sound: during a transition, while help is
  // open, or for a number outside 0 to 255.
  if (menu.countdown || menu.overlay.helpState || page < 0 || page >= kPageCount) return;
  if (clickSound) MenuPlay(kSoundConfirm);
  if (enter && menu.current) {
    MenuPage& current = MenuCurrentPage();
    // A page with edit fields stores null, so no focus is remembered for it.
    current.rememberedFocus = current.edits.empty() && current.panel ? FindFocus(*current.panel) : nullptr;
  }
  MenuPage& target = menu.pages[static_cast<size_t>(page)];
  // A page that was not built has no screen; it counts as having no keyboard layout, and the
  // on-screen keyboard is closed.
  const int layout = target.screen ? target.screen->keyboardLayout : 0;
  if (layout) {
    OskSetKeyboard(layout, page);
    OskSetPosition(page >= kFirstNumpadPage && page <= kLastNumpadPage && layout == 2);
    OskPageEnter();
  } else {
    OskClose();
  }
  if (enter) {
    RpPageEnter(page);
    SpPageEnter(page);
    menu.deferredEnter = false;
  } else {
    menu.deferredEnter = true;
  }
  // The old page stays current and is drawn fading until the countdown reaches zero, and a second
  // MenuGoto is refused for that long.
  menu.pending = page;
  menu.countdown = menu.transitionLength;
  target.entryState = target.entryState2 = 0;
}

void MenuGotoTarget(TControl& button) { MenuGoto(button.target, true, true); }

void MenuBack() {
  MenuPage& page = MenuCurrentPage();
  // On page 206 the way back is open only while its third caption is visible, so hiding that
  // caption also blocks Triangle.
  if (Menu().current == kPageConnectionSequence && page.captions[2] && page.captions[2]->visible == 0) return;
  MenuPlay(kSoundBack);
  // Page 0 is never shown: going back to it would leave a blank screen that takes no input.
  if (page.backPage != 0) MenuGoto(page.backPage, false, false);
}

// Runs the page's next step, which is either a handler given the focused control or a page number.
// An empty handler does nothing, and after that branch std::get can rely on the variant holding
// the number.
void MenuContinue(TControl* focused) {
  const ContinueTarget& target = MenuCurrentPage().continueTarget;
  if (const auto* handler = std::get_if<std::function<void(TControl*)>>(&target)) {
    if (*handler) (*handler)(focused);
    return;
  }
  MenuGoto(std::get<int>(target), true, true);
}

// Request 2 on the last selectable control continues to the next step; other cases move the focus
// forward. A field being edited is validated first, and a true result from Validate means the
// entry is refused and the focus stays.
void MenuAdvance(int request) {
  TControl* focused = Menu().focused;
  if (!focused) return;
  TEdit* edit = EditBeingEdited(focused);
  if (edit) {
    if (edit->Validate()) return;
    edit->editing = false;
  }
  if (request == 2 && IsLastSelectable(*focused)) {
    MenuContinue(focused);
    // A next action that refuses the entry stays on the page, where the field must go on taking keys.
    if (edit && !MenuInTransition() && Menu().focused == focused) edit->BeginEdit();
    return;
  }
  MoveFocus(*focused, true);
}

// Validates like MenuAdvance, so a refused entry also blocks moving backwards. It never continues
// to another page.
void MenuRetreat() {
  TControl* focused = Menu().focused;
  if (!focused) return;
  if (TEdit* edit = EditBeingEdited(focused)) {
    if (edit->Validate()) return;
    edit->editing = false;
  }
  MoveFocus(*focused, false);
}

// Zero moves the cursor left and any other value moves it right, so -1 would also go right. The
// cursor belongs to the shared on-screen keyboard line, while the mask and length come from the
// focused field.
void MenuFocusedStep(int direction) {
  TControl* focused = Menu().focused;
  if (!focused || !focused->isEdit) return;
  auto& edit = static_cast<TEdit&>(*focused);
  OskText& line = OskLine();
  if (direction) {
    KbCursorRight(line.line, line.cursor, edit.mask, edit.maxLength);
  } else {
    KbCursorLeft(line.line, line.cursor, edit.mask);
  }
}

void MenuOpenHelp() {
  MenuState& menu = Menu();
  MenuPage& page = MenuCurrentPage();
  const MenuOverlayState& overlay = menu.overlay;
  if (page.helps.empty() || overlay.exitConfirmState || overlay.exitNoSaveState || overlay.popupState) return;
  // Help opens at its first page each time, whichever page was showing when it was closed.
  page.currentHelp = 0;
  menu.overlay.helpState = kOverlayStep;
  MenuPlay(kSoundConfirm);
}

void MenuCloseHelp() {
  Menu().overlay.helpState = 0;
  MenuPlay(kSoundBack);
}

void MenuHelpPrev() {
  MenuPage& page = MenuCurrentPage();
  // A single help page ignores the paging keys without a sound. With several, the ends do not wrap
  // round: the refusal sound plays and the page stays.
  if (page.helps.size() < 2) return;
  if (page.currentHelp == 0) return MenuPlay(kSoundRefused);
  --page.currentHelp;
  MenuPlay(kSoundBack);
}

void MenuHelpNext() {
  MenuPage& page = MenuCurrentPage();
  if (page.helps.size() < 2) return;
  // With three help pages, index 2 is the last, since 2 + 1 equals the size.
  if (page.currentHelp + 1 == static_cast<int>(page.helps.size())) return MenuPlay(kSoundRefused);
  ++page.currentHelp;
  MenuPlay(kSoundConfirm);
}

void MenuOpenPopup() {
  MenuState& menu = Menu();
  MenuPage& page = MenuCurrentPage();
  const MenuOverlayState& overlay = menu.overlay;
  if (page.popups.empty() || overlay.helpState || overlay.exitConfirmState || overlay.exitNoSaveState) return;
  page.currentPopup = 0;
  menu.overlay.popupState = kOverlayStep;
  MenuPlay(kSoundConfirm);
}

void MenuClosePopup() {
  // The pad itself must report Select; the action raised in some other way leaves the pop-up open.
  if (!PadButtons(pad::kSelect)) return;
  Menu().overlay.popupState = 0;
  MenuPlay(kSoundConfirm);
}

void MenuAskExit() {
  MenuOverlayState& overlay = Menu().overlay;
  // Testing exitConfirmState as well keeps a repeated request from restarting the dimming of a box
  // that is already open.
  if (overlay.helpState || overlay.exitConfirmState || overlay.exitNoSaveState || overlay.popupState) return;
  overlay.exitConfirmState = kOverlayStep;
  MenuPlay(kSoundConfirm);
}

void MenuRun() {
  MenuState& menu = Menu();
  // The qualified name calls the base class version and bypasses any override in TScreen. The
  // cubes run during transitions too.
  if (menu.cubes) menu.cubes->TComponent::Input();
  if (menu.countdown) {
    // The run that reaches zero makes the pending page current and restores its focus; the page
    // gets its first input on the next run.
    if (--menu.countdown == 0) {
      menu.current = menu.pending;
      MenuPage& page = MenuCurrentPage();
      if (page.panel) RestoreFocus(*page.panel, page.rememberedFocus);
    }
  } else if (menu.current && MenuCurrentPage().Built()) {
    RunPage(menu, MenuCurrentPage());
  }
  // Both counters also advance during transitions, so animations do not stop while pages fade.
  ++menu.runFrames;
  ++menu.drawFrames;
}

// Draws from back to front: main menu background, frame and status, the current page, the arriving
// page, the on-screen keyboard and the overlays.
void MenuDraw() {
  MenuState& menu = Menu();
  const int countdown = menu.countdown;
  menu.overlay.transitionCopy = countdown;
  // a falls while b rises. With 8 of 32 frames left, a is 8 * 255 / 32 = 63 and b is 24 * 255 / 32
  // = 191; without a transition both are 255.
  const int a = countdown ? countdown * 255 / menu.transitionLength : 255;
  const int b = (menu.transitionLength - countdown) * 255 / menu.transitionLength;
  DrawMainMenuBackground(menu, a, b);
  DrawFrameArt(menu, a, b);
  menu.overlay.fadeAlpha = a;
  if (menu.current && MenuCurrentPage().screen) DrawTree(*MenuCurrentPage().screen, 320, 224);
  if (countdown) {
    menu.overlay.fadeAlpha = b;
    MenuPage& pending = menu.pages[static_cast<size_t>(menu.pending)];
    if (menu.pending && pending.screen) DrawTree(*pending.screen, 320, 224);
  }
  // Restores full strength, since the last tree may have been drawn at a transition value.
  menu.overlay.fadeAlpha = 255;
  FontFlush();
  OskDraw();
  DrawOverlays(menu);
}

// Covers 246 to 255: the help slides and the main menu, but not the main help page 245.
bool MenuIsArtPage(int page) { return page >= kFirstSlidePage && page <= kPageMainMenu; }

void MenuSetLabels() {
  MenuState& menu = Menu();
  // The mode starts at 2, so the first call gives 0 and hides the labels, the second gives 1 and
  // shows them, and the third gives 2 and hides them again.
  menu.labelMode = (menu.labelMode + 1) % 3;
  const int shown = menu.labelMode == 1 ? 1 : 0;
  for (MenuPage& page : menu.pages) {
    // A page that was not built has null label pointers.
    if (!page.Built()) continue;
    page.title->visible = shown;
    page.numberLabel->visible = shown;
  }
}

}  // namespace konfigo
