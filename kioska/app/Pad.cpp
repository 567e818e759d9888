/*
 * Reads the controller once a frame and answers questions about its buttons and sticks. PadUpdate
 * walks a phase number from detection, through the switch to analog mode and the motor setup, to
 * running, where a valid report replaces the button words that the query functions compare. All of
 * it works on one static record, which PadInit resets.
 */
#include "kioska/app/Pad.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/input/Pad.h"
#include "host/kernel/System.h"

namespace kioska {
namespace {

namespace pad = host::pad;

constexpr pad::Socket kSocket{0, 0};
constexpr int kDefaultDeadZone = 32;
constexpr int kClosedFocus = 1000;

enum Phase : int {
  kDetect = 0,
  kDigital = 40,
  kSetAnalog = 41,
  kWaitAnalog = 42,
  kAnalog = 70,
  kWaitActuators = 71,
  kRunning = 99,
};

struct PadStatus {
  bool open = false;
  uint16_t current = 0;
  uint16_t previous = 0;
  int stable = 0;
  int phase = kDetect;
  int lastType = 0;
  uint8_t small = 0;
  uint8_t large = 0;
  int focus = kClosedFocus;
  std::array<uint8_t, 32> raw{};
} gPad;

// With the focus at 1, a query at the default level 0 is mute and one at level 1 still answers.
bool Heard(int level) { return gPad.open && level >= gPad.focus; }

bool Readable(pad::State state) { return state == pad::State::Stable || state == pad::State::Found; }

void Detect(pad::State state) {
  if (!Readable(state)) return;
  pad::Type type = pad::CurrentType(kSocket);
  if (type == pad::Type::Unknown) return;
  const pad::Type extended = pad::ExtendedType(kSocket);
  if (extended != pad::Type::Unknown) type = extended;
  gPad.phase = type == pad::Type::Digital ? kDigital : type == pad::Type::Analog ? kAnalog : kRunning;
}

void Run(pad::State state) {
  if (!Readable(state)) return;
  const std::optional<pad::Report> report = pad::Read(kSocket);
  if (!report || !report->Valid()) return;
  gPad.raw = report->bytes;
  gPad.previous = gPad.current;
  gPad.current = report->Buttons();
  const int type = report->Mode() >> 4;
  // The type is the mode without its low four bits: 0x73 gives 7. A change between two reports
  // starts detection again; the 0 before the first report does not count as a change.
  if (gPad.lastType != 0 && type != gPad.lastType) gPad.phase = kDetect;
  gPad.lastType = type;
  pad::SetActuators(kSocket, {gPad.small, gPad.large, 0, 0, 0, 0});
}

}  // namespace

void PadInit() {
  gPad = {};
  gPad.open = pad::Open(kSocket);
  if (!gPad.open) {
    host::Print("ERROR: razPadPortOpen\n");
    return;
  }
  gPad.focus = 0;
}

void PadClose() {
  gPad.focus = kClosedFocus;
  if (gPad.open) pad::Close(kSocket);
  gPad.open = false;
}

void PadUpdate() {
  if (!gPad.open) return;
  const pad::State state = pad::GetState(kSocket);
  if (state == pad::State::Disconnected) gPad.phase = kDetect;
  // One frame in another state starts the count again, so PadReady needs 60 stable frames in a
  // row.
  gPad.stable = state == pad::State::Stable ? gPad.stable + 1 : 0;

  switch (gPad.phase) {
    case kDetect:
      Detect(state);
      break;
    case kDigital:
      if (pad::ModeCount(kSocket) == 0) {
        gPad.phase = kRunning;
        break;
      }
      gPad.phase = kSetAnalog;
      [[fallthrough]];
    case kSetAnalog:
      if (pad::SetMainMode(kSocket, pad::Type::Analog)) gPad.phase = kWaitAnalog;
      break;
    case kWaitAnalog:
      // Detection runs again to see what the switch achieved: Analog moves on to the motors, and a
      // controller still reporting Digital is asked again.
      if (state != pad::State::Executing) gPad.phase = kDetect;
      break;
    case kAnalog:
      if (pad::ActuatorCount(kSocket) == 0) gPad.phase = kRunning;
      if (pad::SetActuatorAlignment(kSocket, {0, 1, 255, 255, 255, 255})) ++gPad.phase;
      break;
    case kWaitActuators:
      if (state != pad::State::Executing) gPad.phase = kRunning;
      break;
    default:
      Run(state);
      break;
  }
}

// With several bits in the mask, a press means that none of them was down before: Start pressed
// while Cross is held is no edge for the mask of both.
int PadPressed(uint16_t mask, int level) { return Heard(level) && (gPad.current & mask) && !(gPad.previous & mask); }
int PadReleased(uint16_t mask, int level) { return Heard(level) && !(gPad.current & mask) && (gPad.previous & mask); }
int PadHeld(uint16_t mask, int level) { return Heard(level) ? gPad.current & mask : 0; }
int PadButtonWord(int level) { return Heard(level) ? gPad.current : 0; }
bool PadReady() { return gPad.stable >= kPadReadyFrames; }

// With the default dead zone of 32, raw 97 to 159 read as 0, and 160 gives 2 * 160 / 255 - 1,
// about 0.25, so the value jumps at the edge. Pressure bytes have no dead zone.
float PadAnalog(int byte, int deadZone, int level) {
  if (!Heard(level) || !PadReady() || byte < 0 || byte >= static_cast<int>(gPad.raw.size())) return 0.0f;
  if (deadZone < 0) deadZone = kDefaultDeadZone;
  const int value = gPad.raw[byte];
  const float v = value / 255.0f;
  if (byte >= pad::Report::kFirstPressure) return v;
  if (value > 128 - deadZone && value < 128 + deadZone) return 0.0f;
  return 2 * v - 1;
}

// Squares the distance beyond half the dead zone, so the value grows from 0 without a jump: raw
// 200 is 72 from the centre, (72 - 16) / 112 is 0.5 and the result is 0.25.
float PadAnalogCurve(int byte, int deadZone, int level) {
  if (!Heard(level) || !PadReady() || byte < 0 || byte >= static_cast<int>(gPad.raw.size())) return 0.0f;
  if (deadZone < 0) deadZone = kDefaultDeadZone;
  const float d = gPad.raw[byte] - 128.0f;
  const float h = deadZone / 2.0f;
  if (std::fabs(d) < h) return 0.0f;
  const float t = (std::fabs(d) - h) / (128 - h);
  return std::copysign(t * t, d);
}

void PadSetVibration(uint8_t small, uint8_t large) {
  gPad.small = small;
  gPad.large = large;
}

int PadFocusRaise(int level) { return gPad.focus = std::max(gPad.focus, level); }
int PadFocusLower(int level) { return gPad.focus = std::min(gPad.focus, level); }
int PadFocusLevel() { return gPad.focus; }
int PadPhase() { return gPad.phase; }

}  // namespace kioska
