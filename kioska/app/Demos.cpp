// The demo pages: the demos page with its six logos, the terms that two demos ask the user to accept, and the
// controls pictures shown before a demo starts.

#include <memory>

#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "kioska/app/Fade.h"
#include "kioska/app/FfArchive.h"
#include "kioska/app/Launcher.h"
#include "kioska/app/MenuData.h"
#include "kioska/app/Pad.h"
#include "kioska/app/Screens.h"
#include "kioska/app/Text.h"
#include "kioska/app/Workers.h"
#include "kioska/gfx/Font.h"
#include "kioska/res/ResMan.h"

namespace kioska {
namespace {

// Alphas on the scale where 128 is opaque: a logo that is not selected is drawn at 60, the
// selected one at 127.
constexpr int kOtherLogoAlpha = 60;
constexpr int kHiliteAlpha = 50;
constexpr int kSelectedAlpha = 127;
constexpr int kAdditive = 4;
constexpr float kControlsTimeout = 30.0f;

// Filled when ControlsScreen enters with a first picture to load, and released when that screen
// exits.
std::unique_ptr<host::Thread> gBackgroundThread;

// Turns the launch's index into a record, or null when the index is negative or past the table, so
// callers must test the result.
const AppInfo* CurrentApp() {
  const int current = Launch().curApp;
  return current >= 0 && current < static_cast<int>(Apps().size()) ? &Apps()[current] : nullptr;
}

// Takes the sprite's current size, so a caller that changes the size has to do it first. Halves
// round down: a width of 33 moves the sprite 16 to the left.
void DrawCentredOn(Sprite& sprite, ArcPoint point) {
  sprite.SetLoc(point.x - sprite.Width() / 2, point.y - sprite.Height() / 2);
  sprite.Draw(1.0f, 1.0f);
}

// Draws the unselected logos in the loop and the selected one afterwards, so that its glow, ball
// and logo lie over their neighbours.
void DrawDemos() {
  MenuData& menu = Menu();
  BgDraw(&menu.demoBg);
  menu.demosTitle->Draw(1.0f, 1.0f);
  menu.nav->Draw(1.0f, 1.0f);
  // The lit ball's width places every logo, selected or not, so a logo keeps its column when the
  // selection moves.
  const int ballWidth = menu.onBall->Width();
  for (int i = 0; i < kLogos; ++i) {
    if (i == menu.demosSelection) continue;
    Sprite& logo = *menu.logos[i];
    const ArcPoint at = menu.arc[i];
    logo.SetAlpha(kOtherLogoAlpha);
    logo.SetLoc(at.x + ballWidth / 2 + 16, at.y - logo.Height() / 2);
    logo.Draw(1.0f, 1.0f);
    DrawCentredOn(*menu.offBall, at);
  }
  const int i = menu.demosSelection;
  Sprite& logo = *menu.logos[i];
  const ArcPoint at = menu.arc[i];
  menu.ballHilite->SetDrawInf(kAdditive);
  menu.ballHilite->SetAlpha(kHiliteAlpha);
  DrawCentredOn(*menu.ballHilite, at);
  Sprite& title = *menu.titleHilite;
  title.SetDrawInf(kAdditive);
  title.SetAlpha(kHiliteAlpha);
  // The glow is stretched to the logo it lies behind: a logo of 200 by 20 gets one of 264 by 120.
  // Its height is read for the location only after this.
  title.SetSize(logo.Width() + 64, logo.Height() * 6);
  title.SetLoc(at.x + ballWidth / 2, at.y - title.Height() / 2);
  title.Draw(1.0f, 1.0f);
  DrawCentredOn(*menu.onBall, at);
  // The same sprite was drawn at 60 while another logo was selected, so the alpha has to be set
  // again here.
  logo.SetAlpha(kSelectedAlpha);
  logo.SetLoc(at.x + ballWidth / 2 + 16, at.y - logo.Height() / 2);
  logo.Draw(1.0f, 1.0f);
}

// Only the way back is given. With accept and noPages null, ControlsScreen queues no state of its
// own after a cross or when there are no pictures.
void QueueControls(const AppInfo* app) {
  ControlsScreenStart(app ? app->name : "", DemosScreen, nullptr, nullptr, kControlsTimeout, 0.2f);
}

/// The terms pages of one demo.
template <int kLastPage>
int AcceptScreen(Proc* slot, int message, const char* textFormat, bool centred, const char* name) {
  // Each value of kLastPage has its own counter, so the two demos do not share one; two demos with
  // the same last page would. It outlives the screen, which is why entering sets it back to 0.
  static std::unique_ptr<Iter> page;
  if (!page) page = std::make_unique<Iter>(kLastPage);
  int result = 0;
  if (CommonMessage(message, name, result) || !slot) return result;
  switch (message) {
    case kProcEnter:
      *page = 0;
      slot->Data<float>() = GetTimeSec();
      PadFocusLower(0);
      return 0;
    case kProcDraw: {
      txFont* font = Menu().font;
      Text* text = TheResMan()->GetText(std::string(textFormat) + std::to_string(int(*page)));
      if (!font) return 0;
      if (text && centred) font->DrawCentered(text->GetText(), 20);
      if (text && !centred) font->Draw(text->GetText(), 20, 20);
      font->DrawCentered(*page == kLastPage ? "^BRU : Decline    ^BRD : Accept" : "^BRD : Next Page", 380);
      return 0;
    }
    case kProcStep:
      if (PadPressed(kPadTriangle)) {
        PadFocusRaise(1);
        QueueScreen(DemosScreen, kSlowFadeTime);
        return kProcDone;
      }
      if (PadPressed(kPadCross)) {
        // With a last page of 5, five presses turn the pages and the sixth accepts; with 0 the
        // first press accepts.
        if (*page == kLastPage) {
          // Accepted terms lead to the demo's controls and then to the launcher, whatever kind of record it is.
          QueueControls(CurrentApp());
          return kProcDone;
        }
        ++*page;
      }
      return kProcContinue;
    default:
      return 0;
  }
}

}  // namespace

int DemosScreen(ProcState*, Proc* slot, int message) {
  int result = 0;
  if (MusicPageMessage(message, "Demos\n", slot, DrawDemos, result)) return result;
  MenuData& menu = Menu();
  switch (message) {
    case kProcStep: {
      if (LeftForTrayOrPad(DemosScreen)) return kProcDone;
      if (PadPressed(kPadTriangle)) {
        PlayClick();
        LeaveTo([] { ProcNewState(MainMenuScreen); }, MainMenuScreen);
      } else if (PadPressed(kPadDown)) {
        PlayClick();
        // With six logos, down from 5 gives 0. Going up tests for 0 instead, because -1 % 6 is -1
        // in C++ and would index before the table.
        menu.demosSelection = (menu.demosSelection + 1) % kLogos;
      } else if (PadPressed(kPadUp)) {
        PlayClick();
        menu.demosSelection = menu.demosSelection == 0 ? kLogos - 1 : menu.demosSelection - 1;
      } else if (PadPressed(kPadCross)) {
        PadFocusRaise(1);
        FindApp(kLogoTable[menu.demosSelection]);
        // Read after FindApp, since CurrentApp goes by the launch's current index.
        const AppInfo* app = CurrentApp();
        MusicStop(app && app->kind == AppKind::Movie);
        FadeStart(0, 0, 0, 0, kOpaque, true, nullptr, 0, ProcCurrentState(), kFadeTime);
        // The terms and the controls come straight after the fade-out: the terms take input at once, and the
        // controls fade their first picture in once it has loaded.
        if (app && app->name == "vornatica") {
          // The two names are tested before the kinds; the other way round, these demos would go
          // on without showing their terms.
          PlayClick();
          ProcNewState(VornAcceptScreen);
        } else if (app && app->name == "brovik") {
          PlayClick();
          ProcNewState(BrovikAcceptScreen);
        } else if (app && app->kind == AppKind::Program) {
          PlayClick();
          QueueControls(app);
        } else if (app && app->kind == AppKind::Movie) {
          MovieScreenStart(app->path, true);
          // Queued behind the movie, so that the demos page follows it.
          QueueScreen(DemosScreen, kSlowFadeTime);
        }
      }
      return kProcContinue;
    }
    default:
      return 0;
  }
}

int VornAcceptScreen(ProcState*, Proc* slot, int message) {
  return AcceptScreen<5>(slot, message, "vorn", false, "VornAccept\n");
}

int BrovikAcceptScreen(ProcState*, Proc* slot, int message) {
  return AcceptScreen<0>(slot, message, "brovik", true, "BrovikAccept\n");
}

void ControlsScreenStart(std::string_view application, ProcFn back, ProcFn accept, ProcFn noPages, float timeout,
                         float fade) {
  // The name is cut to 15 characters, and the cut name is the one the picture lookups use.
  ProcNewState(ControlsScreen, ControlsRecord{.application = std::string(application.substr(0, 15)),
                                              .timeout = timeout,
                                              .fade = fade,
                                              .back = back,
                                              .accept = accept,
                                              .noPages = noPages});
}

// Runs both as the proc of its state, with a slot, and as the callback of its own fades, without
// one. A page goes from Wanted to Loaded to Shown; the end of a fade-out makes it Wanted again for
// the next picture, and the end of a fade-in lowers the pad focus.
int ControlsScreen(ProcState* state, Proc* slot, int message) {
  ControlsPages& pages = Controls();
  if (!slot) {
    if (message == kProcFadedIn) PadFocusLower(0);
    if (message == kProcFadedOut) pages.state = PageState::Wanted;
    return 0;
  }
  ControlsRecord& record = slot->Data<ControlsRecord>();
  const auto queueWithFade = [&](ProcFn next, int callbackMessage) {
    if (!next) return;
    // The state must be queued before the fade: a null state in FadeStart means the last one
    // queued, so the fade-in lands in the new screen.
    ProcNewState(next);
    FadeStart(0, 0, 0, kOpaque, 0, false, next, callbackMessage, nullptr, record.fade);
  };
  switch (message) {
    case kProcEnter:
      pages = {};
      pages.page = 0;
      pages.application = record.application;
      // Without a first picture no thread is started, and the first step leaves the screen.
      if (FfExists(ControlsImage(record.application, 0))) {
        pages.state = PageState::Wanted;
        PadFocusRaise(1);
        record.shownAt = GetTimeSec();
        gBackgroundThread =
            std::make_unique<host::Thread>(host::Processor::Ee, "BackgroundLoadThread", 16, BackgroundLoadThread);
        record.threadStarted = true;
      } else {
        pages.state = PageState::None;
      }
      return 0;
    case kProcDraw:
      if (pages.state == PageState::Shown) BgDraw(&pages.image);
      return 0;
    case kProcStep:
      if (pages.state == PageState::None) {
        PadFocusRaise(1);
        queueWithFade(record.noPages ? record.noPages : record.accept, kProcFadedIn);
        return kProcDone;
      }
      if (pages.state == PageState::Loaded) {
        // The fade starts opaque in the same step that lets the picture be drawn, so the picture
        // does not flash up. Moving on to Shown keeps this from running again for the same page.
        FadeStart(0, 0, 0, kOpaque, 0, false, ControlsScreen, kProcFadedIn, state, record.fade);
        pages.state = PageState::Shown;
      }
      if (PadPressed(kPadRight) || PadPressed(kPadLeft)) {
        record.shownAt = GetTimeSec();
        const int next = pages.page + (PadPressed(kPadRight) ? 1 : -1);
        // Left on page 0 gives -1 and is refused here, as is a page with no picture; the timeout
        // has still been restarted.
        if (next >= 0 && FfExists(ControlsImage(record.application, next))) {
          // The state stays Shown until the fade-out calls back, so the old picture remains under
          // the darkening frame.
          pages.page = next;
          PadFocusRaise(1);
          FadeStart(0, 0, 0, 0, kOpaque, false, ControlsScreen, kProcFadedOut, state, record.fade);
        }
      } else if (PadPressed(kPadTriangle) || GetTimeSec() - record.shownAt > record.timeout) {
        // Steps go on during the fade-out. Without this restart the elapsed time would still
        // exceed the timeout, and each step would queue the way back again.
        record.shownAt = GetTimeSec();
        PadFocusRaise(1);
        FadeStart(0, 0, 0, 0, kOpaque, true, nullptr, 0, state, record.fade);
        queueWithFade(record.back, kProcFadedIn);
      } else if (PadPressed(kPadCross)) {
        PadFocusRaise(1);
        FadeStart(0, 0, 0, 0, kOpaque, true, nullptr, 0, state, record.fade);
        queueWithFade(record.accept, kProcFadedOut);
      }
      return kProcContinue;
    case kProcExit:
      if (record.threadStarted) {
        gBackgroundThread.reset();
        pages.image.clear();
        record.threadStarted = false;
      }
      return 0;
    case kProcDescribe:
      return (host::Print("Controls\n"), kProcDescribed);
    default:
      return 0;
  }
}

}  // namespace kioska
