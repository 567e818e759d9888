#pragma once

#include <memory>
#include <string>

namespace host {

/// The console's screen, keyboard and game controllers on the desktop.
/// The keyboard plays pad 1 until F12 makes it the USB keyboard; F11 or Alt+Enter switches to full screen.
class Window {
 public:
  /// Throws std::runtime_error, with a line for the user, when there is no display.
  Window();
  ~Window();

  /// Hands keys and controllers to the input devices, and rumble back. False once the user has closed the window.
  [[nodiscard]] bool PollEvents();
  /// Shows what is on the console's screen; only in full screen does it wait for the monitor. Best called as a vertical
  /// blank ends. Leaving a call out drops that picture, and saves the time of drawing it.
  void Present();

  /// Waits until the user has read the message.
  void ShowError(const std::string& message);

 private:
  struct Parts;
  std::unique_ptr<Parts> mParts;
};

}  // namespace host
