#pragma once

#include <SDL.h>

#include <array>
#include <bitset>

#include "host/input/Pad.h"

namespace host {

/// Turns the desktop's keyboard and game controllers into the console's pads and USB keyboard.
/// Controllers become pads 1 to 4 in the order in which they are found; the keyboard shares pad 1.
///
///     arrows    direction pad               Space  cross     Enter      start
///     J K L     square, triangle, circle    Q E    L1 R1     Backspace  select
///     W A S D   left stick                  1 3    L2 R2     Z X        L3 R3
///     T F G H   right stick
class Controls {
 public:
  Controls();
  ~Controls();
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  void Handle(const SDL_Event& event);
  /// To be called every so often: a controller stops shaking by itself when it is not.
  void UpdateRumble();

  /// While typing, the keyboard is the console's USB keyboard and no pad.
  bool Typing() const { return mTyping; }
  void SetTyping(bool typing);

 private:
  struct Player {
    SDL_GameController* controller = nullptr;
    bool shaking = false;
  };

  void SetKey(SDL_Scancode key, bool held);
  void AddController(int device);
  void RemoveController(int player);
  /// -1 for a controller that has no pad.
  int PlayerOf(SDL_JoystickID id) const;

  std::array<Player, pad::kPlayers> mPlayers;
  std::bitset<SDL_NUM_SCANCODES> mHeld;
  bool mTyping = false;
};

}  // namespace host
