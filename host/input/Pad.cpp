/*
 * Carries the buttons and sticks set for each player into the byte reports that a program reads
 * from a socket. At maps an open socket to a player's pad, and a closed or empty one to null,
 * which the program calls turn into a refusal. Mode changes pass through BeginRequest, which makes
 * the pad busy for a field's time, and Read gives nothing until that is over. Presses gather in
 * the pad until a read takes them, so a tap between two reads is still reported.
 */
#include "host/input/Pad.h"

#include <algorithm>
#include <utility>

#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"

namespace host::pad {
namespace {

constexpr uint8_t kNoActuator = 255;
constexpr Button kPressureOrder[Report::kPressures] = {kRight, kLeft,   kUp, kDown, kTriangle, kCircle,
                                                       kCross, kSquare, kL1, kR1,   kL2,       kR2};

/// What a pad has been told; it forgets it when it loses power.
struct Mode {
  Type type = Type::Digital;
  bool pressure = false;
  ActuatorBytes alignment{kNoActuator, kNoActuator, kNoActuator, kNoActuator, kNoActuator, kNoActuator};
  Rumble rumble;
  Time busyUntil{};
};

struct Controller {
  std::optional<Model> model;
  uint16_t buttons = 0;
  /// Pressed since the last read, and so held in the next report however soon they were let go.
  uint16_t unread = 0;
  Time pressedAt{};
  std::optional<Time> heardAt;  ///< of the newest unread press, when its player heard the console later than it ran
  std::array<uint8_t, 4> sticks{kStickCentre, kStickCentre, kStickCentre, kStickCentre};
  Mode mode;

  bool Busy() const { return Now() < mode.busyUntil; }
  // An empty model also compares unequal here, so the answer means something only for a pad that
  // At has found.
  bool HasAnalog() const { return model != Model::DigitalOnly; }
};

struct Ports {
  Ports() { players[0].model = Model::Pressure; }

  // Closes the sockets and resets the modes, but what is plugged in and which buttons are held
  // stay as they were.
  void OnIopReboot() {
    open = {};
    for (Controller& player : players) player.mode = {};
  }

