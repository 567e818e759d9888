/*
 * Reads a controller once a frame and meanwhile coaxes it, one phase per read, into the richest
 * mode it offers. Read runs Step, which identifies the controller, asks for analog mode, aligns
 * the motors and then asks for pressure readings, waiting for each request over as many reads as
 * it takes. The kind reached so far decides which parts of a report are used and whether vibration
 * is sent. Losing the controller starts the sequence over.
 */
#include "vorn/platform/input/TolmaPad.h"

#include <algorithm>
#include <cstdlib>

#include "vorn/core/Console.h"

namespace pad = host::pad;

namespace {

constexpr uint8_t kNoMotor = 255;
// Positions 0 and 1 match the order in which SetVibration passes its small and big values; the
// others drive nothing.
constexpr pad::ActuatorBytes kMotorAlignment{0, 1, kNoMotor, kNoMotor, kNoMotor, kNoMotor};

}  // namespace

bool TolmaPad::Open(int port, int slot, int deadZone) {
  // Resets everything except the kind, so a reopened controller can go on delivering reports while
  // it is identified again.
  mKind = std::exchange(*this, {}).mKind;
  mSocket = {port, slot};
  mDeadZone = deadZone;
  return pad::Open(mSocket);
}

void TolmaPad::Restart() {
  mPhase = Phase::Identify;
  mKind = PadKind::None;
}

bool TolmaPad::IsConnected() const {
  const pad::State state = pad::GetState(mSocket);
  return state != pad::State::Disconnected && state != pad::State::Closed;
}

PadKind TolmaPad::Read(PadInput& input) {
  ++mReadCount;
  const pad::State state = pad::GetState(mSocket);
  const bool ready = state == pad::State::Stable || state == pad::State::Found;
  if (state == pad::State::Disconnected) Restart();
  // Beyond Identify the step also runs while the controller is not ready, so that a request under
  // way can still be seen to complete or fail.
  if (ready || mPhase != Phase::Identify) mPhase = Step();
  if (!ready || mKind == PadKind::None) {
    input.buttons = mButtons;
    input.sticks = {};
    return PadKind::None;
  }

  mPreviousButtons = mButtons;
  const std::optional<pad::Report> report = pad::Read(mSocket);
  if (!report) return PadKind::None;
  // Must precede the update of mButtons, which still holds the last read. With 0011 held and 0110
  // reported, 0100 is new, so that bit alone flips.
  mToggled ^= report->Buttons() & ~mButtons;
  mPressed |= report->Buttons();
  input.buttons = mButtons = report->Buttons();
  input.sticks = {};
  // Relies on the order of PadKind: a controller in pressure mode has sticks as well.
  if (mKind >= PadKind::Analog) ReadSticks(*report, input.sticks);
  if (mKind == PadKind::Pressure && report->Valid()) ReadPressures(*report, input);
  mModeByte = report->Mode();
  return mKind;
}

void TolmaPad::SetVibration(int small, int big) {
  // The small motor is just on or off. The big one's strength keeps its low eight bits, so 256
  // would become 0.
  if (mKind >= PadKind::Analog) pad::SetActuators(mSocket, {small > 0, static_cast<uint8_t>(big)});
}

TolmaPad::Phase TolmaPad::Step() {
  switch (mPhase) {
    case Phase::Identify:
      return Identify();
    case Phase::CheckAnalog:
      // Without an extended type there is no analog mode to ask for, and the controller stays
      // digital.
      return pad::ExtendedType(mSocket) == pad::Type::Unknown ? Phase::Done : RequestAnalog();
    case Phase::RequestAnalog:
      return RequestAnalog();
    case Phase::AwaitAnalog:
      // Success leads back to Identify, which then finds the analog type and goes on to the
      // motors.
      return Await(Phase::RequestAnalog, Phase::Identify, PadKind::Analog);
    case Phase::AlignMotors:
      return AlignMotors();
    case Phase::AwaitMotors:
      return Await(Phase::AlignMotors, Phase::CheckPressure, PadKind::Analog);
    case Phase::CheckPressure:
      return pad::OffersPressure(mSocket) ? Phase::RequestPressure : Phase::Done;
    case Phase::RequestPressure:
      // A refused request leaves the phase as it is, so the next read tries again.
      return pad::EnterPressureMode(mSocket) ? Phase::AwaitPressure : mPhase;
    case Phase::AwaitPressure:
      return Await(Phase::RequestPressure, Phase::Done, PadKind::Pressure);
    case Phase::Done:
      break;
  }
  return Phase::Done;
}

