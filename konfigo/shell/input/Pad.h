#pragma once

// The controllers, read once a frame: every plugged pad is brought into analog mode, and into its pressure mode where
// it has one. Button words have a bit set while the button is held (see host/input/Pad.h for the bits).

#include <array>
#include <cstdint>

namespace konfigo {

inline constexpr int kPadPorts = 2;
inline constexpr int kPadSlots = 4;
inline constexpr int kStickRepeat = 15;

enum class PadPhase : int32_t {
  Identify = 0,
  CountModes = 40,
  SetAnalog = 41,
  AwaitAnalog = 42,
  AskPressure = 70,
  EnterPressure = 76,
  AwaitPressure = 77,
  Read = 99,
};

struct PadRecord {
  int32_t controllerId = 0;
  PadPhase phase = PadPhase::Identify;
  int32_t type = 0;
  bool analogTried = false;
  uint16_t pressed = 0, current = 0;
  std::array<uint8_t, 32> packet{};
  int32_t lockMode = 0;
};

void PadInit(int lockMode);
void PadShutdown();
void PadUpdate();
const PadRecord& PadGet(int port, int slot);
uint16_t PadGetButtons(int port = 0, int slot = 0);
/// The masked buttons that went down this frame.
uint16_t PadButtons(uint16_t mask, int port = 0, int slot = 0);
uint16_t PadButtonsDown(uint16_t mask, int port = 0, int slot = 0);
int PadLeftX(int port = 0, int slot = 0);
int PadLeftY(int port = 0, int slot = 0);
int PadRightX(int port = 0, int slot = 0);
int PadRightY(int port = 0, int slot = 0);
/// The left stick held over, answered on every 15th frame only.
bool PadStickUp(int port = 0, int slot = 0);
bool PadStickDown(int port = 0, int slot = 0);
bool PadStickLeft(int port = 0, int slot = 0);
bool PadStickRight(int port = 0, int slot = 0);
bool PadStickLeftNow(int port = 0, int slot = 0);
bool PadStickRightNow(int port = 0, int slot = 0);

}  // namespace konfigo
