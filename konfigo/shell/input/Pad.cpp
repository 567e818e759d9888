/*
 * Brings each controller from detection to its richest usable mode and then reads its buttons and
 * sticks. PadInit loads the drivers, opens the ports and resets the records. After that, each
 * PadUpdate runs one Step per pad, which advances that pad's phase and reads a packet once setup
 * is done. The query functions only look at the stored records, so their answers change with
 * PadUpdate and not between updates.
 */
#include "konfigo/shell/input/Pad.h"

#include "host/input/Pad.h"
#include "host/kernel/Device.h"
#include "host/kernel/Interrupts.h"
#include "konfigo/shell/app/System.h"

namespace konfigo {
namespace {

namespace pad = host::pad;

// A stick must be more than this far from the centre to count as tilted: an axis of 63 or 193
// does, 64 or 192 does not.
constexpr int kStickDead = 64;
constexpr int kCentre = 128;
constexpr int kAxisBytes = 4;

struct Pads {
  std::array<PadRecord, kPadPorts * kPadSlots> records;
  int repeat = kStickRepeat;
};

Pads& ThePads() { return host::Device<Pads>(); }
// One row of slots per port. Nothing checks the range, so port and slot must lie within kPadPorts
// and kPadSlots.
PadRecord& Record(int port, int slot) { return ThePads().records[static_cast<size_t>(port * kPadSlots + slot)]; }

bool Readable(pad::State state) { return state == pad::State::Stable || state == pad::State::Found; }

void Identify(PadRecord& record, pad::Socket socket, pad::State state) {
  if (!Readable(state)) return;
  int id = static_cast<int>(pad::CurrentType(socket));
  // No type is known yet; the phase stays at Identify and the next update asks again.
  if (id == 0) return;
  const int extended = static_cast<int>(pad::ExtendedType(socket));
  if (extended > 0) id = extended;
  record.controllerId = id;
  if (id == static_cast<int>(pad::Type::Digital)) {
    // A digital pad gets one attempt at analog mode. If it identifies as digital again it is read
    // as it is, which keeps the phases from circling; a disconnect allows a new attempt.
    record.phase = record.analogTried ? PadPhase::Read : PadPhase::CountModes;
    record.analogTried = true;
  } else {
    record.phase = id == static_cast<int>(pad::Type::Analog) ? PadPhase::AskPressure : PadPhase::Read;
  }
}

void ReadPacket(PadRecord& record, pad::Socket socket, pad::State state) {
  if (!Readable(state)) return;
  const auto report = pad::Read(socket);
  if (!report) return;
  std::copy(report->bytes.begin(), report->bytes.end(), record.packet.begin());
  if (report->Valid()) {
    const uint16_t buttons = report->Buttons();
    record.type = report->Mode() >> 4;
    if (record.type != static_cast<int>(pad::Type::Analog)) {
      // Without analog sticks these bytes are no positions, so they are centred and the stick
      // queries see no tilt.
      std::fill_n(record.packet.begin() + pad::Report::kFirstAxis, kAxisBytes, kCentre);
    }
    // Keeps just the buttons that were up in the previous report, so it must come before current
    // is overwritten: going from 0x0001 to 0x0003 gives 0x0002.
    record.pressed = static_cast<uint16_t>(buttons & ~record.current);
    record.current = buttons;
  }
  // The pad reports another mode than the one it was identified with, so setup starts over.
  if (record.type != record.controllerId) record.phase = PadPhase::Identify;
}

void Step(PadRecord& record, pad::Socket socket) {
  // Centred before anything else, so the sticks read as at rest during setup or when no report
  // arrives.
  std::fill_n(record.packet.begin() + pad::Report::kFirstAxis, kAxisBytes, kCentre);
  const pad::State state = pad::GetState(socket);
  // Clears the buttons too, so none stays held after the pad is pulled out. In Identify there is
  // no setup to abandon.
  if (state == pad::State::Disconnected && record.phase != PadPhase::Identify) {
    record.type = 0;
    record.pressed = record.current = 0;
    record.analogTried = false;
    record.phase = PadPhase::Identify;
  }
  switch (record.phase) {
    case PadPhase::Identify:
      Identify(record, socket, state);
      break;
    case PadPhase::CountModes:
      if (pad::ModeCount(socket) == 0) {
        record.phase = PadPhase::Read;
        break;
      }
      record.phase = PadPhase::SetAnalog;
      // Asks for analog mode in the same update. If the request is not accepted, the phase stays
      // at SetAnalog and is tried again on the next one.
      [[fallthrough]];
    case PadPhase::SetAnalog:
      if (pad::SetMainMode(socket, pad::Type::Analog)) record.phase = PadPhase::AwaitAnalog;
      break;
    case PadPhase::AwaitAnalog:
      if (pad::GetRequestState(socket) == pad::RequestState::Failed) record.phase = PadPhase::SetAnalog;
      // The pad now has a new type, so it is identified again; as an analog pad it then goes on to
      // the pressure question.
      if (pad::GetRequestState(socket) == pad::RequestState::Complete) record.phase = PadPhase::Identify;
      break;
    case PadPhase::AskPressure:
      record.phase = pad::OffersPressure(socket) ? PadPhase::EnterPressure : PadPhase::Read;
      break;
    case PadPhase::EnterPressure:
      if (pad::EnterPressureMode(socket)) record.phase = PadPhase::AwaitPressure;
      break;
    case PadPhase::AwaitPressure:
      if (pad::GetRequestState(socket) == pad::RequestState::Failed) record.phase = PadPhase::EnterPressure;
      if (pad::GetRequestState(socket) == pad::RequestState::Complete) {
        record.phase = PadPhase::Read;
        // With a lock mode set, both requests are issued again, and each loop waits a vertical
        // blank between tries. PadUpdate does not return until both are accepted.
        if (record.lockMode != 0) {
          while (!pad::EnterPressureMode(socket)) host::WaitVBlank();
          while (!pad::SetMainMode(socket, pad::Type::Analog)) host::WaitVBlank();
        }
      }
      break;
    default:
      ReadPacket(record, socket, state);
      break;
  }
}

int Axis(int port, int slot, pad::Axis axis) {
  return Record(port, slot).packet[pad::Report::kFirstAxis + static_cast<int>(axis)];
}

// Thins out a held stick by the shared frame counter: with a repeat of 8 it answers on frames 8,
// 16 and 24, whenever the tilt began. Zero means every frame, and testing it first avoids a
// division by zero.
bool OnRepeatFrame() {
  const int repeat = ThePads().repeat;
  return repeat == 0 || System().frameCount % static_cast<uint32_t>(repeat) == 0;
}

}  // namespace

void PadInit(int lockMode) {
  Pads& pads = ThePads();
  pads.repeat = kStickRepeat;
  // padman.irx relies on sio2man.irx, so this order must be kept, and both must be loaded before a
  // port is opened.
  QivLoadModule("sio2man.irx", {}, true);
  QivLoadModule("padman.irx", {}, true);
  for (int port = 0; port < kPadPorts; ++port) {
    for (int slot = 0; slot < kPadSlots; ++slot) {
      pad::Open({port, slot});
      // Assigning a whole record also returns the fields not named here to their defaults.
      Record(port, slot) = {.lockMode = lockMode};
    }
  }
}

void PadShutdown() {
  for (int port = 0; port < kPadPorts; ++port) {
    for (int slot = 0; slot < kPadSlots; ++slot) pad::Close({port, slot});
  }
}

void PadUpdate() {
  for (int port = 0; port < kPadPorts; ++port) {
    for (int slot = 0; slot < kPadSlots; ++slot) Step(Record(port, slot), {port, slot});
  }
}

const PadRecord& PadGet(int port, int slot) { return Record(port, slot); }
uint16_t PadGetButtons(int port, int slot) { return Record(port, slot).current; }
// Answers for buttons that went down in the latest report, while PadButtonsDown answers for as
// long as they are held. Both return the matching bits, which can be several for a combined mask.
uint16_t PadButtons(uint16_t mask, int port, int slot) { return Record(port, slot).pressed & mask; }
uint16_t PadButtonsDown(uint16_t mask, int port, int slot) { return Record(port, slot).current & mask; }
int PadLeftX(int port, int slot) { return Axis(port, slot, pad::Axis::LeftX); }
int PadLeftY(int port, int slot) { return Axis(port, slot, pad::Axis::LeftY); }
int PadRightX(int port, int slot) { return Axis(port, slot, pad::Axis::RightX); }
int PadRightY(int port, int slot) { return Axis(port, slot, pad::Axis::RightY); }
bool PadStickUp(int port, int slot) { return OnRepeatFrame() && PadLeftY(port, slot) - kCentre < -kStickDead; }
bool PadStickDown(int port, int slot) { return OnRepeatFrame() && PadLeftY(port, slot) - kCentre > kStickDead; }
bool PadStickLeft(int port, int slot) { return OnRepeatFrame() && PadStickLeftNow(port, slot); }
bool PadStickRight(int port, int slot) { return OnRepeatFrame() && PadStickRightNow(port, slot); }
// The Now forms skip the repeat gate and answer on every frame the stick is tilted.
bool PadStickLeftNow(int port, int slot) { return PadLeftX(port, slot) - kCentre < -kStickDead; }
bool PadStickRightNow(int port, int slot) { return PadLeftX(port, slot) - kCentre > kStickDead; }

}  // namespace konfigo
