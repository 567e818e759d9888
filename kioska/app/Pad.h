#pragma once

// The one controller of the menu, in port 0, slot 0. A mode machine run once a frame switches a digital controller of
// the analog kind into locked analog mode and sets its motors up; screens ask for button edges under an input focus
// level, so that fades and movies can mute them.

#include <cstdint>

namespace kioska {

/// Button masks of the button word.
enum PadButton : uint16_t {
  kPadL2 = 0x0001,
  kPadR2 = 0x0002,
  kPadL1 = 0x0004,
  kPadR1 = 0x0008,
  kPadTriangle = 0x0010,
  kPadCircle = 0x0020,
  kPadCross = 0x0040,
  kPadSquare = 0x0080,
  kPadSelect = 0x0100,
  kPadL3 = 0x0200,
  kPadR3 = 0x0400,
  kPadStart = 0x0800,
  kPadUp = 0x1000,
  kPadRight = 0x2000,
  kPadDown = 0x4000,
  kPadLeft = 0x8000,
};

/// Frames of a stable pad before it counts as ready.
inline constexpr int kPadReadyFrames = 60;

void PadInit();
void PadClose();
/// The mode machine; the process loop runs it once a frame.
void PadUpdate();

/// Each answers 0 when `level` is below the focus level.
int PadPressed(uint16_t mask, int level = 0);
int PadReleased(uint16_t mask, int level = 0);
int PadHeld(uint16_t mask, int level = 0);
int PadButtonWord(int level = 0);
bool PadReady();
/// Sticks (byte index below 8) from -1 to 1 with a dead zone round the centre; pressures from 0 to 1.
float PadAnalog(int byte, int deadZone = -1, int level = 0);
float PadAnalogCurve(int byte, int deadZone = -1, int level = 0);
void PadSetVibration(uint8_t small, uint8_t large);

int PadFocusRaise(int level);
int PadFocusLower(int level);
int PadFocusLevel();

/// The mode machine's phase, for tests.
int PadPhase();

}  // namespace kioska
