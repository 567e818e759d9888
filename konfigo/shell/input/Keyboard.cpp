/*
 * Polls the USB keyboards into a table of records and turns keyboard 0's key into edits of a text
 * field. KbInit must run first, since it loads the drivers and sizes the table; until then
 * KbUpdate has nothing to loop over and the getters return 0. KbUpdate refills the records, and
 * the getters answer from them without touching the hardware. KbEditField passes the key on to the
 * masked entry functions, which call back to KbBeep when they refuse it.
 */
#include "konfigo/shell/input/Keyboard.h"

#include <vector>

#include "host/input/Keyboard.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/input/MaskedEntry.h"
#include "konfigo/shell/sound/SoundClient.h"

namespace konfigo {
namespace {

namespace kb = host::keyboard;

constexpr uint8_t kUsageMinus = 45;
constexpr uint8_t kNumLockLit = 1;
constexpr int kRepeatStart = 30, kRepeatInterval = 2;

struct KeyboardRecord {
  uint32_t leds = 0, modifiers = 0;
  uint16_t key = 0;
  bool connected = false;
};

struct Keyboards {
  std::vector<KeyboardRecord> records;
  int soundBank = -1, sound = 0;
};

Keyboards& TheKeyboards() { return host::Device<Keyboards>(); }

/// Leaves the key codes out of the line: a typed password must not reach the console.
void PrintPacket(int keyboard, const std::vector<uint8_t>& location, const kb::Packet& packet) {
  std::string line = "usbkeybd" + std::to_string(keyboard) + " : port=";
  for (size_t i = 0; i < location.size() && i < 7 && location[i] != 0; ++i) {
    line += (i ? "," : "") + std::to_string(location[i]);
  }
  char state[48];
  std::snprintf(state, sizeof state, " : LED[%02X] MKEY[%02X] KEY[%zu]\n", packet.leds, packet.modifiers,
                packet.keys.size());
  host::Print(line + state);
}

}  // namespace

// usbkb.irx works on top of usbd.irx, so the load order matters. Fresh records count as
// disconnected, so the first KbUpdate sets up keyboards that were already plugged in. Bank -1
// keeps KbBeep silent until KbSetSound is called.
void KbInit() {
  Keyboards& keyboards = TheKeyboards();
  keyboards.soundBank = -1;
  QivLoadModule("usbd.irx", {}, true);
  QivLoadModule("usbkb.irx", {"keybd=8"}, true);
  keyboards.records.assign(kb::kMaxKeyboards, {});
}

void KbSetSound(int bank, int sound) {
  TheKeyboards().soundBank = bank;
  TheKeyboards().sound = sound;
}

void KbBeep() {
  const Keyboards& keyboards = TheKeyboards();
  if (keyboards.soundBank >= 0) SndPlay(keyboards.soundBank, keyboards.sound, 100);
}

void KbUpdate() {
  Keyboards& keyboards = TheKeyboards();
  for (size_t index = 0; index < keyboards.records.size(); ++index) {
    KeyboardRecord& record = keyboards.records[index];
    const int keyboard = static_cast<int>(index);
    // Cleared before any of the early exits below, so a key never outlasts its update. The lamps
    // and modifiers are not cleared and keep the values of the last packet that held a key.
    record.key = 0;
    const bool connected = kb::IsConnected(keyboard);
    if (connected && !record.connected) {
      host::Printf("KbUpdate(): new keyboard %i connected\n", keyboard);
      kb::SetLeds(keyboard, kNumLockLit);
      kb::SetCodeType(kb::CodeType::Raw);
      kb::SetRepeat(kRepeatStart, kRepeatInterval);
    }
    record.connected = connected;
    if (!connected) continue;
    const auto packet = kb::Read(keyboard);
    if (!packet || packet->keys.empty()) continue;
    const std::vector<uint8_t> location = kb::Location(keyboard);
    record.leds = packet->leds;
    record.modifiers = packet->modifiers;
    // Only the first key of a packet is used; others held in the same packet are dropped.
    const uint16_t raw = packet->keys.front();
    // Shift with the minus key is answered here as an underscore and bypasses the conversion.
    record.key = raw == kUsageMinus && (packet->modifiers & kShiftKeys)
                     ? uint16_t{'_'}
                     : kb::Convert(raw, packet->modifiers, packet->leds);
    PrintPacket(keyboard, location, *packet);
  }
}

uint16_t KbGetKey(int keyboard) {
  const auto& records = TheKeyboards().records;
  // The cast turns a negative number into a huge one, so this single comparison rejects both ends
  // of the range.
  return static_cast<size_t>(keyboard) < records.size() ? records[static_cast<size_t>(keyboard)].key : 0;
}

uint32_t KbGetLed(int keyboard) {
  const auto& records = TheKeyboards().records;
  return static_cast<size_t>(keyboard) < records.size() ? records[static_cast<size_t>(keyboard)].leds : 0;
}

uint32_t KbGetMkey(int keyboard) {
  const auto& records = TheKeyboards().records;
  return static_cast<size_t>(keyboard) < records.size() ? records[static_cast<size_t>(keyboard)].modifiers : 0;
}

void KbClearKey(int keyboard) {
  auto& records = TheKeyboards().records;
  if (static_cast<size_t>(keyboard) >= records.size()) return;
  KeyboardRecord& record = records[static_cast<size_t>(keyboard)];
  record.leds = record.modifiers = record.key = 0;
}

// Forgetting the connection makes the next KbUpdate treat a keyboard that is still attached as new
// and set its lamp, code type and repeat again.
void KbClearAll(int keyboard) {
  KbClearKey(keyboard);
  auto& records = TheKeyboards().records;
  if (static_cast<size_t>(keyboard) < records.size()) records[static_cast<size_t>(keyboard)].connected = false;
}

int KbEditField(std::string& text, int& cursor, int maxLength, std::string_view mask) {
  uint16_t key = KbGetKey(0);
  if (key & kKeySpecial) {
    // The cast drops the marker bit: 0x804F becomes 0x4F, the right arrow.
    const auto usage = static_cast<uint8_t>(key);
    if (usage == kUsageRight) KbCursorRight(text, cursor, mask, maxLength);
    if (usage == kUsageDelete) KbFieldDelete(text, cursor, mask);
    if (usage == kUsageLeft) KbCursorLeft(text, cursor, mask);
    return 0;
  }
  if (key & kKeyKeypad) {
    key &= static_cast<uint16_t>(~kKeyKeypad);
    // Only the keypad's Enter needs this exit; a plain newline is below 32 and is dropped further
    // down.
    if (key == '\n') return 0;
  }
  if (key == '\b') {
    KbFieldBackspace(text, cursor, mask);
    return 0;
  }
  // Also the way out when no key arrived, as the key is then 0.
  if (key < 32 || key > 127) return 0;
  char character = static_cast<char>(key);
  // Caps Lock with a modifier held gives a small letter: 'A' becomes 'a'. Any modifier bit counts,
  // not just shift.
  if (KbGetMkey(0) != 0 && (KbGetLed(0) & kCapsLockLed) && character >= 'A' && character <= 'Z') {
    character = static_cast<char>(character - 'A' + 'a');
  }
  return KbFieldInsert(text, cursor, mask, maxLength, character);
}

}  // namespace konfigo
