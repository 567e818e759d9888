#pragma once

// The screens of the menu, each a proc of the process ring, and the helpers that every screen uses to change to
// another: a fade to black over the running state, the new states queued behind it, and a fade-in that calls the new
// screen back with kProcFadedIn once it is fully visible, which lowers the input focus again.

#include <functional>
#include <string>
#include <string_view>

#include "kioska/app/Proc.h"

namespace kioska {

/// Queues the first states of the menu.
void MenuInit(bool firstTime, int exitWhy);

/// Sets the current application to the first one of that name; leaves it unchanged when none matches.
void FindApp(std::string_view name);
/// The menu's click.
void PlayClick();

/// Fades the running state out, queues what `queue` queues, and fades the last queued state in, calling `callback`.
void LeaveTo(const std::function<void()>& queue, ProcFn callback, float fadeIn = 0.2f, float fadeOut = 0.2f);
/// Queues a state with one screen and the usual fade-in.
void QueueScreen(ProcFn screen, float fadeIn = 0.2f);
/// The tray and controller checks that the menu pages share: with the tray open or no controller, leaves for the
/// screen that says so, which comes back to `back`. True when it has left.
bool LeftForTrayOrPad(ProcFn back);

struct TxtScreenRecord {
  std::string text;
  std::string font;
  float timeout = 0;
  float fade = 0.2f;
  uint16_t skipMask = 0;
  ProcFn next = nullptr;
  int x = 0, y = 0;
  bool centred = false;
  float shownAt = 0;
};
/// Queues a text screen and answers its record, for the caller to place it.
TxtScreenRecord* TxtScreenStart(std::string_view text, std::string_view font, uint16_t skipMask, ProcFn next,
                                float timeout, float fade);

/// The longest movie name that a movie screen takes.
inline constexpr size_t kMovieNameSize = 48;
/// Queues a movie screen; false, with a message, for a name too long to take.
bool MovieScreenStart(std::string_view movie, bool skippable);

int LegalScreen(ProcState*, Proc*, int);
int LoadGlobalData(ProcState*, Proc*, int);
int PickSection(ProcState*, Proc*, int);
int TxtScreen(ProcState*, Proc*, int);
int MainMenuScreen(ProcState*, Proc*, int);
int TrayOpenScreen(ProcState*, Proc*, int);
int NoControllerScreen(ProcState*, Proc*, int);
int TestScreen(ProcState*, Proc*, int);
int MovieScreen(ProcState*, Proc*, int);
int CardCheckScreen(ProcState*, Proc*, int);
int DemosScreen(ProcState*, Proc*, int);
int VornAcceptScreen(ProcState*, Proc*, int);
int BrovikAcceptScreen(ProcState*, Proc*, int);
int ControlsScreen(ProcState*, Proc*, int);

struct ControlsRecord {
  std::string application;
  float timeout = 30;
  float fade = 0.2f;
  ProcFn back = nullptr;
  ProcFn accept = nullptr;
  ProcFn noPages = nullptr;
  float shownAt = 0;
  bool threadStarted = false;
};
void ControlsScreenStart(std::string_view application, ProcFn back, ProcFn accept, ProcFn noPages, float timeout,
                         float fade);

/// The common answers of a screen: describe, and the fade-in's message lowering the focus. True when handled.
bool CommonMessage(int message, const char* name, int& result);
/// The answers of a menu page that plays the menu's music: the common ones, entering, where the music plays, and
/// drawing, and every answer without a slot. True when handled.
bool MusicPageMessage(int message, const char* name, const Proc* slot, void (*draw)(), int& result);

}  // namespace kioska
