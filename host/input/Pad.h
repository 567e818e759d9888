#pragma once

// The controllers: two ports of four slots. Slots 1 to 3 exist only behind a multitap.
// A console starts with one pad in port 0, and a pad starts in digital mode.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/kernel/Clock.h"

namespace host::pad {

inline constexpr int kPorts = 2;
inline constexpr int kSlots = 4;
inline constexpr int kPlayers = 4;

struct Socket {
  int port = 0;
  int slot = 0;
};

/// The bits of a button word.
enum Button : uint16_t {
  kL2 = 0x0001,
  kR2 = 0x0002,
  kL1 = 0x0004,
  kR1 = 0x0008,
  kTriangle = 0x0010,
  kCircle = 0x0020,
  kCross = 0x0040,
  kSquare = 0x0080,
  kSelect = 0x0100,
  kL3 = 0x0200,
  kR3 = 0x0400,
  kStart = 0x0800,
  kUp = 0x1000,
  kRight = 0x2000,
  kDown = 0x4000,
  kLeft = 0x8000,
};

/// In the order of a report.
enum class Axis { RightX, RightY, LeftX, LeftY };
inline constexpr uint8_t kStickCentre = 128;

enum class State { Disconnected = 0, Found = 2, Executing = 5, Stable = 6, Closed = 99 };
enum class RequestState { Complete = 0, Failed = 1, Busy = 2 };
enum class Type { Unknown = 0, Digital = 4, Analog = 7 };

/// What a pad answers to a read.
struct Report {
  static constexpr int kFirstAxis = 4;
  static constexpr int kFirstPressure = 8;
  static constexpr int kPressures = 12;

  std::array<uint8_t, 32> bytes{};

  bool Valid() const { return bytes[0] == 0; }
  /// The type in the high four bits, the length in the low four.
  uint8_t Mode() const { return bytes[1]; }
  Type GetType() const { return static_cast<Type>(Mode() >> 4); }
  /// A bit is set while its button is held.
  uint16_t Buttons() const { return static_cast<uint16_t>(~(bytes[2] << 8 | bytes[3])); }
  uint8_t Stick(Axis axis) const { return bytes[kFirstAxis + static_cast<int>(axis)]; }
};

/// In an alignment, the motor (0 small, 1 large, 255 none) that each byte of the values drives.
using ActuatorBytes = std::array<uint8_t, 6>;

// ---- For programs

/// False for a socket that does not exist.
bool Open(Socket socket);
void Close(Socket socket);

/// Polling calls.
State GetState(Socket socket);
RequestState GetRequestState(Socket socket);

Type CurrentType(Socket socket);
/// Unknown for a pad that cannot change its mode.
Type ExtendedType(Socket socket);
int ModeCount(Socket socket);
int ActuatorCount(Socket socket);
bool OffersPressure(Socket socket);

/// Requests: false when refused, otherwise under way for a field's time.
bool SetMainMode(Socket socket, Type type);
bool SetActuatorAlignment(Socket socket, const ActuatorBytes& alignment);
bool EnterPressureMode(Socket socket);

void SetActuators(Socket socket, const ActuatorBytes& values);

/// Nothing unless the pad is stable.
std::optional<Report> Read(Socket socket);

/// For the judge of a press: the console time at which the player heard the console when making the newest press that
/// a read has reported. Where the sound is heard later than the console makes it, as through a sound server, that is
/// earlier than the console's time when the press came. None for presses made without such a lag: headless, and those
/// of the input file, which count at the moment when the program reads them.
std::optional<Time> HeardAt();

/// Whether a multitap is plugged into the port.
bool HasMultitap(int port);
/// The multitap library's connection test: 1 when a multitap is plugged into port 0 or 1, else 0.
int razMtapGetConnection(int port);

// ---- For the window, the input file and tests. Players count from 0.

enum class Model { DigitalOnly, Analog, Pressure };

struct Rumble {
  bool small = false;
  uint8_t large = 0;
};

/// Player 0 sits in port 0 and player 1 in port 1. Plugging in player 2 or 3 brings a multitap for port 0, and then
/// all four sit in its slots.
void Plug(int player, Model model = Model::Pressure);
void Unplug(int player);
bool IsPlugged(int player);
/// Plugs the multitap into port 0, or pulls it out.
void SetMultitap(bool present);

void SetButtons(int player, uint16_t buttons, bool held);
/// The console time at which the player heard what the presses set from now on answer to; none, as at the start, for
/// presses that count when they are read.
void SetHeardAt(std::optional<Time> when);
/// Hears each read that first reports buttons pressed since the read before, with the moment of the last of those
/// presses, and when its player heard it (the same moment for presses without a lag); for measuring how soon presses
/// are read. An empty function ends it.
void SetReadWatch(std::function<void(int player, uint16_t pressed, Time pressedAt, Time heardAt)> watch);
void SetStick(int player, Axis axis, uint8_t value);
Rumble GetRumble(int player);

}  // namespace host::pad