  std::array<Controller, kPlayers> players;
  std::array<std::array<bool, kSlots>, kPorts> open{};
  bool multitap = false;
  /// For the presses being set, and of the newest press that a read reported.
  std::optional<Time> settingHeardAt;
  std::optional<Time> readHeardAt;
};

bool Exists(Socket socket) {
  return socket.port >= 0 && socket.port < kPorts && socket.slot >= 0 && socket.slot < kSlots;
}

bool IsOpen(Socket socket) { return Exists(socket) && Device<Ports>().open[socket.port][socket.slot]; }

/// The pad in an open socket, or null.
Controller* At(Socket socket) {
  Ports& ports = Device<Ports>();
  // Behind a multitap the slot names the player and the port must be 0; without one, the port
  // names the player and the slot must be 0. So port 0, slot 1 is player 1 with a multitap and
  // null without.
  if (!IsOpen(socket) || (ports.multitap ? socket.port : socket.slot) != 0) return nullptr;
  Controller& pad = ports.players[ports.multitap ? socket.slot : socket.port];
  return pad.model ? &pad : nullptr;
}

Controller* AnalogAt(Socket socket) {
  Controller* pad = At(socket);
  return pad && pad->HasAnalog() ? pad : nullptr;
}

/// The mode to change, if the pad takes a request now.
Mode* BeginRequest(Socket socket) {
  Poll();
  Controller* pad = AnalogAt(socket);
  if (!pad || pad->Busy()) return nullptr;
  // The caller changes the mode at once, but until this time passes, reads and further requests
  // are refused.
  pad->mode.busyUntil = Now() + kFieldTime;
  return &pad->mode;
}

Controller& Player(int player) { return Device<Ports>().players.at(player); }

std::function<void(int, uint16_t, Time, Time)>& ReadWatch() {
  // Kept outside the device state, so OnIopReboot leaves the watch in place.
  static std::function<void(int, uint16_t, Time, Time)> watch;
  return watch;
}

}  // namespace

bool Open(Socket socket) {
  if (Exists(socket)) Device<Ports>().open[socket.port][socket.slot] = true;
  return Exists(socket);
}

void Close(Socket socket) {
  // The motors stop first, because At finds no pad once the socket is closed.
  if (Controller* pad = At(socket)) pad->mode.rumble = {};
  if (Exists(socket)) Device<Ports>().open[socket.port][socket.slot] = false;
}

State GetState(Socket socket) {
  Poll();
  if (!IsOpen(socket)) return State::Closed;
  const Controller* pad = At(socket);
  if (!pad) return State::Disconnected;
  return pad->Busy() ? State::Executing : State::Stable;
}

RequestState GetRequestState(Socket socket) {
  Poll();
  const Controller* pad = At(socket);
  if (!pad) return RequestState::Failed;
  return pad->Busy() ? RequestState::Busy : RequestState::Complete;
}

Type CurrentType(Socket socket) {
  const Controller* pad = At(socket);
  return pad ? pad->mode.type : Type::Unknown;
}

Type ExtendedType(Socket socket) { return AnalogAt(socket) ? CurrentType(socket) : Type::Unknown; }
int ModeCount(Socket socket) { return AnalogAt(socket) ? 2 : 0; }
int ActuatorCount(Socket socket) { return AnalogAt(socket) ? 2 : 0; }

bool OffersPressure(Socket socket) {
  const Controller* pad = At(socket);
  return pad && pad->model == Model::Pressure;
}

bool SetMainMode(Socket socket, Type type) {
  Mode* mode = BeginRequest(socket);
  if (mode) {
    mode->type = type;
    // Leaving analog mode also ends pressure mode, and a later return to analog does not bring it
    // back.
    mode->pressure &= type == Type::Analog;
  }
  return mode;
}

bool SetActuatorAlignment(Socket socket, const ActuatorBytes& alignment) {
  Mode* mode = BeginRequest(socket);
  if (mode) mode->alignment = alignment;
  return mode;
}

bool EnterPressureMode(Socket socket) {
  // The model is checked first, so that a pad without pressure is refused without becoming busy.
  Mode* mode = OffersPressure(socket) ? BeginRequest(socket) : nullptr;
  if (mode) mode->pressure = true;
  return mode;
}

void SetActuators(Socket socket, const ActuatorBytes& values) {
  Controller* pad = At(socket);
  if (!pad) return;
  // This is no request and works on a busy pad too. With an alignment that starts 0, 1 and is 255
  // after that, values that start 1, 200 switch the small motor on and set the large one to 200.
  for (size_t i = 0; i < values.size(); ++i) {
    if (pad->mode.alignment[i] == 0) pad->mode.rumble.small = values[i] != 0;
    if (pad->mode.alignment[i] == 1) pad->mode.rumble.large = values[i];
  }
}

std::optional<Report> Read(Socket socket) {
  Controller* pad = At(socket);
  if (!pad || pad->Busy()) return std::nullopt;
  // Taken only after the busy test, so a refused read leaves the presses for the next one.
  const uint16_t pressed = std::exchange(pad->unread, 0);
  const uint16_t buttons = pad->buttons | pressed;
  if (pressed) Device<Ports>().readHeardAt = pad->heardAt;
  if (pressed && ReadWatch()) {
    ReadWatch()(static_cast<int>(pad - Device<Ports>().players.data()), pressed, pad->pressedAt,
                pad->heardAt.value_or(pad->pressedAt));
  }

  const bool analog = pad->mode.type == Type::Analog;
  const bool pressure = analog && pad->mode.pressure;
  // Counts pairs of bytes: 1 for the buttons, 2 for the stick axes and 6 for the twelve pressures.
  // The mode byte is thus 0x41 in digital mode, 0x73 in analog and 0x79 with pressures.
  const int halfWords = 1 + (analog ? 2 : 0) + (pressure ? Report::kPressures / 2 : 0);

  Report report;
  report.bytes[1] = static_cast<uint8_t>(static_cast<int>(pad->mode.type) << 4 | halfWords);
  // Buttons go out inverted, high byte first: cross alone, 0x0040, gives 0xFF and then 0xBF.
  report.bytes[2] = static_cast<uint8_t>(~buttons >> 8);
  report.bytes[3] = static_cast<uint8_t>(~buttons);
  for (size_t i = 0; i < pad->sticks.size(); ++i) {
    report.bytes[Report::kFirstAxis + i] = analog ? pad->sticks[i] : kStickCentre;
  }
  for (int i = 0; pressure && i < Report::kPressures; ++i) {
    report.bytes[Report::kFirstPressure + i] = buttons & kPressureOrder[i] ? 255 : 0;
  }
  return report;
}

bool HasMultitap(int port) { return port == 0 && Device<Ports>().multitap; }

int razMtapGetConnection(int port) { return HasMultitap(port) ? 1 : 0; }

void Plug(int player, Model model) {
  // Replaces the whole controller, so buttons, sticks, unread presses and mode start afresh.
  Player(player) = {.model = model};
  if (player >= kPorts) SetMultitap(true);
}

void Unplug(int player) { Player(player) = {}; }
bool IsPlugged(int player) { return Player(player).model.has_value(); }

void SetMultitap(bool present) {
  // Player 1 moves to another socket, and so loses power.
  if (std::exchange(Device<Ports>().multitap, present) != present) Player(1).mode = {};
}

void SetButtons(int player, uint16_t buttons, bool held) {
  Controller& pad = Player(player);
  // Only a button that was up counts as pressed; setting a held one again changes neither the
  // unread bits nor the times. A release leaves the unread bits alone, which is how a short tap
  // reaches the next read.
  if (held && (buttons & ~pad.buttons)) {
    pad.unread |= buttons & ~pad.buttons;
    pad.pressedAt = Now();
    pad.heardAt = Device<Ports>().settingHeardAt;
  }
  pad.buttons = held ? pad.buttons | buttons : pad.buttons & ~buttons;
}

// The axis number is also the index, in the order in which Read copies the sticks into the report.
void SetStick(int player, Axis axis, uint8_t value) { Player(player).sticks[static_cast<int>(axis)] = value; }
void SetReadWatch(std::function<void(int, uint16_t, Time, Time)> watch) { ReadWatch() = std::move(watch); }

void SetHeardAt(std::optional<Time> when) { Device<Ports>().settingHeardAt = when; }

std::optional<Time> HeardAt() { return Device<Ports>().readHeardAt; }

Rumble GetRumble(int player) { return Player(player).mode.rumble; }

}  // namespace host::pad
