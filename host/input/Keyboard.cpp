/*
 * Turns key presses and releases into the codes that a program reads, for one keyboard held as
 * device state. Presses come in through SetKey or Type, wait as strokes in a queue, and leave one
 * at a time through Read, which makes repeats once the queue is empty. A stroke carries the
 * modifiers of its press, but LEDs toggle and codes are converted at the read, so a lock key
 * affects only the strokes behind it.
 */
#include "host/input/Keyboard.h"

#include <deque>

#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"

namespace host::keyboard {
namespace {

using namespace std::literals;

constexpr uint8_t kFirstLetter = 0x04;
constexpr uint8_t kLastLetter = 0x1D;
constexpr uint8_t kCapsLockKey = 0x39;
constexpr uint8_t kScrollLockKey = 0x47;
constexpr uint8_t kNumLockKey = 0x53;
constexpr uint8_t kFirstKeypad = 0x54;
constexpr uint8_t kFirstKeypadDigit = 0x59;
constexpr uint8_t kFirstModifier = 0xE0;
constexpr uint8_t kLeftShift = 0x02;

// Characters by usage, from kFirstLetter and kFirstKeypad on; a zero stands for a key without one.
constexpr auto kPlain = "abcdefghijklmnopqrstuvwxyz1234567890\n\0\b\t -=[]\\\0;'`,./"sv;
// Must match kPlain in length and order, since Convert uses one index for both. The sv suffix
// keeps the embedded zeros, where a plain C string would end.
constexpr auto kShifted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()\n\0\b\t _+{}|\0:\"~<>?"sv;
constexpr auto kKeypadCharacters = "/*-+\n1234567890."sv;

/// Keystrokes beyond this, which nobody is reading, are lost.
constexpr size_t kQueueLimit = 256;

struct Stroke {
  uint8_t usage;
  uint8_t modifiers;
};

struct Keyboard {
  /// The keys that are held stay held.
  void OnIopReboot() { *this = {.connected = connected, .modifiers = modifiers, .held = held}; }

  void Queue(Stroke stroke) {
    if (typed.size() < kQueueLimit) typed.push_back(stroke);
  }

  // Only reads that find the queue empty count towards a repeat. With a delay of 3 and an interval
  // of 2, the held key comes again at the 3rd, 5th and 7th such read.
  std::optional<Stroke> Next() {
    if (!typed.empty()) {
      const Stroke stroke = typed.front();
      typed.pop_front();
      return stroke;
    }
    // An interval of 0 must leave here, before it becomes the divisor below.
    if (!held || repeatInterval <= 0) return std::nullopt;
    const int overdue = ++heldReads - repeatDelay;
    if (overdue < 0 || overdue % repeatInterval != 0) return std::nullopt;
    return Stroke{held, modifiers};
  }

  bool connected = false;
  uint8_t leds = 0;
  uint8_t modifiers = 0;
  std::deque<Stroke> typed;
  uint8_t held = 0;
  int heldReads = 0;
  CodeType codeType = CodeType::Raw;
  int repeatDelay = 0;
  int repeatInterval = 0;
};

uint8_t LedOf(uint8_t usage) {
  return usage == kCapsLockKey     ? kCapsLock
         : usage == kNumLockKey    ? kNumLock
         : usage == kScrollLockKey ? kScrollLock
                                   : 0;
}

}  // namespace

bool IsConnected(int keyboard) {
  Poll();
  return keyboard == 0 && Device<Keyboard>().connected;
}

std::optional<Packet> Read(int keyboard) {
  if (!IsConnected(keyboard)) return std::nullopt;
  Keyboard& device = Device<Keyboard>();
  const std::optional<Stroke> stroke = device.Next();
  if (!stroke) return Packet{device.leds, device.modifiers, {}};

  device.leds ^= LedOf(stroke->usage);
  const uint16_t code =
      device.codeType == CodeType::Raw ? stroke->usage : Convert(stroke->usage, stroke->modifiers, device.leds);
  return Packet{device.leds, stroke->modifiers, {code}};
}

std::vector<uint8_t> Location(int keyboard) {
  if (!IsConnected(keyboard)) return {};
  return {1};
}

bool SetLeds(int keyboard, uint8_t leds) {
  if (!IsConnected(keyboard)) return false;
  Device<Keyboard>().leds = leds;
  return true;
}

void SetCodeType(CodeType type) { Device<Keyboard>().codeType = type; }

void SetRepeat(int delay, int interval) {
  Device<Keyboard>().repeatDelay = delay;
  Device<Keyboard>().repeatInterval = interval;
}

uint16_t Convert(uint16_t usage, uint8_t modifiers, uint8_t leds) {
  if (usage < kFirstLetter) return 0;
  // Zero entries fall through to the special codes. Caps lock shifts letters alone: with it on,
  // 0x04 gives 'A' but 0x1E still gives '1'.
  if (const size_t index = usage - kFirstLetter; index < kPlain.size() && kPlain[index]) {
    const bool shifted = (modifiers & kShift) || (usage <= kLastLetter && (leds & kCapsLock));
    return (shifted ? kShifted : kPlain)[index];
  }
  // A usage below the keypad wraps to a huge index and fails the test. Usage 0x59 gives 0x4031
  // with num lock on, and falls through to 0x8059 with it off.
  if (const size_t index = usage - kFirstKeypad; index < kKeypadCharacters.size()) {
    if (usage < kFirstKeypadDigit || (leds & kNumLock)) return kKeypad | kKeypadCharacters[index];
  }
  return kSpecial | usage;
}

void SetConnected(bool connected) {
  Keyboard& device = Device<Keyboard>();
  device.connected = connected;
  if (connected) return;
  device.typed.clear();
  device.held = device.modifiers = 0;
}

void SetKey(uint8_t usage, bool held) {
  Keyboard& device = Device<Keyboard>();
  device.connected |= held;
  if (held && usage < kFirstModifier) device.Queue({usage, device.modifiers});
  HoldKey(usage, held);
}

void HoldKey(uint8_t usage, bool held) {
  Keyboard& device = Device<Keyboard>();
  device.connected |= held;
  if (usage >= kFirstModifier) {
    // The low three bits pick the modifier: 0xE1 gives 0x02 and 0xE5 gives 0x20, the two bits of
    // kShift.
    const int bit = 1 << (usage & 7);
    device.modifiers = static_cast<uint8_t>(held ? device.modifiers | bit : device.modifiers & ~bit);
  } else if (held) {
    // The newest key takes over the repeat; a lock key ends it, since each repeat would toggle the
    // LED again.
    device.held = LedOf(usage) ? 0 : usage;
    device.heldReads = 0;
  } else if (device.held == usage) {
    // Releasing an older key leaves the newer one repeating.
    device.held = 0;
  }
}

bool Type(std::string_view text) {
  SetConnected(true);
  for (const char character : text) {
    const bool plain = kPlain.find(character) != kPlain.npos;
    const size_t index = (plain ? kPlain : kShifted).find(character);
    // A zero must be refused here, since find matches the tables' empty entries. Strokes queued
    // before a refused character stay queued.
    if (!character || index == kShifted.npos) return false;
    Device<Keyboard>().Queue({static_cast<uint8_t>(kFirstLetter + index), plain ? uint8_t{0} : kLeftShift});
  }
  return true;
}

}  // namespace host::keyboard
