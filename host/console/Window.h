#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "host/kernel/Clock.h"

namespace host {

/// The console's screen, keyboard and game controllers on the desktop.
/// The keyboard plays pad 1 until F12 makes it the USB keyboard; F11 or Alt+Enter switches to full screen.
class Window {
 public:
  /// Throws std::runtime_error, with a line for the user, when there is no display.
  Window();
  ~Window();

  /// The console time that a moment of the steady clock stands for.
  using ConsoleClock = std::function<Time(std::chrono::steady_clock::time_point)>;

  /// Reads what the desktop has sent, and hands each key, controller and stick event to the input devices when the
  /// console's clock reaches the moment that the event's time stamp stands for, or at once if it has already passed;
  /// in the order in which they came. A press goes with the moment of the console that its player heard then, by
  /// `heardTimeAt`. A closed window switches the console off in the same way. Best called about every millisecond of
  /// wall time.
  void ReadEvents(const ConsoleClock& consoleTimeAt, const ConsoleClock& heardTimeAt);
  /// Whether the desktop has sent something since the last read: a look that costs far less than a read, so that it
  /// can be taken much more often. Always false where the desktop's connection cannot be watched.
  bool EventsArrived() const;
  /// Waits until `until`, or until the desktop sends something, whichever comes first.
  void WaitForEvents(std::chrono::steady_clock::time_point until) const;
  /// Hears of each key or controller button pressed as it is read, with the console time that it will be handed over
  /// at.
  void SetPressWatch(std::function<void(Time when)> watch);
  /// Sends the pads' rumble to the controllers.
  void UpdateRumble();
  /// Shows what is on the console's screen. The desktop is given the picture on a thread of its own, which in full
  /// screen waits for the monitor, so the console waits only for the drawing. Best called as a vertical blank ends.
  /// Leaving a call out drops that picture, and saves the time of drawing it.
  void Present();

  /// Waits until the user has read the message.
  void ShowError(const std::string& message);

 private:
  struct Parts;
  std::unique_ptr<Parts> mParts;
};

}  // namespace host
