#pragma once

// konfigo's program: start-up in a fixed order, one frame loop on the main thread until an exit flag is raised, and the
// hand-over back to the disc menu with the exit result (5, or 102 after HELP VIDEO). Around the loop: the menu music,
// the watches on the disc tray and the controller, and the loading screen of the start-up.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace konfigo {

inline constexpr int kExitResult = 5;
inline constexpr int kExitHelpVideoResult = 102;
inline constexpr std::string_view kVersion = "1.3.17a";

struct ShellState {
  std::vector<std::string> arguments;
  std::array<uint16_t, 8> launchValues{};
  bool exitHelpVideo = false, exitChat = false, exitTestNetwork = false, exitConfirmed = false;
  std::string version;
  uint32_t musicLocation = 0;
  int32_t musicHandle = 0;  ///< 0 none, -1 asked for, else the stream's handle
  bool musicEnabled = false;
  int font = 0;
  int soundBank = 0;
  bool padConnected = true;
};

ShellState& Shell();

/// The program's main thread.
int KonfigoMain(int argc, char** argv);
void ParseLaunchArgs(int argc, char** argv);
uint16_t ParseU16Decimal(std::string_view text);
[[noreturn]] void ReturnToMenu(int exitResult);

void OnHelpVideo();
void OnChat();
void OnTestNetwork();
void MainShowNetworkButtons(bool visible);

void MainInitMusic();
void MainStartMusic();
void MainStopMusic();
void MainUpdateMusic();
void MainShutdownSound();
void MainCheckTray();
void MainCDIsOut();
void MainDrawPadRemovedBox();
/// False, with the controller box drawn, while no controller answers in port 1.
bool MainCheckPad();
void LoadingBegin();
void LoadingEnd();
/// Steps the loading icon through its four slots, one step every 15 vertical blanks.
void LoadingVBlankHandler();
void MainLoadFont();
/// The menu sounds' bank; its sound 4 becomes the keyboard's click.
void MainLoadSounds();
void MainPrintMemory();
void SleepMs(int ms);
/// Writes the picture on the screen to the development host, as a 640 x 448 TGA file.
void SaveScreenshot(std::string_view name);

/// The start-up and the loop, for tests that drive them frame by frame.
void MainStartUp(int argc, char** argv);
/// One frame; false once an exit flag is raised.
bool MainFrame(int frame);
[[noreturn]] void MainExit();

}  // namespace konfigo
