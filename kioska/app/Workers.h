#pragma once

// The threads beside the process loop: the menu music, the load of the menu's resources, one controls picture at a
// time, and the memory-card check. All run at the menu's one priority and yield on every pass; they meet the screens
// only through the plain variables below, without locks.

#include <array>
#include <string>
#include <string_view>

#include "kioska/gfx/Gs.h"

namespace kioska {

/// The music request.
enum class MusicRequest : int { Idle = 0, Playing = 1, Stop = 3, Pause = 4, Play = 5 };

/// Waits while a stop is pending, then asks to play unless the music plays.
void MusicPlay();
/// Waits while a play is pending, then asks the playing music to stop (`close`) or pause.
void MusicStop(bool close);
/// 0 idle, 1 playing, -1 while a request is pending.
int MusicState();
MusicRequest GetMusicRequest();

void MenuMusicThread();
void MenuLoadThread();
void BackgroundLoadThread();
void CardStatusThread();

/// Whether the load thread has finished.
bool MenuLoaded();
void ResetMenuWorkers();

/// The controls screen's page, shared with the background thread.
enum class PageState : int { None = -1, Wanted = 0, Loaded = 1, Shown = 2 };
struct ControlsPages {
  PageState state = PageState::None;
  int page = 0;
  std::string application;
  BgImage image;
};
ControlsPages& Controls();
/// The name of an application's controls image: "%s_control%d" with its page.
std::string ControlsImage(std::string_view application, int page);

/// The card check.
enum class CardStatus : int { Unknown = 0, NoCard = 1, NotEnoughSpace = 2, Unformatted = 3, OnlineData = 4, Space = 5 };
/// "Unknown", "No Card", "Not Enough Free Space", "Unformatted Card", "Existing Configuration Data", "Space Available".
std::string_view CardStatusName(CardStatus status);
struct CardCheck {
  int request = 0;  ///< 0 idle, 3 read the information, 4 waiting for it, 9 waiting for the listing, 15 failed
  int port = 1;
  std::array<CardStatus, 2> status{};
  int freeUnits = 0;
  bool formatted = false;
  int type = 0;
};
CardCheck& Cards();
/// Asks for the other port's information when the thread is idle; answers port 0's status.
CardStatus CardCheckNext();

}  // namespace kioska