TolmaPad::Phase TolmaPad::Identify() {
  const pad::Type current = pad::CurrentType(mSocket);
  if (current == pad::Type::Unknown) return Phase::Identify;
  const pad::Type extended = pad::ExtendedType(mSocket);
  const pad::Type type = extended != pad::Type::Unknown ? extended : current;
  // Types other than digital and analog end the sequence with the kind unchanged; after a restart
  // that is None, so Read reports no controller.
  if (type != pad::Type::Digital) return type == pad::Type::Analog ? Phase::AlignMotors : Phase::Done;
  mKind = PadKind::Digital;
  return Phase::CheckAnalog;
}

TolmaPad::Phase TolmaPad::RequestAnalog() {
  return pad::SetMainMode(mSocket, pad::Type::Analog) ? Phase::AwaitAnalog : Phase::RequestAnalog;
}

TolmaPad::Phase TolmaPad::AlignMotors() {
  mKind = std::max(mKind, PadKind::Analog);  // It may have been in analog mode from the start.
  // A controller without motors ends here as analog, and pressure mode is not requested.
  if (pad::ActuatorCount(mSocket) == 0) return Phase::Done;
  if (!pad::SetActuatorAlignment(mSocket, kMotorAlignment)) {
    ConsolePrintf("TolmaPad: Set actAlign failed!!!!!!!!!!!!\n");
    return Phase::AlignMotors;
  }
  if (pad::GetRequestState(mSocket) != pad::RequestState::Busy)
    ConsolePrintf("TolmaPad: Set actAlign warning!!!!!!!!!!!!\n");
  return Phase::AwaitMotors;
}

TolmaPad::Phase TolmaPad::Await(Phase ifFailed, Phase ifComplete, PadKind kind) {
  const pad::RequestState state = pad::GetRequestState(mSocket);
  // While the request is neither complete nor failed the phase stays put; a failure goes back to
  // ask again.
  if (state != pad::RequestState::Complete) return state == pad::RequestState::Failed ? ifFailed : mPhase;
  mKind = std::max(mKind, kind);
  return ifComplete;
}

void TolmaPad::ReadSticks(const pad::Report& report, PadSticks<int8_t>& sticks) {
  const auto read = [&](pad::Axis axis, int8_t& previous, int16_t& delta) {
    const auto value = static_cast<int8_t>(report.Stick(axis) - pad::kStickCentre);
    // The delta uses the raw value, and that is also what gets stored. With a dead zone of 20,
    // moving from 10 to 15 gives a position of 0 but a delta of 5. A full swing from -128 to 127
    // is 255, hence the wider type.
    delta = static_cast<int16_t>(value - std::exchange(previous, value));
    return std::abs(value) < mDeadZone ? int8_t{0} : value;
  };
  sticks = {read(pad::Axis::LeftX, mSticks.leftX, mStickDeltas.leftX),
            read(pad::Axis::LeftY, mSticks.leftY, mStickDeltas.leftY),
            read(pad::Axis::RightX, mSticks.rightX, mStickDeltas.rightX),
            read(pad::Axis::RightY, mSticks.rightY, mStickDeltas.rightY)};
}

void TolmaPad::ReadPressures(const pad::Report& report, PadInput& input) {
  for (int i = 0; i < pad::Report::kPressures; ++i) {
    const uint8_t pressure = report.bytes[pad::Report::kFirstPressure + i];
    // Deltas run from -255 to 255, too wide for a byte: a button eased from 200 to 50 gives -150.
    input.pressureDeltas[i] = static_cast<int16_t>(pressure - std::exchange(mPressures[i], pressure));
  }
  input.pressures = mPressures;
}
