#pragma once

#include <string>

/// The screen for the time before the graphics device starts: plain blue, with a text console that is kept open
/// until shut-down.

/// While the I/O processor restarts: the blue screen, then the console, opened and cleared.
void StartBootDisplay();
/// Fills the screen with plain blue and waits for a vertical blank.
void InitBootDisplay();
/// The console alone, without touching the screen.
void OpenBootConsole();
void ClearBootConsole();
/// Frees the console's characters. Safe when it is not open.
void CloseBootConsole();

/// The boot console: its place on the screen, in sixteenths of a pixel, and its characters, row by row.
struct BootConsole {
  static constexpr int kColumns = 75;
  static constexpr int kRows = 30;
  static constexpr int kX = 27904;
  static constexpr int kY = 31360;

  bool open = false;
  std::string characters;
};
const BootConsole& TheBootConsole();
